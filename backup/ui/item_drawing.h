#pragma once
// What the owner-drawn lists of the program share: 16 x 16 image strips loaded in a
// window-coloured and a highlight-coloured copy, and the looks of a selected, unselected
// and focused item.
#include "platform/zapp/zapp.h"

class ImageStrip {
public:
    // With `recolour` the pure blue background pixels become the window colour in one
    // copy and the highlight colour in the other; without, both copies are the bitmap.
    ImageStrip(const char* name, bool recolour);
    ~ImageStrip();
    ImageStrip(const ImageStrip&) = delete;
    ImageStrip& operator=(const ImageStrip&) = delete;

    // Image n starts at x = 16n.
    void draw(HDC dc, int x, int y, int index, bool highlighted) const;

private:
    HBITMAP normal;
    HBITMAP highlight;
};

// The selected item of a list with the focus is drawn in the highlight colours; without
// the focus in the normal colours, framed in the highlight colour.
struct ItemLook {
    bool highlighted = false;
    bool framed = false;
    bool focusRect = false;
    COLORREF text = 0;
    COLORREF back = 0;
};

ItemLook itemLook(const DRAWITEMSTRUCT& item, bool listHasFocus);
// Fills the item's rectangle with the background colour and sets the text colours.
void beginItem(HDC dc, const RECT& rect, const ItemLook& look);
// The highlight frame and the focus rectangle around the part of the item drawn.
void endItem(HDC dc, const RECT& drawn, const ItemLook& look);
// The height of text in the list's font (the item height of the panes).
int fontTextHeight(HFONT font);
// "MS Sans Serif" of the size, normal or bold. A size is in pixels, the cell height the font is
// matched by, for every font of the program: the panes lay out their columns in pixels.
HFONT createPaneFont(int size, bool bold);
