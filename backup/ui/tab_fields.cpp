/*
 * Gives a check box and two edit fields one rule in dispatch: stepFocusOnTab sees the event first,
 * and when it returns nonzero the event ends there; otherwise the base control handles it.
 */
#include "backup/ui/tab_fields.h"

#include "backup/ui/pane_host.h"

TabCheckBox::TabCheckBox(zWindow* parent, zSizer* sizer, ulong style, const char* title, int id)
    : zDorvexCheckBox(parent, sizer, style, title, id)
{
}

int TabCheckBox::dispatch(zEvent* e)
{
    return stepFocusOnTab(this, e) ? 1 : zDorvexCheckBox::dispatch(e);
}

// ES_MULTILINE is added to whatever style the caller passes.
TabEditBox::TabEditBox(zWindow* parent, zSizer* sizer, ulong style, const char* title, int id)
    : zEditLine(parent, sizer, style | ES_MULTILINE, title, id)
{
}

int TabEditBox::dispatch(zEvent* e)
{
    return stepFocusOnTab(this, e) ? 1 : zEditLine::dispatch(e);
}

TabEditLine::TabEditLine(zWindow* parent, zSizer* sizer, ulong style, const char* title, int id)
    : zEditLine(parent, sizer, style, title, id)
{
}

int TabEditLine::dispatch(zEvent* e)
{
    return stepFocusOnTab(this, e) ? 1 : zEditLine::dispatch(e);
}
