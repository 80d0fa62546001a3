#pragma once
// The built-in window classes and what they share.
#include "platform/win/dc.h"

namespace win {

void registerSystemClasses();

LRESULT buttonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT staticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT editProc(HWND, UINT, WPARAM, LPARAM);
LRESULT listBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT comboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT comboListProc(HWND, UINT, WPARAM, LPARAM);
LRESULT scrollBarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT menuWindowProc(HWND, UINT, WPARAM, LPARAM);
LRESULT dialogClassProc(HWND, UINT, WPARAM, LPARAM);

// Asks the parent for the control's brush and colours (WM_CTLCOLOR); selects nothing.
HBRUSH controlBrush(HWND control, HDC hdc, UINT type);
// The font a control draws with: the one set by WM_SETFONT, else the system font.
HFONT controlFont(HWND control);
// Sends a WM_COMMAND notification with the Win16 layout to the control's parent.
void notifyParent(HWND control, UINT code);

// The state each control class keeps in its window.
template <class T>
T* controlData(HWND hwnd)
{
    Window* w = system().window(hwnd);
    if (!w) return nullptr;
    if (!w->data) w->data = std::make_unique<T>();
    return dynamic_cast<T*>(w->data.get());
}

// Scroll bars, in the window frame and as controls.
enum class ScrollPart { None, LineUp, LineDown, PageUp, PageDown, Thumb };
ScrollInfo* scrollInfoOf(HWND hwnd, int bar);
void drawScrollBar(Dc& dc, const Box& box, bool vertical, const ScrollInfo& info, bool enabled, ScrollPart pressed);
ScrollPart scrollBarPart(const Box& box, bool vertical, const ScrollInfo& info, int x, int y);
// Tracks a press on a scroll bar until the button is released, sending WM_HSCROLL or
// WM_VSCROLL to notify; box is in screen coordinates.
void trackScrollBar(HWND notify, HWND control, bool vertical, ScrollInfo& info, const Box& box, POINT start,
                    const std::function<void()>& redraw);

}  // namespace win
