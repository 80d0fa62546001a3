/*
 * Draws the system bitmaps in memory and keeps their handles in the machine state under their OBM_
 * ids. makeSystemBitmaps() fills the map and systemBitmap() only looks ids up, so the first must
 * have run. Each picture goes through make(), which lends a temporary memory DC to a drawing
 * function and marks the result as stock. Colours are read from the system colours at that moment
 * and stay in the pixels.
 */
#include "platform/win/system_bitmaps.h"

#include <functional>

#include "platform/win/draw3d.h"

namespace win {

namespace {

// A released button gets two nested edges, the second one pixel further in; a pressed one gets a
// single edge in the shadow colour and the face colour.
void raised(Dc& dc, const Box& b, bool pressed)
{
    fillSys(dc, b, COLOR_BTNFACE);
    if (pressed) {
        edge(dc, b, COLOR_BTNSHADOW, COLOR_BTNFACE);
        return;
    }
    edge(dc, b, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
    edge(dc, b.inflate(-1, -1), COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
}

// `draw` runs while the bitmap is selected into the temporary DC. The DC is then deleted, and the
// bitmap alone outlives the call.
HBITMAP make(int w, int h, const std::function<void(Dc&)>& draw)
{
    const HBITMAP bm = CreateBitmap(w, h, 1, 32, nullptr);
    const HDC hdc = CreateCompatibleDC(0);
    SelectObject(hdc, bm);
    draw(*dcOf(hdc));
    DeleteDC(hdc);
    if (Bitmap* b = system().get<Bitmap>(bm, Kind::Bitmap)) b->stock = true;
    return bm;
}

// `up` and `down` choose the glyph; both together give the restore button with its two arrows.
HBITMAP captionButton(bool pressed, bool up, bool down)
{
    return make(18, 18, [=](Dc& dc) {
        const Box b{0, 0, 18, 18};
        raised(dc, b, pressed);
        // A pressed button shows its glyph one pixel further right and down.
        const int o = pressed ? 1 : 0;
        const uint32_t black = sysPixel(COLOR_BTNTEXT);
        if (up && down) {
            // Both boxes keep the full 18 x 18 size. One is moved up by 3 and the other down by 4,
            // which sets the arrows 7 rows apart.
            arrowGlyph(dc, Box{o, o - 3, 18 + o, 15 + o}, Arrow::Up, black);
            arrowGlyph(dc, Box{o, o + 4, 18 + o, 22 + o}, Arrow::Down, black);
        } else {
            arrowGlyph(dc, b.offset(o, o), up ? Arrow::Up : Arrow::Down, black);
        }
    });
}

// The size matches the 17 that GetSystemMetrics() gives for scroll bars. A one-pixel frame goes
// round the outside, leaving 15 x 15 for the button.
HBITMAP scrollArrow(Arrow a, bool pressed)
{
    return make(17, 17, [=](Dc& dc) {
        const Box b{0, 0, 17, 17};
        fillBox(dc, b, sysPixel(COLOR_WINDOWFRAME));
        raised(dc, b.inflate(-1, -1), pressed);
        const int o = pressed ? 1 : 0;
        arrowGlyph(dc, b.offset(o, o), a, sysPixel(COLOR_BTNTEXT));
    });
}

}  // namespace

// An id that is not in the map gives 0.
HBITMAP systemBitmap(uint16_t id)
{
    auto& m = system().systemBitmaps;
    auto it = m.find(id);
    return it == m.end() ? 0 : it->second;
}

void makeSystemBitmaps()
{
    auto& m = system().systemBitmaps;
    m[OBM_CLOSE] = make(18, 18, [](Dc& dc) {
        fillSys(dc, Box{0, 0, 18, 18}, COLOR_BTNFACE);
        // The order makes the shadow: this 11 x 3 bar is drawn first, and the dark bar of the same
        // size, one pixel up and left, covers all but its right column and bottom row. The
        // highlight goes inside last.
        fillSys(dc, Box{4, 8, 15, 11}, COLOR_BTNSHADOW);
        fillSys(dc, Box{3, 7, 14, 10}, COLOR_WINDOWFRAME);
        fillSys(dc, Box{4, 8, 13, 9}, COLOR_BTNHIGHLIGHT);
    });
    m[OBM_REDUCE] = captionButton(false, false, true);
    m[OBM_REDUCED] = captionButton(true, false, true);
    m[OBM_ZOOM] = captionButton(false, true, false);
    m[OBM_ZOOMD] = captionButton(true, true, false);
    m[OBM_RESTORE] = captionButton(false, true, true);
    m[OBM_RESTORED] = captionButton(true, true, true);
    m[OBM_UPARROW] = scrollArrow(Arrow::Up, false);
    m[OBM_UPARROWD] = scrollArrow(Arrow::Up, true);
    m[OBM_DNARROW] = scrollArrow(Arrow::Down, false);
    m[OBM_DNARROWD] = scrollArrow(Arrow::Down, true);
    m[OBM_LFARROW] = scrollArrow(Arrow::Left, false);
    m[OBM_LFARROWD] = scrollArrow(Arrow::Left, true);
    m[OBM_RGARROW] = scrollArrow(Arrow::Right, false);
    m[OBM_RGARROWD] = scrollArrow(Arrow::Right, true);
    m[OBM_COMBO] = scrollArrow(Arrow::Down, false);
    m[OBM_MNARROW] = make(8, 8, [](Dc& dc) {
        fillSys(dc, Box{0, 0, 8, 8}, COLOR_MENU);
        arrowGlyph(dc, Box{0, 0, 8, 8}, Arrow::Right, sysPixel(COLOR_MENUTEXT));
    });
    m[OBM_CHECK] = make(8, 8, [](Dc& dc) {
        // Each '#' is one pixel in the menu text colour; the top row sets only the pixel at x = 6.
        static const char* rows[8] = {"......#.", ".....##.", "#...##..", "##.##...", ".###....", "..#.....", "........", "........"};
        fillSys(dc, Box{0, 0, 8, 8}, COLOR_MENU);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (rows[y][x] == '#') fillSys(dc, Box{x, y, x + 1, y + 1}, COLOR_MENUTEXT);
    });
}

}  // namespace win
