// Text on the compiled-in bitmap faces: font matching, TextOut, ExtTextOut, extents, metrics.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "platform/dos/text_case.h"
#include "platform/win/dc.h"
#include "platform/win/printer.h"

namespace win {

namespace {

// The name must match exactly, case included. An unknown name gives the first face, so the result
// is never null.
const fonts::BitmapFace* face(const char* name)
{
    for (int i = 0; i < fonts::faceCount; ++i)
        if (std::strcmp(fonts::faces[i].name, name) == 0) return &fonts::faces[i];
    return &fonts::faces[0];
}

// The proportional faces, smallest first. The sans face proper starts at its smallest designed
// size, its 8-point one (index kEightPoint): a smaller height gets that size, as the raster font
// matcher gave it, so text is never unreadably small; the faces below it are Small Fonts' alone.
constexpr const char* kSans[] = {"sans8", "sans10", "sans12", "sans14", "sans18"};
// The bold list has one size more than the regular one, so the two arrays differ in type.
constexpr const char* kSansBold[] = {"sansBold8", "sansBold10", "sansBold12", "sansBold14", "sansBold18", "sansBold24"};
constexpr size_t kEightPoint = 2;

// Nearest face of a list: by character height for negative heights, by cell otherwise;
// a tie goes to the larger face.
const fonts::BitmapFace* nearest(std::span<const char* const> names, int height)
{
    const fonts::BitmapFace* best = nullptr;
    int bestDiff = 1 << 30;
    for (const char* n : names) {
        const fonts::BitmapFace* f = face(n);
        // A negative height asks for the characters without the internal leading: for -13, a face
        // 15 high with a leading of 2 fits exactly.
        const int size = height < 0 ? f->height - f->internalLeading : f->height;
        const int diff = std::abs(size - std::abs(height));
        // Since the lists run from small to large, <= lets the larger face win a tie: for 13,
        // between 12 and 14, it is 14.
        if (diff <= bestDiff) {
            best = f;
            bestDiff = diff;
        }
    }
    return best;
}

}  // namespace

// The order of the tests matters: special names come first, then fixed pitch, then the
// proportional faces, which also serve names that no test knows. Weights from 600 up count as
// bold.
const fonts::BitmapFace* matchFace(const LOGFONT& lf)
{
    const std::string name = dos::lowerCase(lf.lfFaceName);
    const bool bold = lf.lfWeight >= 600;
    const int h = lf.lfHeight;
    // At another height "system" is treated like an ordinary name and goes on to the tests below.
    if (name == "system" && (h == 0 || h == 16)) return &systemFace();
    if (name == "fixedsys" || name == "system fixed") return face("fixed8x16");
    // Positive heights are cells and negative ones characters, hence the two limits. 13 gives the
    // 8 x 13 face, 15 or -13 the 8 x 16 one, and 0 the smaller.
    if (name == "terminal" || lf.lfCharSet == OEM_CHARSET) return h > 14 || h < -12 ? face("fixed8x16") : face("fixed8x13");
    // The low two bits hold the pitch and the high four the family; either can ask for a fixed
    // face, as can the two names.
    const bool fixed = (lf.lfPitchAndFamily & 3) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN ||
                       name == "courier" || name == "courier new";
    if (fixed) {
        if (h == 0) return face(bold ? "fixedBold6x13" : "fixed6x13");
        if (h > 14 || h < -12) return face(bold ? "fixedBold8x16" : "fixed8x16");
        // At the small height the requested width decides between cells 6 and 8 pixels wide.
        if (lf.lfWidth >= 8) return face(bold ? "fixedBold8x13" : "fixed8x13");
        return face(bold ? "fixedBold6x13" : "fixed6x13");
    }
    if (name == "small fonts" && (h == 0 || std::abs(h) <= 10)) return bold ? face("sansBold8") : face("sans8");
    if (h == 0) return bold ? face("sansBold12") : face("sans12");
    // The arrays have different lengths, so both are turned into spans to give the expression one
    // type.
    const std::span<const char* const> sizes = bold ? std::span<const char* const>(kSansBold) : kSans;
    return nearest(name == "small fonts" ? sizes : sizes.subspan(kEightPoint), h);
}

// The system font has the VGA system font's metrics: a cell of 16 rows, 13 of them above
// the base line and 3 internal leading, and letters that average 8 pixels, which makes the
// dialog base units 8 x 16. Its glyphs are the bold 12-pixel face's, two rows lower.
const fonts::BitmapFace& systemFace()
{
    // Built once, at the first call. `metrics.bits` points into the vector beside it, so a copy of
    // this object would still point into the original.
    struct SystemFace {
        std::vector<uint32_t> bits;
        fonts::BitmapFace metrics;
        SystemFace()
        {
            constexpr int kHeight = 16, kAscent = 13, kGlyphs = 255 - 32 + 1;
            const fonts::BitmapFace& glyphs = *face("sansBold12");
            // Moves the glyphs down until the base lines meet: an ascent of 11 gives 2, and glyph
            // row 0 lands in row 2. Rows that would pass the bottom of the cell are dropped.
            const int below = kAscent - glyphs.ascent;
            bits.assign(static_cast<size_t>(kGlyphs * kHeight), 0);
            for (int g = 0; g < kGlyphs; ++g)
                for (int row = 0; row < glyphs.height && row + below < kHeight; ++row)
                    bits[static_cast<size_t>(g * kHeight + row + below)] = glyphs.bits[g * glyphs.height + row];
            // Widths and the other fields come from the bold face; only the name, the vertical
            // measures and the bits are replaced.
            metrics = glyphs;
            metrics.name = "system";
            metrics.height = kHeight;
            metrics.ascent = kAscent;
            metrics.descent = kHeight - kAscent;
            metrics.internalLeading = 3;
            metrics.bits = bits.data();
        }
    };
    static const SystemFace system;
    return system.metrics;
}

// A DC without a valid font, or with one that has no face, draws in the system font, so callers
// need no null check.
const fonts::BitmapFace& faceOf(const Dc& dc)
{
    const Font* f = system().get<Font>(dc.state.font, Kind::Font);
    return f && f->face ? *f->face : systemFace();
}

// Glyph 0 is the space. Control characters show as '?', glyph 31, so the index is never negative.
static int glyphIndex(unsigned char c)
{
    return c < 32 ? '?' - 32 : c - 32;
}

// `extra` is added after every character, the last one included: widths 7 and 8 with an extra of 1
// give 17.
int textWidth(const fonts::BitmapFace& f, std::string_view text, int extra)
{
    int w = 0;
    for (char c : text) w += f.widths[glyphIndex(static_cast<unsigned char>(c))] + extra;
    return w;
}

POINT baseUnits(const fonts::BitmapFace& f)
{
    const int letters = textWidth(f, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The sum over 52 letters divided by 26 is twice the average; adding 1 before halving rounds
    // it. A sum of 416 gives 16, then 17 / 2 = 8.
    return POINT{static_cast<int16_t>((letters / 26 + 1) / 2), static_cast<int16_t>(f.height)};
}

// Takes device coordinates and a pixel already converted for the surface. The text is walked once
// for each box of the clip region, cut to the text's extent and to `clip` when given. An
// information DC, or one without a surface, draws nothing.
void drawGlyphs(Dc& dc, const fonts::BitmapFace& f, int x, int y, std::string_view text, uint32_t pixel,
                const Box* clip, bool underline, bool strike)
{
    if (dc.info || !dc.surface) return;
    const int total = textWidth(f, text, dc.state.charExtra);
    Box all{x, y, x + total, y + f.height};
    if (clip) all = all.intersect(*clip);
    for (const Box& c0 : dc.state.clip.boxes()) {
        const Box c = all.intersect(c0);
        if (c.empty()) continue;
        int gx = x;
        for (char ch : text) {
            const int gi = glyphIndex(static_cast<unsigned char>(ch));
            const int w = f.widths[gi];
            // The cell is one column wider than the advance, so a glyph that reaches one column
            // into the next is not cut off there.
            const Box cell = Box{gx, y, gx + w + 1, y + f.height}.intersect(c);
            if (!cell.empty()) {
                const uint32_t* rows = f.bits + static_cast<size_t>(gi) * static_cast<size_t>(f.height);
                for (int py = cell.top; py < cell.bottom; ++py) {
                    // Bit 0 is the leftmost pixel. The shift drops the columns clipped on the
                    // left: with the glyph at 10 and the clip starting at 13, bit 3 becomes the
                    // first pixel drawn.
                    uint32_t bits = rows[py - y] >> (cell.left - gx);
                    uint32_t* out = dc.surface->row(py);
                    for (int px = cell.left; bits && px < cell.right; ++px, bits >>= 1)
                        if (bits & 1) out[px] = pixel;
                }
            }
            // The position moves on for clipped glyphs too, or the visible ones would slide left.
            gx += w + dc.state.charExtra;
        }
        if (underline) {
            // Leaves one row free under the base line. The line is drawn only if its row lies
            // inside the clipped box, since row() does not check its argument.
            const int uy = y + f.ascent + 1;
            if (uy >= c.top && uy < c.bottom)
                std::fill(dc.surface->row(uy) + c.left, dc.surface->row(uy) + c.right, pixel);
        }
        if (strike) {
            // A third of the ascent above the base line: an ascent of 11 gives row 8.
            const int sy = y + f.ascent - f.ascent / 3;
            if (sy >= c.top && sy < c.bottom)
                std::fill(dc.surface->row(sy) + c.left, dc.surface->row(sy) + c.right, pixel);
        }
    }
}

}  // namespace win

using namespace win;

namespace {

// A negative count means the text ends at its terminator; null text has length 0 whatever the
// count.
int lengthOf(LPCSTR text, int count)
{
    if (!text) return 0;
    return count < 0 ? static_cast<int>(std::strlen(text)) : count;
}

const Font* fontOf(const Dc& dc)
{
    return system().get<Font>(dc.state.font, Kind::Font);
}

}  // namespace

// Places the text by the DC's alignment, fills the backgrounds and then draws the glyphs over
// them. `count` is used as given, so a caller with -1 must resolve it first, as TextOut() does.
BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const int16_t*)
{
    Dc* dc = dcOf(hdc);
    if (!dc) return FALSE;
    const fonts::BitmapFace& f = faceOf(*dc);
    // Null text counts as empty, so a call can still fill the opaque rectangle.
    const std::string_view s(text ? text : "", text ? count : 0);
    const int w = textWidth(f, s, dc->state.charExtra);
    const UINT align = dc->state.textAlign;
    // With TA_UPDATECP the current position replaces the x and y passed in.
    if (align & TA_UPDATECP) {
        x = dc->state.curX;
        y = dc->state.curY;
    }
    int left = x;
    // TA_CENTER contains the TA_RIGHT bit, and TA_BASELINE the TA_BOTTOM bit, so the whole value
    // is tested first. Centring a width of 31 on 100 starts at 85.
    if ((align & TA_CENTER) == TA_CENTER) left = x - w / 2;
    else if (align & TA_RIGHT) left = x - w;
    int top = y;
    if ((align & TA_BASELINE) == TA_BASELINE) top = y - f.ascent;
    else if (align & TA_BOTTOM) top = y - f.height;
    // Left-aligned text leaves the position at its right end, ready for the next piece. It is
    // stored before the device offset is added, so it stays in the caller's coordinates.
    if (align & TA_UPDATECP) dc->state.curX = (align & TA_RIGHT) ? left : left + w;

    const int ox = dc->dx(), oy = dc->dy();
    Box clipBox;
    const Box* clip = nullptr;
    if (rect) {
        const Box r = Box::of(*rect).offset(ox, oy);
        if (options & ETO_OPAQUE) fillBox(*dc, r, surfacePixelOf(*dc, dc->state.bkColor));
        if (options & ETO_CLIPPED) {
            clipBox = r;
            clip = &clipBox;
        }
    }
    const Box textBox = Box{left, top, left + w, top + f.height}.offset(ox, oy);
    // An opaque rectangle has already painted the background, so the text's own box is filled only
    // without one, and never outside the clipping rectangle.
    if (dc->state.bkMode == OPAQUE && !(rect && (options & ETO_OPAQUE)))
        fillBox(*dc, clip ? textBox.intersect(*clip) : textBox, surfacePixelOf(*dc, dc->state.bkColor));
    const Font* font = fontOf(*dc);
    const bool underline = font && font->logfont.lfUnderline;
    const bool strike = font && font->logfont.lfStrikeOut;
    drawGlyphs(*dc, f, left + ox, top + oy, s, surfacePixelOf(*dc, dc->state.textColor), clip, underline, strike);
    // Printer text is also noted as a string, even where drawGlyphs() had no surface to draw on.
    if (dc->type == Dc::Printer) notePrintedText(hdc, std::string(s));
    return TRUE;
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count)
{
    return ExtTextOut(hdc, x, y, 0, nullptr, text, static_cast<UINT>(lengthOf(text, count)), nullptr);
}

