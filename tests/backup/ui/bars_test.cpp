// The toolbar, the options panel with its fields, and the split bar, under the mouse and
// the keyboard.
#include <gtest/gtest.h>

#include <vector>

#include "backup/ui/button_bar.h"
#include "backup/ui/pane_host.h"
#include "backup/ui/split_pane.h"
#include "backup/ui/tab_fields.h"
#include "platform/dlls/vantrol/vantrol.h"
#include "platform/host/session.h"
#include "platform/win/resources.h"
#include "uikit/status_line.h"

namespace {

// A main frame that records the commands it gets, its focus steps and tree widths.
class HostFrame : public zAppFrame, public PaneHost {
public:
    HostFrame() : zAppFrame(nullptr, new zSizer(0, 0, 640, 400), WS_OVERLAPPEDWINDOW, "Bars")
    {
        setMainFrame(this);
        status = new StatusLine(this, new zGravSizer(zGravBottom, sizer()));
        show();
    }
    // Clears the global pointer, so the next test in this process does not find a main frame that
    // is already gone.
    ~HostFrame() override { setMainFrame(nullptr); }
    zWindow* frameWindow() override { return this; }
    void moveFocus(zWindow* focused, int step) override { steps.push_back({focused, step}); }
    void setTreeWidth(int x) override { widths.push_back(x); }
    // Keeps WM_COMMAND from the base class: the id is recorded and 1 returned, so no command has
    // any effect beyond the list. Other messages take the usual way.
    int dispatch(zEvent* e) override
    {
        if (e->msg() == WM_COMMAND) {
            commands.push_back(static_cast<UINT>(e->parm1()));
            return 1;
        }
        return zAppFrame::dispatch(e);
    }

    StatusLine* status;
    std::vector<UINT> commands;
    // The focused window with its step: 1 for Tab, -1 for Shift+Tab.
    std::vector<std::pair<zWindow*, int>> steps;
    std::vector<int> widths;
};

class Bars : public ::testing::Test {
protected:
    // The test framework calls this after the members below are built and TearDown before they are
    // destroyed, so the defaults are registered only while the session and the application exist.
    void SetUp() override { VTREGISTERDEFAULTS(); }
    void TearDown() override { VTRELEASEDEFAULTS(); }

    // Presses at one point of the bar and releases at another (client coordinates).
    void pressAndRelease(HWND bar, int x, int y, int releaseX, int releaseY)
    {
        POINT down{static_cast<int16_t>(x), static_cast<int16_t>(y)};
        POINT up{static_cast<int16_t>(releaseX), static_cast<int16_t>(releaseY)};
        // The session's pointer moves in screen coordinates, while the button messages carry
        // client ones, so both forms of each point are needed.
        ClientToScreen(bar, &down);
        ClientToScreen(bar, &up);
        // Puts a second between two presses at the same spot, longer than the usual double-click
        // time.
        session.advance(1000);
        session.moveTo(down.x, down.y);
        session.pump();
        // A text left from an earlier press must not pass for this one's.
        pressed.clear();
        sendButton(WM_LBUTTONDOWN, bar, x, y);
        session.moveTo(up.x, up.y);
        session.pump();
        sendButton(WM_LBUTTONUP, bar, releaseX, releaseY);
        session.pump();
    }
    void sendButton(UINT message, HWND bar, int x, int y)
    {
        SendMessage(bar, message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(x, y));
        // SendMessage has returned, so the bar has handled the press. The text is read here
        // because the release takes it away again.
        if (message == WM_LBUTTONDOWN) pressed = frame.status->item()->text().str();
    }

