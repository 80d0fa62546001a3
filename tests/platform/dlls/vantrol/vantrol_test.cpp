// The custom controls under injected mouse input: clicks and their notifications, the
// spin button's repeated cycles on the virtual clock, and the attribute request's words.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/dlls/vantrol/vantrol.h"
#include "platform/host/session.h"

namespace {

// Messages in order of arrival, each with a single value; wParam is not kept.
struct Seen {
    std::vector<std::pair<UINT, LPARAM>> messages;
};
// The window procedure is a plain callback without access to the fixture, so it reaches the
// current record through this pointer. While it is null nothing is recorded.
Seen* seen = nullptr;

// Notifications and spin cycles are recorded with their lParam as it came. An attribute request is
// unpacked while it is being handled and stored as part in the low word and kind in the high word,
// so tests can compare it later. Each message still goes on to DefWindowProc, so the parent
// supplies no attributes of its own.
LRESULT CALLBACK parentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (seen && (message == WM_COMMAND || message == VTM_SPINCYCLE)) seen->messages.emplace_back(message, lParam);
    if (seen && message == VTM_CTLATTRIBUTES) seen->messages.emplace_back(message, MAKELPARAM(vtRequestPart(lParam), vtRequestKind(lParam)));
    return DefWindowProc(hwnd, message, wParam, lParam);
}

struct Controls : ::testing::Test {
    host::Session session;
    Seen record;
    HWND parent = 0;
    void SetUp() override
    {
        // Set before the parent is created, so messages are recorded from the start.
        seen = &record;
        VTREGISTERDEFAULTS();
        WNDCLASS wc{};
        wc.lpfnWndProc = parentProc;
        wc.lpszClassName = "VantrolHost";
        wc.hbrBackground = static_cast<HBRUSH>(COLOR_BTNFACE + 1);
        RegisterClass(&wc);
        parent = CreateWindow("VantrolHost", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, 0, 0, 0, nullptr);
    }
    void TearDown() override
    {
        // Destroying the parent also destroys its child controls, so none is left when the
        // defaults are released. The record stays connected until the end because messages can
        // still arrive during destruction.
        DestroyWindow(parent);
        VTRELEASEDEFAULTS();
        seen = nullptr;
    }
    // For a child window the menu argument carries the control id, hence the cast.
    HWND make(const char* cls, const char* text, int id, int x, int y, int w, int h, DWORD style = 0)
    {
        return CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent, static_cast<HMENU>(id), 0, nullptr);
    }
    int count(UINT message) const
    {
        int n = 0;
        for (const auto& m : record.messages) n += m.first == message;
        return n;
    }
};

TEST_F(Controls, CheckBoxClickTogglesAndNotifiesOnceAndOnlyWhenReleasedInside)
{
    const HWND box = make("VTCheckBox", "Verify", 5, 10, 10, 120, 20);
    session.pump();
    EXPECT_GT(count(VTM_CTLATTRIBUTES), 0);
    // Drops what creation and the first painting produced, so the count below covers the click
    // alone.
    record.messages.clear();
    session.clickCenter(box);
    session.pump();
    EXPECT_EQ(1, SendMessage(box, VTM_GETCHECK, 0, 0));
    ASSERT_EQ(1, count(WM_COMMAND));
    // Pressed inside, released outside: no change and no notification.
    record.messages.clear();
    POINT p{20, 10};
    ClientToScreen(box, &p);
    session.moveTo(p.x, p.y);
    session.pump();
    SendMessage(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 10));
    // The box is 120 wide, so x = 200 lies outside it while the button is still down.
    SendMessage(box, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 10));
    SendMessage(box, WM_LBUTTONUP, 0, MAKELPARAM(200, 10));
    // Still 1 from the first click; a toggle here would have made it 0.
    EXPECT_EQ(1, SendMessage(box, VTM_GETCHECK, 0, 0));
    EXPECT_EQ(0, count(WM_COMMAND));
}

TEST_F(Controls, RadioButtonsOfAGroupClearEachOther)
{
    // WS_GROUP opens the group at this button. The next one lacks the style and so belongs to the
    // same group, which is what lets a click on it clear this one.
    const HWND a = make("VTRadioButton", "Tape", 1, 10, 10, 100, 20, WS_GROUP);
    const HWND b = make("VTRadioButton", "Disk", 2, 10, 30, 100, 20);
    SendMessage(a, VTM_SETCHECK, 1, 0);
    session.clickCenter(b);
    session.pump();
    EXPECT_EQ(0, SendMessage(a, VTM_GETCHECK, 0, 0));
    EXPECT_EQ(1, SendMessage(b, VTM_GETCHECK, 0, 0));
}

