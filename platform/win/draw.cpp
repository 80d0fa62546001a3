// Drawing primitives: fills, pens and lines, rectangles, ellipses, polygons, flood fill.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "platform/win/dc.h"
#include "platform/win/raster.h"

namespace win {

// Takes device coordinates and overwrites pixels whatever the DC's ROP is, once per clip box that
// the area touches. The clip is the one bounds check here, so its boxes must lie within the
// surface. An info DC, or one with no surface, is left alone.
void fillBox(Dc& dc, const Box& box, uint32_t pixel)
{
    if (dc.info || !dc.surface) return;
    for (const Box& c : dc.state.clip.boxes()) {
        Box b = box.intersect(c);
        // std::fill needs its first pointer not to pass its last, which an intersection with no
        // width could break.
        if (b.empty()) continue;
        for (int y = b.top; y < b.bottom; ++y) std::fill(dc.surface->row(y) + b.left, dc.surface->row(y) + b.right, pixel);
    }
}

// Clips as fillBox does but mixes the pixel with what is already there. This counts on clip boxes
// that don't overlap: under an inverting ROP a pixel covered by two boxes would be flipped twice
// and look untouched.
void ropBox(Dc& dc, const Box& box, int rop2, uint32_t pixel)
{
    if (rop2 == R2_COPYPEN) return fillBox(dc, box, pixel);
    if (dc.info || !dc.surface) return;
    for (const Box& c : dc.state.clip.boxes()) {
        Box b = box.intersect(c);
        for (int y = b.top; y < b.bottom; ++y) {
            uint32_t* row = dc.surface->row(y);
            for (int x = b.left; x < b.right; ++x) row[x] = rop2Apply(rop2, pixel, row[x]);
        }
    }
}

// Draws one device pixel with the DC's own ROP. The clip test also keeps the write inside the
// surface.
void plot(Dc& dc, int x, int y, uint32_t pixel)
{
    if (dc.info || !dc.surface || !dc.state.clip.contains(x, y)) return;
    uint32_t& d = dc.surface->row(y)[x];
    d = rop2Apply(dc.state.rop2, pixel, d);
}

static uint32_t surfacePixel(const Dc& dc, uint32_t p)
{
    if (dc.surface && dc.surface->monochrome) {
        // A monochrome surface holds just black and white, chosen by whether the three channels
        // average at least 128. 0x808080 sums to 384 and turns white; 0xFF8000 sums to 383 and
        // turns black.
        const unsigned sum = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
        return sum >= 3 * 128 ? 0xFFFFFF : 0;
    }
    return p;
}

// Gives the brush's colour at one point, with x and y counted from the DC's origin as brushBox
// passes them. Patterns and hatches repeat every 8 pixels from the brush origin, so neighbouring
// fills line up.
uint32_t brushPixel(const Brush& brush, int x, int y, const Dc& dc)
{
    // In C++ the remainder of a negative number is negative, so 8 is added and the remainder taken
    // again: a distance of -3 gives -3, then 5, a valid column.
    const int px = ((x - dc.state.brushOrgX) % 8 + 8) % 8;
    const int py = ((y - dc.state.brushOrgY) % 8 + 8) % 8;
    switch (brush.style) {
    case BS_PATTERN: {
        uint32_t p = brush.pattern->row(py)[px];
        // A monochrome pattern carries no colours of its own: its non-zero pixels take the DC's
        // background colour and its zero pixels the text colour, both read at drawing time.
        if (brush.pattern->monochrome) p = p ? toPixel(dc.state.bkColor) : toPixel(dc.state.textColor);
        return surfacePixel(dc, p);
    }
    case BS_HATCHED: {
        bool on = false;
        switch (brush.hatch) {
        case HS_HORIZONTAL: on = py == 0; break;
        case HS_VERTICAL: on = px == 0; break;
        case HS_FDIAGONAL: on = px == py; break;
        case HS_BDIAGONAL: on = px == 7 - py; break;
        case HS_CROSS: on = px == 0 || py == 0; break;
        default: on = px == py || px == 7 - py; break;
        }
        return surfacePixel(dc, toPixel(on ? brush.color : dc.state.bkColor));
    }
    default: return surfacePixel(dc, toPixel(brush.color));
    }
}

// Fills a device box by a ternary ROP of brush and destination; FillRect, PatBlt and the shape
// fills all end here. No source bitmap is involved, so rop3Apply gets 0 for the source.
void brushBox(Dc& dc, const Box& box, HBRUSH hbrush, DWORD rop)
{
    if (dc.info || !dc.surface) return;
    // Bits 16 to 23 of a ROP code hold its truth table index: PATCOPY, 0x00F00021, gives 0xF0.
    const unsigned code = (rop >> 16) & 0xFF;
    const Brush* brush = system().get<Brush>(hbrush, Kind::Brush);
    // Without a usable brush, a ROP that needs the pattern draws nothing, while one that doesn't,
    // such as DSTINVERT, carries on.
    if (ropUsesPattern(code) && (!brush || brush->style == BS_NULL)) return;
    // A solid brush copied straight gives the same value at each pixel, so the per-pixel ROP loop
    // can be skipped.
    if (brush && brush->style == BS_SOLID && code == 0xF0) return fillBox(dc, box, surfacePixel(dc, toPixel(brush->color)));
    for (const Box& c : dc.state.clip.boxes()) {
        Box b = box.intersect(c);
        for (int y = b.top; y < b.bottom; ++y) {
            uint32_t* row = dc.surface->row(y);
            for (int x = b.left; x < b.right; ++x) {
                // Taking off the origin ties the pattern to the DC rather than to the surface it
                // shares.
                const uint32_t p = brush ? brushPixel(*brush, x - dc.originX, y - dc.originY, dc) : 0;
                row[x] = rop3Apply(code, p, 0, row[x]);
            }
        }
    }
}

}  // namespace win

