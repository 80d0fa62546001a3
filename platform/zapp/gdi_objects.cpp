/*
 * Creates GDI objects and icons and ties the life of each handle to a C++ object. The owned_ flag
 * decides whether the destructor frees the handle, which lets shared stock objects be wrapped too.
 * zIcon keeps its own handle and flag because icons are freed with DestroyIcon, not DeleteObject.
 * Bitmaps and icons load from the program's resource module unless another instance is given.
 */
#include "platform/zapp/gdi_objects.h"

#include <map>
#include <memory>

#include "platform/zapp/app.h"

zGdiObject::~zGdiObject()
{
    if (owned_ && handle_) DeleteObject(handle_);
}

zPen::zPen(zColor color, int width, int style) : zGdiObject(CreatePen(style, width, color.value()), true) {}

zBrush::zBrush(zColor color) : zGdiObject(CreateSolidBrush(color.value()), true) {}

zBrush* zBrush::stock(int index)
{
    static std::map<int, std::unique_ptr<zBrush>> brushes;
    const HBRUSH handle = static_cast<HBRUSH>(GetStockObject(index));
    auto& slot = brushes[index];
    // The wrapper does not own its handle, so the stock object is never deleted through it. It
    // belongs to the map, so callers must not delete it, and it is replaced if the system's handle
    // for that index changes.
    if (!slot || slot->handle() != handle) slot = std::make_unique<zBrush>(handle, false);
    return slot.get();
}

namespace {

HFONT makeFont(const char* face, int width, int height, int weight, bool underline)
{
    // CreateFont takes the height before the width, the reverse of this function's parameters.
    return CreateFont(height, width, 0, 0, weight, 0, underline ? 1 : 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, face);
}

// Tenths of a point in screen pixels along the axis (LOGPIXELSX or LOGPIXELSY).
int pointsToPixels(int tenths, int axis)
{
    const HDC screen = GetDC(0);
    const int dpi = GetDeviceCaps(screen, axis);
    ReleaseDC(0, screen);
    // An inch has 72 points, or 720 tenths: 120 tenths at 96 dpi give 120 * 96 / 720 = 16 pixels.
    // MulDiv rounds and keeps the product from overflowing.
    return MulDiv(tenths, dpi, 720);
}

}  // namespace

// A width of 0 stays 0 through the conversion, which lets the font mapper choose a width to suit
// the height.
zFont::zFont(const char* face, zPrPoint size, int weight, bool underline)
    // A point size is the height of the characters, without the internal leading: a negative height.
    : zGdiObject(makeFont(face, pointsToPixels(size.width, LOGPIXELSX), -pointsToPixels(size.height, LOGPIXELSY),
                          weight, underline),
                 true)
{
}

// These sizes reach CreateFont unconverted: a positive height means the whole character cell, a
// negative one the characters without internal leading.
zFont::zFont(const char* face, int width, int height, int weight, bool underline)
    : zGdiObject(makeFont(face, width, height, weight, underline), true)
{
}

zBitmap::zBitmap(zResId id, HINSTANCE instance)
    : zGdiObject(LoadBitmap(instance ? instance : zApp::resourceInstance(), id.name()), true)
{
}

// The size is asked of GDI on each call, and a bitmap that failed to load answers 0.
int zBitmap::width() const
{
    BITMAP bm{};
    return handle_ && GetObject(handle_, sizeof bm, &bm) ? bm.bmWidth : 0;
}

int zBitmap::height() const
{
    BITMAP bm{};
    return handle_ && GetObject(handle_, sizeof bm, &bm) ? bm.bmHeight : 0;
}

zIcon::zIcon(zResId id, HINSTANCE instance)
    : handle_(LoadIcon(instance ? instance : zApp::resourceInstance(), id.name())), owned_(true)
{
}

zIcon::~zIcon()
{
    if (owned_ && handle_) DestroyIcon(handle_);
}
