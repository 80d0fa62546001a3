/*
 * Builds control objects in two ways: by making a new child window of a system class, or by
 * binding to an item that a dialog template has already made. The derived constructors supply the
 * window class name and any fixed style, and zGenericControl does the rest. zNumEdit adds a
 * checked conversion between the edit's text and a long.
 */
#include "platform/zapp/controls.h"

#include <cerrno>
#include <cstdlib>
#include <string>

zGenericControl::zGenericControl(zWindow* parent, zSizer* sizer, ulong style, const char* title, int id,
                                 const char* className)
    : zWindow(parent, sizer, style | WS_CHILD, title, className, id), className_(className)
{
}

zGenericControl::zGenericControl(zDialogFrame* dialog, int id, const char* className)
    : zWindow(dialog), className_(className)
{
    // The item is looked up in the dialog's window, so that window must exist before the control
    // object is constructed.
    attach(dialog ? dialog->item(id) : 0, true);
}

zListBoxBase::zListBoxBase(zWindow* parent, zSizer* sizer, ulong style, const char* title, int id)
    : zGenericControl(parent, sizer, style, title, id, "listbox")
{
}
zListBoxBase::zListBoxBase(zDialogFrame* dialog, int id) : zGenericControl(dialog, id, "listbox") {}

zComboBoxBase::zComboBoxBase(zWindow* parent, zSizer* sizer, ulong style, const char* title, int id)
    : zGenericControl(parent, sizer, style, title, id, "combobox")
{
}
zComboBoxBase::zComboBoxBase(zDialogFrame* dialog, int id) : zGenericControl(dialog, id, "combobox") {}

zEditLine::zEditLine(zWindow* parent, zSizer* sizer, ulong style, const char* title, int id)
    : zGenericControl(parent, sizer, style, title, id, "edit")
{
}
zEditLine::zEditLine(zDialogFrame* dialog, int id) : zGenericControl(dialog, id, "edit") {}

zNumEdit::zNumEdit(zDialogFrame* dialog, int id, long low, long high) : zEditLine(dialog, id), low_(low), high_(high) {}

zNumEdit::zNumEdit(zWindow* parent, zSizer* sizer, ulong style, int id, long low, long high)
    : zEditLine(parent, sizer, style, "", id), low_(low), high_(high)
{
}

// Spaces around the number are allowed, other trailing characters are not: " 42 " gives 42, while
// "42x" stops at the x and is refused.
bool zNumEdit::value(long& value) const
{
    const zString t = text();
    const char* s = t.c_str();
    while (*s == ' ') ++s;
    // Without this test a blank field would read as 0, because strtol returns 0 for empty text and
    // leaves end on the terminator.
    if (!*s) return false;
    char* end = nullptr;
    // strtol reports overflow through errno but never clears it, so an old error would otherwise
    // refuse a good number.
    errno = 0;
    const long v = std::strtol(s, &end, 10);
    while (end && *end == ' ') ++end;
    if (errno || !end || *end || v < low_ || v > high_) return false;
    value = v;
    return true;
}

// The range is not applied here: with a range of 1 to 10, setValue(20) shows 20 and value() then
// refuses it.
void zNumEdit::setValue(long value) { text(std::to_string(value).c_str()); }

zPushButton::zPushButton(zWindow* parent, zSizer* sizer, ulong style, const char* title, int id)
    : zGenericControl(parent, sizer, style | BS_PUSHBUTTON, title, id, "button")
{
}
zPushButton::zPushButton(zDialogFrame* dialog, int id) : zGenericControl(dialog, id, "button") {}