using namespace win;

namespace {

const Pen* penOf(const Dc& dc)
{
    return system().get<Pen>(dc.state.pen, Kind::Pen);
}

// Tells whether the pen is down at a given step, counted in pixels from the start of the stroke.
// PS_DASHDOT repeats every 30 steps: 18 on, 6 off, 3 on, 3 off; step 55 is 25 within its cycle and
// so falls on the dot.
bool dashOn(UINT style, int step)
{
    switch (style) {
    case PS_DASH: return step % 24 < 18;
    case PS_DOT: return step % 6 < 3;
    case PS_DASHDOT: { int s = step % 30; return s < 18 || (s >= 24 && s < 27); }
    case PS_DASHDOTDOT: { int s = step % 36; return s < 18 || (s >= 24 && s < 27) || (s >= 30 && s < 33); }
    default: return true;
    }
}

// A pen stroke in device coordinates, the end point left out as GDI does.
void stroke(Dc& dc, int x0, int y0, int x1, int y1)
{
    const Pen* pen = penOf(dc);
    if (!pen || pen->style == PS_NULL) return;
    const uint32_t pixel = surfacePixelOf(dc, pen->color);
    // Only solid and inside-frame pens use their width; the dashed styles are drawn one pixel
    // wide.
    const int w = pen->style == PS_SOLID || pen->style == PS_INSIDEFRAME ? pen->width : 1;
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    // Bresenham's method for all directions, with dy kept negative so that one error term serves
    // both axes. From (0,0) to (4,2), err starts at 4 - 2 = 2 and the points drawn are (0,0),
    // (1,1), (2,1) and (3,2).
    int err = dx + dy;
    int step = 0;
    // The test comes before drawing, so the end point is left out and a stroke of zero length
    // draws nothing.
    while (x0 != x1 || y0 != y1) {
        if (dashOn(pen->style, step)) {
            // A wide pen stamps a square around each point: width 3 at x0 covers x0 - 1 to x0 + 1.
            if (w == 1) plot(dc, x0, y0, pixel);
            else ropBox(dc, Box{x0 - w / 2, y0 - w / 2, x0 - w / 2 + w, y0 - w / 2 + w}, dc.state.rop2, pixel);
        } else if (dc.state.bkMode == OPAQUE) {
            // The gaps of a dashed line show the background colour in OPAQUE mode; in transparent
            // mode they are left as they were.
            plot(dc, x0, y0, surfacePixelOf(dc, dc.state.bkColor));
        }
        ++step;
        // e2 is fixed before either axis moves, so both tests see the same error and a diagonal
        // step can advance x and y together.
        const int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x0 += sx; }
        if (e2 <= dx) { err += dx; y0 += sy; }
    }
}

}  // namespace

