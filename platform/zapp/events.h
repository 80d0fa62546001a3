/*
 * Carries one window message to its handler and reads its packed parameters under meaningful
 * names. zEvent keeps the four raw values, and the derived classes interpret them without checking
 * that the message is of their kind, so whoever builds an event must choose the class that fits.
 * Values are decoded when asked for, except the mouse position, which is decoded at construction
 * and can be replaced afterwards.
 */
#pragma once
// Events: one message as the framework hands it to a handler, with typed views of it.
#include "platform/zapp/base.h"

class zEvent {
public:
    zEvent(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
        : hwnd_(hwnd), message_(message), wParam_(wParam), lParam_(lParam)
    {
    }
    virtual ~zEvent() = default;
    HWND hwnd() const { return hwnd_; }
    UINT msg() const { return message_; }
    WPARAM parm1() const { return wParam_; }
    LPARAM parm2() const { return lParam_; }
    // The value is cut to 32 bits before it is split, whatever the width of LPARAM: 0x00640032
    // gives 50 here and 100 from hiParam2.
    WORD loParam2() const { return LOWORD(static_cast<uint32_t>(lParam_)); }
    WORD hiParam2() const { return HIWORD(static_cast<uint32_t>(lParam_)); }

private:
    HWND hwnd_;
    UINT message_;
    WPARAM wParam_;
    LPARAM lParam_;
};

class zCommandEvt : public zEvent {
public:
    using zEvent::zEvent;
    // Makes a command without a window message behind it; the window and lParam are 0.
    explicit zCommandEvt(UINT command) : zEvent(0, WM_COMMAND, static_cast<WPARAM>(command), 0) {}
    UINT cmd() const { return parm1(); }
};

// A control's WM_COMMAND notification: the id, the control's window and the code.
class zNotifyEvt : public zEvent {
public:
    using zEvent::zEvent;
    // This is the 16-bit layout of WM_COMMAND: wParam is the id alone, while lParam has the
    // control's window in its low word and the code in its high word.
    UINT id() const { return parm1(); }
    HWND control() const { return loParam2(); }
    UINT notifyCode() const { return hiParam2(); }
};

class zMouseEvt : public zEvent {
public:
    // Coordinates are signed: with the mouse captured, a point 5 pixels left of the window arrives
    // as 65531 and must become -5.
    zMouseEvt(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
        : zEvent(hwnd, message, wParam, lParam), pos_(static_cast<int16_t>(loParam2()), static_cast<int16_t>(hiParam2()))
    {
    }
    zPoint pos() const { return pos_; }
    // Changes only the decoded position; parm2() still returns the coordinates that came with the
    // message.
    void pos(zPoint point) { pos_ = point; }
    bool lButton() const { return (parm1() & MK_LBUTTON) != 0; }
    bool rButton() const { return (parm1() & MK_RBUTTON) != 0; }
    bool shift() const { return (parm1() & MK_SHIFT) != 0; }
    bool control() const { return (parm1() & MK_CONTROL) != 0; }

private:
    zPoint pos_;
};

class zMouseClickEvt : public zMouseEvt {
public:
    using zMouseEvt::zMouseEvt;
    bool isButtonDown() const
    {
        // The double-click counts as a press because Windows sends it in place of the second
        // WM_LBUTTONDOWN.
        return msg() == WM_LBUTTONDOWN || msg() == WM_RBUTTONDOWN || msg() == WM_MBUTTONDOWN || msg() == WM_LBUTTONDBLCLK;
    }
    bool isDoubleClick() const { return msg() == WM_LBUTTONDBLCLK; }
};

class zMouseMoveEvt : public zMouseEvt {
public:
    using zMouseEvt::zMouseEvt;
};

class zKeyEvt : public zEvent {
public:
    using zEvent::zEvent;
    // This is a character only for WM_CHAR; in key-down and key-up messages the same parameter is
    // a virtual key code, so test isCharacter() first.
    char ch() const { return static_cast<char>(parm1()); }
    bool isCharacter() const { return msg() == WM_CHAR; }
};

class zDrawEvt : public zEvent {
public:
    using zEvent::zEvent;
};

class zFocusEvt : public zEvent {
public:
    using zEvent::zEvent;
    bool gainFocus() const { return msg() == WM_SETFOCUS; }
};

class zSizeEvt : public zEvent {
public:
    using zEvent::zEvent;
    // WM_SIZE packs the new client size into lParam: 0x00C80140 is 320 wide and 200 high.
    int width() const { return static_cast<int16_t>(loParam2()); }
    int height() const { return static_cast<int16_t>(hiParam2()); }
};
