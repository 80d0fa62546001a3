// Windows: creation and destruction, the window tree and z-order, geometry, showing,
// text, window words and longs, properties and enumeration.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "platform/win/window_manager.h"

namespace win {

// Keeps the windows as a tree of handles, in which a parent's children list is also the z-order,
// front of the list on top. Pointers are looked up again from the handle after a message is sent,
// because a window procedure may destroy the window meanwhile. Creation runs from class lookup
// through linking and frame layout to the creation messages and the first showing; destruction
// announces itself down the tree and then frees it from the leaves up. A window's rect is relative
// to its parent's client area, and its client box to its own top left corner.
Window* windowOf(HWND hwnd)
{
    return system().window(hwnd);
}

bool isTopLevel(const Window& w)
{
    return w.parent == system().desktop;
}

Box windowScreenBox(const Window& w)
{
    Box b = w.rect;
    const System& s = system();
    // Each ancestor adds its own position and the inset of its client area. A child at 10,10 in a
    // top-level window at 100,50 whose client starts at 4,24 lands at 114,84. The desktop is left
    // out because its children are already in screen coordinates.
    for (Window* p = s.window(w.parent); p && p->handle != s.desktop; p = s.window(p->parent))
        b = b.offset(p->rect.left + p->client.left, p->rect.top + p->client.top);
    return b;
}

Box clientScreenBox(const Window& w)
{
    const Box b = windowScreenBox(w);
    return w.client.offset(b.left, b.top);
}

bool reallyVisible(const Window& w)
{
    const System& s = system();
    // A child keeps its own WS_VISIBLE bit while an ancestor is hidden, so the bit alone does not
    // tell whether it shows; the whole chain has to be checked.
    for (const Window* p = &w; p && p->handle != s.desktop; p = s.window(p->parent))
        if (!(p->style & WS_VISIBLE)) return false;
    return true;
}

HWND topLevelOf(HWND hwnd)
{
    const System& s = system();
    // Climbs until the parent is the desktop. An unknown handle and the desktop itself both give
    // 0.
    Window* w = s.window(hwnd);
    while (w && w->parent != s.desktop && s.window(w->parent)) w = s.window(w->parent);
    return w && w->handle != s.desktop ? w->handle : 0;
}

// Windows that answer HTTRANSPARENT (group boxes, statics) let the point through to
// the windows below them.
static bool hitTransparent(const Window& w, int x, int y)
{
    // The answer is narrowed to a signed 16-bit value so that 0xFFFF compares equal to
    // HTTRANSPARENT, which is -1.
    return static_cast<int16_t>(SendMessage(w.handle, WM_NCHITTEST, 0, MAKELPARAM(static_cast<uint16_t>(x), static_cast<uint16_t>(y)))) ==
           HTTRANSPARENT;
}

static HWND childAt(const Window& parent, int x, int y)
{
    const System& s = system();
    // Children are tried front to back, so the first one that accepts the point is the one on top.
    for (HWND h : parent.children) {
        Window* c = s.window(h);
        if (!c || !(c->style & WS_VISIBLE)) continue;
        if (!windowScreenBox(*c).contains(x, y) || hitTransparent(*c, x, y)) continue;
        // Only the client area of a window that is not minimized is searched further. A point on
        // the frame or on an icon belongs to the child itself.
        if (clientScreenBox(*c).contains(x, y) && !(c->style & WS_MINIMIZE))
            if (HWND inner = childAt(*c, x, y)) return inner;
        return h;
    }
    return 0;
}

HWND windowAt(POINT p)
{
    const System& s = system();
    return childAt(*s.window(s.desktop), p.x, p.y);
}

Class* findClass(const char* name, HINSTANCE instance)
{
    System& s = system();
    Class* global = nullptr;
    // Names match without regard to case. With an instance, a class registered by that instance
    // wins at once; otherwise the last class of that name serves as fallback. With instance 0 the
    // first match is returned.
    for (auto& c : s.classes) {
        if (strcasecmp(c->name.c_str(), name) != 0) continue;
        if (!instance || c->instance == instance) return c.get();
        global = c.get();
    }
    return global;
}

void sendSize(Window& w)
{
    // The handle is kept apart from the reference because the WM_SIZE handler may destroy the
    // window, after which w must not be touched.
    const HWND h = w.handle;
    const WPARAM kind = (w.style & WS_MINIMIZE) ? SIZE_MINIMIZED : (w.style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
    SendMessage(h, WM_SIZE, kind, MAKELPARAM(static_cast<uint16_t>(w.client.width()), static_cast<uint16_t>(w.client.height())));
    // WM_MOVE reports the client origin relative to the parent, not the window corner: a window at
    // 100,50 with its client at 4,24 sends 104,74.
    if (Window* again = windowOf(h))
        SendMessage(h, WM_MOVE, 0, MAKELPARAM(static_cast<uint16_t>(again->rect.left + again->client.left),
                                              static_cast<uint16_t>(again->rect.top + again->client.top)));
}

static bool ownedBy(HWND hwnd, HWND owner)
{
    // Follows the chain of owners, so a dialog owned by a dialog of the main window also counts as
    // owned by the main window. A window does not count as owned by itself.
    for (Window* w = windowOf(hwnd); w && w->owner; w = windowOf(w->owner))
        if (w->owner == owner) return true;
    return false;
}

// The windows a top-level window owns, directly or through others, stay above it in their
// own order.
static void raiseOwned(Window& desktop, HWND owner)
{
    std::vector<HWND> owned;
    for (HWND h : desktop.children)
        if (ownedBy(h, owner)) owned.push_back(h);
    if (owned.empty()) return;
    // The owned windows are taken out and put back as a block just in front of the owner. If M
    // owns D1 and D2, the list M, X, D1, D2 becomes D1, D2, M, X. The owner must already be in the
    // list.
    std::erase_if(desktop.children, [&](HWND h) { return std::find(owned.begin(), owned.end(), h) != owned.end(); });
    desktop.children.insert(std::find(desktop.children.begin(), desktop.children.end(), owner), owned.begin(), owned.end());
}

// The parent must exist and the window must not be in a children list yet, or it would be listed
// twice; callers that move a window call unlink first.
static void link(Window& w, HWND parent, bool atTop)
{
    Window* p = windowOf(parent);
    w.parent = parent;
    if (!atTop) {
        p->children.push_back(w.handle);
        return;
    }
    // Topmost windows stay above the others.
    auto it = p->children.begin();
    // A normal window goes behind the leading topmost ones: adding N to T1, T2, A gives T1, T2, N,
    // A. A topmost window goes to the very front.
    if (!(w.exStyle & WS_EX_TOPMOST))
        while (it != p->children.end() && windowOf(*it) && (windowOf(*it)->exStyle & WS_EX_TOPMOST)) ++it;
    p->children.insert(it, w.handle);
    if (parent == system().desktop) raiseOwned(*p, w.handle);
}

static void unlink(Window& w)
{
    if (Window* p = windowOf(w.parent)) std::erase(p->children, w.handle);
}

static void destroyTree(HWND hwnd)
{
    Window* w = windowOf(hwnd);
    if (!w) return;
    // Works on a copy, because destroying a child removes it from this window's own list.
    std::vector<HWND> kids = w->children;
    for (HWND k : kids) destroyTree(k);
    w = windowOf(hwnd);
    if (!w) return;
    // Sent once the children are gone but while the handle still resolves, so it is the last
    // message the window gets here.
    SendMessage(hwnd, WM_NCDESTROY, 0, 0);
    System& s = system();
    // Timers and queued messages that name this handle are dropped, so that none is delivered
    // after the window is gone. This follows WM_NCDESTROY so that anything its handler posts to
    // the window or starts on it is caught too.
    std::erase_if(s.timers, [&](const Timer& t) { return t.hwnd == hwnd; });
    std::erase_if(s.posted, [&](const MSG& m) { return m.hwnd == hwnd; });
    std::erase_if(s.input, [&](const MSG& m) { return m.hwnd == hwnd; });
    w = windowOf(hwnd);
    if (!w) return;
    // A child's menu parameter was stored as its control id, so only a top-level window has a menu
    // bar to destroy. The system menu is destroyed for either kind.
    if (isTopLevel(*w) && !(w->style & WS_CHILD) && w->menu) DestroyMenu(w->menu);
    if (w->sysMenu) DestroyMenu(w->sysMenu);
    // Must come before the removal, since it still reads the parent from the window.
    unlink(*w);
    s.remove(hwnd);
}

static void sendDestroy(HWND hwnd)
{
    // The parent hears WM_DESTROY before its children, so its handler can still reach its
    // controls. Nothing is freed in this pass; that is left to destroyTree.
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    Window* w = windowOf(hwnd);
    if (!w) return;
    std::vector<HWND> kids = w->children;
    for (HWND k : kids)
        if (windowOf(k)) sendDestroy(k);
}

}  // namespace win

using namespace win;

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    System& s = system();
    if (!className) return 0;
    // Only class names given as strings are looked up; an integer atom finds no class and creation
    // fails.
    Class* cls = IS_INTRESOURCE(className) ? nullptr : findClass(className, instance);
    if (!cls) return 0;
    if ((style & WS_CHILD) && !windowOf(parent)) return 0;
    Window* parentWindow = windowOf(parent);
    auto w = std::make_unique<Window>();
    w->cls = cls;
    w->proc = cls->proc;
    // The window starts hidden even if the caller asked for a visible one. ShowWindow at the end
    // sets the bit, and so sees a real change from hidden to shown and sends its messages.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->instance = instance;
    w->extra.assign(static_cast<size_t>(std::max(0, cls->wndExtra)), 0);
    w->cursor = cls->cursor;
    // The menu parameter has two meanings: for a child it is the control id, otherwise a menu
    // handle.
    if (style & WS_CHILD) {
        w->id = menu;
    } else if (parentWindow && parent != s.desktop) {
        // An owner is always a top-level window, so a control passed as parent is replaced by the
        // window that contains it.
        w->owner = topLevelOf(parent);
    }
    // A window that is neither child nor popup gets a caption. WS_CAPTION consists of more than
    // one bit, hence the comparison with the full value instead of a test for nonzero.
    if (!(style & (WS_CHILD | WS_POPUP)) && (style & WS_CAPTION) != WS_CAPTION) w->style |= WS_CAPTION;
    if (x == CW_USEDEFAULT) {
        // Default positions cascade in steps of 20 and start over after eight. With ten windows on
        // the desktop, 10 % 8 is 2 and the new one goes to 60,60; the y passed in is ignored.
        x = 20 + static_cast<int>(s.desktop ? windowOf(s.desktop)->children.size() % 8 : 0) * 20;
        y = x;
    }
    // A default width replaces the height as well: on a 640 by 480 screen the window becomes 480
    // by 360.
    if (width == CW_USEDEFAULT) {
        width = s.screen.width * 3 / 4;
        height = s.screen.height * 3 / 4;
    }
    w->rect = Box{x, y, x + width, y + height};
    const HWND hwnd = s.add(std::move(w));
    if (!hwnd) return 0;
    Window* win = windowOf(hwnd);
    win->handle = hwnd;
    // A new top-level window goes to the front, while a child goes behind its siblings, so the
    // children list follows the order of creation.
    link(*win, (style & WS_CHILD) ? parent : s.desktop, !(style & WS_CHILD));

