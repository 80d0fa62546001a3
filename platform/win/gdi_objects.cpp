// GDI objects: pens, brushes, fonts and bitmaps; selection into DCs, GetObject, deletion.
#include <cstring>

#include "platform/win/dc.h"

using namespace win;

HGDIOBJ GetStockObject(int index)
{
    // The index goes straight into the stock table, so SYSTEM_FIXED_FONT, 16, must remain the
    // highest stock index for this bound to hold.
    if (index < 0 || index > SYSTEM_FIXED_FONT) return 0;
    return system().stock[index];
}

HPEN CreatePen(int style, int width, COLORREF color)
{
    auto p = std::make_unique<Pen>();
    p->style = static_cast<UINT>(style);
    // Zero and negative widths become one pixel, and GetObject later reports that 1 instead of the
    // number passed in.
    p->width = width < 1 ? 1 : width;
    // Keeps the three colour bytes and drops the top one, so 0x020000FF is stored as 0x000000FF.
    p->color = color & 0xFFFFFF;
    return system().add(std::move(p));
}

HPEN CreatePenIndirect(const LOGPEN* pen)
{
    return pen ? CreatePen(pen->lopnStyle, pen->lopnWidth.x, pen->lopnColor) : 0;
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    auto b = std::make_unique<Brush>();
    b->color = color & 0xFFFFFF;
    return system().add(std::move(b));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color)
{
    auto b = std::make_unique<Brush>();
    b->style = BS_HATCHED;
    b->hatch = hatch;
    b->color = color & 0xFFFFFF;
    return system().add(std::move(b));
}

// The brush gets its own 8 by 8 copy of the pixels, so later drawing into the bitmap, or deleting
// it, leaves the brush unchanged. An empty bitmap is refused because the modulo below would divide
// by zero.
HBRUSH CreatePatternBrush(HBITMAP bitmap)
{
    Bitmap* bm = system().get<Bitmap>(bitmap, Kind::Bitmap);
    if (!bm || bm->surface.width < 1 || bm->surface.height < 1) return 0;
    auto b = std::make_unique<Brush>();
    b->style = BS_PATTERN;
    b->pattern = std::make_shared<Surface>();
    b->pattern->resize(8, 8);
    b->pattern->monochrome = bm->surface.monochrome;
    // Smaller bitmaps repeat and larger ones lose all but their top left corner. With a 4 by 4
    // bitmap, pattern pixel (5, 6) comes from (1, 2).
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            b->pattern->row(y)[x] = bm->surface.row(y % bm->surface.height)[x % bm->surface.width];
    return system().add(std::move(b));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush)
{
    if (!brush) return 0;
    switch (brush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(brush->lbColor);
    case BS_HATCHED: return CreateHatchBrush(brush->lbHatch, brush->lbColor);
    // Gives out the shared stock handle, which DeleteObject refuses to remove.
    case BS_NULL: return GetStockObject(NULL_BRUSH);
    default: return 0;
    }
}

HFONT CreateFontIndirect(const LOGFONT* lf)
{
    if (!lf) return 0;
    auto f = std::make_unique<Font>();
    f->logfont = *lf;
    // The name was copied as raw bytes and may lack a terminator; it must have one before
    // matchFace reads it.
    f->logfont.lfFaceName[LF_FACESIZE - 1] = 0;
    f->face = matchFace(f->logfont);
    return system().add(std::move(f));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                 BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                 BYTE quality, BYTE pitchAndFamily, LPCSTR face)
{
    // Starts zeroed, so a null face leaves an empty name; snprintf cuts a long one to LF_FACESIZE
    // - 1 characters.
    LOGFONT lf{};
    lf.lfHeight = static_cast<int16_t>(height);
    lf.lfWidth = static_cast<int16_t>(width);
    lf.lfEscapement = static_cast<int16_t>(escapement);
    lf.lfOrientation = static_cast<int16_t>(orientation);
    lf.lfWeight = static_cast<int16_t>(weight);
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    if (face) snprintf(lf.lfFaceName, LF_FACESIZE, "%s", face);
    return CreateFontIndirect(&lf);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    // A width or height of zero is accepted. The upper limit keeps the pixel store, at four bytes
    // each, to 256 MB.
    if (width < 0 || height < 0 || width > 8192 || height > 8192) return 0;
    auto b = std::make_unique<Bitmap>();
    const bool mono = planes * bitsPerPixel == 1;
    b->surface.resize(width, height, mono ? 0 : 0);
    b->surface.monochrome = mono;
    if (bits && mono) {
        // Win16 monochrome rows are padded to whole words; a set bit is white.
        const auto* p = static_cast<const uint8_t*>(bits);
        // Rounds up to whole 16-bit words: width 16 takes 2 bytes a row, width 17 takes 4. Within
        // a byte the leftmost pixel is the highest bit, so x = 9 is bit 6 of byte 1.
        const int stride = (width + 15) / 16 * 2;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                b->surface.row(y)[x] = (p[y * stride + x / 8] >> (7 - x % 8)) & 1 ? 0xFFFFFF : 0;
    } else if (bits && bitsPerPixel == 32) {
        // The copy length comes from the surface, so the caller must supply width * height * 4
        // bytes with no padding between rows.
        std::memcpy(b->surface.pixels.data(), bits, b->surface.pixels.size() * 4);
    }
    return system().add(std::move(b));
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height)
{
    Dc* dc = dcOf(hdc);
    // Monochrome carries over only from a memory DC whose surface is monochrome; an invalid DC
    // also gives 32 bits per pixel.
    const bool mono = dc && dc->type == Dc::Memory && dc->surface && dc->surface->monochrome;
    return CreateBitmap(width, height, 1, mono ? 1 : 32, nullptr);
}

