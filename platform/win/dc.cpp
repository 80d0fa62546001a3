// Device contexts: creation for windows, memory and the screen, their state and clipping.
#include "platform/win/dc.h"

#include "platform/win/window_manager.h"

namespace win {

// Creates device contexts for the screen, windows and memory bitmaps, and keeps the drawing state
// each one carries. A context borrows its surface and has an origin and a clip region on it; for
// windows the clip is the part not covered by others. Handles are looked up on each call, and a
// bad one yields zero or an error value. Contexts from GetDC end in ReleaseDC and memory contexts
// in DeleteDC, while SaveDC and RestoreDC stack the state, clip included.
Dc* dcOf(HDC hdc)
{
    return system().get<Dc>(hdc, Kind::Dc);
}

// The surface is not owned and must outlive the DC. The DC itself passes to the system's handle
// table.
HDC makeDc(Dc::Type type, Surface* surface, const Region& clip, int originX, int originY)
{
    System& s = system();
    auto dc = std::make_unique<Dc>();
    dc->type = type;
    dc->surface = surface;
    dc->originX = originX;
    dc->originY = originY;
    dc->state.clip = clip;
    dc->state.pen = s.stock[BLACK_PEN];
    dc->state.brush = s.stock[WHITE_BRUSH];
    dc->state.font = s.stock[SYSTEM_FONT];
    return s.add(std::move(dc));
}

// Starts with the window's own box and walks up to the desktop, cutting away what hides it at each
// level. A window that is not really visible gets an empty region, so drawing to it has no effect.
Region visibleRegion(HWND hwnd, bool nonClient, bool clipChildren)
{
    System& s = system();
    Window* w = s.window(hwnd);
    if (!w || !reallyVisible(*w)) return Region();
    Region region(nonClient ? windowScreenBox(*w) : clientScreenBox(*w));
    region.intersect(s.screen.bounds());
    for (Window* c = w; c && c->handle != s.desktop;) {
        Window* parent = s.window(c->parent);
        if (!parent) break;
        // A child shows no further than its parent's client area. Top-level windows are limited by
        // the screen alone.
        if (parent->handle != s.desktop) region.intersect(clientScreenBox(*parent));
        // Child windows overlap their siblings unless WS_CLIPSIBLINGS says otherwise,
        // as Windows had it (group boxes lie over the buttons they hold).
        const bool clipSiblings = parent->handle == s.desktop || (c->style & WS_CLIPSIBLINGS);
        for (HWND sib : parent->children) {
            if (!clipSiblings) break;
            // Children are listed front to back, so those before this window lie over it and the
            // rest cannot hide it.
            if (sib == c->handle) break;
            Window* o = s.window(sib);
            if (o && (o->style & WS_VISIBLE)) region.subtract(windowScreenBox(*o));
        }
        c = parent;
    }
    if (clipChildren)
        for (HWND ch : w->children) {
            Window* o = s.window(ch);
            if (o && (o->style & WS_VISIBLE)) region.subtract(windowScreenBox(*o));
        }
    return region;
}

}  // namespace win

using namespace win;

HDC GetDC(HWND hwnd)
{
    System& s = system();
    // A null handle means the whole screen, with no clipping by windows.
    if (!hwnd || hwnd == s.desktop) return makeDc(Dc::Screen, &s.screen, Region(s.screen.bounds()), 0, 0);
    Window* w = s.window(hwnd);
    if (!w) return 0;
    Box c = clientScreenBox(*w);
    // The origin is the client area's corner, so drawing at 0, 0 lands there.
    HDC hdc = makeDc(Dc::Window, &s.screen, visibleRegion(hwnd, false, (w->style & WS_CLIPCHILDREN) != 0), c.left, c.top);
    dcOf(hdc)->hwnd = hwnd;
    return hdc;
}

