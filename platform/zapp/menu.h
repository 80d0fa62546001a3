#pragma once
// A frame's menu bar with the two handlers the programs hang on it: the highlight
// handler (WM_MENUSELECT, menu help) and the set-up handler (WM_INITMENU).
#include "platform/zapp/window.h"

class zMenu {
public:
    zMenu(zFrameWin* frame, zResId id, HINSTANCE instance = 0);
    // Takes over a menu made in code.
    zMenu(zFrameWin* frame, HMENU menu) : frame_(frame), menu_(menu) {}
    zMenu(const zMenu&) = delete;
    zMenu& operator=(const zMenu&) = delete;
    ~zMenu();
    HMENU handle() const { return menu_; }
    zFrameWin* frame() const { return frame_; }

    void setHiliteHandler(zWindow::Handler handler) { hilite_ = std::move(handler); }
    template <class T, class E>
    void setHiliteHandler(T* object, int (T::*member)(E*))
    {
        hilite_ = [object, member](zEvent* e) { return (object->*member)(static_cast<E*>(e)); };
    }
    void removeHiliteHandler() { hilite_ = nullptr; }
    const zWindow::Handler& hiliteHandler() const { return hilite_; }

    void setSetupHandler(zWindow::Handler handler) { setup_ = std::move(handler); }
    template <class T, class E>
    void setSetupHandler(T* object, int (T::*member)(E*))
    {
        setup_ = [object, member](zEvent* e) { return (object->*member)(static_cast<E*>(e)); };
    }
    void removeSetupHandler() { setup_ = nullptr; }
    const zWindow::Handler& setupHandler() const { return setup_; }

    void enable(UINT id, bool on);
    void check(UINT id, bool on);

private:
    zFrameWin* frame_;
    HMENU menu_;
    zWindow::Handler hilite_;
    zWindow::Handler setup_;
};

// A window's system menu. The window owns the menu itself: the object only borrows it, so it
// never destroys what the window will. A window without WS_SYSMENU has none (handle 0).
class zSystemMenu {
public:
    explicit zSystemMenu(zWindow* window) : menu_(window ? GetSystemMenu(window->hwnd(), FALSE) : 0) {}
    zSystemMenu(const zSystemMenu&) = delete;
    zSystemMenu& operator=(const zSystemMenu&) = delete;
    HMENU handle() const { return menu_; }

private:
    HMENU menu_;
};
