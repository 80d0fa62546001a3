// Scroll bars: drawing and tracking shared by window frames and the "ScrollBar" class.
#include "platform/win/controls/controls.h"
#include "platform/win/draw3d.h"
#include "platform/win/input.h"
#include "platform/win/system_bitmaps.h"
#include "platform/win/window_manager.h"

namespace win {

namespace {

// Draws scroll bars, finds which part lies under a point and turns mouse presses into scroll
// messages, for window frames and stand-alone controls alike. Drawing, hit testing and dragging
// take their measurements from the same geometry, so the thumb is grabbed where it is painted.
// Range and position live in a ScrollInfo, held by the window for its frame bars and by the
// control's data for a control. Tracking reports positions but does not store them; the receiver
// moves the thumb by setting the position.
struct Geometry {
    int length = 0;      // along the bar
    int thick = 0;       // across it
    int thumbStart = 0;  // offset of the thumb from the bar's start; -1 without a thumb
};

// The thumb is as long as the bar is thick. A vertical bar 16 wide and 100 high has 16-pixel
// arrows and 100 - 32 - 16 = 52 pixels of travel; at position 50 of 0 to 100 the thumb starts at
// 16 + 26 = 42.
Geometry geometry(const Box& box, bool vertical, const ScrollInfo& info)
{
    Geometry g;
    g.length = vertical ? box.height() : box.width();
    g.thick = vertical ? box.width() : box.height();
    // On a very short bar the two arrows share the length, so they never overlap.
    const int arrow = std::min(g.thick, g.length / 2);
    const int track = g.length - 2 * arrow - g.thick;
    // An empty or reversed range, or a bar too short for arrows and thumb, has no thumb. This test
    // also keeps the division below from dividing by zero.
    if (info.maxPos <= info.minPos || track < 0) {
        g.thumbStart = -1;
        return g;
    }
    const int pos = std::clamp(info.pos, info.minPos, info.maxPos);
    // The product is taken in 64 bits because a wide range times the track length could overflow
    // an int.
    g.thumbStart = arrow + static_cast<int>(static_cast<int64_t>(pos - info.minPos) * track / (info.maxPos - info.minPos));
    return g;
}

// The frame colour is filled first and the face laid one pixel inside it, which leaves the border.
// A pressed button has a single bevel and its arrow moves one pixel right and down.
void arrowButton(Dc& dc, const Box& b, Arrow a, bool pressed, bool enabled)
{
    fillBox(dc, b, sysPixel(COLOR_WINDOWFRAME));
    const Box face = b.inflate(-1, -1);
    fillSys(dc, face, COLOR_BTNFACE);
    if (pressed) {
        edge(dc, face, COLOR_BTNSHADOW, COLOR_BTNFACE);
    } else {
        edge(dc, face, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
        edge(dc, face.inflate(-1, -1), COLOR_BTNFACE, COLOR_BTNSHADOW);
    }
    const int o = pressed ? 1 : 0;
    arrowGlyph(dc, b.offset(o, o), a, sysPixel(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
}

}  // namespace

void drawScrollBar(Dc& dc, const Box& box, bool vertical, const ScrollInfo& info, bool enabled, ScrollPart pressed)
{
    if (box.empty()) return;
    const Geometry g = geometry(box, vertical, info);
    const int arrow = std::min(g.thick, g.length / 2);
    auto along = [&](int from, int to) {
        return vertical ? Box{box.left, box.top + from, box.right, box.top + to} : Box{box.left + from, box.top, box.left + to, box.bottom};
    };
    // Without a thumb there is nothing to scroll, so the arrows are greyed even on an enabled bar.
    const bool usable = enabled && g.thumbStart >= 0;
    arrowButton(dc, along(0, arrow), vertical ? Arrow::Up : Arrow::Left, pressed == ScrollPart::LineUp, usable);
    arrowButton(dc, along(g.length - arrow, g.length), vertical ? Arrow::Down : Arrow::Right, pressed == ScrollPart::LineDown, usable);
    const Box track = along(arrow, g.length - arrow);
    // The track: a fine checker of highlight and face, framed by the bar's black edges.
    const uint32_t a = sysPixel(COLOR_BTNHIGHLIGHT), b = sysPixel(COLOR_SCROLLBAR);
    // Pixels are written straight to the surface, so clipping must be done here, box by box. The
    // pattern follows surface coordinates and therefore joins up across separately painted boxes.
    for (const Box& c : dc.state.clip.boxes()) {
        const Box t = track.intersect(c);
        for (int y = t.top; y < t.bottom; ++y) {
            uint32_t* row = dc.surface->row(y);
            for (int x = t.left; x < t.right; ++x) row[x] = ((x + y) & 1) ? a : b;
        }
    }
    // Just the long sides need lines; the arrow buttons bring their own frames at the ends.
    if (vertical) {
        fillSys(dc, Box{track.left, track.top, track.left + 1, track.bottom}, COLOR_WINDOWFRAME);
        fillSys(dc, Box{track.right - 1, track.top, track.right, track.bottom}, COLOR_WINDOWFRAME);
    } else {
        fillSys(dc, Box{track.left, track.top, track.right, track.top + 1}, COLOR_WINDOWFRAME);
        fillSys(dc, Box{track.left, track.bottom - 1, track.right, track.bottom}, COLOR_WINDOWFRAME);
    }
    if (usable) {
        const Box thumb = along(g.thumbStart, g.thumbStart + g.thick);
        fillBox(dc, thumb, sysPixel(COLOR_WINDOWFRAME));
        const Box face = thumb.inflate(-1, -1);
        fillSys(dc, face, COLOR_BTNFACE);
        edge(dc, face, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
        edge(dc, face.inflate(-1, -1), COLOR_BTNFACE, COLOR_BTNSHADOW);
    }
}

// Arrows are tested first, so they still answer on a bar without a thumb, whose middle gives None.
// With length 100, thickness 16 and the thumb at 42, offsets 16 to 41 page up, 42 to 57 hit the
// thumb, 58 to 83 page down and 84 onwards is the far arrow.
ScrollPart scrollBarPart(const Box& box, bool vertical, const ScrollInfo& info, int x, int y)
{
    if (!box.contains(x, y)) return ScrollPart::None;
    const Geometry g = geometry(box, vertical, info);
    const int arrow = std::min(g.thick, g.length / 2);
    const int at = vertical ? y - box.top : x - box.left;
    if (at < arrow) return ScrollPart::LineUp;
    if (at >= g.length - arrow) return ScrollPart::LineDown;
    if (g.thumbStart < 0) return ScrollPart::None;
    if (at < g.thumbStart) return ScrollPart::PageUp;
    if (at >= g.thumbStart + g.thick) return ScrollPart::PageDown;
    return ScrollPart::Thumb;
}

// The start point and the box must be in the same coordinates as the points trackMouse delivers.
// Every press that hits a part ends with SB_ENDSCROLL.
void trackScrollBar(HWND notify, HWND control, bool vertical, ScrollInfo& info, const Box& box, POINT start,
                    const std::function<void()>& redraw)
{
    const UINT msg = vertical ? WM_VSCROLL : WM_HSCROLL;
    const ScrollPart part = scrollBarPart(box, vertical, info, start.x, start.y);
    if (part == ScrollPart::None) return;
    auto send = [&](UINT code, int pos) {
        // The position travels in the low 16 bits of LPARAM and the control handle above it, so
        // larger positions are cut to 16 bits.
        SendMessage(notify, msg, code, MAKELPARAM(static_cast<uint16_t>(pos), control));
    };
    if (part != ScrollPart::Thumb) {
        const UINT code = part == ScrollPart::LineUp ? SB_LINEUP : part == ScrollPart::LineDown ? SB_LINEDOWN
                        : part == ScrollPart::PageUp ? SB_PAGEUP : SB_PAGEDOWN;
        // One press gives one line or page step. The empty handler ignores movement, and
        // SB_ENDSCROLL follows once tracking returns.
        send(code, 0);
        trackMouse([](POINT, bool) {});
        send(SB_ENDSCROLL, 0);
        return;
    }
    const Geometry g = geometry(box, vertical, info);
    const int arrow = std::min(g.thick, g.length / 2);
    const int track = g.length - 2 * arrow - g.thick;
    // Remembering where the thumb was gripped keeps it from jumping when the drag starts.
    const int grab = (vertical ? start.y - box.top : start.x - box.left) - g.thumbStart;
    int pos = info.pos;
    trackMouse([&](POINT p, bool down) {
        const int at = (vertical ? p.y - box.top : p.x - box.left) - grab - arrow;
        // This reverses the geometry formula. Gripped 8 pixels into the thumb, with 16-pixel
        // arrows and 52 pixels of travel over 0 to 100, an offset of 63 gives 63 - 8 - 16 = 39,
        // and 39 * 100 / 52 = 75. A track of zero length yields the minimum.
        pos = info.minPos + (track > 0 ? static_cast<int>(static_cast<int64_t>(std::clamp(at, 0, track)) * (info.maxPos - info.minPos) / track) : 0);
        // On release the position is still updated, but it is reported by SB_THUMBPOSITION below
        // instead of another SB_THUMBTRACK.
        if (down) {
            send(SB_THUMBTRACK, pos);
            redraw();
        }
    });
    send(SB_THUMBPOSITION, pos);
    send(SB_ENDSCROLL, 0);
}

namespace {

struct ScrollBarData : WindowData {
    ScrollInfo info{0, 0, 0, true};
};

void paint(HWND hwnd, HDC hdc)
{
    Window* w = system().window(hwnd);
    ScrollBarData* d = controlData<ScrollBarData>(hwnd);
    Dc& dc = *dcOf(hdc);
    RECT rc;
    GetClientRect(hwnd, &rc);
    drawScrollBar(dc, deviceBox(dc, rc), (w->style & SBS_VERT) != 0, d->info, !(w->style & WS_DISABLED), ScrollPart::None);
}

void redrawBar(HWND hwnd)
{
    const HDC hdc = GetDC(hwnd);
    paint(hwnd, hdc);
    ReleaseDC(hwnd, hdc);
}

}  // namespace

LRESULT scrollBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* w = system().window(hwnd);
    if (!w) return 0;
    ScrollBarData* d = controlData<ScrollBarData>(hwnd);
    switch (message) {
    // Painting covers the whole bar, so erasing first would just flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        const HDC hdc = BeginPaint(hwnd, &ps);
        paint(hwnd, hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second of two quick clicks arrives as a double click and
    // must scroll like a normal press.
    case WM_LBUTTONDBLCLK: {
        const Box screen = clientScreenBox(*w);
        POINT p = MAKEPOINT(lParam);
        ClientToScreen(hwnd, &p);
        trackScrollBar(w->parent, hwnd, (w->style & SBS_VERT) != 0, d->info, screen, p, [hwnd] {
            if (IsWindow(hwnd)) redrawBar(hwnd);
        });
        return 0;
    }
    case SBM_SETPOS: {
        const int old = d->info.pos;
        // The cast to 16 bits restores the sign: 0xFFFB becomes -5. Raising the upper bound to at
        // least the minimum keeps std::clamp valid for a reversed range, which pins the position
        // to the minimum.
        d->info.pos = std::clamp(static_cast<int>(static_cast<int16_t>(wParam)), d->info.minPos, std::max(d->info.minPos, d->info.maxPos));
        if (lParam) redrawBar(hwnd);
        return old;
    }
    case SBM_GETPOS: return d->info.pos;
    case SBM_SETRANGE:
        d->info.minPos = static_cast<int16_t>(LOWORD(static_cast<uint32_t>(lParam)));
        d->info.maxPos = static_cast<int16_t>(HIWORD(static_cast<uint32_t>(lParam)));
        d->info.pos = std::clamp(d->info.pos, d->info.minPos, std::max(d->info.minPos, d->info.maxPos));
        if (wParam) redrawBar(hwnd);
        return 0;
    case SBM_GETRANGE: return MAKELRESULT(static_cast<uint16_t>(d->info.minPos), static_cast<uint16_t>(d->info.maxPos));
    case WM_ENABLE: redrawBar(hwnd); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// SB_CTL requires a window of the "ScrollBar" class, since its control data is read as
// ScrollBarData. Any other value than SB_VERT selects the horizontal bar. The pointer refers into
// the window's own data.
ScrollInfo* scrollInfoOf(HWND hwnd, int bar)
{
    Window* w = system().window(hwnd);
    if (!w) return nullptr;
    if (bar == SB_CTL) return &controlData<ScrollBarData>(hwnd)->info;
    return bar == SB_VERT ? &w->vscroll : &w->hscroll;
}

}  // namespace win

using namespace win;

// A control is repainted at once through its paint message, while a frame bar is redrawn with the
// whole frame, and just when the window is visible.
static void redrawScroll(HWND hwnd, int bar)
{
    if (bar == SB_CTL) {
        InvalidateRect(hwnd, nullptr, FALSE);
        UpdateWindow(hwnd);
    } else if (IsWindowVisible(hwnd)) {
        drawFrame(hwnd);
    }
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw)
{
    ScrollInfo* i = scrollInfoOf(hwnd, bar);
    if (!i) return 0;
    const int old = i->pos;
    i->pos = std::clamp(pos, i->minPos, std::max(i->minPos, i->maxPos));
    // The comparison uses the clamped value, so asking for 120 when already at a maximum of 100
    // draws nothing.
    if (redraw && old != i->pos) redrawScroll(hwnd, bar);
    return old;
}

int GetScrollPos(HWND hwnd, int bar)
{
    ScrollInfo* i = scrollInfoOf(hwnd, bar);
    return i ? i->pos : 0;
}

void SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw)
{
    ScrollInfo* i = scrollInfoOf(hwnd, bar);
    if (!i) return;
    i->minPos = minPos;
    i->maxPos = maxPos;
    // A new range may leave the old position outside it, so the position is pulled in before
    // drawing.
    i->pos = std::clamp(i->pos, minPos, std::max(minPos, maxPos));
    if (redraw) redrawScroll(hwnd, bar);
}

void GetScrollRange(HWND hwnd, int bar, int16_t* minPos, int16_t* maxPos)
{
    ScrollInfo* i = scrollInfoOf(hwnd, bar);
    if (minPos) *minPos = static_cast<int16_t>(i ? i->minPos : 0);
    if (maxPos) *maxPos = static_cast<int16_t>(i ? i->maxPos : 0);
}

// For SB_CTL the window itself is the bar and is shown or hidden whole. Otherwise the style bits
// decide which frame bars exist.
void ShowScrollBar(HWND hwnd, int bar, BOOL show)
{
    Window* w = system().window(hwnd);
    if (!w || bar == SB_CTL) {
        if (w) ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
        return;
    }
    const DWORD bits = bar == SB_VERT ? WS_VSCROLL : bar == SB_HORZ ? WS_HSCROLL : (WS_VSCROLL | WS_HSCROLL);
    const DWORD style = show ? (w->style | bits) : (w->style & ~bits);
    if (style == w->style) return;
    w->style = style;
    // SWP_FRAMECHANGED has the frame worked out again, because a bar takes space from the client
    // area. The other flags make the zero position and size ignored.
    SetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

BOOL EnableScrollBar(HWND hwnd, int bar, UINT)
{
    redrawScroll(hwnd, bar);
    return TRUE;
}