HDC GetWindowDC(HWND hwnd)
{
    System& s = system();
    Window* w = s.window(hwnd);
    if (!w || hwnd == s.desktop) return GetDC(0);
    Box b = windowScreenBox(*w);
    // The region includes the frame and leaves children in it; coordinates count from the window's
    // outer corner.
    Region clip = visibleRegion(hwnd, true, false);
    HDC hdc = makeDc(Dc::Window, &s.screen, clip, b.left, b.top);
    dcOf(hdc)->hwnd = hwnd;
    dcOf(hdc)->nonClient = true;
    return hdc;
}

// Memory and printer DCs are refused, as they end with DeleteDC.
int ReleaseDC(HWND, HDC hdc)
{
    Dc* dc = dcOf(hdc);
    if (!dc || dc->type == Dc::Memory || dc->type == Dc::Printer) return 0;
    system().remove(hdc);
    return 1;
}

// The source DC is ignored. A new memory DC draws on the shared stock bitmap until another bitmap
// is selected.
HDC CreateCompatibleDC(HDC)
{
    System& s = system();
    Bitmap* bm = s.get<Bitmap>(s.stockBitmap, Kind::Bitmap);
    HDC hdc = makeDc(Dc::Memory, &bm->surface, Region(bm->surface.bounds()), 0, 0);
    dcOf(hdc)->state.bitmap = s.stockBitmap;
    return hdc;
}

HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData)
{
    HDC hdc = CreateDC(driver, device, output, initData);
    if (Dc* dc = dcOf(hdc)) dc->info = true;
    return hdc;
}

BOOL DeleteDC(HDC hdc)
{
    System& s = system();
    Dc* dc = dcOf(hdc);
    if (!dc) return FALSE;
    // The bitmap outlives the DC, so its record of being selected is cleared first.
    if (Bitmap* bm = s.get<Bitmap>(dc->state.bitmap, Kind::Bitmap)) bm->selectedInto = 0;
    s.remove(hdc);
    return TRUE;
}

int SaveDC(HDC hdc)
{
    Dc* dc = dcOf(hdc);
    if (!dc) return 0;
    dc->saved.push_back(dc->state);
    // The depth after the push serves as the level number for RestoreDC, so the first save returns
    // 1.
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int saved)
{
    Dc* dc = dcOf(hdc);
    if (!dc) return FALSE;
    const int count = static_cast<int>(dc->saved.size());
    // Negative values count back from the newest save. With three saves, -1 gives index 2 and 1
    // gives index 0.
    const int index = saved < 0 ? count + saved : saved - 1;
    if (index < 0 || index >= count) return FALSE;
    DcState st = dc->saved[static_cast<size_t>(index)];
    // The restored level and those saved after it are dropped, so a level can be restored once.
    // The state was copied above because this destroys it.
    dc->saved.resize(static_cast<size_t>(index));
    // The surface is not part of the saved state, so the bitmap must go back through SelectObject,
    // while the state still names the current one.
    if (dc->type == Dc::Memory && st.bitmap != dc->state.bitmap) SelectObject(hdc, st.bitmap);
    dc->state = st;
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index)
{
    Dc* dc = dcOf(hdc);
    const bool printer = dc && dc->type == Dc::Printer;
    const int w = dc && dc->surface ? dc->surface->width : system().screen.width;
    const int h = dc && dc->surface ? dc->surface->height : system().screen.height;
    const int dpi = printer ? 150 : 96;
    switch (index) {
    case DRIVERVERSION: return 0x030A;
    case TECHNOLOGY: return printer ? DT_RASPRINTER : DT_RASDISPLAY;
    case HORZRES: return w;
    case VERTRES: return h;
    // Pixels become millimetres at 25.4 to the inch: 640 pixels at 96 dpi give 640 * 254 / 960 =
    // 169, rounded down.
    case HORZSIZE: return w * 254 / (dpi * 10);
    case VERTSIZE: return h * 254 / (dpi * 10);
    case BITSPIXEL: return printer ? 1 : 8;
    case PLANES: return 1;
    case NUMCOLORS: return printer ? 2 : 256;
    case NUMBRUSHES: return -1;
    case NUMPENS: return -1;
    case NUMFONTS: return 0;
    case ASPECTX: case ASPECTY: return 36;
    // The diagonal of a 36 by 36 pixel, 50.9, rounded.
    case ASPECTXY: return 51;
    case LOGPIXELSX: case LOGPIXELSY: return dpi;
    case RASTERCAPS: return 0x0001 | 0x0008 | 0x0800;
    case SIZEPALETTE: return 0;
    default: return 0;
    }
}

