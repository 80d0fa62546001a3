#pragma once
// The options panel's fields: Tab and Shift+Tab step through the main frame's tab order.
#include "platform/zapp/zapp.h"
#include "uikit/dorvex_controls.h"

class TabCheckBox : public zDorvexCheckBox {
public:
    TabCheckBox(zWindow* parent, zSizer* sizer, ulong style, const char* title, int id);
    int dispatch(zEvent* event) override;
};

class TabEditBox : public zEditLine {
public:
    // A multi-line edit.
    TabEditBox(zWindow* parent, zSizer* sizer, ulong style, const char* title, int id);
    int dispatch(zEvent* event) override;
};

class TabEditLine : public zEditLine {
public:
    TabEditLine(zWindow* parent, zSizer* sizer, ulong style, const char* title, int id);
    int dispatch(zEvent* event) override;
};