    // Members are built in this order and destroyed in reverse: the frame needs the application,
    // and the application needs the session.
    host::Session session{640, 480};
    zApp app{win::moduleInstance("STOWBY")};
    HostFrame frame;
    std::string pressed;
};

TEST_F(Bars, RadioButtonsFireOnceAndPushButtonsOnlyWhenReleasedOnThem)
{
    MainButtonBar bar(&frame, new zSizer(0, 0, 640, 28), frame.status, 0);
    session.pump();
    ToolButton* size = bar.findButton(1029);
    ASSERT_NE(nullptr, size);
    // The presses below at x 175 are thus 5 pixels inside the button's left edge.
    EXPECT_EQ(170, size->rect.left);
    pressAndRelease(bar.hwnd(), 175, 10, 175, 10);
    EXPECT_EQ("Sort files by size", pressed);          // the help text while pressed
    EXPECT_EQ((std::vector<UINT>{1029}), frame.commands);
    EXPECT_EQ(kButtonDown, size->state);
    pressAndRelease(bar.hwnd(), 175, 10, 175, 10);     // already down: no command
    EXPECT_EQ(1u, frame.commands.size());
    bar.setButtonDown(1029, false, true);
    EXPECT_EQ(kButtonUp, size->state);

    // The tag button released outside it: no command, its face as before.
    ToolButton* tag = bar.findButton(519);
    pressAndRelease(bar.hwnd(), 15, 10, 300, 10);
    EXPECT_EQ("Include selected item(s) in the backup, restore, or verify", pressed);
    EXPECT_EQ(1u, frame.commands.size());
    EXPECT_EQ(kButtonUp, tag->state);
    // Released at another point than it was pressed, but still on the button: that is enough for
    // the command.
    pressAndRelease(bar.hwnd(), 15, 10, 20, 12);
    EXPECT_EQ((std::vector<UINT>{1029, 519}), frame.commands);
    // A push button comes up again by itself, where the radio button above stayed down.
    EXPECT_EQ(kButtonUp, tag->state);
    // A disabled button takes no press.
    tag->state = kButtonUp | kButtonDisabled;
    pressAndRelease(bar.hwnd(), 15, 10, 15, 10);
    EXPECT_EQ(2u, frame.commands.size());
    // The help text goes once the button is released.
    EXPECT_NE("Include selected item(s) in the backup, restore, or verify", frame.status->item()->text().str());
}

TEST_F(Bars, TheModeButtonReadsAndSendsTheModesCommand)
{
    MainButtonBar bar(&frame, new zSizer(0, 0, 640, 28), frame.status, 0);
    auto* start = static_cast<TextToolButton*>(bar.findButton(264));
    ASSERT_NE(nullptr, start);
    EXPECT_EQ("Backup...", start->getText());
    EXPECT_EQ(94, start->rect.right - start->rect.left);
    bar.setMode(1);
    EXPECT_EQ(nullptr, bar.findButton(264));
    // The same button object under a new command: mode 0 answers to 264 and mode 1 to 265, so a
    // search for the old id finds nothing.
    EXPECT_EQ(start, bar.findButton(265));
    EXPECT_EQ("Restore...", start->getText());
    pressAndRelease(bar.hwnd(), 260, 12, 260, 12);
    EXPECT_EQ((std::vector<UINT>{265}), frame.commands);
    bar.setMode(2);
    EXPECT_EQ("Verify...", start->getText());
    // Lets the pending painting finish before the picture is taken.
    session.pump();

    // The toolbar as it shows: every face drawn by Glyphet from the strip.
    const std::string reference = std::string(TAVIK_SOURCE_DIR) + "/tests/backup/ui/toolbar.png";
    // With the variable set, the picture is written first, and the comparison below then reads the
    // new file.
    if (std::getenv("TAVIK_UPDATE_REFERENCES")) session.screenshot(reference);
    EXPECT_EQ("", session.compare(reference));
}

TEST_F(Bars, TheOptionsPanelPassesEnterAndItsFieldsNotificationsAndItsFieldsStepWithTab)
{
    auto* panel = new OptionsBar(&frame, new zSizer(0, 28, 640, 135), frame.status);
    auto* check = new TabCheckBox(panel, new zSizer(10, 10, 120, 16), WS_CHILD | WS_VISIBLE | WS_TABSTOP, "Verify", 600);
    auto* line = new TabEditLine(panel, new zSizer(10, 40, 120, 20), WS_CHILD | WS_VISIBLE | WS_BORDER, "", 601);
    auto* box = new TabEditBox(panel, new zSizer(10, 70, 120, 40), WS_CHILD | WS_VISIBLE | WS_BORDER, "", 602);
    session.pump();
    SendMessage(panel->hwnd(), WM_COMMAND, 113, 0);
    SendMessage(panel->hwnd(), WM_COMMAND, 1031, 0);   // a command that is not the panel's
    SendMessage(panel->hwnd(), WM_COMMAND, 601, MAKELPARAM(line->hwnd(), EN_CHANGE));
    // Comparing the whole list also shows that 1031, sent between these two, was held back by the
    // panel.
    EXPECT_EQ((std::vector<UINT>{113, 601}), frame.commands);

    for (zWindow* field : std::vector<zWindow*>{check, line, box}) {
        SetFocus(field->hwnd());
        session.key(VK_TAB);
        session.key(VK_TAB, host::Shift);
        session.key('A');
        session.pump();
    }
    // Stops the test here on a wrong count, since the lines below index up to 5.
    ASSERT_EQ(6u, frame.steps.size());
    EXPECT_EQ(check, frame.steps[0].first);
    EXPECT_EQ(1, frame.steps[0].second);
    EXPECT_EQ(-1, frame.steps[1].second);
    EXPECT_EQ(box, frame.steps[5].first);
    char typed[16] = {};
    GetWindowText(line->hwnd(), typed, sizeof typed);
    // One small letter, as Shift is up again by then. The Tab keys have left no character in the
    // field.
    EXPECT_STREQ("a", typed);   // other keys reach the field as usual

    // The fields go before their panel, and the panel before the frame, which is destroyed only
    // with the fixture.
    panel->removeChildren();
    EXPECT_TRUE(panel->children().empty());
    delete panel;
}

class Split : public Bars {
protected:
    void SetUp() override
    {
        Bars::SetUp();
        // The frame serves twice, as the parent window and as the host that is told the new tree
        // width. The pane's left edge at 210 is the start for the widths expected below.
        pane = new SplitPane(&frame, new zSizer(210, 0, SplitPane::kWidth, 300), &frame);
        session.pump();
    }
    POINT screenOf(HWND window, int x, int y)
    {
        POINT p{static_cast<int16_t>(x), static_cast<int16_t>(y)};
        ClientToScreen(window, &p);
        return p;
    }
    SplitPane* pane = nullptr;
};

TEST_F(Split, DraggingTheBarToTheLeftEdgeLeavesSeventyPixels)
{
    // GetModuleHandle finds only a module that is already loaded, so this also fails if the DLL is
    // not in yet.
    EXPECT_NE(0, LoadCursor(GetModuleHandle("GLYPHET.DLL"), MAKEINTRESOURCE(507)));
    HWND bar = GetWindow(pane->hwnd(), GW_CHILD);
    ASSERT_NE(0, bar);
    RECT r{};
    GetWindowRect(bar, &r);
    EXPECT_EQ(SplitBar::kHeight, r.bottom - r.top);
    // The bar lies at the pane's lower end: its top is the pane's 300 pixels less its own height.
    EXPECT_EQ(300 - SplitBar::kHeight, r.top - screenOf(pane->hwnd(), 0, 0).y);
    // The same point as (2, 5) in the bar, which the press below sends in client coordinates.
    const POINT grab{static_cast<int16_t>(r.left + 2), static_cast<int16_t>(r.top + 5)};
    session.moveTo(grab.x, grab.y);
    session.pump();
    SendMessage(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 5));
    // The press has returned with the drag still on: tracking goes on through later messages, not
    // in a loop inside the press.
    EXPECT_TRUE(pane->isDragging());
    const POINT edge = screenOf(frame.hwnd(), 0, 0);
    session.moveTo(edge.x + 3, grab.y);
    session.pump();
    session.moveTo(edge.x - 40, grab.y);   // past the frame: the tracking stops at the limit
    session.pump();
    // Sent to the pane, not to the bar that was pressed. Its position is 0, 0, which is x 210 in
    // the frame, so the 70 below comes from the tracked pointer and not from this message.
    SendMessage(pane->hwnd(), WM_LBUTTONUP, 0, 0);
    EXPECT_FALSE(pane->isDragging());
    // One entry for two moves: the width is reported at the release, not on the way.
    EXPECT_EQ((std::vector<int>{70}), frame.widths);
    EXPECT_EQ(0, GetCapture());
}