COLORREF SetTextColor(HDC hdc, COLORREF color)
{
    Dc* dc = dcOf(hdc);
    if (!dc) return 0;
    COLORREF old = dc->state.textColor;
    // The top byte, which can carry palette flags in a COLORREF, is dropped.
    dc->state.textColor = color & 0xFFFFFF;
    return old;
}

COLORREF GetTextColor(HDC hdc)
{
    Dc* dc = dcOf(hdc);
    return dc ? dc->state.textColor : 0;
}

COLORREF SetBkColor(HDC hdc, COLORREF color)
{
    Dc* dc = dcOf(hdc);
    if (!dc) return 0;
    COLORREF old = dc->state.bkColor;
    dc->state.bkColor = color & 0xFFFFFF;
    return old;
}

COLORREF GetBkColor(HDC hdc)
{
    Dc* dc = dcOf(hdc);
    return dc ? dc->state.bkColor : 0;
}

int SetBkMode(HDC hdc, int mode)
{
    Dc* dc = dcOf(hdc);
    // An unknown mode returns 0 and leaves the current one in force.
    if (!dc || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
    int old = dc->state.bkMode;
    dc->state.bkMode = mode;
    return old;
}

int GetBkMode(HDC hdc)
{
    Dc* dc = dcOf(hdc);
    return dc ? dc->state.bkMode : 0;
}

int SetROP2(HDC hdc, int mode)
{
    Dc* dc = dcOf(hdc);
    if (!dc || mode < R2_BLACK || mode > R2_WHITE) return 0;
    int old = dc->state.rop2;
    dc->state.rop2 = mode;
    return old;
}

int GetROP2(HDC hdc)
{
    Dc* dc = dcOf(hdc);
    return dc ? dc->state.rop2 : 0;
}

UINT SetTextAlign(HDC hdc, UINT align)
{
    Dc* dc = dcOf(hdc);
    if (!dc) return 0;
    UINT old = dc->state.textAlign;
    dc->state.textAlign = align;
    return old;
}

UINT GetTextAlign(HDC hdc)
{
    Dc* dc = dcOf(hdc);
    return dc ? dc->state.textAlign : 0;
}

int SetStretchBltMode(HDC hdc, int mode)
{
    Dc* dc = dcOf(hdc);
    if (!dc) return 0;
    int old = dc->state.stretchMode;
    dc->state.stretchMode = mode;
    return old;
}

int SetTextCharacterExtra(HDC hdc, int extra)
{
    Dc* dc = dcOf(hdc);
    if (!dc) return 0;
    int old = dc->state.charExtra;
    dc->state.charExtra = extra;
    return old;
}

DWORD SetBrushOrg(HDC hdc, int x, int y)
{
    Dc* dc = dcOf(hdc);
    if (!dc) return 0;
    DWORD old = static_cast<DWORD>(MAKELONG(static_cast<uint16_t>(dc->state.brushOrgX), static_cast<uint16_t>(dc->state.brushOrgY)));
    dc->state.brushOrgX = x;
    dc->state.brushOrgY = y;
    return old;
}

// Puts x in the low word and y in the high word: -1, 2 becomes 0x0002FFFF. Callers must read each
// half as signed.
static DWORD packPoint(int x, int y)
{
    return static_cast<DWORD>(MAKELONG(static_cast<uint16_t>(x), static_cast<uint16_t>(y)));
}

DWORD SetViewportOrg(HDC hdc, int x, int y)
{
    Dc* dc = dcOf(hdc);
    if (!dc) return 0;
    DWORD old = packPoint(dc->state.viewportX, dc->state.viewportY);
    dc->state.viewportX = x;
    dc->state.viewportY = y;
    return old;
}

DWORD GetViewportOrg(HDC hdc)
{
    Dc* dc = dcOf(hdc);
    return dc ? packPoint(dc->state.viewportX, dc->state.viewportY) : 0;
}

DWORD OffsetViewportOrg(HDC hdc, int x, int y)
{
    Dc* dc = dcOf(hdc);
    if (!dc) return 0;
    // The origin before the move is returned, as with SetViewportOrg.
    DWORD old = packPoint(dc->state.viewportX, dc->state.viewportY);
    dc->state.viewportX += x;
    dc->state.viewportY += y;
    return old;
}

DWORD SetWindowOrg(HDC hdc, int x, int y)
{
    Dc* dc = dcOf(hdc);
    if (!dc) return 0;
    DWORD old = packPoint(dc->state.windowX, dc->state.windowY);
    dc->state.windowX = x;
    dc->state.windowY = y;
    return old;
}

// With viewport origin 10 and window origin 100, device 15 becomes 15 - 10 + 100 = 105; LPtoDP
// turns it back. Results wrap to 16 bits, and the DC's place on the screen is not included.
void DPtoLP(HDC hdc, POINT* points, int count)
{
    Dc* dc = dcOf(hdc);
    if (!dc) return;
    for (int i = 0; i < count; ++i) {
        points[i].x = static_cast<int16_t>(points[i].x - dc->state.viewportX + dc->state.windowX);
        points[i].y = static_cast<int16_t>(points[i].y - dc->state.viewportY + dc->state.windowY);
    }
}

void LPtoDP(HDC hdc, POINT* points, int count)
{
    Dc* dc = dcOf(hdc);
    if (!dc) return;
    for (int i = 0; i < count; ++i) {
        points[i].x = static_cast<int16_t>(points[i].x + dc->state.viewportX - dc->state.windowX);
        points[i].y = static_cast<int16_t>(points[i].y + dc->state.viewportY - dc->state.windowY);
    }
}

static int regionKind(const Region& r)
{
    // Empty is tested first, since a region with no boxes would otherwise count as complex.
    return r.empty() ? NULLREGION : r.boxes().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    Dc* dc = dcOf(hdc);
    if (!dc) return RGN_ERROR;
    // The rectangle is moved from logical to surface coordinates, where the clip is kept. Clipping
    // here can just shrink the region; RestoreDC brings back a larger one.
    dc->state.clip.intersect(Box{left, top, right, bottom}.offset(dc->dx(), dc->dy()));
    return regionKind(dc->state.clip);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    Dc* dc = dcOf(hdc);
    if (!dc) return RGN_ERROR;
    dc->state.clip.subtract(Box{left, top, right, bottom}.offset(dc->dx(), dc->dy()));
    return regionKind(dc->state.clip);
}

int GetClipBox(HDC hdc, RECT* rect)
{
    // The bounds are moved by the opposite offset, so the caller gets logical coordinates.
    Dc* dc = dcOf(hdc);
    if (!dc || !rect) return RGN_ERROR;
    *rect = dc->state.clip.bounds().offset(-dc->dx(), -dc->dy()).rect();
    return regionKind(dc->state.clip);
}

// A monochrome surface picks white or black by the mean of the three parts: 255, 128, 0 averages
// 127 and becomes black. Elsewhere the colour returns unchanged apart from its top byte.
COLORREF GetNearestColor(HDC hdc, COLORREF color)
{
    Dc* dc = dcOf(hdc);
    if (dc && dc->surface && dc->surface->monochrome)
        return (GetRValue(color) + GetGValue(color) + GetBValue(color)) / 3 >= 128 ? RGB(255, 255, 255) : 0;
    return color & 0xFFFFFF;
}
