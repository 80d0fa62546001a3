/*
 * Keeps two kinds of state apart for the custom controls. Bitmaps, brushes, fonts and colors live
 * in the wrapper's members, and their setters just change what a later attribute request can find.
 * Check marks, button states and progress live in the control window, so the inline methods send
 * it messages to set or read them and need the window to exist. A request travels from the dialog
 * to the wrapper's dispatch, and the setControlAttributes override of the wrapper's class supplies
 * the answer.
 */
#pragma once
// Wrappers of the custom controls: each owns the GDI objects its control is drawn with and
// answers the control's attribute requests by handing them over.
#include "platform/zapp/zapp.h"

class zGenericDorvexControl : public zGenericControl {
public:
    // Two ways to come to a control: this form is given a sizer, style and title for a new window,
    // while the dialog form below takes just an id, because a dialog item brings its style and
    // text from the template.
    zGenericDorvexControl(zWindow* parent, zSizer* sizer, ulong style, const char* title, int id, const char* className);
    zGenericDorvexControl(zDialogFrame* dialog, int id, const char* className);
    ~zGenericDorvexControl() override;
    // The base has nothing to supply and answers 0; a wrapper with attributes of its own overrides
    // this.
    virtual int setControlAttributes(zEvent*) { return 0; }
    // zDorvexDialog calls this for an attribute request and drops the result, so an answer to the
    // control cannot travel in the return value.
    int dispatch(zEvent* event) override;

    int setControlBitmap(HBITMAP bitmap);
    int setControlBrush(HBRUSH brush);
    int setControlFont(HFONT font, COLORREF color);
    int ackControlColorMessage();
    // The defaults come back as a plain DWORD whatever their kind, so a caller converts the result
    // to the handle or color type it asked for.
    static DWORD getDefaultColor(int index);
    static DWORD getDefaultBitmap(int index);
    static DWORD getDefaultBrush(int index);
    static DWORD getDefaultFont(int index);
    static DWORD getDefaultIcon(int index);

protected:
    // The part and kind of the attribute request in the event.
    static uint16_t partOf(zEvent* event);
    static uint16_t kindOf(zEvent* event);
};

// Pastes Name into a getter and setter pair: DORVEX_FIELD(HBITMAP, UpBitmap, up_) gives
// getUpBitmap() and setUpBitmap(). The member argument may also be an array element such as
// bitmaps_[0]. The setter is a plain store and sends nothing to the control window. The macro is
// undefined at the end of the header so that it does not leak into the files that include it.
#define DORVEX_FIELD(Type, Name, member) \
    Type get##Name() const { return member; } \
    void set##Name(Type value) { member = value; }

class zDorvexButton : public zGenericDorvexControl {
public:
    zDorvexButton(zWindow* parent, zSizer* sizer, ulong style, const char* title, int id, HBITMAP up = 0,
                  HBITMAP focus = 0, HBITMAP down = 0, HBITMAP disabled = 0, HBRUSH back = 0);
    zDorvexButton(zDialogFrame* dialog, int id, HBITMAP up = 0, HBITMAP focus = 0, HBITMAP down = 0,
                  HBITMAP disabled = 0, HBRUSH back = 0);
    ~zDorvexButton() override;
    int setControlAttributes(zEvent* event) override;
    // Just a reply of exactly 1 counts as true. setButtonState passes its int on unchanged, so a
    // state of 2 is sent as 2, and a reply of 2 would read back here as false.
    bool getButtonState() const { return send(0x402) == 1; }
    void setButtonState(int state) { send(0x403, static_cast<WPARAM>(state)); }
    // T and E are deduced from the member pointer, so a call needs no template arguments:
    // setNotifyClicked(this, &MyDialog::onPress).
    template <class T, class E>
    void setNotifyClicked(T* o, int (T::*m)(E*)) { setNotify(o, m, BN_CLICKED); }
    template <class T, class E>
    void setNotifyDoubleClicked(T* o, int (T::*m)(E*)) { setNotify(o, m, BN_DOUBLECLICKED); }
    DORVEX_FIELD(HBITMAP, UpBitmap, up_)
    DORVEX_FIELD(HBITMAP, FocusBitmap, focus_)
    DORVEX_FIELD(HBITMAP, DownBitmap, down_)
    DORVEX_FIELD(HBITMAP, DisabledBitmap, disabled_)
    DORVEX_FIELD(HBRUSH, BackBrush, back_)

private:
    // In the order of the constructor arguments; 0 stands for a picture that was not given.
    HBITMAP up_, focus_, down_, disabled_;
    HBRUSH back_;
};

