// GDI on framebuffers: raster operations, monochrome conversion, lines and fills, text.
#include <gtest/gtest.h>

#include "platform/host/session.h"

namespace {

// Checks GDI drawing by painting into small in-memory bitmaps and reading single pixels back with
// GetPixel, and checks fonts through the metrics that the screen DC reports. Each test opens a
// host::Session before its first GDI call. The drawing tests then build their surfaces here, a DC
// with its own bitmap selected, either 32 bits deep or monochrome. Brushes and fonts that a test
// creates are taken out of the DC before they are deleted.
struct Memory {
    HDC dc;
    HBITMAP bm;
    Memory(int w, int h, bool mono = false)
    {
        dc = CreateCompatibleDC(0);
        bm = CreateBitmap(w, h, 1, mono ? 1 : 32, nullptr);
        SelectObject(dc, bm);
    }
    ~Memory()
    {
        // The DC goes first because GDI does not delete a bitmap that is still selected into one.
        DeleteDC(dc);
        DeleteObject(bm);
    }
};

TEST(Gdi, BitBltRasterOperations)
{
    host::Session s;
    struct Case {
        DWORD rop;
        COLORREF expected;
    };
    // Source 0x00F0F0F0-ish colours kept simple: src = RGB(0xF0,0x0F,0xFF), dst = RGB(0xCC,0xAA,0x00), pattern = RGB(0x0F,0xF0,0x55).
    const COLORREF src = RGB(0xF0, 0x0F, 0xFF), dst = RGB(0xCC, 0xAA, 0x00), pat = RGB(0x0F, 0xF0, 0x55);
    // The results follow from the three colours: SRCAND, for example, gives F0&CC, 0F&AA and
    // FF&00, so RGB(0xC0, 0x0A, 0x00). The inverted ones are masked to 24 bits because ~ also sets
    // the top byte of the COLORREF.
    const Case cases[] = {
        {SRCCOPY, src}, {SRCAND, src & dst}, {SRCPAINT, src | dst}, {SRCINVERT, src ^ dst},
        {DSTINVERT, ~dst & 0xFFFFFF}, {NOTSRCCOPY, ~src & 0xFFFFFF}, {PATCOPY, pat}, {PATINVERT, pat ^ dst},
        {BLACKNESS, 0}, {WHITENESS, 0xFFFFFF}, {MERGECOPY, src & pat},
    };
    for (const Case& c : cases) {
        Memory a(4, 4), b(4, 4);
        SetPixel(a.dc, 1, 1, src);
        SetPixel(b.dc, 1, 1, dst);
        HBRUSH brush = CreateSolidBrush(pat);
        SelectObject(b.dc, brush);
        BitBlt(b.dc, 0, 0, 4, 4, a.dc, 0, 0, c.rop);
        EXPECT_EQ(c.expected, GetPixel(b.dc, 1, 1)) << std::hex << c.rop;
        // The stock brush replaces the created one, as b lives until the end of the pass and a
        // selected brush must not be deleted.
        SelectObject(b.dc, GetStockObject(WHITE_BRUSH));
        DeleteObject(brush);
    }
}

TEST(Gdi, MonochromeSourcesTakeTheDestinationColours)
{
    host::Session s;
    Memory mono(2, 1, true), color(2, 1);
    SetPixel(mono.dc, 0, 0, RGB(255, 255, 255));
    SetPixel(mono.dc, 1, 0, 0);
    SetTextColor(color.dc, RGB(200, 0, 0));
    SetBkColor(color.dc, RGB(0, 0, 200));
    // A monochrome source has no colours of its own: its white pixel takes the destination's
    // background colour and its black one the text colour.
    BitBlt(color.dc, 0, 0, 2, 1, mono.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(RGB(0, 0, 200), GetPixel(color.dc, 0, 0));
    EXPECT_EQ(RGB(200, 0, 0), GetPixel(color.dc, 1, 0));
    // And back: the source's background colour becomes white, the rest black.
    SetBkColor(color.dc, RGB(0, 0, 200));
    BitBlt(mono.dc, 0, 0, 2, 1, color.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(mono.dc, 0, 0));
    EXPECT_EQ(0u, GetPixel(mono.dc, 1, 0));
}

TEST(Gdi, LinesLeaveOutTheirEndAndRectanglesFrameAndFill)
{
    host::Session s;
    Memory m(10, 10);
    PatBlt(m.dc, 0, 0, 10, 10, WHITENESS);
    MoveTo(m.dc, 1, 1);
    LineTo(m.dc, 5, 1);
    // The line covers x = 1 to 4, and its end point at 5 stays white.
    EXPECT_EQ(0u, GetPixel(m.dc, 4, 1));
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(m.dc, 5, 1));
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SelectObject(m.dc, red);
    // Right and bottom are exclusive, so the frame runs over x = 2 to 6 and y = 3 to 7, and (7, 8)
    // keeps its white.
    Rectangle(m.dc, 2, 3, 7, 8);
    EXPECT_EQ(0u, GetPixel(m.dc, 2, 3));
    EXPECT_EQ(0u, GetPixel(m.dc, 6, 7));
    EXPECT_EQ(RGB(255, 0, 0), GetPixel(m.dc, 4, 5));
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(m.dc, 7, 8));
    // Flood fill of the white surface around the rectangle stops at its black frame.
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    SelectObject(m.dc, blue);
    ExtFloodFill(m.dc, 0, 9, RGB(255, 255, 255), FLOODFILLSURFACE);
    EXPECT_EQ(RGB(0, 0, 255), GetPixel(m.dc, 9, 0));
    EXPECT_EQ(RGB(255, 0, 0), GetPixel(m.dc, 4, 5));
    SelectObject(m.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
    DeleteObject(blue);
}

TEST(Gdi, FontsHaveFixedMetricsAndTheWin16PitchBit)
{
    host::Session s;
    const HDC dc = GetDC(0);
    TEXTMETRIC tm;
    const HFONT sans = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    SelectObject(dc, sans);
    GetTextMetrics(dc, &tm);
    EXPECT_EQ(14, tm.tmHeight);
    EXPECT_EQ(11, tm.tmAscent);
    EXPECT_EQ(6, tm.tmAveCharWidth);
    // The bit works against its name: set means variable pitch, so it is clear for the fixed font
    // below.
    EXPECT_EQ(TMPF_FIXED_PITCH, tm.tmPitchAndFamily & TMPF_FIXED_PITCH);
    // One slot for each letter of Hello; slot 3 stays unset because the second l is counted by
    // doubling slot 2.
    int16_t widths[5];
    GetCharWidth(dc, 'H', 'H', &widths[0]);
    GetCharWidth(dc, 'e', 'e', &widths[1]);
    GetCharWidth(dc, 'l', 'l', &widths[2]);
    GetCharWidth(dc, 'o', 'o', &widths[4]);
    EXPECT_EQ(widths[0] + widths[1] + 2 * widths[2] + widths[4], LOWORD(GetTextExtent(dc, "Hello", 5)));
    EXPECT_EQ(14, HIWORD(GetTextExtent(dc, "Hello", 5)));
    SelectObject(dc, GetStockObject(ANSI_FIXED_FONT));
    GetTextMetrics(dc, &tm);
    EXPECT_EQ(0, tm.tmPitchAndFamily & TMPF_FIXED_PITCH);
    EXPECT_EQ(LOWORD(GetTextExtent(dc, "iiii", 4)), LOWORD(GetTextExtent(dc, "WWWW", 4)));
    // The system font has the VGA system font's cell, and so the dialog base units the templates were made for.
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    GetTextMetrics(dc, &tm);
    EXPECT_EQ(16, tm.tmHeight);
    EXPECT_EQ(13, tm.tmAscent);
    EXPECT_EQ(3, tm.tmInternalLeading);
    EXPECT_EQ(7, tm.tmAveCharWidth);   // the letters alone average 8, which the base units take
    // The low word is the horizontal unit and the high word the vertical one.
    EXPECT_EQ(MAKELONG(8, 16), GetDialogBaseUnits());
    ReleaseDC(0, dc);
    DeleteObject(sans);
}

TEST(Gdi, TheSansFaceIsNeverSmallerThanItsEightPointSize)
{
    host::Session s;
    const HDC dc = GetDC(0);
    struct Case {
        const char* face;
        int height;
        int weight;
        int cell;
    };
    const Case cases[] = {
        {"MS Sans Serif", -11, FW_NORMAL, 14},  // 8 points
        {"MS Sans Serif", 10, FW_BOLD, 14},     // a smaller cell gets the 8-point size
        {"Helv", 8, FW_NORMAL, 14},
        {"MS Sans Serif", 16, FW_NORMAL, 16},   // a height in pixels is a cell, never points
        {"Small Fonts", 8, FW_NORMAL, 10},      // the small face stays small
        {"Small Fonts", 11, FW_NORMAL, 12},
    };
    for (const Case& c : cases) {
        const HFONT font = CreateFont(c.height, 0, 0, 0, c.weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, c.face);
        const HGDIOBJ old = SelectObject(dc, font);
        TEXTMETRIC tm;
        GetTextMetrics(dc, &tm);
        EXPECT_EQ(c.cell, tm.tmHeight) << c.face << " " << c.height;
        // The DC is shared by all the cases, so each font leaves it before being deleted.
        SelectObject(dc, old);
        DeleteObject(font);
    }
    SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    EXPECT_EQ(14, tm.tmHeight);
    ReleaseDC(0, dc);
}

}  // namespace
