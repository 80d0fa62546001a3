// Invalidation and the painting cycle: update areas, WM_PAINT order, BeginPaint/EndPaint.
#include "platform/win/dc.h"
#include "platform/win/message_loop.h"
#include "platform/win/window_manager.h"

namespace win {

// Passes an invalid area, given in the parent's client coordinates, down to the visible children
// it touches. It and invalidateClient call each other, one level of the tree at a time. For a
// child at {10, 10, 60, 30} the area {0, 0, 20, 20} becomes {0, 0, 10, 10} in the child's window.
static void invalidateChildren(const Window& w, const Box& area, bool erase)
{
    for (HWND h : w.children) {
        Window* c = windowOf(h);
        if (!c || !(c->style & WS_VISIBLE)) continue;
        const Box hit = area.offset(-c->rect.left, -c->rect.top).intersect(Box{0, 0, c->rect.width(), c->rect.height()});
        if (hit.empty()) continue;
        // If part of the hit lies outside the child's client area, its frame was touched and must
        // be redrawn too.
        if (!(hit.intersect(c->client) == hit)) c->ncDirty = true;
        invalidateClient(*c, hit.offset(-c->client.left, -c->client.top), erase, true);
    }
}

void invalidateClient(Window& w, const Box& area, bool erase, bool children)
{
    const Box client{0, 0, w.client.width(), w.client.height()};
    const Box a = area.intersect(client);
    // With redraw off the request is dropped, not saved up, and the children are not reached
    // either.
    if (a.empty() || !w.redraw) return;
    // The update area is one box, so separate areas grow into a box around both. The erase flag
    // likewise stays set once asked for, until painting clears it.
    w.update = w.update.unite(a);
    w.erase = w.erase || erase;
    if (children) invalidateChildren(w, a, erase);
}

// Writes the background straight to the screen surface, without a message. The visible top-level
// windows are cut out first so that their pixels survive, and the screen bounds keep the row
// writes inside the surface.
void paintDesktop(const Box& area)
{
    System& s = system();
    Region r(area.intersect(s.screen.bounds()));
    for (HWND h : windowOf(s.desktop)->children) {
        Window* w = windowOf(h);
        if (w && (w->style & WS_VISIBLE)) r.subtract(windowScreenBox(*w));
    }
    const uint32_t px = toPixel(s.sysColors[COLOR_BACKGROUND]);
    for (const Box& b : r.boxes())
        for (int y = b.top; y < b.bottom; ++y) std::fill(s.screen.row(y) + b.left, s.screen.row(y) + b.right, px);
}

// The desktop is painted at once, while the windows are only marked and wait for the paint loop.
void invalidateScreen(const Box& area)
{
    System& s = system();
    if (area.empty()) return;
    paintDesktop(area);
    for (HWND h : windowOf(s.desktop)->children) {
        Window* w = windowOf(h);
        if (!w || !(w->style & WS_VISIBLE)) continue;
        const Box wb = windowScreenBox(*w);
        const Box hit = wb.intersect(area);
        if (hit.empty()) continue;
        const Box cb = clientScreenBox(*w);
        if (!(hit.intersect(cb) == hit)) w->ncDirty = true;
        invalidateClient(*w, hit.offset(-cb.left, -cb.top), true, true);
    }
}

// Returns a window before its descendants, so a parent paints first and its children on top. A
// hidden window hides its whole subtree from the search, and the desktop itself is passed over
// because paintDesktop draws it directly.
static HWND findDirty(HWND hwnd)
{
    Window* w = windowOf(hwnd);
    if (!w || !(w->style & WS_VISIBLE)) return 0;
    if (hwnd != system().desktop && (!w->update.empty() || w->ncDirty)) return hwnd;
    // Lower siblings first, so that a window above paints after the one below.
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        if (HWND d = findDirty(*it)) return d;
    return 0;
}

HWND nextWindowToPaint(HWND within)
{
    System& s = system();
    if (within) {
        Window* w = windowOf(within);
        // findDirty looks only downwards from its start, so the visibility of the ancestors has to
        // be checked here.
        if (!w || !reallyVisible(*w)) return 0;
        return findDirty(within);
    }
    return findDirty(s.desktop);
}

void paintAll()
{
    // The limit ends the loop when windows keep invalidating one another.
    for (int guard = 0; guard < 10000; ++guard) {
        const HWND h = nextWindowToPaint(0);
        if (!h) return;
        Window* w = windowOf(h);
        // An empty update area means the window was picked for its frame alone, and it gets no
        // WM_PAINT.
        if (w->update.empty()) {
            paintNonClient(*w);
            continue;
        }
        SendMessage(h, WM_PAINT, 0, 0);
        // A procedure that ignores WM_PAINT leaves its update area in place, and the search would
        // return the same window again and again. The window is looked up afresh because the
        // message may have destroyed it.
        if ((w = windowOf(h)) && !w->update.empty()) {
            w->update = Box{};
            w->erase = false;
        }
        if ((w = windowOf(h))) w->ncDirty = false;
    }
}

}  // namespace win