class zDorvexBitmap : public zGenericDorvexControl {
public:
    zDorvexBitmap(zWindow* parent, zSizer* sizer, ulong style, const char* title, int id, HBITMAP bitmap = 0);
    zDorvexBitmap(zDialogFrame* dialog, int id, HBITMAP bitmap = 0);
    ~zDorvexBitmap() override;
    int setControlAttributes(zEvent* event) override;
    DORVEX_FIELD(HBITMAP, Bitmap, bitmap_)

private:
    HBITMAP bitmap_;
};

class zDorvexIcon : public zGenericDorvexControl {
public:
    zDorvexIcon(zWindow* parent, zSizer* sizer, ulong style, const char* title, int id, HICON icon = 0);
    zDorvexIcon(zDialogFrame* dialog, int id, HICON icon = 0);
    ~zDorvexIcon() override;
    int setControlAttributes(zEvent* event) override;
    DORVEX_FIELD(HICON, Icon, icon_)

private:
    HICON icon_;
};

// Text color, background brush and font are held together, as the control needs all three to draw
// its text.
class zDorvexStaticText : public zGenericDorvexControl {
public:
    zDorvexStaticText(zWindow* parent, zSizer* sizer, ulong style, const char* title, int id, COLORREF color = 0,
                      HBRUSH back = 0, HFONT font = 0);
    zDorvexStaticText(zDialogFrame* dialog, int id, COLORREF color = 0, HBRUSH back = 0, HFONT font = 0);
    ~zDorvexStaticText() override;
    int setControlAttributes(zEvent* event) override;
    DORVEX_FIELD(COLORREF, TextColor, color_)
    DORVEX_FIELD(HBRUSH, BackBrush, back_)
    DORVEX_FIELD(HFONT, TextFont, font_)

private:
    // A COLORREF of 0 is RGB(0, 0, 0), so a color left at its default cannot be told from black
    // asked for on purpose.
    COLORREF color_;
    HBRUSH back_;
    HFONT font_;
};

class zDorvexCanvas : public zGenericDorvexControl {
public:
    zDorvexCanvas(zWindow* parent, zSizer* sizer, ulong style, const char* title, int id, HBRUSH brush = 0);
    zDorvexCanvas(zDialogFrame* dialog, int id, HBRUSH brush = 0);
    ~zDorvexCanvas() override;
    int setControlAttributes(zEvent* event) override;
    DORVEX_FIELD(HBRUSH, CanvasBrush, brush_)

private:
    HBRUSH brush_;
};