TEST_F(Split, TheKeyboardMovesTheBarTwoPixelsAStepAndEscLeavesTheWidth)
{
    pane->startDrag(false);
    POINT start{};
    GetCursorPos(&start);
    RECT r{};
    GetWindowRect(pane->hwnd(), &r);
    // A keyboard drag puts the pointer on the pane itself, one pixel in from the left and halfway
    // down, and the arrow keys then move it from there.
    EXPECT_EQ(r.left + 1, start.x);
    EXPECT_EQ((r.top + r.bottom) / 2, start.y);
    for (int i = 0; i < 3; ++i) session.key(VK_RIGHT);
    session.key(VK_LEFT);
    session.key(VK_ESCAPE);
    session.pump();
    POINT now{};
    GetCursorPos(&now);
    // Three steps right and one left leave two, at 2 pixels each: 4.
    EXPECT_EQ(start.x + 4, now.x);
    EXPECT_TRUE(pane->wasCancelled());
    EXPECT_TRUE(frame.widths.empty());

    pane->startDrag(false);
    for (int i = 0; i < 5; ++i) session.key(VK_RIGHT);
    session.key(VK_RETURN);
    session.pump();
    ASSERT_EQ(1u, frame.widths.size());
    // The pane's left edge at 210, the pointer's 1 pixel inside it, and five steps of 2 pixels:
    // 221.
    EXPECT_EQ(210 + 1 + 10, frame.widths[0]);
    // The new drag has cleared the mark that Esc left on the first one.
    EXPECT_FALSE(pane->wasCancelled());
}

}  // namespace
