// Menu help on the status line, driven through the layer's menu tracking with the mouse.
#include <gtest/gtest.h>

#include "platform/host/session.h"
#include "platform/win/resources.h"
#include "uikit/status_line.h"

namespace {

// Members are built in declaration order and destroyed in reverse, so the session and the
// application exist before the frame and outlive it. The menu takes the frame's address and
// therefore has to follow it. The status line needs the finished frame and is made in SetUp.
struct MenuHelp : ::testing::Test {
    host::Session session;
    zApp app{win::moduleInstance("UIKIT")};
    zAppFrame frame{nullptr, new zSizer(10, 10, 400, 240), WS_OVERLAPPEDWINDOW | WS_VISIBLE, "Help"};
    zMenu menu{&frame, zResId("MAINMENU")};
    StatusLine* status = nullptr;

    void SetUp() override
    {
        frame.menu(&menu);
        status = new StatusLine(&frame, new zGravSizer(zGravBottom, frame.sizer()));
        status->item()->setBackgroundMessage("Ready");
        session.pump();
    }
    // Screen points of the menu bar's first item and of the File popup's items.
    POINT barItem() const
    {
        RECT r;
        GetWindowRect(frame.hwnd(), &r);
        // The offsets are fixed pixels from the window's corner: a corner at (10, 10) gives (26,
        // 42). Other border, caption or menu heights would move the items away from these points.
        return POINT{static_cast<int16_t>(r.left + 4 + 12), static_cast<int16_t>(r.top + 4 + 19 + 9)};
    }
    POINT popupItem(int y) const
    {
        RECT r;
        GetWindowRect(frame.hwnd(), &r);
        // Here y counts from the top of the popup's items, so with a corner at (10, 10)
        // popupItem(9) is the point (44, 62).
        return POINT{static_cast<int16_t>(r.left + 4 + 30), static_cast<int16_t>(r.top + 4 + 19 + 19 + 1 + y)};
    }
    std::string shown() const { return status->item()->text().str(); }
};

TEST_F(MenuHelp, StringTableTextWhileHighlightedAndBackgroundAgainWhenClosed)
{
    status->setupHilite(0, nullptr);
    const std::string blanks(52, ' ');
    std::vector<std::string> seen;
    // The steps are set up before app.go() and act while it runs. Each one first records the text
    // left by the input of the step before it, then sends its own input, so seen[n] belongs to
    // step n, not to step n + 1.
    session.script().then([&] {
        const POINT p = barItem();
        session.click(p.x, p.y);
    });
    session.script().then([&] {
        seen.push_back(shown());
        const POINT p = popupItem(9);
        session.moveTo(p.x, p.y);
    });
    session.script().then([&] {
        seen.push_back(shown());
        // The first Escape closes the popup and the second leaves the menu bar; only then is the
        // menu closed.
        session.key(VK_ESCAPE);
        session.key(VK_ESCAPE);
    });
    session.script().then([&] { seen.push_back(shown()); });
    app.go();
    // A fatal check, because the lines below index three entries.
    ASSERT_EQ(3u, seen.size());
    EXPECT_EQ(blanks, seen[0]);   // the popup title itself has no help
    EXPECT_EQ("Opens a log file", seen[1]);
    EXPECT_EQ("Ready", seen[2]);
}

TEST_F(MenuHelp, TableTextsByIdAndBlanksOutsideTheTable)
{
    const char* texts[] = {"first", "second"};
    status->setupHilite(2, texts);
    struct Case {
        UINT id;
        WORD flags;
        std::string text;
    };
    // Ids count from 1, so id 1 picks texts[0] and id 2 picks texts[1]. Ids 0 and 3 lie just
    // outside the table of two and give blanks. MF_POPUP on id 2 shows that the flag doesn't
    // change the lookup.
    const Case cases[] = {{1, 0, "first"}, {2, MF_POPUP, "second"}, {0, 0, std::string(52, ' ')},
                          {3, 0, std::string(52, ' ')}};
    for (const Case& c : cases) {
        SendMessage(frame.hwnd(), WM_MENUSELECT, c.id, MAKELPARAM(c.flags, menu.handle()));
        EXPECT_EQ(c.text, shown()) << c.id;
    }
    // Flags of 0xFFFF together with a null menu are the Windows signal that the menu has closed.
    SendMessage(frame.hwnd(), WM_MENUSELECT, 0, MAKELPARAM(0xFFFF, 0));
    EXPECT_EQ("Ready", shown());
    status->removeHilite();
    // The same id gave "first" while the table was installed.
    SendMessage(frame.hwnd(), WM_MENUSELECT, 1, MAKELPARAM(0, menu.handle()));
    EXPECT_EQ("Ready", shown());
}

TEST_F(MenuHelp, ShorterTextLeavesNoTraceOfTheLongerOne)
{
    status->item()->put("A much longer status message");
    // The long text has to be painted before it is replaced, or no old pixels could be left to
    // find.
    session.pump();
    status->item()->put("Short");
    session.pump();
    // Right of the short text, up to where the long one ended, only the button face remains.
    RECT r;
    GetWindowRect(status->hwnd(), &r);
    const HDC screen = GetDC(0);
    const int cw = status->charWidth();
    SIZE shortSize{};
    const HDC dc = GetDC(status->hwnd());
    // A fresh DC measures with the system font; the line's own font has to be selected for the
    // width to match the text on screen.
    SelectObject(dc, status->font()->handle());
    GetTextExtentPoint(dc, "Short", 5, &shortSize);
    ReleaseDC(status->hwnd(), dc);
    int ink = 0;
    // With a character width of 7 and a text 30 pixels wide, the scan covers columns 45 to 163
    // from the window's left edge.
    for (int x = r.left + 2 * cw + shortSize.cx + 1; x < r.left + 2 * cw + 150; ++x)
        for (int y = r.top + 5; y < r.bottom - 4; ++y)
            if (GetPixel(screen, x, y) != GetSysColor(COLOR_BTNFACE)) ++ink;
    ReleaseDC(0, screen);
    EXPECT_EQ(0, ink);
}

}  // namespace

namespace {

TEST(StatusLineBackground, IsItsOwnAndLeavesThePaneClassAlone)
{
    host::Session session;
    zApp app;
    zAppFrame frame{nullptr, new zSizer(10, 10, 400, 240), WS_OVERLAPPEDWINDOW | WS_VISIBLE, "Panes"};
    // The program's other panes of the shared class are white.
    auto* pane = new zPane(&frame, new zGravSizer(zGravTop, frame.sizer(), 0, 40));
    // The brush belongs to the window class, not to this one window, so the change reaches other
    // windows of the class too. Adding 1 to a colour index is the Windows way of naming a system
    // colour as a class brush.
    SetClassWord(pane->hwnd(), GCW_HBRBACKGROUND, static_cast<WORD>(COLOR_WINDOW + 1));
    auto* status = new StatusLine(&frame, new zGravSizer(zGravBottom, frame.sizer()));
    InvalidateRect(frame.hwnd(), nullptr, TRUE);
    session.pump();
    EXPECT_EQ(COLOR_WINDOW + 1, GetClassWord(pane->hwnd(), GCW_HBRBACKGROUND));
    const HDC dc = GetDC(status->hwnd());
    RECT r{};
    GetClientRect(status->hwnd(), &r);
    // The sample point is near the right end at half height, and no text has been set that could
    // cover it.
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), GetPixel(dc, r.right - 2, r.bottom / 2));
    ReleaseDC(status->hwnd(), dc);
}

}  // namespace
