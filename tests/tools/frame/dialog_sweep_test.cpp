// Probix's dialogs on the default PC: every template fits the 640 x 480 screen, and every
// dialog the menus open, modal or modeless, closes with Esc, the system menu's Close and
// Alt+F4, leaving the main frame active.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "probix_fixture.h"
#include "support/default_pc.h"
#include "support/dialog_sweep.h"

namespace {

using test_support::CloseBy;

struct ProbixDialogs : probix_test::ProbixFixture {
    test_support::DefaultPc defaultPc;
};

TEST_F(ProbixDialogs, EveryTemplateFitsTheScreen)
{
    // Comparing with an empty list, instead of testing for emptiness, makes a failure print the
    // templates that do not fit.
    EXPECT_EQ(std::vector<std::string>{}, test_support::dialogsThatDoNotFit(win::moduleInstance("PROBIX")));
}

// A device by its address on the default PC's first adapter, and a command of its menus.
struct Opening {
    uint8_t id;
    UINT command;
    // This is both the title expected on the opened window and the label of the entry in a
    // failure.
    const char* caption;
};

constexpr uint8_t kTape = 2, kWorm = 3, kRewritable = 4, kCdrom = 5, kAdapter = 7;

// The same command opens different dialogs depending on the current device: 10134 gives the tape,
// the plain or the CDROM drive dialog. Each entry therefore names its device.
const Opening kOpenings[] = {
    {kAdapter, 10133, "System Information"},
    {kAdapter, 10120, "About TavikSCSI Tools for Windows"},
    {kAdapter, 10173, "Choose SCSI Device"},
    {kAdapter, 10137, "Tavik RV3300 Host Adapter Inquiry"},
    {kAdapter, 10157, "Aspi Host Adapter Inquiry"},
    {kAdapter, 10107, "Application Preferences"},
    {kTape, 10134, "Tape Drive Information"},
    {kTape, 10136, "Tape Media Information"},
    {kTape, 10155, "Device Name"},
    {kWorm, 10134, "Drive Information"},
    {kWorm, 10135, "General Drive Information"},
    {kWorm, 10146, "TavikDRIVER Caching Information"},
    {kWorm, 10147, "TavikDRIVER Constraints"},
    {kWorm, 10136, "Worm Media Information"},
    {kWorm, 10138, "Last Error Status"},
    {kWorm, 10148, "TavikSCSI Tools Diagnostics"},
    {kWorm, 10153, "Set Mount Parameters"},
    {kWorm, 10121, "Select History Marks"},
    {kWorm, 10126, "Enter USER History Mark Type"},
    {kRewritable, 10136, "Rewritable Media Information"},
    {kCdrom, 10134, "CDROM Drive Information"},
    {kCdrom, 10141, "CDROM Drive Support Information"},
    {kCdrom, 10135, "CDROM Driver Information"},
    {kCdrom, 10142, "TavikCDX Memory Usage"},
    {kCdrom, 10143, "TavikCDX Cache Statistics"},
    {kCdrom, 10144, "TavikCDX File Statistics"},
    {kCdrom, 10136, "CDROM Media Information"},
    {kCdrom, 10138, "CDROM Error Status"},
    {kCdrom, 10145, "Sense Key Summary"},
};

// Joins the fixture with the way of closing as a parameter, so the whole table runs once for each
// way.
struct EveryDialogCloses : ProbixDialogs, ::testing::WithParamInterface<CloseBy> {};

TEST_P(EveryDialogCloses, AndTheFrameIsActiveAgain)
{
    std::vector<std::string> opened, stayed;
    for (const Opening& o : kOpenings) {
        // Selects the device before its command is chosen. Id 5 becomes 0x0500 in the low word,
        // and the high word 0 is the first adapter.
        then([this, o] { PostMessage(frame()->hwnd(), WM_COMMAND, 10174, MAKELPARAM(o.id << 8, 0)); });
        choose(o.command);
        // The two steps below share this handle and run only in run(), after this round of the
        // loop has ended. The shared pointer keeps it alive until then and gives each round its
        // own.
        auto dialog = std::make_shared<HWND>(0);
        then([this, dialog, &opened] {
            const HWND active = GetActiveWindow();
            char caption[80] = {};
            GetWindowText(active, caption, sizeof caption);
            opened.push_back(caption);
            // If the frame is still active, no dialog opened. Its caption is already noted and
            // will fail the comparison, and returning here keeps the close action away from the
            // frame.
            if (active == frame()->hwnd()) return;
            *dialog = active;
            test_support::closeDialog(session, active, GetParam());
        });
        then([this, o, dialog, &stayed] {
            // A window that is only hidden counts as closed. If the dialog is gone but the frame
            // is not active, the entry is listed with that reason. A round that opened nothing is
            // skipped here.
            if (*dialog && IsWindow(*dialog) && IsWindowVisible(*dialog)) stayed.push_back(o.caption);
            else if (*dialog && GetActiveWindow() != frame()->hwnd()) stayed.push_back(std::string(o.caption) + ", frame inactive");
        });
    }
    run();
    std::vector<std::string> expected;
    for (const Opening& o : kOpenings) expected.push_back(o.caption);
    // The lists are compared in table order, so a failure shows which command opened the wrong
    // window or none.
    EXPECT_EQ(expected, opened);
    EXPECT_EQ(std::vector<std::string>{}, stayed);
}

INSTANTIATE_TEST_SUITE_P(Ways, EveryDialogCloses, test_support::everyCloseBy(), test_support::closeByTestName);

}  // namespace

