// Activation of top-level windows and the keyboard focus.
#include "platform/win/window_manager.h"

namespace win {

// The old window hears of the change first, then s.active is set, then the new window hears of it.
// SendMessage runs window procedures that can destroy either window, so handles are looked up
// again between steps.
void activateWindow(HWND hwnd, int how)
{
    System& s = system();
    Window* w = windowOf(hwnd);
    if (!w || (w->style & WS_CHILD) || hwnd == s.active) return;
    const HWND old = s.active;
    if (Window* o = windowOf(old)) {
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        SendMessage(old, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(hwnd, (o->style & WS_MINIMIZE) ? 1 : 0));
    }
    if (!(w = windowOf(hwnd))) return;
    s.active = hwnd;
    if (Window* owner = windowOf(w->owner)) owner->lastActivePopup = hwnd;
    w->lastActivePopup = hwnd;
    // SWP_NOACTIVATE keeps this raise from activating the window a second time; the zero position
    // and size are ignored.
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
    if (!windowOf(hwnd)) return;
    SendMessage(hwnd, WM_ACTIVATE, static_cast<WPARAM>(how), MAKELPARAM(old, (w->style & WS_MINIMIZE) ? 1 : 0));
}

void windowGoingAway(HWND hwnd)
{
    System& s = system();
    Window* w = windowOf(hwnd);
    if (!w) return;
    if (s.capture && (s.capture == hwnd || IsChild(hwnd, s.capture))) s.capture = 0;
    if (s.focus && (s.focus == hwnd || IsChild(hwnd, s.focus))) {
        const HWND lost = s.focus;
        // Cleared before the message, so a handler asking for the focus gets 0 and the SetFocus
        // below sends no second WM_KILLFOCUS.
        s.focus = 0;
        if (windowOf(lost)) SendMessage(lost, WM_KILLFOCUS, 0, 0);
        if ((w = windowOf(hwnd)) && (w->style & WS_CHILD) && IsWindowVisible(w->parent)) SetFocus(w->parent);
    }
    if (s.active == hwnd) {
        s.active = 0;
        if ((w = windowOf(hwnd))) SendMessage(hwnd, WM_NCACTIVATE, FALSE, 0);
        // The owner takes over, else the topmost shown and enabled top-level window.
        HWND next = 0;
        if ((w = windowOf(hwnd)) && w->owner && IsWindowVisible(w->owner) && IsWindowEnabled(w->owner)) next = w->owner;
        if (!next)
            for (HWND h : windowOf(s.desktop)->children) {
                // The window is only picked here; activating it changes the z-order, so that waits
                // until the walk over the children has ended.
                Window* o = windowOf(h);
                if (h != hwnd && o && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED) && !o->destroying &&
                    (o->style & WS_CAPTION)) {
                    next = h;
                    break;
                }
            }
        if (next) activateWindow(next, WA_ACTIVE);
    }
}

}  // namespace win

using namespace win;

HWND SetFocus(HWND hwnd)
{
    System& s = system();
    const HWND old = s.focus;
    if (hwnd == old) return old;
    if (hwnd && !windowOf(hwnd)) return 0;
    if (hwnd) {
        const HWND top = topLevelOf(hwnd);
        if (top && top != s.active) activateWindow(top, WA_ACTIVE);
        if (!windowOf(hwnd)) return 0;
        // Activating the top-level window can itself have given hwnd the focus, and then its
        // messages have already gone out.
        if (s.focus == hwnd) return old;
    }
    // Read again because the activation may have moved the focus since old was taken.
    const HWND previous = s.focus;
    s.focus = hwnd;
    if (hwnd)
        if (Window* top = windowOf(topLevelOf(hwnd))) top->lastFocus = hwnd;
    if (previous && windowOf(previous)) SendMessage(previous, WM_KILLFOCUS, hwnd, 0);
    // A WM_KILLFOCUS handler may move the focus elsewhere or destroy hwnd; WM_SETFOCUS is then
    // skipped.
    if (hwnd && s.focus == hwnd && windowOf(hwnd)) SendMessage(hwnd, WM_SETFOCUS, previous, 0);
    return old;
}

HWND GetFocus()
{
    return system().focus;
}

HWND SetActiveWindow(HWND hwnd)
{
    const HWND old = system().active;
    activateWindow(hwnd, WA_ACTIVE);
    return old;
}

HWND GetActiveWindow()
{
    return system().active;
}

BOOL SetForegroundWindow(HWND hwnd)
{
    activateWindow(hwnd, WA_ACTIVE);
    // Tells whether the handle is a window, not whether it became active.
    return IsWindow(hwnd);
}
