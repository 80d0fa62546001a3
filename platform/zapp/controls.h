#pragma once
// Control objects: a control window made in a parent, or an item of a dialog template
// bound by its id. Messages reach the object first; what it leaves goes to the control.
#include "platform/zapp/dialog.h"

class zGenericControl : public zWindow {
public:
    zGenericControl(zWindow* parent, zSizer* sizer, ulong style, const char* title, int id, const char* className);
    zGenericControl(zDialogFrame* dialog, int id, const char* className);
    const char* className() const { return className_.c_str(); }

private:
    std::string className_;
};

class zListBoxBase : public zGenericControl {
public:
    zListBoxBase(zWindow* parent, zSizer* sizer, ulong style, const char* title, int id);
    zListBoxBase(zDialogFrame* dialog, int id);
    int count() const { return static_cast<int>(send(LB_GETCOUNT)); }
    int selection() const { return static_cast<int>(send(LB_GETCURSEL)); }
    void clear() { send(LB_RESETCONTENT); }
};

class zComboBoxBase : public zGenericControl {
public:
    zComboBoxBase(zWindow* parent, zSizer* sizer, ulong style, const char* title, int id);
    zComboBoxBase(zDialogFrame* dialog, int id);
    int count() const { return static_cast<int>(send(CB_GETCOUNT)); }
    int selection() const { return static_cast<int>(send(CB_GETCURSEL)); }
    void clear() { send(CB_RESETCONTENT); }
};

class zEditLine : public zGenericControl {
public:
    zEditLine(zWindow* parent, zSizer* sizer, ulong style, const char* title, int id);
    zEditLine(zDialogFrame* dialog, int id);
    void limitText(int count) { send(EM_LIMITTEXT, static_cast<WPARAM>(count)); }
};

// One-line edits of a number: the text is read and written as a value, and a value
// outside the range (or no number at all) is refused rather than cut to fit.
class zNumEdit : public zEditLine {
public:
    zNumEdit(zDialogFrame* dialog, int id, long low, long high);
    zNumEdit(zWindow* parent, zSizer* sizer, ulong style, int id, long low, long high);
    // False, with value untouched, when the text is no number in the range.
    bool value(long& value) const;
    void setValue(long value);

private:
    long low_;
    long high_;
};

class zPushButton : public zGenericControl {
public:
    zPushButton(zWindow* parent, zSizer* sizer, ulong style, const char* title, int id);
    zPushButton(zDialogFrame* dialog, int id);
};