// The width is in the low word and the height in the high word, each cut to 16 bits; 0 means no
// such DC. The character extra of the DC is included.
DWORD GetTextExtent(HDC hdc, LPCSTR text, int count)
{
    Dc* dc = dcOf(hdc);
    if (!dc) return 0;
    const fonts::BitmapFace& f = faceOf(*dc);
    const int w = textWidth(f, std::string_view(text ? text : "", static_cast<size_t>(lengthOf(text, count))), dc->state.charExtra);
    return static_cast<DWORD>(MAKELONG(static_cast<uint16_t>(w), static_cast<uint16_t>(f.height)));
}

BOOL GetTextExtentPoint(HDC hdc, LPCSTR text, int count, SIZE* size)
{
    if (!size || !dcOf(hdc)) return FALSE;
    const DWORD e = GetTextExtent(hdc, text, count);
    size->cx = static_cast<int16_t>(LOWORD(e));
    size->cy = static_cast<int16_t>(HIWORD(e));
    return TRUE;
}

// Sizes and weight describe the face really drawn, while italic, underline, strikeout and
// character set come from the requested font, as the shared face cannot hold them.
BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* tm)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !tm) return FALSE;
    const fonts::BitmapFace& f = faceOf(*dc);
    const Font* font = fontOf(*dc);
    *tm = TEXTMETRIC{};
    tm->tmHeight = static_cast<int16_t>(f.height);
    tm->tmAscent = static_cast<int16_t>(f.ascent);
    tm->tmDescent = static_cast<int16_t>(f.descent);
    tm->tmInternalLeading = static_cast<int16_t>(f.internalLeading);
    tm->tmExternalLeading = 0;
    tm->tmAveCharWidth = static_cast<int16_t>(f.aveCharWidth);
    tm->tmMaxCharWidth = static_cast<int16_t>(f.maxCharWidth);
    tm->tmWeight = static_cast<int16_t>(f.weight);
    tm->tmItalic = font ? font->logfont.lfItalic : 0;
    tm->tmUnderlined = font ? font->logfont.lfUnderline : 0;
    tm->tmStruckOut = font ? font->logfont.lfStrikeOut : 0;
    tm->tmFirstChar = 32;
    tm->tmLastChar = 255;
    tm->tmDefaultChar = '?';
    tm->tmBreakChar = ' ';
    // The pitch bit is set for variable pitch, as Windows 3.1 defined it.
    tm->tmPitchAndFamily = static_cast<BYTE>((f.fixedPitch ? 0 : TMPF_FIXED_PITCH) | (f.fixedPitch ? FF_MODERN : FF_SWISS));
    tm->tmCharSet = font && font->logfont.lfCharSet == OEM_CHARSET ? OEM_CHARSET : ANSI_CHARSET;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    return TRUE;
}

// Gives the name that was asked for, not that of the matched face. It is cut to size - 1
// characters, and the returned length leaves out the terminator.
int GetTextFace(HDC hdc, int size, LPSTR faceName)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !faceName || size <= 0) return 0;
    const Font* font = fontOf(*dc);
    snprintf(faceName, static_cast<size_t>(size), "%s", font ? font->logfont.lfFaceName : "System");
    return static_cast<int>(std::strlen(faceName));
}

// Both ends are included, so `widths` needs last - first + 1 entries. Codes below 32 report the
// width of '?', and the DC's character extra is not added.
BOOL GetCharWidth(HDC hdc, UINT first, UINT last, int16_t* widths)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !widths || last < first || last > 255) return FALSE;
    const fonts::BitmapFace& f = faceOf(*dc);
    for (UINT c = first; c <= last; ++c) widths[c - first] = static_cast<int16_t>(f.widths[glyphIndex(static_cast<unsigned char>(c))]);
    return TRUE;
}