namespace {

TEST_F(ProbixDialogs, AnInformationDialogStaysAboveTheFrameClickedUnderIt)
{
    HWND dialog = 0, atDialog = 0;
    then([this] { PostMessage(frame()->hwnd(), WM_COMMAND, 10174, MAKELPARAM(kCdrom << 8, 0)); });
    choose(10134);
    then([&] {
        dialog = session.find("CDROM Drive Information");
        RECT r{};
        GetWindowRect(frame()->hwnd(), &r);
        // The frame's caption, left of the dialog.
        session.click(r.left + 40, r.top + 10);
    });
    then([&] {
        RECT r{};
        GetWindowRect(dialog, &r);
        // Takes the topmost window at a point halfway across the dialog and 5 pixels below its top
        // edge. For a dialog from 100 to 300 that is x = 200. The casts fit the 16-bit fields of
        // POINT.
        atDialog = WindowFromPoint(POINT{static_cast<int16_t>((r.left + r.right) / 2), static_cast<int16_t>(r.top + 5)});
        // Shows that the click took effect. Without this, the dialog could be on top simply
        // because the frame was never activated.
        EXPECT_EQ(frame()->hwnd(), GetActiveWindow());
    });
    run();
    ASSERT_NE(HWND(0), dialog);
    EXPECT_EQ(dialog, atDialog);
}

}  // namespace

namespace {

TEST_F(ProbixDialogs, ChooseListsDevicesOnLinesOfIconHeightDrawnAtOnce)
{
    int height = 0;
    // Starts as black, so the test fails if the step that reads the pixel never runs.
    COLORREF secondLine = 0;
    then([this] { PostMessage(frame()->hwnd(), WM_COMMAND, 10173, 0); });
    then([&] {
        const HWND list = GetDlgItem(session.find("Choose SCSI Device"), 100);
        height = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
        // The white of an unselected line, beside its text, as the dialog first shows it.
        const HDC dc = GetDC(list);
        // The point is in the middle of the second line: with a height of 48 it is y = 48 + 24 =
        // 72. It is read in the first step after opening, so a line painted only later would show
        // another colour.
        secondLine = GetPixel(dc, 250, height + height / 2);
        ReleaseDC(list, dc);
    });
    run();
    // A line is 16 pixels higher than an icon, so icons of 32 pixels give lines of 48.
    EXPECT_EQ(GetSystemMetrics(SM_CYICON) + 16, height);
    EXPECT_EQ(RGB(255, 255, 255), secondLine);
}

}  // namespace
