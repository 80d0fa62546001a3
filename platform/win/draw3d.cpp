/*
 * Draws the grey 3-D look of buttons, sunken fields and arrows as plain rectangle fills, mostly
 * strips one pixel wide. They all end in fillBox, so the DC's clip applies while its pen, brush
 * and ROP play no part. Boxes are in device coordinates with exclusive right and bottom edges, and
 * callers holding a logical RECT convert it with deviceBox first. Bevels are painted over the
 * face, so the order of the fills matters.
 */
#include "platform/win/draw3d.h"

namespace win {

uint32_t sysPixel(int colorIndex)
{
    return toPixel(GetSysColor(colorIndex));
}

void fillSys(Dc& dc, const Box& box, int colorIndex)
{
    fillBox(dc, box, sysPixel(colorIndex));
}

// The top and left strips stop short, so the top-right and bottom-left corners take the
// bottomRight colour.
void edge(Dc& dc, const Box& b, int topLeft, int bottomRight)
{
    if (b.empty()) return;
    fillSys(dc, Box{b.left, b.top, b.right - 1, b.top + 1}, topLeft);
    fillSys(dc, Box{b.left, b.top + 1, b.left + 1, b.bottom - 1}, topLeft);
    fillSys(dc, Box{b.right - 1, b.top, b.right, b.bottom}, bottomRight);
    fillSys(dc, Box{b.left, b.bottom - 1, b.right - 1, b.bottom}, bottomRight);
}

void buttonFace(Dc& dc, const Box& box, bool pressed, bool isDefault)
{
    // Too small for a frame and bevel on both sides, so only the face is drawn.
    if (box.width() < 4 || box.height() < 4) {
        fillSys(dc, box, COLOR_BTNFACE);
        return;
    }
    const uint32_t black = sysPixel(COLOR_WINDOWFRAME);
    Box b = box;
    const int frame = isDefault ? 2 : 1;
    for (int i = 0; i < frame; ++i) {
        // Rounded look: the corner pixels of the outer frame stay as they were.
        const int cut = i == 0 ? 1 : 0;
        fillBox(dc, Box{b.left + cut, b.top, b.right - cut, b.top + 1}, black);
        fillBox(dc, Box{b.left + cut, b.bottom - 1, b.right - cut, b.bottom}, black);
        fillBox(dc, Box{b.left, b.top + 1, b.left + 1, b.bottom - 1}, black);
        fillBox(dc, Box{b.right - 1, b.top + 1, b.right, b.bottom - 1}, black);
        // Shrinking after each frame nests the second one of a default button inside the first,
        // and leaves b as the area for the face.
        b = b.inflate(-1, -1);
    }
    fillSys(dc, b, COLOR_BTNFACE);
    if (pressed) {
        fillSys(dc, Box{b.left, b.top, b.right, b.top + 1}, COLOR_BTNSHADOW);
        fillSys(dc, Box{b.left, b.top, b.left + 1, b.bottom}, COLOR_BTNSHADOW);
        return;
    }
    // Raised look: a bevel two pixels deep. The highlights stop short so that the corners where
    // light meets shadow go to the shadow.
    fillSys(dc, Box{b.left, b.top, b.right - 1, b.top + 1}, COLOR_BTNHIGHLIGHT);
    fillSys(dc, Box{b.left, b.top, b.left + 1, b.bottom - 1}, COLOR_BTNHIGHLIGHT);
    fillSys(dc, Box{b.left + 1, b.top + 1, b.right - 2, b.top + 2}, COLOR_BTNHIGHLIGHT);
    fillSys(dc, Box{b.left + 1, b.top + 1, b.left + 2, b.bottom - 2}, COLOR_BTNHIGHLIGHT);
    fillSys(dc, Box{b.right - 1, b.top, b.right, b.bottom}, COLOR_BTNSHADOW);
    fillSys(dc, Box{b.left, b.bottom - 1, b.right, b.bottom}, COLOR_BTNSHADOW);
    fillSys(dc, Box{b.right - 2, b.top + 1, b.right - 1, b.bottom - 1}, COLOR_BTNSHADOW);
    fillSys(dc, Box{b.left + 1, b.bottom - 2, b.right - 1, b.bottom - 1}, COLOR_BTNSHADOW);
}

// Two nested edges, so the contents begin two pixels in from the box.
void sunkenField(Dc& dc, const Box& box)
{
    edge(dc, box, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
    edge(dc, box.inflate(-1, -1), COLOR_WINDOWFRAME, COLOR_BTNFACE);
}

void arrowGlyph(Dc& dc, const Box& box, Arrow direction, uint32_t pixel)
{
    // A solid triangle, 7 pixels across its base, centred in the box.
    const int cx = box.left + (box.width() - 1) / 2;
    const int cy = box.top + (box.height() - 1) / 2;
    // Each step draws one row or column, two pixels shorter than the last. For Down at centre
    // (10,10), step 0 covers columns 7 to 13 of row 9, and step 3 only column 10 of row 12.
    for (int i = 0; i < 4; ++i) {
        switch (direction) {
        case Arrow::Down: fillBox(dc, Box{cx - 3 + i, cy - 1 + i, cx + 4 - i, cy + i}, pixel); break;
        case Arrow::Up: fillBox(dc, Box{cx - 3 + i, cy + 2 - i, cx + 4 - i, cy + 3 - i}, pixel); break;
        case Arrow::Right: fillBox(dc, Box{cx - 1 + i, cy - 3 + i, cx + i, cy + 4 - i}, pixel); break;
        case Arrow::Left: fillBox(dc, Box{cx + 2 - i, cy - 3 + i, cx + 3 - i, cy + 4 - i}, pixel); break;
        }
    }
}

Box deviceBox(const Dc& dc, const RECT& r)
{
    return Box::of(r).offset(dc.dx(), dc.dy());
}

}  // namespace win