namespace win {
// Converts a colour to what the DC's surface can hold, which on a monochrome one is black or
// white.
uint32_t surfacePixelOf(const Dc& dc, COLORREF c)
{
    return surfacePixel(dc, toPixel(c));
}
}  // namespace win

DWORD MoveTo(HDC hdc, int x, int y)
{
    Dc* dc = dcOf(hdc);
    if (!dc) return 0;
    // The old position comes back as two 16-bit halves, x low and y high. The casts keep a
    // negative x from spilling into y: (-1, 2) gives 0x0002FFFF.
    DWORD old = static_cast<DWORD>(MAKELONG(static_cast<uint16_t>(dc->state.curX), static_cast<uint16_t>(dc->state.curY)));
    dc->state.curX = x;
    dc->state.curY = y;
    return old;
}

DWORD GetCurrentPosition(HDC hdc)
{
    Dc* dc = dcOf(hdc);
    return dc ? static_cast<DWORD>(MAKELONG(static_cast<uint16_t>(dc->state.curX), static_cast<uint16_t>(dc->state.curY))) : 0;
}

BOOL LineTo(HDC hdc, int x, int y)
{
    Dc* dc = dcOf(hdc);
    if (!dc) return FALSE;
    // The current position is stored in logical coordinates, so dx and dy are added to both ends
    // only for drawing.
    stroke(*dc, dc->state.curX + dc->dx(), dc->state.curY + dc->dy(), x + dc->dx(), y + dc->dy());
    // The position moves on even when the pen is null. As the stroke left this point out, the next
    // LineTo starts by drawing it, and joints aren't drawn twice.
    dc->state.curX = x;
    dc->state.curY = y;
    return TRUE;
}

// Strokes from point to point without reading or moving the current position. The last point stays
// undrawn, as in any stroke.
BOOL Polyline(HDC hdc, const POINT* points, int count)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !points || count < 2) return FALSE;
    for (int i = 1; i < count; ++i)
        stroke(*dc, points[i - 1].x + dc->dx(), points[i - 1].y + dc->dy(), points[i].x + dc->dx(), points[i].y + dc->dy());
    return TRUE;
}

// Fills rows by the even-odd rule: xsAt adds the device x of each crossing on row y, and sorted
// crossings are taken in pairs. Crossings 2, 5, 9 and 12 fill columns 2 to 4 and 9 to 11.
static void fillSpans(Dc& dc, int top, int bottom, const std::function<void(int, std::vector<int>&)>& xsAt)
{
    const Brush* brush = system().get<Brush>(dc.state.brush, Kind::Brush);
    if (!brush || brush->style == BS_NULL) return;
    std::vector<int> xs;
    for (int y = top; y < bottom; ++y) {
        xs.clear();
        xsAt(y, xs);
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2) brushBox(dc, Box{xs[i], y, xs[i + 1], y + 1}, dc.state.brush, PATCOPY);
    }
}

// Fills the interior first and strokes the edges afterwards, so that the outline lies on top. The
// shape closes itself: the last point joins back to the first.
BOOL Polygon(HDC hdc, const POINT* points, int count)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !points || count < 2) return FALSE;
    std::vector<POINT> p(points, points + count);
    int top = p[0].y, bottom = p[0].y;
    for (const POINT& q : p) { top = std::min<int>(top, q.y); bottom = std::max<int>(bottom, q.y); }
    const int ox = dc->dx(), oy = dc->dy();
    fillSpans(*dc, top + oy, bottom + oy, [&](int y, std::vector<int>& xs) {
        // Rows are sampled at their middle. With whole-number vertices the sample never meets a
        // vertex, so horizontal edges add no crossing and a shared corner isn't counted twice.
        const double fy = y - oy + 0.5;
        for (int i = 0; i < count; ++i) {
            const POINT& a = p[static_cast<size_t>(i)];
            const POINT& b = p[static_cast<size_t>((i + 1) % count)];
            if ((a.y <= fy && b.y > fy) || (b.y <= fy && a.y > fy)) {
                // Interpolates along the edge: from (0,0) to (10,4), row 1 samples at 1.5 and
                // gives x = 3.75, which rounds to 4.
                const double x = a.x + (fy - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y);
                xs.push_back(static_cast<int>(x + 0.5) + ox);
            }
        }
    });
    for (int i = 0; i < count; ++i) {
        const POINT& a = p[static_cast<size_t>(i)];
        const POINT& b = p[static_cast<size_t>((i + 1) % count)];
        stroke(*dc, a.x + ox, a.y + oy, b.x + ox, b.y + oy);
    }
    return TRUE;
}