// Two message pairs reach the control: 0x402 and 0x403 for getCheckState and setCheckState, 0x400
// and 0x401 for the two check overloads. They are separate messages, so do not swap one pair for
// the other.
class zDorvexCheckBox : public zGenericDorvexControl {
public:
    zDorvexCheckBox(zWindow* parent, zSizer* sizer, ulong style, const char* title, int id, HBITMAP empty = 0,
                    HBITMAP focusEmpty = 0, HBITMAP checked = 0, HBITMAP focusChecked = 0, HBITMAP disabledEmpty = 0,
                    HBITMAP disabledChecked = 0, HBRUSH back = 0, HFONT font = 0, COLORREF color = 0);
    zDorvexCheckBox(zDialogFrame* dialog, int id, HBITMAP empty = 0, HBITMAP focusEmpty = 0, HBITMAP checked = 0,
                    HBITMAP focusChecked = 0, HBITMAP disabledEmpty = 0, HBITMAP disabledChecked = 0, HBRUSH back = 0,
                    HFONT font = 0, COLORREF color = 0);
    ~zDorvexCheckBox() override;
    int setControlAttributes(zEvent* event) override;
    bool getCheckState() const { return send(0x402) == 1; }
    void setCheckState(int state) { send(0x403, static_cast<WPARAM>(state)); }
    // Reads without an argument and writes with one, so check(0) is a write that sends 0 and not a
    // query.
    int check() { return static_cast<int>(send(0x400)); }
    // Any nonzero value is sent as 1: check(5) sends 1, while setCheckState(5) sends 5.
    void check(int on) { send(0x401, on ? 1 : 0); }
    template <class T, class E>
    void setNotifyClicked(T* o, int (T::*m)(E*)) { setNotify(o, m, BN_CLICKED); }
    template <class T, class E>
    void setNotifyDoubleClicked(T* o, int (T::*m)(E*)) { setNotify(o, m, BN_DOUBLECLICKED); }
    DORVEX_FIELD(HBITMAP, EmptyBitmap, bitmaps_[0])
    DORVEX_FIELD(HBITMAP, FocusEmptyBitmap, bitmaps_[1])
    DORVEX_FIELD(HBITMAP, CheckedBitmap, bitmaps_[2])
    DORVEX_FIELD(HBITMAP, FocusCheckedBitmap, bitmaps_[3])
    DORVEX_FIELD(HBITMAP, DisabledEmptyBitmap, bitmaps_[4])
    DORVEX_FIELD(HBITMAP, DisabledCheckedBitmap, bitmaps_[5])
    DORVEX_FIELD(HBRUSH, BackBrush, back_)
    DORVEX_FIELD(HFONT, TextFont, font_)
    DORVEX_FIELD(COLORREF, TextColor, color_)

private:
    // The accessors above fix the order, so an index must not be moved without them. In the first
    // four, the index is 2 for checked plus 1 for focus: checked with focus is 2 + 1 = 3. The last
    // two are the disabled pictures, 4 for empty and 5 for checked.
    HBITMAP bitmaps_[6];
    HBRUSH back_;
    HFONT font_;
    COLORREF color_;
};

// Uses the same message numbers as the check box but has no disabled pictures, so its array stops
// at four.
class zDorvexRadioButton : public zGenericDorvexControl {
public:
    zDorvexRadioButton(zWindow* parent, zSizer* sizer, ulong style, const char* title, int id, HBITMAP empty = 0,
                       HBITMAP focusEmpty = 0, HBITMAP selected = 0, HBITMAP focusSelected = 0, HBRUSH back = 0,
                       HFONT font = 0, COLORREF color = 0);
    zDorvexRadioButton(zDialogFrame* dialog, int id, HBITMAP empty = 0, HBITMAP focusEmpty = 0, HBITMAP selected = 0,
                       HBITMAP focusSelected = 0, HBRUSH back = 0, HFONT font = 0, COLORREF color = 0);
    ~zDorvexRadioButton() override;
    int setControlAttributes(zEvent* event) override;
    bool getSelectState() const { return send(0x402) == 1; }
    void setSelectState(int state) { send(0x403, static_cast<WPARAM>(state)); }
    // As in the check box, the raw reply is returned here, whereas getSelectState reduces its own
    // reply to a bool.
    int check() { return static_cast<int>(send(0x400)); }
    void check(int on) { send(0x401, on ? 1 : 0); }
    template <class T, class E>
    void setNotifyClicked(T* o, int (T::*m)(E*)) { setNotify(o, m, BN_CLICKED); }
    template <class T, class E>
    void setNotifyDoubleClicked(T* o, int (T::*m)(E*)) { setNotify(o, m, BN_DOUBLECLICKED); }
    DORVEX_FIELD(HBITMAP, EmptyBitmap, bitmaps_[0])
    DORVEX_FIELD(HBITMAP, FocusEmptyBitmap, bitmaps_[1])
    DORVEX_FIELD(HBITMAP, SelectedBitmap, bitmaps_[2])
    DORVEX_FIELD(HBITMAP, FocusSelectedBitmap, bitmaps_[3])
    DORVEX_FIELD(HBRUSH, BackBrush, back_)
    DORVEX_FIELD(HFONT, TextFont, font_)
    DORVEX_FIELD(COLORREF, TextColor, color_)

private:
    // Same layout as the first four of the check box: 2 for selected plus 1 for focus.
    HBITMAP bitmaps_[4];
    HBRUSH back_;
    HFONT font_;
    COLORREF color_;
};

