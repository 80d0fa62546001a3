/*
 * Draws the parts that owner-drawn list items have in common. An item is painted in three steps:
 * itemLook turns the item state into colours and flags, beginItem clears the rectangle and sets
 * the text colours, and endItem adds the frame and focus rectangle over what the caller drew in
 * between. ImageStrip holds two bitmaps for its lifetime, so that drawing only has to pick one and
 * copy a square from it.
 */
#include "backup/ui/item_drawing.h"

namespace {

constexpr COLORREF kPureBlue = RGB(0, 0, 255);
constexpr int kImage = 16;

// Each call loads a bitmap of its own, which the caller must delete, so recolouring one copy
// leaves the other as it was. A bitmap that cannot be loaded comes back as null.
HBITMAP loadCopy(const char* name, bool recolour, COLORREF background)
{
    const HBITMAP bitmap = LoadBitmap(zApp::resourceInstance(), name);
    if (!bitmap || !recolour) return bitmap;
    BITMAP info{};
    GetObject(bitmap, sizeof info, &info);
    const HDC memory = CreateCompatibleDC(0);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    for (int y = 0; y < info.bmHeight; ++y)
        for (int x = 0; x < info.bmWidth; ++x)
            if (GetPixel(memory, x, y) == kPureBlue) SetPixel(memory, x, y, background);
    // The bitmap must be out of this context before it can be selected into another one for
    // drawing.
    SelectObject(memory, old);
    DeleteDC(memory);
    return bitmap;
}

}  // namespace

ImageStrip::ImageStrip(const char* name, bool recolour)
    : normal(loadCopy(name, recolour, GetSysColor(COLOR_WINDOW))),
      highlight(loadCopy(name, recolour, GetSysColor(COLOR_HIGHLIGHT)))
{
}

ImageStrip::~ImageStrip()
{
    if (normal) DeleteObject(normal);
    if (highlight) DeleteObject(highlight);
}

void ImageStrip::draw(HDC dc, int x, int y, int index, bool highlighted) const
{
    const HBITMAP strip = highlighted ? highlight : normal;
    if (!strip || index < 0) return;
    const HDC memory = CreateCompatibleDC(dc);
    const HGDIOBJ old = SelectObject(memory, strip);
    // Index 2 copies the columns 32 to 47 of the strip.
    BitBlt(dc, x, y, kImage, kImage, memory, index * kImage, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
}

ItemLook itemLook(const DRAWITEMSTRUCT& item, bool listHasFocus)
{
    ItemLook look;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    // Highlight and frame exclude each other, while the focus rectangle depends on the focus state
    // alone.
    look.highlighted = selected && listHasFocus;
    look.framed = selected && !listHasFocus;
    look.focusRect = (item.itemState & ODS_FOCUS) != 0;
    look.text = GetSysColor(look.highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    look.back = GetSysColor(look.highlighted ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    return look;
}

void beginItem(HDC dc, const RECT& rect, const ItemLook& look)
{
    // The whole rectangle gets the window colour even for a highlighted item, so the highlight
    // covers only the part the caller fills with look.back.
    const HBRUSH window = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    FillRect(dc, &rect, window);
    DeleteObject(window);
    SetTextColor(dc, look.text);
    SetBkColor(dc, look.back);
    SetBkMode(dc, OPAQUE);
}

void endItem(HDC dc, const RECT& drawn, const ItemLook& look)
{
    if (look.framed) {
        const HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
        FrameRect(dc, &drawn, frame);
        DeleteObject(frame);
    }
    if (look.focusRect) DrawFocusRect(dc, &drawn);
}

int fontTextHeight(HFONT font)
{
    const HDC dc = CreateCompatibleDC(0);
    // Without a font the context's default font is measured, and there is then nothing to select
    // back.
    const HGDIOBJ old = font ? SelectObject(dc, font) : 0;
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    if (old) SelectObject(dc, old);
    DeleteDC(dc);
    return metrics.tmHeight;
}

HFONT createPaneFont(int size, bool bold)
{
    return CreateFont(size, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
}