// The right and bottom edges are exclusive, and the outline lies wholly inside the box.
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    Dc* dc = dcOf(hdc);
    if (!dc) return FALSE;
    Box b = Box{left, top, right, bottom}.offset(dc->dx(), dc->dy());
    const Pen* pen = penOf(*dc);
    const bool outline = pen && pen->style != PS_NULL;
    Box inner = outline ? b.inflate(-pen->width, -pen->width) : b;
    // With no outline the fill stops one pixel short on the right and bottom, as in GDI:
    // (0,0,10,10) fills columns and rows 0 to 8.
    if (!outline) inner = Box{b.left, b.top, b.right - 1, b.bottom - 1};
    brushBox(*dc, inner, dc->state.brush, PATCOPY);
    if (outline) {
        if (pen->style == PS_SOLID || pen->style == PS_INSIDEFRAME) {
            const int w = pen->width;
            const uint32_t px = surfacePixelOf(*dc, pen->color);
            ropBox(*dc, Box{b.left, b.top, b.right, b.top + w}, dc->state.rop2, px);
            ropBox(*dc, Box{b.left, b.bottom - w, b.right, b.bottom}, dc->state.rop2, px);
            // The side strips run between the top and bottom ones, so that an inverting ROP
            // doesn't hit the corners twice.
            ropBox(*dc, Box{b.left, b.top + w, b.left + w, b.bottom - w}, dc->state.rop2, px);
            ropBox(*dc, Box{b.right - w, b.top + w, b.right, b.bottom - w}, dc->state.rop2, px);
        } else {
            // Dashed outlines go round as four strokes. Each leaves its end corner to the next
            // one, and the last returns to the start, which the first drew.
            stroke(*dc, b.left, b.top, b.right - 1, b.top);
            stroke(*dc, b.right - 1, b.top, b.right - 1, b.bottom - 1);
            stroke(*dc, b.right - 1, b.bottom - 1, b.left, b.bottom - 1);
            stroke(*dc, b.left, b.bottom - 1, b.left, b.top);
        }
    }
    return TRUE;
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int, int)
{
    return Rectangle(hdc, left, top, right, bottom);
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom)
{
    Dc* dc = dcOf(hdc);
    if (!dc) return FALSE;
    const Box b = Box{left, top, right, bottom}.offset(dc->dx(), dc->dy());
    if (b.empty()) return TRUE;
    // Centre and radii are measured between the middles of the outer pixels: a box from 0 to 9 has
    // centre 4 and radius 4, reaching columns 0 to 8.
    const double cx = (b.left + b.right - 1) / 2.0, cy = (b.top + b.bottom - 1) / 2.0;
    const double rx = (b.width() - 1) / 2.0, ry = (b.height() - 1) / 2.0;
    const Pen* pen = penOf(*dc);
    const bool outline = pen && pen->style != PS_NULL;
    const uint32_t px = outline ? surfacePixelOf(*dc, pen->color) : 0;
    for (int y = b.top; y < b.bottom; ++y) {
        // A box one pixel high has no vertical radius; t = 0 avoids dividing by zero and gives the
        // full width.
        const double t = ry > 0 ? (y - cy) / ry : 0;
        // Rounding could push 1 - t * t just below zero, and the square root would then be NaN. In
        // a 9 by 9 box, row 1 has t = -0.75 and half about 2.65, so it spans columns 1 to 7.
        const double half = rx * std::sqrt(std::max(0.0, 1 - t * t));
        const int x0 = static_cast<int>(std::lround(cx - half)), x1 = static_cast<int>(std::lround(cx + half));
        brushBox(*dc, Box{x0, y, x1 + 1, y + 1}, dc->state.brush, PATCOPY);
        if (outline) { plot(*dc, x0, y, px); plot(*dc, x1, y, px); }
    }
    // Near the top and bottom the curve runs flatter than one pixel per row, so the row pass
    // leaves gaps. In a 9 by 9 box it plots only column 4 of row 0; this pass by columns adds 3
    // and 5.
    if (outline)
        for (int x = b.left; x < b.right; ++x) {
            const double t = rx > 0 ? (x - cx) / rx : 0;
            const double half = ry * std::sqrt(std::max(0.0, 1 - t * t));
            plot(*dc, x, static_cast<int>(std::lround(cy - half)), px);
            plot(*dc, x, static_cast<int>(std::lround(cy + half)), px);
        }
    return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !dc->surface) return static_cast<COLORREF>(-1);
    const int px = x + dc->dx(), py = y + dc->dy();
    if (!dc->state.clip.contains(px, py)) return static_cast<COLORREF>(-1);
    // Written directly, without the DC's ROP. The result is read back because a monochrome surface
    // may hold a different colour from the one asked for.
    dc->surface->row(py)[px] = surfacePixelOf(*dc, color);
    return toColor(dc->surface->row(py)[px]);
}