TEST_F(Controls, SpinRepeatsItsCycleEveryPeriodWhileHeld)
{
    const HWND spin = make("VTSpin", "", 9, 10, 10, 16, 24);
    SendMessage(spin, VTM_SETPERIOD, 50, 0);
    session.pump();
    record.messages.clear();
    // The control is 24 high, so y = 20 falls below the middle at 12.
    SendMessage(spin, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 20));   // the lower half: decrease
    for (int i = 0; i < 3; ++i) session.advance(50);
    SendMessage(spin, WM_LBUTTONUP, 0, MAKELPARAM(8, 20));
    // Time for four more periods: a repeat that survived the release would show up as extra
    // cycles.
    session.advance(200);
    std::vector<LPARAM> cycles;
    for (const auto& m : record.messages)
        if (m.first == VTM_SPINCYCLE) cycles.push_back(m.second);
    // The press itself gives the first cycle and the three 50 ms advances one each, making four.
    // The low word counts them from 1, while the high word stays 1 for the arrow held.
    EXPECT_EQ((std::vector<LPARAM>{MAKELPARAM(1, 1), MAKELPARAM(2, 1), MAKELPARAM(3, 1), MAKELPARAM(4, 1)}), cycles);
    // Pressed, the decrease arrow asked for part 0101h of kind 8.
    bool pressedPart = false;
    for (const auto& m : record.messages)
        pressedPart |= m.first == VTM_CTLATTRIBUTES && m.second == MAKELPARAM(0x0101, VTK_SPIN);
    EXPECT_TRUE(pressedPart);
}

// Black pixels in the control and the rightmost column that has one.
std::pair<int, int> ink(HWND control)
{
    RECT r{};
    GetClientRect(control, &r);
    const HDC dc = GetDC(control);
    // With no black pixel the result is {0, -1}, so column 0 is not confused with an empty
    // control.
    int count = 0, right = -1;
    for (int y = 0; y < r.bottom; ++y)
        for (int x = 0; x < r.right; ++x)
            if (GetPixel(dc, x, y) == RGB(0, 0, 0)) {
                ++count;
                right = std::max(right, x);
            }
    ReleaseDC(control, dc);
    return {count, right};
}

// A font set with WM_SETFONT draws the text where the parent hands none.
TEST_F(Controls, TextTakesTheFontSetOnTheControl)
{
    // A negative height asks for a character height of 13 units and not a cell height.
    const HFONT bold = CreateFont(-13, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    const HWND plain = make("VTCheckBox", "Verify after Backup", 5, 10, 10, 200, 20);
    const HWND set = make("VTCheckBox", "Verify after Backup", 6, 10, 40, 200, 20);
    SendMessage(set, WM_SETFONT, bold, 1);
    EXPECT_EQ(bold, static_cast<HFONT>(SendMessage(set, WM_GETFONT, 0, 0)));
    // Zero means that no font was set on the control and it draws with the default.
    EXPECT_EQ(0u, SendMessage(plain, WM_GETFONT, 0, 0));
    session.pump();
    // Both controls have the same size and text, so only the font can change the ink: bold must
    // use more black pixels and reach further right.
    const auto regular = ink(plain), heavy = ink(set);
    EXPECT_GT(heavy.first, regular.first);
    EXPECT_GT(heavy.second, regular.second);

    // Setting the default font explicitly must draw just like having none set, in both pixel count
    // and right edge. It also takes the bold font out of use before it is deleted.
    SendMessage(set, WM_SETFONT, static_cast<WPARAM>(VTGETDEFAULT(VTD_FONT)), 1);
    session.pump();
    EXPECT_EQ(regular, ink(set));
    DeleteObject(bold);
}

TEST_F(Controls, MeterAndStateMessagesAndHandOverAnswers)
{
    const HWND meter = make("VTMeter", "", 3, 10, 10, 200, 16);
    SendMessage(meter, VTM_SETLIMIT, 10, 0);
    // Progress beyond the limit is held at the limit, so 12 reads back as 10.
    SendMessage(meter, VTM_SETPROGRESS, 12, 0);
    EXPECT_EQ(10, SendMessage(meter, VTM_GETLIMIT, 0, 0));
    EXPECT_EQ(10, SendMessage(meter, VTM_GETPROGRESS, 0, 0));
    const HWND button = make("VTButton", "OK", 4, 10, 40, 80, 24);
    SendMessage(button, VTM_SETSTATE, 1, 0);
    EXPECT_EQ(1, SendMessage(button, VTM_GETSTATE, 0, 0));
    const HBRUSH brush = CreateSolidBrush(RGB(1, 1, 1));
    const HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, nullptr);
    EXPECT_EQ(1, VTSETCTLBRUSH(button, brush));
    EXPECT_EQ(1, VTSETCTLBITMAP(button, bitmap));
    // The hand-over functions return 0 for the wrong kind of object, as here and with a brush
    // given as a font, and for a window that is not one of these controls, as with the parent
    // below. A font of 0 with a colour is accepted.
    EXPECT_EQ(0, VTSETCTLBITMAP(button, brush));
    EXPECT_EQ(0, VTSETCTLBRUSH(parent, brush));
    EXPECT_EQ(1, VTSETCTLFONT(button, 0, RGB(0, 0, 0)));
    EXPECT_EQ(0, VTSETCTLFONT(button, brush, 0));
    EXPECT_EQ(0u, VTGETDEFAULT(999));
    // The test created both objects and deletes them itself after handing them over.
    DeleteObject(brush);
    DeleteObject(bitmap);
}

}  // namespace
