// The library driven through the headless desktop: the toolbar button's press, track and
// release, the roll-up animation and the wrappers' answers to attribute requests.
#include <gtest/gtest.h>

#include <vector>

#include "platform/dlls/vantrol/vantrol.h"
#include "platform/host/session.h"
#include "uikit/button.h"
#include "uikit/dorvex_controls.h"
#include "uikit/dorvex_dialog.h"

namespace {

// Keeps the commands that reach the frame, in order of arrival. The answer 1 matters too: a
// toolbar that forwards WM_COMMAND to the frame hands it back to the sender.
struct Frame : zAppFrame {
    using zAppFrame::zAppFrame;
    std::vector<UINT> commands;
    int command(zCommandEvt* e) override
    {
        commands.push_back(e->cmd());
        return 1;
    }
};

HBITMAP solid(int w, int h, COLORREF c)
{
    const HDC screen = GetDC(0);
    const HBITMAP b = CreateCompatibleBitmap(screen, w, h);
    const HDC m = CreateCompatibleDC(screen);
    const HGDIOBJ old = SelectObject(m, b);
    const HBRUSH brush = CreateSolidBrush(c);
    RECT r{0, 0, static_cast<int16_t>(w), static_cast<int16_t>(h)};
    FillRect(m, &r, brush);
    // FillRect takes the brush as an argument and never selects it into the DC, so it can be
    // deleted straight after the call. The bitmap is selected, and has to be swapped out before
    // the DC goes.
    DeleteObject(brush);
    SelectObject(m, old);
    DeleteDC(m);
    ReleaseDC(0, screen);
    return b;
}

// Makes a sizer with a fixed rectangle below the given parent. Width and height become the right
// and bottom edges: 4, 4, 24, 24 gives the rectangle from (4, 4) to (28, 28).
zSizer* place(zSizer* parent, int x, int y, int w, int h)
{
    auto* s = new zSizer(parent);
    s->setRect(zRect(x, y, x + w, y + h));
    return s;
}

// The session comes first so that it is there before the application and is destroyed after it.
// Windows made in a test body go before both.
struct Fixture : ::testing::Test {
    host::Session session;
    zApp app;
};

TEST_F(Fixture, ToolbarButtonSendsOneCommandOnlyWhenReleasedInside)
{
    Frame frame(nullptr, new zSizer(10, 10, 300, 200), WS_OVERLAPPEDWINDOW | WS_VISIBLE, "Frame");
    Toolbar* bar = new Toolbar(&frame, new zGravSizer(zGravTop, frame.sizer(), 0, 32));
    // The button covers 4 to 28 in both directions, so (10, 10) and (12, 12) are inside it and
    // (110, 10) is outside.
    auto* button = new VisButton(bar, place(bar->sizer(), 4, 4, 24, 24), 77);
    bar->root()->append(button);
    session.pump();

    // Press, move out, release: nothing, and the look before the press comes back.
    session.script().then([&] {
        SendMessage(bar->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
        // State 2 is the pressed look. It drops to 1 while the pointer is outside and stays 1
        // after a release there, whereas a completed click ends in state 0.
        EXPECT_EQ(2, button->state());
        SendMessage(bar->hwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(110, 10));
        EXPECT_EQ(1, button->state());
        SendMessage(bar->hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(110, 10));
    });
    // The scripted step runs in this pump, so the checks below see its result.
    session.pump();
    EXPECT_TRUE(frame.commands.empty());
    EXPECT_EQ(1, button->state());
    // Press, out, back in, release: exactly one command reaches the frame.
    SendMessage(bar->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    SendMessage(bar->hwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(110, 10));
    SendMessage(bar->hwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(12, 12));
    SendMessage(bar->hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(12, 12));
    // Comparing the whole list catches a second command as well as a missing one.
    EXPECT_EQ(std::vector<UINT>{77}, frame.commands);
    EXPECT_EQ(0, button->state());
    // Tracking holds the mouse capture so that moves outside the window still arrive; the release
    // has to give it back.
    EXPECT_EQ(0, GetCapture());
}

// Counts the calls and lets a test choose the answers. The comma operator raises the counter first
// and then yields the value to return. A non-zero answer claims the click, and zero passes it on.
struct Clicked {
    int answer = 1;
    int calls = 0;
    int commands = 0;
    int onClick(VisButton*) { return ++calls, answer; }
    int onCommand(zCommandEvt*) { return ++commands, 1; }
    int onDecline(zCommandEvt*) { return ++commands, 0; }
};

// A click is offered to the clicked notification first, then to the command handler, then to the
// frame. The first part has the notification claim it; the second has both handlers decline, which
// leaves it to the frame.
TEST_F(Fixture, ClickedNotificationReturningNonZeroStopsTheOtherPaths)
{
    Frame frame(nullptr, new zSizer(10, 10, 300, 200), WS_OVERLAPPEDWINDOW | WS_VISIBLE, "Frame");
    Toolbar* bar = new Toolbar(&frame, new zGravSizer(zGravTop, frame.sizer(), 0, 32));
    auto* button = new VisButton(bar, place(bar->sizer(), 4, 4, 24, 24), 78);
    bar->root()->append(button);
    Clicked c;
    button->setNotifyClicked(&c, &Clicked::onClick);
    button->setCommand(&c, &Clicked::onCommand);
    SendMessage(bar->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    SendMessage(bar->hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    EXPECT_EQ(1, c.calls);
    EXPECT_EQ(0, c.commands);
    EXPECT_TRUE(frame.commands.empty());
    // Declined by both handlers, the click becomes the frame's command.
    c.answer = 0;
    Clicked declining{0};
    // Only the command handler is replaced. The notification still goes to c, whose count
    // therefore reaches 2 over both clicks.
    button->setCommand(&declining, &Clicked::onDecline);
    SendMessage(bar->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    SendMessage(bar->hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    EXPECT_EQ(2, c.calls);
    EXPECT_EQ(1, declining.commands);
    EXPECT_EQ(std::vector<UINT>{78}, frame.commands);
}

// Covers (5, 5) to (40, 20) of its pane and counts the draw calls without painting, so a test can
// tell that it was asked to draw.
struct Counted : Visual {
    explicit Counted(VisualPane* pane) : Visual(pane, place(pane->sizer(), 5, 5, 35, 15)) {}
    int draws = 0;
    void draw(const zRect&) override { ++draws; }
};

TEST_F(Fixture, PrintingAPaneDrawsEveryChildOnThePage)
{
    Frame frame(nullptr, new zSizer(10, 10, 300, 200), WS_OVERLAPPEDWINDOW | WS_VISIBLE, "Frame");
    auto* pane = new VisualPane(&frame, new zGravSizer(zGravTop, frame.sizer(), 0, 32), 0);
    auto* child = new Counted(pane);
    pane->root()->append(child);
    const HDC printer = CreateDC("PRINTER", nullptr, nullptr, nullptr);
    zDisplay page(printer);
    // The child may have been drawn on the screen already, so only the increase caused by print()
    // is checked.
    const int before = child->draws;
    EXPECT_EQ(1, pane->print(&page));
    EXPECT_EQ(before + 1, child->draws);
    DeleteDC(printer);
}

TEST_F(Fixture, ToolbarWithoutParentAnswersZero)
{
    Frame frame(nullptr, new zSizer(10, 10, 300, 200), WS_OVERLAPPEDWINDOW | WS_VISIBLE, "Frame");
    Toolbar* bar = new Toolbar(&frame, new zGravSizer(zGravTop, frame.sizer(), 0, 32));
    // The 1 comes from the frame's own command handler, which the toolbar reaches through its
    // parent window.
    EXPECT_EQ(1, SendMessage(bar->hwnd(), WM_COMMAND, 5, 0));
    SetParent(bar->hwnd(), 0);
    EXPECT_EQ(0, SendMessage(bar->hwnd(), WM_COMMAND, 5, 0));
    // Only the command sent before the parent was removed has arrived; the second one ended at the
    // toolbar.
    EXPECT_EQ(std::vector<UINT>{5}, frame.commands);
}

// Notes the outer height of the window at each WM_SIZE before the base class handles the message.
// The message itself carries the client size, which could not be compared with the caption height.
struct Rollup : zDorvexRollup {
    using zDorvexRollup::zDorvexRollup;
    std::vector<int> heights;
    int dispatch(zEvent* e) override
    {
        if (e->msg() == WM_SIZE) {
            RECT r{};
            GetWindowRect(hwnd(), &r);
            heights.push_back(r.bottom - r.top);
        }
        return zDorvexRollup::dispatch(e);
    }
};

TEST_F(Fixture, RollUpTakesAcceleratingStepsDownToTheCaption)
{
    Rollup dialog(nullptr, new zSizer(20, 20, 200, 300), WS_CAPTION | WS_SYSMENU, "Roll");
    dialog.modeless();
    // Sizes noted while the dialog was being created are no part of the animation.
    dialog.heights.clear();
    dialog.rollUp();
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    // A fatal check, because begin() + 4 below needs at least four entries.
    ASSERT_GE(dialog.heights.size(), 4u);
    // The steps grow as squares: 300 - 1 = 299, 299 - 4 = 295, 295 - 9 = 286, 286 - 16 = 270. The
    // last step is cut short so that the height ends exactly at the caption.
    EXPECT_EQ((std::vector<int>{299, 295, 286, 270}), std::vector<int>(dialog.heights.begin(), dialog.heights.begin() + 4));
    EXPECT_EQ(caption, dialog.heights.back());
    EXPECT_TRUE(dialog.isRolledUp());
    dialog.rollDown();
    EXPECT_EQ(300, dialog.heights.back());
    // A large factor ends at the limit in one step instead of wrapping past it.
    dialog.setAccelerationFactor(60000, 1);
    dialog.heights.clear();
    dialog.rollUp();
    // With this factor even the first step is larger than the whole distance, so a single size is
    // recorded.
    EXPECT_EQ(std::vector<int>{caption}, dialog.heights);
}

TEST_F(Fixture, ReleaseOverTheCaptionButtonTogglesTheRollEvenWithoutAPress)
{
    Rollup dialog(nullptr, new zSizer(20, 20, 200, 120), WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, "Roll");
    dialog.modeless();
    // The dialog was created with this style, but the window no longer has it.
    EXPECT_FALSE(GetWindowLong(dialog.hwnd(), GWL_STYLE) & WS_MINIMIZEBOX);
    RECT r;
    GetWindowRect(dialog.hwnd(), &r);
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    // The point lies half a caption height in from the top right corner, in screen coordinates as
    // this message requires. With the window's right edge at 220, its top at 20 and a caption of
    // 19, that is (211, 29).
    const LPARAM onButton = MAKELPARAM(static_cast<uint16_t>(r.right - caption / 2), static_cast<uint16_t>(r.top + caption / 2));
    SendMessage(dialog.hwnd(), WM_NCLBUTTONUP, HTCAPTION, onButton);
    EXPECT_TRUE(dialog.isRolledUp());
    // The rectangle read before rolling still serves, since rolling changes the height and leaves
    // the top right corner where it was.
    SendMessage(dialog.hwnd(), WM_NCLBUTTONUP, HTCAPTION, onButton);
    EXPECT_FALSE(dialog.isRolledUp());
    // Elsewhere on the caption nothing toggles.
    SendMessage(dialog.hwnd(), WM_NCLBUTTONUP, HTCAPTION, MAKELPARAM(static_cast<uint16_t>(r.left + 30), static_cast<uint16_t>(r.top + 5)));
    EXPECT_FALSE(dialog.isRolledUp());
}

TEST_F(Fixture, CheckBoxAnswersWithTheFirstHandOverThatSucceeds)
{
    VTREGISTERDEFAULTS();
    zDorvexDialog dialog(nullptr, new zSizer(20, 20, 200, 120), WS_CAPTION, "Boxes");
    const HBITMAP empty = solid(13, 13, RGB(255, 0, 0));
    // Just one bitmap and one brush are supplied; the other picture and brush arguments are 0.
    auto* box = new zDorvexCheckBox(&dialog, new zSizer(10, 10, 120, 20), WS_VISIBLE, "Box", 101, empty, 0, 0, 0, 0,
                                    0, CreateSolidBrush(RGB(0, 255, 0)), 0, 0);
    // The third byte names the kind of control. The first one differs between the two requests
    // that should be answered.
    const uint8_t part0[4] = {0, 0, VTK_CHECKBOX, 0};
    const uint8_t part4[4] = {4, 0, VTK_CHECKBOX, 0};
    const uint8_t wrongKind[4] = {0, 0, VTK_BUTTON, 0};
    // The events are built by hand and passed straight to the control. They carry only the address
    // of the four bytes, so the arrays have to live as long as the events are used.
    zEvent e0(dialog.hwnd(), VTM_CTLATTRIBUTES, box->hwnd(), reinterpret_cast<LPARAM>(part0));
    zEvent e4(dialog.hwnd(), VTM_CTLATTRIBUTES, box->hwnd(), reinterpret_cast<LPARAM>(part4));
    zEvent ek(dialog.hwnd(), VTM_CTLATTRIBUTES, box->hwnd(), reinterpret_cast<LPARAM>(wrongKind));
    EXPECT_EQ(1, box->setControlAttributes(&e0));
    // Part 4 is answered with 1 as well, although a single bitmap was given: one hand-over that
    // succeeds is enough. The request for another kind of control gets 0.
    EXPECT_EQ(1, box->setControlAttributes(&e4));
    EXPECT_EQ(0, box->setControlAttributes(&ek));
    box->check(5);
    // Any non-zero value counts as checked and is read back as 1.
    EXPECT_EQ(1, box->check());
    // The box goes while its dialog still exists; the dialog itself is destroyed at the end of the
    // scope.
    delete box;
    VTRELEASEDEFAULTS();
}

TEST_F(Fixture, ButtonAndsItsTwoHandOvers)
{
    VTREGISTERDEFAULTS();
    zDorvexDialog dialog(nullptr, new zSizer(20, 20, 200, 120), WS_CAPTION, "Buttons");
    auto* button = new zDorvexButton(&dialog, new zSizer(10, 10, 80, 24), WS_VISIBLE, "OK", 102,
                                     solid(8, 8, 0), 0, 0, 0, CreateSolidBrush(RGB(1, 2, 3)));
    const uint8_t up[4] = {0, 0, VTK_BUTTON, 0};
    const uint8_t seven[4] = {7, 0, VTK_BUTTON, 0};
    zEvent eu(dialog.hwnd(), VTM_CTLATTRIBUTES, button->hwnd(), reinterpret_cast<LPARAM>(up));
    zEvent e7(dialog.hwnd(), VTM_CTLATTRIBUTES, button->hwnd(), reinterpret_cast<LPARAM>(seven));
    EXPECT_EQ(1, button->setControlAttributes(&eu));
    // The brush is the same for both requests, yet this one gets 0. Unlike the check box, the
    // button needs both hand-overs to succeed.
    EXPECT_EQ(0, button->setControlAttributes(&e7));
    delete button;
    VTRELEASEDEFAULTS();
}

}  // namespace