HBITMAP CreateDiscardableBitmap(HDC hdc, int width, int height)
{
    return CreateCompatibleBitmap(hdc, width, height);
}

LONG GetBitmapBits(HBITMAP bitmap, LONG size, void* bits)
{
    Bitmap* bm = system().get<Bitmap>(bitmap, Kind::Bitmap);
    if (!bm || !bits || size <= 0) return 0;
    const LONG total = static_cast<LONG>(bm->surface.pixels.size() * 4);
    const LONG n = size < total ? size : total;
    std::memcpy(bits, bm->surface.pixels.data(), static_cast<size_t>(n));
    return n;
}

DWORD GetBitmapDimension(HBITMAP)
{
    return 0;
}

// The object's kind decides which slot of the DC is replaced, and the handle that was there is
// returned for the caller to restore. A bad handle, an unsuitable kind or a refused bitmap gives 0
// and changes nothing.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object)
{
    System& s = system();
    Dc* dc = dcOf(hdc);
    Object* o = s.get(object);
    if (!dc || !o) return 0;
    HGDIOBJ old = 0;
    switch (o->kind) {
    case Kind::Pen: old = dc->state.pen; dc->state.pen = object; break;
    case Kind::Brush: old = dc->state.brush; dc->state.brush = object; break;
    case Kind::Font: old = dc->state.font; dc->state.font = object; break;
    case Kind::Bitmap: {
        auto* bm = static_cast<Bitmap*>(o);
        // Bitmaps go only into memory DCs and, stock ones apart, into one DC at a time.
        if (dc->type != Dc::Memory || (bm->selectedInto && bm->selectedInto != hdc && !bm->stock)) return 0;
        old = dc->state.bitmap;
        // The old bitmap is released before the new one is claimed. If both are the same bitmap,
        // the reverse order would leave it marked as unselected while still in use.
        if (Bitmap* prev = s.get<Bitmap>(old, Kind::Bitmap)) prev->selectedInto = 0;
        if (!bm->stock) bm->selectedInto = hdc;
        dc->state.bitmap = object;
        // The DC points straight into the bitmap object, which is why DeleteObject refuses a
        // bitmap that is still selected.
        dc->surface = &bm->surface;
        // Any earlier clipping is dropped, since it belonged to a surface of perhaps another size.
        dc->state.clip = Region(bm->surface.bounds());
        break;
    }
    default: return 0;
    }
    return old;
}

BOOL DeleteObject(HGDIOBJ object)
{
    System& s = system();
    Object* o = s.get(object);
    if (!o || o->stock) return FALSE;
    if (o->kind != Kind::Pen && o->kind != Kind::Brush && o->kind != Kind::Font && o->kind != Kind::Bitmap)
        return FALSE;
    if (o->kind == Kind::Bitmap && static_cast<Bitmap*>(o)->selectedInto) return FALSE;
    s.remove(object);
    return TRUE;
}

int GetObject(HGDIOBJ object, int size, void* buffer)
{
    Object* o = system().get(object);
    if (!o) return 0;
    // A null buffer asks for the size needed. Otherwise the smaller of size and the structure is
    // copied, and that count is returned.
    auto copy = [&](const auto& value) {
        const int n = static_cast<int>(sizeof(value)) < size ? static_cast<int>(sizeof(value)) : size;
        if (buffer && n > 0) std::memcpy(buffer, &value, static_cast<size_t>(n));
        return buffer ? n : static_cast<int>(sizeof(value));
    };
    switch (o->kind) {
    case Kind::Pen: {
        auto* p = static_cast<Pen*>(o);
        LOGPEN lp{static_cast<UINT>(p->style), POINT{static_cast<int16_t>(p->width), 0}, p->color};
        return copy(lp);
    }
    case Kind::Brush: {
        auto* b = static_cast<Brush*>(o);
        LOGBRUSH lb{static_cast<UINT>(b->style), b->color, static_cast<int16_t>(b->hatch)};
        return copy(lb);
    }
    case Kind::Font: return copy(static_cast<Font*>(o)->logfont);
    case Kind::Bitmap: {
        auto* b = static_cast<Bitmap*>(o);
        BITMAP bm{};
        bm.bmWidth = static_cast<int16_t>(b->surface.width);
        bm.bmHeight = static_cast<int16_t>(b->surface.height);
        bm.bmPlanes = 1;
        bm.bmBitsPixel = b->surface.monochrome ? 1 : 8;
        bm.bmWidthBytes = static_cast<int16_t>(b->surface.monochrome ? (b->surface.width + 15) / 16 * 2 : b->surface.width);
        return copy(bm);
    }
    default: return 0;
    }
}

BOOL UnrealizeObject(HGDIOBJ object)
{
    return system().get(object) ? TRUE : FALSE;
}

// Multiplies in 64 bits, so the product cannot overflow, then rounds halves away from zero: 10 * 3
// / 4 is (30 + 2) / 4 = 8, and -10 * 3 / 4 is -8. A zero denominator or a result outside 16 bits
// gives -1, which looks the same as a true result of -1.
int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0) return -1;
    const int64_t p = static_cast<int64_t>(number) * numerator;
    const int64_t half = (denominator < 0 ? -denominator : denominator) / 2;
    const int64_t r = (p + (p >= 0 ? half : -half)) / denominator;
    if (r > 32767 || r < -32768) return -1;
    return static_cast<int>(r);
}