COLORREF GetPixel(HDC hdc, int x, int y)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !dc->surface) return static_cast<COLORREF>(-1);
    const int px = x + dc->dx(), py = y + dc->dy();
    // A point outside the clip can't be read and gives -1, the same result as a bad handle.
    if (!dc->state.clip.contains(px, py)) return static_cast<COLORREF>(-1);
    return toColor(dc->surface->row(py)[px]);
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop)
{
    Dc* dc = dcOf(hdc);
    if (!dc) return FALSE;
    Box b{x, y, x + width, y + height};
    // A negative size extends the other way: x = 10 with width -4 gives 10 to 6, swapped to 6 to
    // 10.
    if (width < 0) std::swap(b.left, b.right);
    if (height < 0) std::swap(b.top, b.bottom);
    brushBox(*dc, b.offset(dc->dx(), dc->dy()), dc->state.brush, rop);
    return TRUE;
}

// Small values are not handles but a system colour index plus one: COLOR_WINDOW + 1 is 6 and gives
// colour 5. These get a brush made on the spot and returned in temp too, which the caller must
// delete; a temp of 0 means there is nothing to delete.
static HBRUSH realBrush(HBRUSH brush, HBRUSH& temp)
{
    temp = 0;
    if (brush >= 1 && brush <= lastColorBrush) {
        temp = CreateSolidBrush(GetSysColor(brush - 1));
        return temp;
    }
    return brush;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !rect) return 0;
    HBRUSH temp;
    HBRUSH b = realBrush(brush, temp);
    brushBox(*dc, Box::of(*rect).offset(dc->dx(), dc->dy()), b, PATCOPY);
    if (temp) DeleteObject(temp);
    return 1;
}

// Draws a border one pixel wide just inside the rectangle, using the brush and not the pen.
int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !rect) return 0;
    HBRUSH temp;
    HBRUSH b = realBrush(brush, temp);
    const Box r = Box::of(*rect).offset(dc->dx(), dc->dy());
    if (!r.empty()) {
        brushBox(*dc, Box{r.left, r.top, r.right, r.top + 1}, b, PATCOPY);
        brushBox(*dc, Box{r.left, r.bottom - 1, r.right, r.bottom}, b, PATCOPY);
        brushBox(*dc, Box{r.left, r.top + 1, r.left + 1, r.bottom - 1}, b, PATCOPY);
        brushBox(*dc, Box{r.right - 1, r.top + 1, r.right, r.bottom - 1}, b, PATCOPY);
    }
    if (temp) DeleteObject(temp);
    return 1;
}