class zDorvexMeter : public zGenericDorvexControl {
public:
    zDorvexMeter(zWindow* parent, zSizer* sizer, ulong style, const char* title, int id, uint16_t limit = 100,
                 HFONT font = 0, COLORREF progress = 0, COLORREF remainder = 0);
    zDorvexMeter(zDialogFrame* dialog, int id, uint16_t limit = 100, HFONT font = 0, COLORREF progress = 0,
                 COLORREF remainder = 0);
    ~zDorvexMeter() override;
    int setControlAttributes(zEvent* event) override;
    void setMeterLimit(uint16_t limit);
    uint16_t getMeterLimit();
    // The value goes out as it is, with no comparison against limit_ here; the parameter type
    // bounds it to 0 to 65535.
    void setProgress(uint16_t progress) { send(0x0FCA, progress); }
    // The reply is cut to 16 bits, which matches the range setProgress can send.
    uint16_t getProgress() const { return static_cast<uint16_t>(send(0x0FCB)); }
    // The meter's text is its window text, so it is stored by the window and not in a member.
    void setMeterText(const char* t) { text(t); }
    // The size counts the terminating zero: a buffer of 10 receives at most 9 characters.
    void getMeterText(char* buffer, int size) const { GetWindowText(hwnd(), buffer, size); }
    DORVEX_FIELD(COLORREF, ProgressColor, progress_)
    DORVEX_FIELD(COLORREF, RemainderColor, remainder_)
    DORVEX_FIELD(HFONT, TextFont, font_)

private:
    COLORREF progress_;
    COLORREF remainder_;
    HFONT font_;
    uint16_t limit_;
};

// Shares message 0x0FD8 with the dialog: zDorvexDialog::spinCycleHandler sends a cycle message
// back to the control window named in it, and a handler set with setCycleNotify listens for that
// same number on the wrapper.
class zDorvexSpinButton : public zGenericDorvexControl {
public:
    zDorvexSpinButton(zWindow* parent, zSizer* sizer, ulong style, int id, uint16_t period = 100,
                      HBITMAP increaseUp = 0, HBITMAP increaseDown = 0, HBITMAP decreaseUp = 0, HBITMAP decreaseDown = 0);
    zDorvexSpinButton(zDialogFrame* dialog, int id, uint16_t period = 100, HBITMAP increaseUp = 0,
                      HBITMAP increaseDown = 0, HBITMAP decreaseUp = 0, HBITMAP decreaseDown = 0);
    ~zDorvexSpinButton() override;
    int setControlAttributes(zEvent* event) override;
    void setPeriod(uint16_t period);
    uint16_t getPeriod() const { return period_; }
    // Has the form of the message the dialog sends back, with the control's own window first and
    // the count second, so cycle(3) looks to a cycle handler like a report of 3 from the control.
    void cycle(uint16_t count) { send(0x0FD8, hwnd(), count); }
    template <class T, class E>
    void setCycleNotify(T* o, int (T::*m)(E*)) { setHandler(o, m, 0x0FD8); }
    DORVEX_FIELD(HBITMAP, IncreaseUpBitmap, bitmaps_[0])
    DORVEX_FIELD(HBITMAP, IncreaseDownBitmap, bitmaps_[1])
    DORVEX_FIELD(HBITMAP, DecreaseUpBitmap, bitmaps_[2])
    DORVEX_FIELD(HBITMAP, DecreaseDownBitmap, bitmaps_[3])

private:
    // Increase before decrease, and up before down within each: decrease pressed is 2 + 1 = 3.
    HBITMAP bitmaps_[4];
    // getPeriod answers from this copy without asking the control, so a change has to go through
    // setPeriod.
    uint16_t period_;
};

#undef DORVEX_FIELD
