// Button faces: a black frame, a light grey face bevelled out when up and in when pressed
// or down; a down button's face is a white and grey checker; a disabled image is drawn
// as an etched grey copy of its dark pixels.
#include "platform/dlls/glyphet/glyphet.h"

namespace {

constexpr COLORREF kFace = RGB(192, 192, 192);
constexpr COLORREF kShadow = RGB(128, 128, 128);
constexpr COLORREF kLight = RGB(255, 255, 255);
constexpr COLORREF kFrame = RGB(0, 0, 0);

// LineTo leaves out the end point, so callers pass a coordinate one past the last pixel they want.
// The old pen is selected back first because a pen still selected into a DC must not be deleted.
void line(HDC dc, int x0, int y0, int x1, int y1, COLORREF color)
{
    const HPEN pen = CreatePen(PS_SOLID, 1, color);
    const HGDIOBJ old = SelectObject(dc, pen);
    MoveTo(dc, x0, y0);
    LineTo(dc, x1, y1);
    SelectObject(dc, old);
    DeleteObject(pen);
}

void fill(HDC dc, int x, int y, int width, int height, COLORREF color)
{
    const HBRUSH brush = CreateSolidBrush(color);
    const RECT r{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + width),
                 static_cast<int16_t>(y + height)};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

bool isDark(COLORREF c)
{
    // The average of the three parts must be below 128: kShadow sums to 384 and is not dark, 127,
    // 128, 128 sums to 383 and is.
    return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128;
}

}  // namespace

BOOL GLYPHETDRAWBUTTON(HDC dc, int x, int y, int width, int height, HBITMAP strip, int imageWidth,
                       int imageHeight, int index, int state)
{
    if (!dc || !strip || width < 4 || height < 4 || imageWidth <= 0 || imageHeight <= 0 || index < 0) return FALSE;
    const bool disabled = (state & GLYPHET_DISABLED) != 0;
    // GLYPHET_DISABLED is bit 4, which 2, 3 and 11 leave clear, so 15 is a disabled down button.
    const int look = state & ~GLYPHET_DISABLED;
    const bool sunk = look == GLYPHET_PRESSED || look == GLYPHET_DOWN;

    fill(dc, x, y, width, height, kFace);
    if (look == GLYPHET_DOWN)
        for (int py = y + 2; py < y + height - 1; ++py)
            for (int px = x + 2 + (py & 1); px < x + width - 1; px += 2) SetPixel(dc, px, py, kLight);
    const int r = x + width - 1, b = y + height - 1;
    // Each frame line starts one pixel in and stops before the far corner, so the four corner
    // pixels keep the face colour.
    line(dc, x + 1, y, r, y, kFrame);
    line(dc, x + 1, b, r, b, kFrame);
    line(dc, x, y + 1, x, b, kFrame);
    line(dc, r, y + 1, r, b, kFrame);
    if (sunk) {
        line(dc, x + 1, y + 1, r, y + 1, kShadow);
        line(dc, x + 1, y + 1, x + 1, b, kShadow);
    } else {
        line(dc, x + 1, y + 1, r - 1, y + 1, kLight);
        line(dc, x + 1, y + 1, x + 1, b - 1, kLight);
        // Shadow is drawn after light and takes the bottom left and top right corners of the
        // bevel.
        line(dc, x + 1, b - 1, r, b - 1, kShadow);
        line(dc, r - 1, y + 1, r - 1, b, kShadow);
    }

    // A sunk button's image moves one pixel right and down with the face.
    const int shift = sunk ? 1 : 0;
    const int ix = x + (width - imageWidth) / 2 + shift;
    const int iy = y + (height - imageHeight) / 2 + shift;
    const HDC source = CreateCompatibleDC(dc);
    const HGDIOBJ old = SelectObject(source, strip);
    if (!disabled) {
        BitBlt(dc, ix, iy, imageWidth, imageHeight, source, index * imageWidth, 0, SRCCOPY);
    } else {
        for (int py = 0; py < imageHeight; ++py)
            for (int px = 0; px < imageWidth; ++px)
                if (isDark(GetPixel(source, index * imageWidth + px, py))) {
                    // Light goes down first, one pixel right and below. A dark pixel reached later
                    // in the scan paints shadow over it, so light remains just along the image's
                    // lower right edges.
                    SetPixel(dc, ix + px + 1, iy + py + 1, kLight);
                    SetPixel(dc, ix + px, iy + py, kShadow);
                }
    }
    SelectObject(source, old);
    DeleteDC(source);
    return TRUE;
}
