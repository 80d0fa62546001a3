// Glyphet's button faces in each state, and its cursor found by module name.
#include "platform/dlls/glyphet/glyphet.h"

#include <gtest/gtest.h>

#include "platform/host/session.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0), kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255),
                   kShadow = RGB(128, 128, 128), kFace = RGB(192, 192, 192);

// A strip of two 16 x 15 images: a grey one, and a red square on grey.
class Faces : public ::testing::Test {
protected:
    void SetUp() override
    {
        const HDC screen = GetDC(0);
        dc = CreateCompatibleDC(screen);
        target = CreateCompatibleBitmap(screen, 40, 40);
        strip = CreateCompatibleBitmap(screen, 32, 15);
        ReleaseDC(0, screen);
        old = SelectObject(dc, target);
        const HDC s = CreateCompatibleDC(dc);
        const HGDIOBJ o = SelectObject(s, strip);
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 32; ++x) SetPixel(s, x, y, x >= 20 && x < 28 && y >= 4 && y < 11 ? kRed : kFace);
        SelectObject(s, o);
        DeleteDC(s);
    }
    void TearDown() override
    {
        SelectObject(dc, old);
        DeleteObject(target);
        DeleteObject(strip);
        DeleteDC(dc);
    }
    // The face of image 1 in a 24 x 22 button at (4, 4).
    void draw(int state) { ASSERT_TRUE(GLYPHETDRAWBUTTON(dc, 4, 4, 24, 22, strip, 16, 15, 1, state)); }
    // The image's first red pixel column, or -1.
    int redColumn()
    {
        for (int x = 0; x < 40; ++x)
            for (int y = 0; y < 40; ++y)
                if (GetPixel(dc, x, y) == kRed) return x;
        return -1;
    }

    host::Session session;
    HDC dc = 0;
    HBITMAP target = 0, strip = 0;
    HGDIOBJ old = 0;
};

TEST_F(Faces, EachStateHasItsOwnBevelAndPlace)
{
    draw(GLYPHET_UP);
    EXPECT_EQ(kBlack, GetPixel(dc, 4, 10));           // the frame
    EXPECT_EQ(kWhite, GetPixel(dc, 5, 10));           // raised: light inside the top-left edge
    EXPECT_EQ(kShadow, GetPixel(dc, 26, 10));         // and shadow inside the bottom-right one
    const int up = redColumn();
    EXPECT_EQ(4 + 4 + 4, up);                         // centred: (24 - 16) / 2, and 4 into the image

    draw(GLYPHET_PRESSED);
    EXPECT_EQ(kShadow, GetPixel(dc, 5, 10));          // sunk
    EXPECT_EQ(up + 1, redColumn());                   // the image moves one pixel in
    EXPECT_EQ(kFace, GetPixel(dc, 7, 20));

    draw(GLYPHET_DOWN);
    EXPECT_EQ(up + 1, redColumn());
    int light = 0;
    for (int x = 6; x < 10; ++x) light += GetPixel(dc, x, 7) == kWhite;
    EXPECT_EQ(2, light);                              // a checker of white and grey

    draw(GLYPHET_UP | GLYPHET_DISABLED);
    EXPECT_EQ(-1, redColumn());                       // no colour, an etched grey copy
    EXPECT_EQ(kShadow, GetPixel(dc, up, 12));
    EXPECT_EQ(kWhite, GetPixel(dc, up + 8, 16));
}

TEST_F(Faces, RefusesWhatItCannotDraw)
{
    EXPECT_FALSE(GLYPHETDRAWBUTTON(0, 0, 0, 24, 22, strip, 16, 15, 0, GLYPHET_UP));
    EXPECT_FALSE(GLYPHETDRAWBUTTON(dc, 0, 0, 24, 22, 0, 16, 15, 0, GLYPHET_UP));
    EXPECT_FALSE(GLYPHETDRAWBUTTON(dc, 0, 0, 24, 22, strip, 16, 15, -1, GLYPHET_UP));
    EXPECT_FALSE(GLYPHETDRAWBUTTON(dc, 0, 0, 2, 22, strip, 16, 15, 0, GLYPHET_UP));
    EXPECT_FALSE(GLYPHETDRAWBUTTON(dc, 0, 0, 24, 22, strip, 0, 15, 0, GLYPHET_UP));
}

TEST(Glyphet, HoldsTheSplitCursorInItsModule)
{
    host::Session session;
    const HINSTANCE module = GetModuleHandle("GLYPHET.DLL");
    ASSERT_NE(0, module);
    EXPECT_NE(0, LoadCursor(module, MAKEINTRESOURCE(507)));
    EXPECT_EQ(0, LoadCursor(module, MAKEINTRESOURCE(508)));
}

}  // namespace