    if (!(style & WS_CHILD)) {
        // A valid menu from the caller takes precedence over the one named by the class.
        HMENU bar = s.get<Menu>(menu, Kind::Menu) ? menu : 0;
        if (!bar && !cls->menuName.empty()) {
            // A class menu name such as #5 stands for the resource with the number 5; other names
            // are looked up as strings.
            bar = cls->menuName[0] == '#' ? LoadMenu(instance, MAKEINTRESOURCE(static_cast<uint16_t>(std::stoi(cls->menuName.substr(1)))))
                                          : LoadMenu(instance, cls->menuName.c_str());
        }
        win->menu = bar;
    }
    recalcClient(*win);

    if ((style & (WS_CAPTION | WS_THICKFRAME)) && !(style & WS_CHILD)) {
        MINMAXINFO mmi{};
        mmi.ptMaxSize = POINT{static_cast<int16_t>(s.screen.width), static_cast<int16_t>(s.screen.height)};
        mmi.ptMaxTrackSize = mmi.ptMaxSize;
        mmi.ptMinTrackSize = POINT{static_cast<int16_t>(GetSystemMetrics(SM_CXMINTRACK)), static_cast<int16_t>(GetSystemMetrics(SM_CYMINTRACK))};
        SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    }

    // Position and size are the final ones with defaults filled in, while the style is the
    // caller's own, including WS_VISIBLE. The structure lives on this stack frame, so handlers may
    // use the pointer only during the message.
    CREATESTRUCT cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.x = static_cast<int16_t>(x);
    cs.y = static_cast<int16_t>(y);
    cs.cx = static_cast<int16_t>(width);
    cs.cy = static_cast<int16_t>(height);
    cs.style = static_cast<LONG>(style);
    cs.lpszName = title;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    // Zero refuses the window. It is then freed directly, without WM_DESTROY, because WM_CREATE
    // was never sent.
    if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        if (windowOf(hwnd)) destroyTree(hwnd);
        return 0;
    }
    if (!windowOf(hwnd)) return 0;
    // A window refused here has already begun its setup, so it goes through the full DestroyWindow
    // with WM_DESTROY.
    if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        if (windowOf(hwnd)) DestroyWindow(hwnd);
        return 0;
    }
    win = windowOf(hwnd);
    if (!win) return 0;
    sendSize(*win);
    win = windowOf(hwnd);
    if (!win) return 0;
    if ((style & WS_CHILD) && !(exStyle & WS_EX_NOPARENTNOTIFY))
        SendMessage(parent, WM_PARENTNOTIFY, WM_CREATE, MAKELPARAM(hwnd, static_cast<uint16_t>(win->id)));
    if (style & WS_VISIBLE) ShowWindow(hwnd, (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOW);
    // Showing the window runs its handlers, which may have destroyed it; the caller must not get a
    // dead handle.
    return windowOf(hwnd) ? hwnd : 0;
}

HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height, HWND parent,
                  HMENU menu, HINSTANCE instance, LPVOID param)
{
    return CreateWindowEx(0, className, title, style, x, y, width, height, parent, menu, instance, param);
}

BOOL DestroyWindow(HWND hwnd)
{
    System& s = system();
    Window* w = windowOf(hwnd);
    // The destroying flag turns away a nested call, for instance from the window's own WM_DESTROY
    // handler, which would otherwise start the teardown again.
    if (!w || hwnd == s.desktop || w->destroying) return FALSE;
    w->destroying = true;
    // Visibility and area are taken now, because they can no longer be worked out once the window
    // is gone and the screen beneath has to be repainted.
    const bool wasVisible = reallyVisible(*w);
    const Box area = windowScreenBox(*w);
    if ((w->style & WS_CHILD) && !(w->exStyle & WS_EX_NOPARENTNOTIFY))
        SendMessage(w->parent, WM_PARENTNOTIFY, WM_DESTROY, MAKELPARAM(hwnd, static_cast<uint16_t>(w->id)));
    if (!windowOf(hwnd)) return TRUE;
    // Owned popups go first, as Windows destroyed them with their owner.
    std::vector<HWND> owned;
    // The owned windows are collected first, since destroying one changes the desktop's list
    // during the walk.
    for (HWND h : windowOf(s.desktop)->children)
        if (Window* o = windowOf(h); o && o->owner == hwnd) owned.push_back(h);
    for (HWND h : owned) DestroyWindow(h);
    if (!windowOf(hwnd)) return TRUE;
    // The bit is cleared first, so that windowGoingAway already finds this window hidden.
    windowOf(hwnd)->style &= ~WS_VISIBLE;
    windowGoingAway(hwnd);
    sendDestroy(hwnd);
    destroyTree(hwnd);
    if (wasVisible) invalidateScreen(area);
    return TRUE;
}

