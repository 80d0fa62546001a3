#pragma once
// Device contexts and the drawing primitives every part of the layer paints with.
#include <string_view>
#include <vector>

#include "platform/win/system.h"

namespace win {

struct DcState {
    HPEN pen = 0;
    HBRUSH brush = 0;
    HFONT font = 0;
    HBITMAP bitmap = 0;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    UINT textAlign = TA_LEFT | TA_TOP;
    int stretchMode = BLACKONWHITE;
    int curX = 0;
    int curY = 0;
    int viewportX = 0;
    int viewportY = 0;
    int windowX = 0;
    int windowY = 0;
    int brushOrgX = 0;
    int brushOrgY = 0;
    int charExtra = 0;
    Region clip;                   // device coordinates of the surface
};

struct Dc : Object {
    Dc() : Object(Kind::Dc) {}
    enum Type : uint8_t { Screen, Window, Memory, Printer } type = Screen;
    HWND hwnd = 0;
    bool nonClient = false;
    int originX = 0;               // surface position of logical 0, 0 before viewport/window origins
    int originY = 0;
    Surface* surface = nullptr;
    DcState state;
    std::vector<DcState> saved;
    int printJob = 0;              // printer DCs: index into the virtual printer's jobs
    bool info = false;             // an information context: measures, never draws

    int dx() const { return originX + state.viewportX - state.windowX; }
    int dy() const { return originY + state.viewportY - state.windowY; }
};

Dc* dcOf(HDC hdc);
HDC makeDc(Dc::Type type, Surface* surface, const Region& clip, int originX, int originY);
// Points the DC at a fresh visible region (windows move; the DC keeps its objects).
Region visibleRegion(HWND hwnd, bool nonClient, bool clipChildren);

// Primitives in device coordinates, clipped to the DC's region.
void fillBox(Dc& dc, const Box& box, uint32_t pixel);
void brushBox(Dc& dc, const Box& box, HBRUSH brush, DWORD rop);
void ropBox(Dc& dc, const Box& box, int rop2, uint32_t pixel);
void plot(Dc& dc, int x, int y, uint32_t pixel);
uint32_t brushPixel(const Brush& brush, int x, int y, const Dc& dc);
// A colour as the DC's surface holds it (black or white on monochrome bitmaps).
uint32_t surfacePixelOf(const Dc& dc, COLORREF color);

// Fonts
const fonts::BitmapFace& faceOf(const Dc& dc);
const fonts::BitmapFace* matchFace(const LOGFONT& lf);
int textWidth(const fonts::BitmapFace& face, std::string_view text, int extra = 0);
// The default tab stop after x: every eight average character widths from the text's origin.
int nextTabStop(const fonts::BitmapFace& face, int x);
// Draws text with its top-left at x, y (device), foreground only.
void drawGlyphs(Dc& dc, const fonts::BitmapFace& face, int x, int y, std::string_view text, uint32_t pixel,
                const Box* clip, bool underline, bool strike);
// Dialog base units of a face: width as the average of the 52 letters, height the cell.
POINT baseUnits(const fonts::BitmapFace& face);
const fonts::BitmapFace& systemFace();

}  // namespace win