void InvertRect(HDC hdc, const RECT* rect)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !rect) return;
    // R2_NOT works from the destination alone, so the pixel passed doesn't matter, and a second
    // call restores the picture.
    ropBox(*dc, Box::of(*rect).offset(dc->dx(), dc->dy()), R2_NOT, 0);
}

void DrawFocusRect(HDC hdc, const RECT* rect)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !rect || !dc->surface) return;
    const Box r = Box::of(*rect).offset(dc->dx(), dc->dy());
    // A dotted frame drawn with XOR, so that drawing it twice removes it.
    auto dot = [&](int x, int y) {
        if (dc->state.clip.contains(x, y)) dc->surface->row(y)[x] ^= 0xFFFFFF;
    };
    // In a rectangle one pixel high, top and bottom are the same row; without the test the second
    // XOR would wipe out the first.
    for (int x = r.left; x < r.right; x += 2) { dot(x, r.top); if (r.bottom - 1 > r.top) dot(x, r.bottom - 1); }
    // Starts two rows down because the top row has already drawn its corner dot, and stops before
    // the bottom row for the same reason.
    for (int y = r.top + 2; y < r.bottom - 1; y += 2) {
        dot(r.left, y);
        if (r.right - 1 > r.left) dot(r.right - 1, y);
    }
}

BOOL ExtFloodFill(HDC hdc, int x, int y, COLORREF color, UINT type)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !dc->surface) return FALSE;
    const int sx = x + dc->dx(), sy = y + dc->dy();
    if (!dc->state.clip.contains(sx, sy)) return FALSE;
    Surface& s = *dc->surface;
    const uint32_t ref = surfacePixelOf(*dc, color);
    // With FLOODFILLSURFACE the colour names the area to replace; otherwise it names the border at
    // which the fill stops.
    auto inside = [&](int px, int py) {
        const uint32_t v = s.row(py)[px];
        return type == FLOODFILLSURFACE ? v == ref : v != ref;
    };
    if (!inside(sx, sy)) return FALSE;
    std::vector<uint8_t> done(static_cast<size_t>(s.width) * static_cast<size_t>(s.height), 0);
    std::vector<std::pair<int, int>> stack{{sx, sy}};
    // Runs are collected here and painted only after the search, since inside() reads the surface
    // and painting early would change its answers.
    std::vector<std::pair<int, int>> spans;
    while (!stack.empty()) {
        auto [px, py] = stack.back();
        stack.pop_back();
        // A pixel can be pushed several times before its run is handled; only the first visit
        // counts.
        if (done[static_cast<size_t>(py) * static_cast<size_t>(s.width) + static_cast<size_t>(px)]) continue;
        int l = px, r = px;
        while (l > 0 && dc->state.clip.contains(l - 1, py) && inside(l - 1, py)) --l;
        while (r + 1 < s.width && dc->state.clip.contains(r + 1, py) && inside(r + 1, py)) ++r;
        for (int i = l; i <= r; ++i) done[static_cast<size_t>(py) * static_cast<size_t>(s.width) + static_cast<size_t>(i)] = 1;
        // A run takes two entries, its start and its exclusive end: columns 3 to 7 of row 5 are
        // stored as (3,5) and (8,5).
        spans.push_back({l, py});
        spans.push_back({r + 1, py});
        for (int ny : {py - 1, py + 1}) {
            if (ny < 0 || ny >= s.height) continue;
            for (int i = l; i <= r; ++i)
                if (!done[static_cast<size_t>(ny) * static_cast<size_t>(s.width) + static_cast<size_t>(i)] &&
                    dc->state.clip.contains(i, ny) && inside(i, ny))
                    stack.push_back({i, ny});
        }
    }
    for (size_t i = 0; i + 1 < spans.size(); i += 2)
        brushBox(*dc, Box{spans[i].first, spans[i].second, spans[i + 1].first, spans[i].second + 1}, dc->state.brush, PATCOPY);
    return TRUE;
}

BOOL FloodFill(HDC hdc, int x, int y, COLORREF color)
{
    // The colour is the border that stops the fill, not the one being replaced.
    return ExtFloodFill(hdc, x, y, color, FLOODFILLBORDER);
}