BOOL IsWindow(HWND hwnd)
{
    return windowOf(hwnd) != nullptr;
}

BOOL IsWindowVisible(HWND hwnd)
{
    Window* w = windowOf(hwnd);
    return w && reallyVisible(*w);
}

BOOL IsWindowEnabled(HWND hwnd)
{
    Window* w = windowOf(hwnd);
    return w && !(w->style & WS_DISABLED);
}

BOOL IsIconic(HWND hwnd)
{
    Window* w = windowOf(hwnd);
    return w && (w->style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND hwnd)
{
    Window* w = windowOf(hwnd);
    return w && (w->style & WS_MAXIMIZE);
}

BOOL IsChild(HWND parent, HWND hwnd)
{
    const System& s = system();
    // The walk ends at the first window without WS_CHILD, so a popup is not a child of its owner.
    // A window is not its own child either.
    for (Window* w = windowOf(hwnd); w && (w->style & WS_CHILD); w = windowOf(w->parent))
        if (w->parent == parent) return TRUE;
    (void)s;
    return FALSE;
}

static void placeIcon(Window& w)
{
    const System& s = system();
    int slot = 0;
    // The slot is the number of other minimized top-level windows. With two icons present and a
    // spacing of 75, the next one goes to x = 4 + 2 * 75 = 154, in a row along the bottom of the
    // screen.
    for (HWND h : windowOf(s.desktop)->children)
        if (Window* o = windowOf(h); o && o != &w && (o->style & WS_MINIMIZE)) ++slot;
    const int x = 4 + slot * GetSystemMetrics(SM_CXICONSPACING);
    const int y = s.screen.height - GetSystemMetrics(SM_CYICONSPACING) + 4;
    w.rect = Box{x, y, x + 36, y + 36};
}

// The result tells whether the window was visible before the call, not whether the call succeeded.
BOOL ShowWindow(HWND hwnd, int command)
{
    System& s = system();
    Window* w = windowOf(hwnd);
    if (!w || hwnd == s.desktop) return FALSE;
    const bool wasVisible = (w->style & WS_VISIBLE) != 0;
    const Box before = windowScreenBox(*w);
    if (command == SW_HIDE) {
        if (!wasVisible) return FALSE;
        SendMessage(hwnd, WM_SHOWWINDOW, FALSE, 0);
        if (!(w = windowOf(hwnd))) return TRUE;
        w->style &= ~WS_VISIBLE;
        windowGoingAway(hwnd);
        invalidateScreen(before);
        return TRUE;
    }
    bool sized = false;
    if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE) {
        if (!(w->style & WS_MINIMIZE)) {
            // A maximized window saved its normal rectangle when it was maximized. Saving again
            // here would make the full-screen size the one it is restored to.
            if (!(w->style & WS_MAXIMIZE)) w->restore = w->rect;
            w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
            placeIcon(*w);
            sized = true;
        }
    } else if (command == SW_MAXIMIZE) {
        if (!(w->style & WS_MAXIMIZE)) {
            if (w->style & WS_MINIMIZE) {
                // An iconic window may refuse to open by answering zero, and then nothing changes.
                // Its restore rectangle dates from minimizing and is kept, since the current one
                // is only the icon.
                if (!SendMessage(hwnd, WM_QUERYOPEN, 0, 0)) return wasVisible;
                if (!(w = windowOf(hwnd))) return FALSE;
            } else {
                w->restore = w->rect;
            }
            MINMAXINFO mmi{};
            const int frame = hasThickFrame(*w) ? GetSystemMetrics(SM_CXFRAME) : 1;
            // The proposal is larger than the screen by one frame on each side, so the borders
            // fall outside. With a frame of 4 on 640 by 480 it is 648 by 488 at -4,-4. The program
            // may change these values in its handler.
            mmi.ptMaxSize = POINT{static_cast<int16_t>(s.screen.width + 2 * frame), static_cast<int16_t>(s.screen.height + 2 * frame)};
            mmi.ptMaxPosition = POINT{static_cast<int16_t>(-frame), static_cast<int16_t>(-frame)};
            mmi.ptMaxTrackSize = mmi.ptMaxSize;
            SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
            if (!(w = windowOf(hwnd))) return FALSE;
            w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
            w->rect = Box{mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxPosition.x + mmi.ptMaxSize.x,
                          mmi.ptMaxPosition.y + mmi.ptMaxSize.y};
            sized = true;
        }
    } else if (command == SW_RESTORE || command == SW_SHOWNORMAL) {
        if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) {
            if ((w->style & WS_MINIMIZE) && !SendMessage(hwnd, WM_QUERYOPEN, 0, 0)) return wasVisible;
            if (!(w = windowOf(hwnd))) return FALSE;
            w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
            w->rect = w->restore;
            sized = true;
        }
    }
    if (!wasVisible) {
        // Sent while the window still counts as hidden; the bit is set only after the handler
        // returns.
        SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
        if (!(w = windowOf(hwnd))) return FALSE;
    }
    w->style |= WS_VISIBLE;
    // The client area is recalculated before sendSize, which reports its new dimensions. The old
    // area is invalidated so that whatever the window covered there gets painted.
    if (sized) {
        recalcClient(*w);
        invalidateScreen(before);
        sendSize(*w);
        if (!(w = windowOf(hwnd))) return FALSE;
    }
    const Box after = windowScreenBox(*w);
    if (!wasVisible || sized) {
        w->ncDirty = true;
        invalidateClient(*w, Box{0, 0, w->client.width(), w->client.height()}, true, true);
        invalidateScreen(after);
    }
    const bool activate = command != SW_SHOWNOACTIVATE && command != SW_SHOWNA && command != SW_SHOWMINNOACTIVE &&
                          command != SW_MINIMIZE && !(w->style & WS_CHILD);
    // A window that was hidden is activated by any activating command. One already visible is
    // activated too, except by SW_SHOW, which leaves the activation as it is.
    if (activate && !wasVisible) activateWindow(hwnd, WA_ACTIVE);
    else if (activate && command != SW_SHOW) activateWindow(hwnd, WA_ACTIVE);
    return wasVisible;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    System& s = system();
    Window* w = windowOf(hwnd);
    if (!w || hwnd == s.desktop) return FALSE;
    WINDOWPOS wp{hwnd, insertAfter, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(cx),
                 static_cast<int16_t>(cy), flags};
    // Under the NOMOVE and NOSIZE flags the arguments carry no meaning, so the current values are
    // filled in. The handler of WM_WINDOWPOSCHANGING then sees the real rectangle.
    if (flags & SWP_NOMOVE) { wp.x = static_cast<int16_t>(w->rect.left); wp.y = static_cast<int16_t>(w->rect.top); }
    if (flags & SWP_NOSIZE) { wp.cx = static_cast<int16_t>(w->rect.width()); wp.cy = static_cast<int16_t>(w->rect.height()); }
    SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    if (!(w = windowOf(hwnd))) return FALSE;
    const Box before = windowScreenBox(*w);
    const bool visible = reallyVisible(*w);
    // Built from the structure and not from the arguments, so the handler's changes to position
    // and size take effect.
    const Box newRect{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
    const bool moved = newRect.left != w->rect.left || newRect.top != w->rect.top;
    const bool sized = newRect.width() != w->rect.width() || newRect.height() != w->rect.height();
    bool zChanged = false;
    if (!(flags & SWP_NOZORDER)) {
        // The topmost bit must be settled before link runs, because link uses it to choose the
        // place in the list.
        if (insertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
        else if (insertAfter == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
        Window* p = windowOf(w->parent);
        std::vector<HWND> old = p->children;
        unlink(*w);
        if (insertAfter == HWND_BOTTOM) {
            p->children.push_back(hwnd);
        } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
            link(*w, w->parent, true);
        } else {
            auto it = std::find(p->children.begin(), p->children.end(), insertAfter);
            // The window goes directly below insertAfter. If that is not a sibling, the window
            // goes to the bottom.
            p->children.insert(it == p->children.end() ? it : it + 1, hwnd);
        }
        // Comparing with the old order avoids a repaint when the window ends up where it was.
        zChanged = old != p->children;
    }
    w->rect = newRect;
    if (flags & SWP_FRAMECHANGED || sized) recalcClient(*w);
    if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
    if (flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
    const bool nowVisible = reallyVisible(*w);
    if (!(flags & SWP_NOREDRAW) && (moved || sized || zChanged || (flags & (SWP_FRAMECHANGED | SWP_SHOWWINDOW | SWP_HIDEWINDOW)))) {
        if (visible) invalidateScreen(before);
        if (nowVisible) {
            w->ncDirty = true;
            invalidateClient(*w, Box{0, 0, w->client.width(), w->client.height()}, true, true);
        }
    }
    if (flags & SWP_HIDEWINDOW) windowGoingAway(hwnd);
    if (moved || sized) SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    if (!(flags & SWP_NOACTIVATE) && windowOf(hwnd) && !(windowOf(hwnd)->style & WS_CHILD) && nowVisible && (flags & SWP_SHOWWINDOW))
        activateWindow(hwnd, WA_ACTIVE);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    // Leaves z-order and activation alone; without repaint no area is invalidated either.
    return SetWindowPos(hwnd, 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd)
{
    // Changes only the z-order. Activation in SetWindowPos needs SWP_SHOWWINDOW, which is not
    // passed here.
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void GetWindowRect(HWND hwnd, RECT* rect)
{
    Window* w = windowOf(hwnd);
    if (w && rect) *rect = (hwnd == system().desktop ? w->rect : windowScreenBox(*w)).rect();
}

void GetClientRect(HWND hwnd, RECT* rect)
{
    Window* w = windowOf(hwnd);
    if (w && rect) *rect = Box{0, 0, w->client.width(), w->client.height()}.rect();
}

void ClientToScreen(HWND hwnd, POINT* point)
{
    Window* w = windowOf(hwnd);
    if (!w || !point || hwnd == system().desktop) return;
    const Box c = clientScreenBox(*w);
    point->x = static_cast<int16_t>(point->x + c.left);
    point->y = static_cast<int16_t>(point->y + c.top);
}

void ScreenToClient(HWND hwnd, POINT* point)
{
    Window* w = windowOf(hwnd);
    if (!w || !point || hwnd == system().desktop) return;
    const Box c = clientScreenBox(*w);
    point->x = static_cast<int16_t>(point->x - c.left);
    point->y = static_cast<int16_t>(point->y - c.top);
}

void MapWindowPoints(HWND from, HWND to, POINT* points, UINT count)
{
    // A null handle stands for the screen, so that half of the conversion is skipped; between two
    // windows each point passes through screen coordinates.
    for (UINT i = 0; i < count; ++i) {
        if (from) ClientToScreen(from, &points[i]);
        if (to) ScreenToClient(to, &points[i]);
    }
}

void AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle)
{
    if (!rect) return;
    // A temporary window that is never registered carries just the styles, so the frame comes from
    // the same layout code as for real windows.
    Window probe;
    probe.style = style;
    probe.exStyle = exStyle;
    probe.parent = (style & WS_CHILD) ? 0 : system().desktop;
    FrameLayout f = frameLayout(probe);
    // With a border of 4, a caption of 20 and a menu metric of 18 the top grows by 4 + 20 + 19 =
    // 43, and a client rectangle 0,0,100,100 without scroll bars becomes -4,-43,104,104.
    const int top = f.border + f.captionHeight + (menu ? GetSystemMetrics(SM_CYMENU) + 1 : 0);
    *rect = Box{rect->left - f.border, rect->top - top, rect->right + f.border + f.vscroll, rect->bottom + f.border + f.hscroll}.rect();
}

void AdjustWindowRect(RECT* rect, DWORD style, BOOL menu)
{
    AdjustWindowRectEx(rect, style, menu, 0);
}

HWND GetParent(HWND hwnd)
{
    Window* w = windowOf(hwnd);
    if (!w) return 0;
    // A window without WS_CHILD reports its owner, not the desktop that is its parent in the tree;
    // without an owner that is 0.
    if (w->style & WS_CHILD) return w->parent;
    return w->owner;
}

HWND SetParent(HWND hwnd, HWND parent)
{
    System& s = system();
    Window* w = windowOf(hwnd);
    if (!w || !windowOf(parent ? parent : s.desktop)) return 0;
    const HWND old = GetParent(hwnd);
    const bool visible = reallyVisible(*w);
    // The old place is invalidated before the move, while the screen box still follows from the
    // old parent.
    if (visible) invalidateScreen(windowScreenBox(*w));
    unlink(*w);
    link(*w, parent ? parent : s.desktop, !parent);
    if (visible) {
        w->ncDirty = true;
        invalidateClient(*w, Box{0, 0, w->client.width(), w->client.height()}, true, true);
    }
    return old;
}

HWND GetWindow(HWND hwnd, UINT relation)
{
    const System& s = system();
    Window* w = windowOf(hwnd);
    if (!w) return 0;
    // Children and owner are answered before the parent is looked up, so these two relations also
    // work for a window without one, such as the desktop.
    if (relation == GW_CHILD) return w->children.empty() ? 0 : w->children.front();
    if (relation == GW_OWNER) return w->owner;
    Window* p = windowOf(w->parent);
    if (!p) return 0;
    const auto& sib = p->children;
    auto it = std::find(sib.begin(), sib.end(), hwnd);
    switch (relation) {
    case GW_HWNDFIRST: return sib.front();
    case GW_HWNDLAST: return sib.back();
    case GW_HWNDNEXT: return it != sib.end() && it + 1 != sib.end() ? *(it + 1) : 0;
    case GW_HWNDPREV: return it != sib.begin() && it != sib.end() ? *(it - 1) : 0;
    default: (void)s; return 0;
    }
}

HWND GetTopWindow(HWND hwnd)
{
    return GetWindow(hwnd ? hwnd : system().desktop, GW_CHILD);
}

HWND GetNextWindow(HWND hwnd, UINT relation)
{
    return GetWindow(hwnd, relation);
}

HWND GetDesktopWindow()
{
    return system().desktop;
}

HWND GetLastActivePopup(HWND hwnd)
{
    Window* w = windowOf(hwnd);
    if (!w) return 0;
    if (w->lastActivePopup && windowOf(w->lastActivePopup) && IsWindowVisible(w->lastActivePopup)) return w->lastActivePopup;
    return hwnd;
}

HWND FindWindow(LPCSTR className, LPCSTR title)
{
    const System& s = system();
    // Searches only top-level windows, topmost first. A null class or title matches anything; the
    // class ignores case, but the title must match exactly.
    for (HWND h : windowOf(s.desktop)->children) {
        Window* w = windowOf(h);
        if (!w) continue;
        if (className && strcasecmp(w->cls->name.c_str(), className) != 0) continue;
        if (title && w->text != title) continue;
        return h;
    }
    return 0;
}

HWND WindowFromPoint(POINT point)
{
    return windowAt(point);
}

HWND ChildWindowFromPoint(HWND parent, POINT point)
{
    Window* p = windowOf(parent);
    if (!p) return 0;
    if (!Box{0, 0, p->client.width(), p->client.height()}.contains(point.x, point.y)) return 0;
    // Looks only at direct children and does not skip hidden ones. A point in the client area that
    // hits no child gives the parent, one outside gives 0.
    for (HWND h : p->children) {
        Window* c = windowOf(h);
        if (c && c->rect.contains(point.x, point.y)) return h;
    }
    return parent;
}

int GetWindowText(HWND hwnd, LPSTR buffer, int size)
{
    if (!buffer || size <= 0) return 0;
    // The buffer is a valid empty string even if the window does not answer WM_GETTEXT.
    buffer[0] = 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd)
{
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetWindowText(HWND hwnd, LPCSTR text)
{
    return static_cast<BOOL>(SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")));
}

static int extraOffset(const Window& w, int index, int size)
{
    // The whole value must fit into the extra bytes: with 4 bytes, a word at index 2 is accepted
    // and one at index 3 gives -1. Negative indexes are refused as well.
    return index >= 0 && index + size <= static_cast<int>(w.extra.size()) ? index : -1;
}

WORD GetWindowWord(HWND hwnd, int index)
{
    Window* w = windowOf(hwnd);
    if (!w) return 0;
    switch (index) {
    case GWW_ID: return static_cast<WORD>(w->id);
    case GWW_HINSTANCE: return w->instance;
    case GWW_HWNDPARENT: return GetParent(hwnd);
    default: break;
    }
    const int o = extraOffset(*w, index, 2);
    if (o < 0) return 0;
    // Words are stored low byte first, so the bytes 0x34, 0x12 read as 0x1234 on any host.
    return static_cast<WORD>(w->extra[static_cast<size_t>(o)] | (w->extra[static_cast<size_t>(o) + 1] << 8));
}

WORD SetWindowWord(HWND hwnd, int index, WORD value)
{
    Window* w = windowOf(hwnd);
    if (!w) return 0;
    const WORD old = GetWindowWord(hwnd, index);
    if (index == GWW_ID) { w->id = value; return old; }
    if (index == GWW_HINSTANCE) { w->instance = value; return old; }
    const int o = extraOffset(*w, index, 2);
    if (o < 0) return 0;
    w->extra[static_cast<size_t>(o)] = static_cast<uint8_t>(value);
    w->extra[static_cast<size_t>(o) + 1] = static_cast<uint8_t>(value >> 8);
    return old;
}

LONG GetWindowLong(HWND hwnd, int index)
{
    Window* w = windowOf(hwnd);
    if (!w) return 0;
    if (index == GWL_STYLE) return static_cast<LONG>(w->style);
    if (index == GWL_EXSTYLE) return static_cast<LONG>(w->exStyle);
    const int o = extraOffset(*w, index, 4);
    if (o < 0) return 0;
    uint32_t v = 0;
    // Starts with the highest byte, so the byte at the offset itself ends up lowest, matching the
    // order SetWindowLong writes.
    for (int i = 3; i >= 0; --i) v = (v << 8) | w->extra[static_cast<size_t>(o + i)];
    return static_cast<LONG>(v);
}

LONG SetWindowLong(HWND hwnd, int index, LONG value)
{
    Window* w = windowOf(hwnd);
    if (!w) return 0;
    const LONG old = GetWindowLong(hwnd, index);
    if (index == GWL_STYLE) {
        // Visibility is changed through ShowWindow; the frame follows the new style.
        w->style = (static_cast<DWORD>(value) & ~WS_VISIBLE) | (w->style & WS_VISIBLE);
        recalcClient(*w);
        return old;
    }
    if (index == GWL_EXSTYLE) {
        w->exStyle = static_cast<DWORD>(value);
        return old;
    }
    const int o = extraOffset(*w, index, 4);
    if (o < 0) return 0;
    for (int i = 0; i < 4; ++i) w->extra[static_cast<size_t>(o + i)] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
    return old;
}

WNDPROC GetWindowProc(HWND hwnd)
{
    Window* w = windowOf(hwnd);
    return w ? w->proc : nullptr;
}

WNDPROC SubclassWindow(HWND hwnd, WNDPROC proc)
{
    Window* w = windowOf(hwnd);
    if (!w || !proc) return nullptr;
    // The previous procedure is returned so that the new one can pass messages on to it.
    WNDPROC old = w->proc;
    w->proc = proc;
    return old;
}

BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data)
{
    Window* w = windowOf(hwnd);
    if (!w || !name) return FALSE;
    w->props[name] = data;
    return TRUE;
}

HANDLE GetProp(HWND hwnd, LPCSTR name)
{
    Window* w = windowOf(hwnd);
    if (!w || !name) return 0;
    auto it = w->props.find(name);
    return it == w->props.end() ? 0 : it->second;
}

HANDLE RemoveProp(HWND hwnd, LPCSTR name)
{
    Window* w = windowOf(hwnd);
    if (!w || !name) return 0;
    auto it = w->props.find(name);
    if (it == w->props.end()) return 0;
    HANDLE h = it->second;
    w->props.erase(it);
    return h;
}

HINSTANCE GetWindowInstance(HWND hwnd)
{
    Window* w = windowOf(hwnd);
    return w ? w->instance : 0;
}

int GetDlgCtrlID(HWND hwnd)
{
    Window* w = windowOf(hwnd);
    return w ? static_cast<int>(w->id) : 0;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam)
{
    // Walks a copy, so the callback may create or destroy windows. New ones are not visited, and
    // destroyed ones are skipped.
    const std::vector<HWND> all = windowOf(system().desktop)->children;
    for (HWND h : all)
        if (windowOf(h) && !proc(h, lParam)) return FALSE;
    return TRUE;
}

static bool enumChildren(HWND parent, WNDENUMPROC proc, LPARAM lParam)
{
    Window* p = windowOf(parent);
    if (!p) return true;
    const std::vector<HWND> kids = p->children;
    for (HWND h : kids) {
        if (!windowOf(h)) continue;
        if (!proc(h, lParam)) return false;
        // Goes depth first, a window before its own children. A false from the callback ends the
        // walk at every level, while a child destroyed by its callback merely has no children left
        // to visit.
        if (!enumChildren(h, proc, lParam)) return false;
    }
    return true;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam)
{
    return enumChildren(parent, proc, lParam) ? TRUE : FALSE;
}

BOOL CloseWindow(HWND hwnd)
{
    return ShowWindow(hwnd, SW_MINIMIZE);
}

BOOL OpenIcon(HWND hwnd)
{
    return ShowWindow(hwnd, SW_RESTORE);
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    Window* w = windowOf(hwnd);
    if (!w) return FALSE;
    // The result is the earlier disabled state, and WM_ENABLE is sent only when that state really
    // changes.
    const BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    if (enable && wasDisabled) {
        w->style &= ~WS_DISABLED;
        SendMessage(hwnd, WM_ENABLE, TRUE, 0);
    } else if (!enable && !wasDisabled) {
        w->style |= WS_DISABLED;
        System& s = system();
        // Focus is taken away if it lies in the window or in one of its descendants, but capture
        // only if the window itself holds it. Both happen before WM_ENABLE, so its handler sees
        // the final state.
        if (s.focus == hwnd || IsChild(hwnd, s.focus)) SetFocus(0);
        if (s.capture == hwnd) ReleaseCapture();
        SendMessage(hwnd, WM_ENABLE, FALSE, 0);
    }
    return wasDisabled;
}
