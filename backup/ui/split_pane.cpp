/*
 * Turns a drag on a narrow pane into a new tree width, showing the position meanwhile by inverting
 * a rectangle directly on the screen. A press on the pane or on its black bar, or a keyboard start
 * from outside, enters startDrag, which takes capture and focus; mouse moves and arrow keys then
 * meet in track. Button release, Enter or Escape lead to endDrag, which erases the rectangle,
 * gives capture and focus back and calls setTreeWidth unless the drag was cancelled.
 */
#include "backup/ui/split_pane.h"

#include <algorithm>

#include "backup/ui/pane_host.h"

namespace {

constexpr int kSplitCursor = 507;
constexpr int kArrowStep = 2;

HCURSOR splitCursor()
{
    return LoadCursor(GetModuleHandle("GLYPHET.DLL"), MAKEINTRESOURCE(kSplitCursor));
}

RECT screenClient(HWND window)
{
    RECT r{};
    GetClientRect(window, &r);
    POINT topLeft{r.left, r.top}, bottomRight{r.right, r.bottom};
    ClientToScreen(window, &topLeft);
    ClientToScreen(window, &bottomRight);
    return RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

}  // namespace

SplitPane::SplitPane(zWindow* parent, zSizer* sizer, PaneHost* frame_)
    : zPane(parent, sizer, WS_CHILD | WS_VISIBLE), frame(frame_), cursor(splitCursor())
{
    bar = new SplitBar(this, new zSizer(0, 0, kWidth, SplitBar::kHeight));
    placeBar();
}

void SplitPane::placeBar()
{
    // WM_SIZE can be dispatched while the constructor is still making the bar.
    if (!bar) return;
    const zRect client = clientRect();
    bar->placeAt(zRect(0, client.height() - SplitBar::kHeight, client.width(), client.height()));
}

SplitPane::~SplitPane() = default;

// Inverting twice restores the pixels, so calls come in pairs: one shows the rectangle, the next
// erases it, and tracking must not change between them.
void SplitPane::invertTracking()
{
    const HDC screen = GetDC(0);
    InvertRect(screen, &tracking);
    ReleaseDC(0, screen);
}

void SplitPane::startDrag(bool byMouse)
{
    if (dragging || !frame || !frame->frameWindow()) return;
    const RECT client = screenClient(frame->frameWindow()->hwnd());
    // The limits are screen coordinates, like the pointer and tracking: a client area from 100 to
    // 740 gives 170 and 670.
    leftLimit = client.left + kMargin;
    rightLimit = client.right - kMargin;
    SetCapture(hwnd());
    focusBefore = GetFocus();
    SetFocus(hwnd());
    GetWindowRect(hwnd(), &tracking);
    // Arrow keys move on from the pointer, so a keyboard drag first puts it on the pane.
    if (!byMouse) SetCursorPos(tracking.left + 1, (tracking.top + tracking.bottom) / 2);
    cancelled = false;
    dragging = true;
    invertTracking();
}

void SplitPane::track(int screenX)
{
    invertTracking();
    const int width = tracking.right - tracking.left;
    // With limits 170 and 670 and a width of 5, left stays within 170 to 665; if the window is too
    // narrow for both, the left limit wins.
    const int left = std::max(leftLimit, std::min(screenX, rightLimit - width));
    tracking.right = static_cast<int16_t>(left + width);
    tracking.left = static_cast<int16_t>(left);
    invertTracking();
}

void SplitPane::endDrag(bool cancel)
{
    if (!dragging) return;
    dragging = false;
    cancelled = cancel;
    invertTracking();
    ReleaseCapture();
    // The window that had the focus may have been destroyed during the drag.
    if (focusBefore && IsWindow(focusBefore)) SetFocus(focusBefore);
    POINT end{};
    GetCursorPos(&end);
    const HWND frameWindow = frame->frameWindow()->hwnd();
    ScreenToClient(frameWindow, &end);
    RECT client{};
    GetClientRect(frameWindow, &client);
    // The inner max keeps the upper bound from falling below the lower, which std::clamp requires:
    // a client width of 100 gives 70 and 70, not 70 and 30.
    const int x = std::clamp<int>(end.x, client.left + kMargin, std::max(client.left + kMargin, client.right - kMargin));
    if (!cancel) frame->setTreeWidth(x);
}

int SplitPane::draw(zDrawEvt*)
{
    canvas()->lock();
    const HDC dc = canvas()->hdc();
    const zRect client = clientRect();
    const HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    const RECT all = client.toRECT();
    FillRect(dc, &all, face);
    DeleteObject(face);
    MoveTo(dc, 0, 0);
    LineTo(dc, client.width(), 0);
    canvas()->unlock();
    return 1;
}

int SplitPane::mouseButtonDown(zMouseClickEvt* e)
{
    if (e->msg() != WM_LBUTTONDOWN) return 0;
    startDrag(true);
    return 1;
}

int SplitPane::mouseMove(zMouseMoveEvt*)
{
    if (!dragging) return 0;
    POINT p{};
    GetCursorPos(&p);
    track(p.x);
    return 1;
}

int SplitPane::mouseButtonUp(zMouseClickEvt*)
{
    if (!dragging) return 0;
    endDrag(false);
    return 1;
}

int SplitPane::dispatch(zEvent* e)
{
    if (e->msg() == WM_SETCURSOR && cursor) {
        SetCursor(cursor);
        return 1;
    }
    if (dragging && e->msg() == WM_KEYDOWN) {
        POINT p{};
        GetCursorPos(&p);
        switch (e->parm1()) {
        case VK_LEFT:
        case VK_RIGHT: {
            const int x = p.x + (e->parm1() == VK_LEFT ? -kArrowStep : kArrowStep);
            // The pointer moves along because the next key press and endDrag both read their
            // position from it.
            SetCursorPos(x, p.y);
            track(x);
            return 1;
        }
        case VK_RETURN: endDrag(false); return 1;
        case VK_ESCAPE: endDrag(true); return 1;
        default: return 1;
        }
    }
    const int result = zPane::dispatch(e);
    if (e->msg() == WM_SIZE) placeBar();
    return result;
}

SplitBar::SplitBar(SplitPane* pane_, zSizer* sizer) : zPane(pane_, sizer, WS_CHILD | WS_VISIBLE), pane(pane_), cursor(splitCursor()) {}

int SplitBar::draw(zDrawEvt*)
{
    canvas()->lock();
    const RECT all = clientRect().toRECT();
    FillRect(canvas()->hdc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    canvas()->unlock();
    return 1;
}

int SplitBar::mouseButtonDown(zMouseClickEvt* e)
{
    if (e->msg() != WM_LBUTTONDOWN) return 0;
    pane->startDrag(true);
    return 1;
}

int SplitBar::dispatch(zEvent* e)
{
    if (e->msg() == WM_SETCURSOR && cursor) {
        SetCursor(cursor);
        return 1;
    }
    return zPane::dispatch(e);
}