using namespace win;

void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    System& s = system();
    if (!hwnd || hwnd == s.desktop) {
        invalidateScreen(rect ? Box::of(*rect) : s.screen.bounds());
        return;
    }
    Window* w = windowOf(hwnd);
    if (!w) return;
    const Box area = rect ? Box::of(*rect) : Box{0, 0, w->client.width(), w->client.height()};
    // A parent with WS_CLIPCHILDREN does not draw over its children, so they need no repaint.
    invalidateClient(*w, area, erase != 0, !(w->style & WS_CLIPCHILDREN));
}

void ValidateRect(HWND hwnd, const RECT* rect)
{
    Window* w = windowOf(hwnd);
    if (!w) return;
    // The single box cannot have a piece cut out, so only a rectangle that covers it entirely
    // counts. With {0, 0, 50, 50} pending, validating {0, 0, 50, 25} changes nothing.
    if (!rect || Box::of(*rect).intersect(w->update) == w->update) {
        w->update = Box{};
        w->erase = false;
    }
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase)
{
    Window* w = windowOf(hwnd);
    if (!w) return FALSE;
    if (rect) *rect = w->update.empty() ? RECT{0, 0, 0, 0} : w->update.rect();
    if (erase && w->erase && !w->update.empty()) {
        const HDC hdc = GetDC(hwnd);
        if (SendMessage(hwnd, WM_ERASEBKGND, hdc, 0)) w = windowOf(hwnd);
        ReleaseDC(hwnd, hdc);
        if (w) w->erase = false;
    }
    return w && !w->update.empty();
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps)
{
    Window* w = windowOf(hwnd);
    if (!w || !ps) return 0;
    if (w->ncDirty) {
        paintNonClient(*w);
        if (!(w = windowOf(hwnd))) return 0;
    }
    // The pending area moves into locals and is cleared on the window, which marks it as handled,
    // while the clip and the erase below still need the old values.
    Box update = w->update;
    const bool erase = w->erase;
    w->update = Box{};
    w->erase = false;
    // Painting that is not clipped to the children covers them: those that painted already
    // (a control given the focus while its dialog opened) are painted again after it.
    if (!(w->style & WS_CLIPCHILDREN)) invalidateChildren(*w, update, true);
    w->painting = true;
    const HDC hdc = GetDC(hwnd);
    Dc* dc = dcOf(hdc);
    const Box c = clientScreenBox(*w);
    // The clip is in screen coordinates, the update area in client ones. Drawing is held to what
    // was invalid, even if the procedure repaints everything.
    dc->state.clip.intersect(update.offset(c.left, c.top));
    *ps = PAINTSTRUCT{};
    ps->hdc = hdc;
    ps->rcPaint = update.rect();
    ps->fErase = TRUE;
    if (erase) ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, hdc, 0) ? FALSE : TRUE;
    return hdc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT* ps)
{
    if (Window* w = windowOf(hwnd)) w->painting = false;
    if (ps) ReleaseDC(hwnd, ps->hdc);
    // The screen is shown only after an outermost paint; one nested in other messages leaves that
    // to a later call.
    if (Host* h = system().host; h && system().sendDepth <= 1) h->present();
}

// The loop of paintAll confined to one subtree. The root is checked again on each pass, so hiding
// or destroying it ends the loop.
static void updateTree(HWND hwnd)
{
    for (int guard = 0; guard < 10000; ++guard) {
        const HWND h = nextWindowToPaint(hwnd);
        if (!h) return;
        Window* w = windowOf(h);
        if (w->update.empty()) {
            paintNonClient(*w);
            continue;
        }
        SendMessage(h, WM_PAINT, 0, 0);
        if ((w = windowOf(h))) {
            w->update = Box{};
            w->erase = false;
            w->ncDirty = false;
        }
    }
}

void UpdateWindow(HWND hwnd)
{
    if (windowOf(hwnd)) updateTree(hwnd);
}

BOOL LockWindowUpdate(HWND)
{
    return TRUE;
}

void ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip)
{
    Window* w = windowOf(hwnd);
    if (!w) return;
    const Box client{0, 0, w->client.width(), w->client.height()};
    Box area = scroll ? Box::of(*scroll) : client;
    if (clip) area = area.intersect(Box::of(*clip));
    // Content is redrawn rather than moved: the update area covers all of it.
    if (!scroll)
        for (HWND h : w->children)
            if (Window* c = windowOf(h)) c->rect = c->rect.offset(dx, dy);
    invalidateClient(*w, area, true, true);
}

BOOL FlashWindow(HWND hwnd, BOOL invert)
{
    Window* w = windowOf(hwnd);
    if (!w) return FALSE;
    // Read before the message, which may change the state. With invert the caption flips; without
    // it the caption returns to the window's real activation state.
    const BOOL was = w->active;
    SendMessage(hwnd, WM_NCACTIVATE, invert ? !w->active : system().active == hwnd, 0);
    return was;
}
