// Probix driven as a user: the main window, the device list from the bus, choosing devices,
// the log from opening to closing, printing, the Help and Status dialogs, one copy only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc/machine_state.h"
#include "platform/win/module_registry.h"
#include "platform/win/printer.h"
#include "platform/win/system.h"
#include "probix_fixture.h"
#include "support/tool_run.h"
#include "tools/app_strings.h"
#include "tools/frame/device_discovery.h"
#include "tools/frame/info_pane.h"

namespace {

using probix_test::ProbixFixture;

// Plays a user's session against the running program and checks what it left behind. A test queues
// its steps first, then run() starts the program, which takes a step when it next waits for input,
// and most expectations follow once it has ended. The device list is gone by then, so steps copy
// what they see into locals captured by reference. A posted command takes effect after its step
// returns, so its result is read in a later step. The discovery tests at the end scan the bus
// directly instead of running the program.
std::string reference(const char* name) { return std::string(TAVIK_SOURCE_DIR) + "/tests/tools/frame/" + name; }

struct Probix : ProbixFixture {
    using ProbixFixture::ProbixFixture;
    // The files the default log copies, each holding a line that a log test can search for.
    // ProbixOnDos33 inherits them, so CONFIG.SYS and AUTOEXEC.BAT do exist there and their absence
    // from its log comes from the DOS version.
    void SetUp() override
    {
        writeFile("CONFIG.SYS", "FILES=30\r\nDEVICE=C:\\TAVIK\\TVKDRV.SYS\r\n");
        writeFile("AUTOEXEC.BAT", "@ECHO OFF\r\nPATH C:\\TAVIK\r\n");
        writeFile("WINDOWS/WIN.INI", "[windows]\r\nload=\r\n");
        writeFile("WINDOWS/SYSTEM.INI", "[boot]\r\nshell=progman.exe\r\n");
        writeFile("TVKSCSI.INI", "[UNI Drivers]\r\nDrives=1\r\n");
    }
};

TEST_F(Probix, MainWindowWithToolbarPaneAndStatusLine)
{
    // A match gives an empty text, so this start value makes the test fail if the step did not
    // run.
    std::string mismatch = "not compared";
    RECT r{};
    then([&] {
        // Handles the messages still waiting, so that the window is measured and compared after
        // they have taken effect.
        session.pump();
        GetWindowRect(frame()->hwnd(), &r);
        mismatch = session.compare(reference("probix_main.png"));
    });
    run();
    EXPECT_EQ("", mismatch);
    EXPECT_EQ(5, r.left);
    EXPECT_EQ(5, r.top);
    EXPECT_EQ(630, r.right - r.left);
    EXPECT_EQ(395, r.bottom - r.top);
}

// The ids-only scan lists five devices and an entry for each adapter at its own id 7. The second
// bus shows nothing but its adapter, because its device answers at lun 1.
TEST_F(Probix, DeviceListInBusOrderWithTheFirstCurrent)
{
    std::vector<std::string> listed;
    bool first = false;
    then([&] {
        listed = listedAddresses();
        // Compared inside the step because the program empties the list as it ends, which the last
        // expectation checks.
        first = currentDevice == firstDevice;
    });
    run();
    const std::vector<std::string> expected = {"0:0:0", "0:1:0", "0:2:0", "0:3:0", "0:4:0", "0:7:0 host", "1:7:0 host"};
    EXPECT_EQ(expected, listed);
    EXPECT_TRUE(first);
    EXPECT_EQ(nullptr, firstDevice);
}

// The list is a ring and starts at Drive C, so Previous goes to its last entry, the second
// adapter, and then to the first adapter. Two Next presses pass the second adapter again and wrap
// round to Drive C. The menu changes with the entry: command 10137 is there for the two adapters
// and missing for the drive.
TEST_F(Probix, NextPreviousAndChooseChangeTheMenu)
{
    std::vector<std::string> seen;
    const auto note = [&] {
        char name[eAppTextSize];
        seen.push_back(std::string(currentDevice->getScsiDeviceName(name)) + (menuHas(10137) ? " +host" : ""));
    };
    then(note);
    press(probix_test::kPreviousButton);
    then(note);
    press(probix_test::kPreviousButton);
    then(note);
    press(probix_test::kNextButton);
    press(probix_test::kNextButton);
    then(note);
    run();
    const std::vector<std::string> expected = {"Drive C", "SECOND BUS +host", "RV-TEST +host", "Drive C"};
    EXPECT_EQ(expected, seen);
}

// Opens the dialog three times: to cancel it, to double-click a line, and to press OK with nothing
// touched. The dialog waits for input itself, so the step queued after the button press runs while
// it is open.
TEST_F(Probix, TheChooseDialogListsEveryDeviceAndCancelKeepsTheCurrent)
{
    int lines = 0;
    std::string afterCancel;
    std::string afterOk;
    const auto current = [] {
        char name[eAppTextSize];
        return std::string(currentDevice->getScsiDeviceName(name));
    };
    press(probix_test::kListButton);
    then([&] {
        const HWND dialog = session.find("Choose SCSI Device");
        lines = static_cast<int>(SendMessage(GetDlgItem(dialog, 100), LB_GETCOUNT, 0, 0));
        session.clickCenter(GetDlgItem(dialog, 102));
    });
    then([&] { afterCancel = current(); });
    press(probix_test::kListButton);
    then([&] {
        const HWND list = GetDlgItem(session.find("Choose SCSI Device"), 100);
        // The third line, then a double click on it.
        const int height = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
        // Aims at the middle of the third line, two whole lines and a half down: with a line
        // height of 16 that is 32 + 8 = 40.
        session.clickIn(list, 40, 2 * height + height / 2);
    });
    then([&] {
        const HWND list = GetDlgItem(session.find("Choose SCSI Device"), 100);
        const int height = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
        RECT r{};
        GetWindowRect(list, &r);
        // Takes screen coordinates, so the list's window corner is added, and one more pixel to
        // get past its top edge.
        session.doubleClick(r.left + 40, r.top + 2 * height + height / 2 + 1);
    });
    then([&] { afterOk = current(); });
    std::string afterUntouchedOk;
    press(probix_test::kListButton);
    // OK without a selection made by hand must keep the device chosen before, not fall back to the
    // first line.
    then([&] { session.clickCenter(GetDlgItem(session.find("Choose SCSI Device"), 101)); });
    then([&] { afterUntouchedOk = current(); });
    run();
    EXPECT_EQ("THIRD DISK      ", afterUntouchedOk);
    EXPECT_EQ(7, lines);
    EXPECT_EQ("Drive C", afterCancel);
    // The product name keeps the blanks that fill its 16-byte inquiry field: 10 letters and 6
    // blanks. The first device is shown by its drive letter instead.
    EXPECT_EQ("THIRD DISK      ", afterOk);
}

// The second press of the log button must be refused and leave the first log open, since the later
// device choice and lock still reach the same file. Next moves from Drive C to Drive D, which the
// log records as a newly selected device.
TEST_F(Probix, LogFromDefaultOpenThroughDeviceChoicesToClose)
{
    std::vector<std::string> status;
    press(probix_test::kDefaultLogButton);
    then([&] { status.push_back(statusText()); });
    press(probix_test::kDefaultLogButton);
    then([&] { status.push_back(statusText()); });
    press(probix_test::kNextButton);
    choose(10161);   // Utility, Lock drive: the generic device answers success
    then([&] { status.push_back(statusText()); });
    choose(10102);
    then([&] { status.push_back(statusText()); });
    run();
    const std::vector<std::string> expected = {
        "Log file C:\\PROBIX.LOG opened successfully.",
        "A log file is currently open.  Operation not performed.",
        "Device locked successfully.",
        "Log file C:\\PROBIX.LOG closed successfully.",
    };
    EXPECT_EQ(expected, status);
    const std::string text = readFile("PROBIX.LOG");
    const std::vector<std::string> blocks = {
        " TavikSCSI Tools for Windows Log File ", " Current Device ", "Logical name: Drive C", " C:\\TVKSCSI.INI ",
        "Drives=1", " C:\\CONFIG.SYS ", "DEVICE=C:\\TAVIK\\TVKDRV.SYS", " C:\\AUTOEXEC.BAT ", "PATH C:\\TAVIK",
        " C:\\WINDOWS\\WIN.INI ", "load=", " C:\\WINDOWS\\SYSTEM.INI ", "shell=progman.exe", " System Information ",
        "DOS version: DOS version 6.22", " Selected New SCSI Device ", "Logical name: Drive D",
        "Device locked successfully.",
    };
    // Each search starts where the last text was found, so the blocks must also stand in this
    // order. A missing text leaves the position alone, and those after it are still looked for.
    size_t at = 0;
    for (const std::string& b : blocks) {
        const size_t found = text.find(b, at);
        EXPECT_NE(std::string::npos, found) << b;
        if (found != std::string::npos) at = found;
    }
    EXPECT_NE(std::string::npos, text.find("\r\n"));
}

// DOS before 4 cannot name the drive it started from, so the log copies no CONFIG.SYS or
// AUTOEXEC.BAT from it.
struct ProbixOnDos33 : Probix {
    // Puts a [PC] section with the DOS version in front of the usual profile text and hands it to
    // the fixture's inherited constructor.
    ProbixOnDos33() : Probix(std::string("[PC]\nDOS = 3.30\n\n") + tools_test::kToolsPc) {}
};

// Opens the default log from the keyboard, with the menu and its letter in separate steps because
// the open menu waits for input in between. Title lines and file contents are both searched for,
// so neither half of a block may appear.
TEST_F(ProbixOnDos33, TheDefaultLogLeavesOutTheBootDrivesFiles)
{
    then([&] { session.key('F', host::Alt); });
    then([&] { session.type("d"); });
    choose(10102);
    run();
    const std::string text = readFile("PROBIX.LOG");
    EXPECT_NE(std::string::npos, text.find("DOS version: DOS version 3.30")) << text;
    EXPECT_NE(std::string::npos, text.find(" C:\\WINDOWS\\WIN.INI "));
    for (const char* left : {" C:\\CONFIG.SYS ", "DEVICE=C:\\TAVIK", " C:\\AUTOEXEC.BAT ", "PATH C:\\TAVIK"})
        EXPECT_EQ(std::string::npos, text.find(left)) << left;
}

TEST_F(Probix, OpenLogOnAnExistingFileAppendsOnNoAndReplacesOnYes)
{
    writeFile("OLD.LOG", "old text\r\n");
    // Called for dialogs as they are shown, so it picks its own by title and leaves others alone.
    // The OK is posted rather than sent, so the dialog handles it from its message loop after the
    // name is set.
    win::setDialogShownHook([](HWND dialog) {
        char title[64] = {};
        GetWindowText(dialog, title, sizeof title);
        if (std::string(title) != "Open Log File") return;
        SetDlgItemText(dialog, 1152, "C:\\OLD.LOG");
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    // Answers to the overwrite question in the order it is asked: No for the first opening, Yes
    // for the second.
    answers = {IDNO, IDYES};
    press(probix_test::kOpenLogButton);
    choose(10102);
    // Checked between the two openings, while the appended file still exists. The old text must
    // stand at offset 0, with the new log after it.
    then([&] { EXPECT_EQ(0u, readFile("OLD.LOG").find("old text")); });
    press(probix_test::kOpenLogButton);
    choose(10102);
    run();
    // The hook outlives the run, so it is taken out here before it can act on another test's
    // dialogs.
    win::setDialogShownHook(nullptr);
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_EQ("File C:\\OLD.LOG already exists.  Overwrite?", boxes[0]);
    EXPECT_EQ("Warning!", captions[0]);
    EXPECT_EQ(std::string::npos, readFile("OLD.LOG").find("old text"));
    EXPECT_NE(std::string::npos, readFile("OLD.LOG").find(" System Information "));
}

// The pixels of the information pane.
std::vector<COLORREF> paneImage(HWND pane)
{
    RECT r{};
    GetClientRect(pane, &r);
    const HDC dc = GetDC(pane);
    std::vector<COLORREF> pixels;
    // Reads row by row over the whole client area, so two images of a pane of unchanged size can
    // be compared element by element.
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) pixels.push_back(GetPixel(dc, x, y));
    ReleaseDC(pane, dc);
    return pixels;
}

// Takes the pane before, during and after an open log. The first and last images must be equal, so
// closing the log has to restore the pane completely.
TEST_F(Probix, PaneShowsTheLogFileWhileOpen)
{
    std::vector<std::vector<COLORREF>> shown;
    const auto pane = [&] {
        session.pump();
        shown.push_back(paneImage(frame()->infoPane()->hwnd()));
    };
    then(pane);
    press(probix_test::kDefaultLogButton);
    then(pane);
    choose(10102);
    then(pane);
    run();
    ASSERT_EQ(3u, shown.size());
    EXPECT_NE(shown[0], shown[1]);
    EXPECT_EQ(shown[0], shown[2]);
}

TEST_F(Probix, PrintLogGoesToTheVirtualPrinter)
{
    win::setDialogShownHook([](HWND dialog) {
        char title[64] = {};
        GetWindowText(dialog, title, sizeof title);
        if (std::string(title) == "Print") PostMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    press(probix_test::kDefaultLogButton);
    press(probix_test::kPrintLogButton);
    run();
    win::setDialogShownHook(nullptr);
    // The assertions on jobs, pages and lines come before the indexing that relies on them. The
    // first printed line is the rule of 80 signs that opens the log.
    ASSERT_EQ(1u, win::printJobs().size());
    const win::PrintJob& job = win::printJobs()[0];
    EXPECT_TRUE(job.ended);
    ASSERT_FALSE(job.pages.empty());
    ASSERT_GE(job.pages[0].text.size(), 2u);
    EXPECT_EQ(std::string(80, '='), job.pages[0].text[0]);
}

// Each dialog is closed by its own button, and the following step checks that it can no longer be
// found before the script goes on.
TEST_F(Probix, AboutAndSystemInformation)
{
    std::string coprocessor;
    bool aboutShown = false;
    std::string aboutMismatch = "not compared";
    press(probix_test::kSystemInfoButton);
    then([&] {
        const HWND dialog = session.find("System Information");
        char text[16] = {};
        GetDlgItemText(dialog, 105, text, sizeof text);
        coprocessor = text;
        session.clickCenter(GetDlgItem(dialog, IDOK));
    });
    then([&] { EXPECT_EQ(0, session.find("System Information")); });
    choose(10120);
    then([&] {
        const HWND dialog = session.find("About TavikSCSI Tools for Windows");
        aboutShown = dialog != 0;
        session.pump();
        aboutMismatch = session.compare(reference("about_dialog.png"));
        session.clickCenter(GetDlgItem(dialog, 100));
    });
    then([&] { EXPECT_EQ(0, session.find("About TavikSCSI Tools for Windows")); });
    run();
    EXPECT_EQ("built in", coprocessor);
    EXPECT_TRUE(aboutShown);
    // The picture pane over item 103 shows the picture.
    EXPECT_EQ("", aboutMismatch);
}

TEST_F(Probix, FrameKeepsItsSize)
{
    RECT r{};
    // The maximize command is sent and the size read in the next step, so a change made late would
    // still be seen.
    then([&] { SendMessage(frame()->hwnd(), WM_SYSCOMMAND, SC_MAXIMIZE, 0); });
    then([&] { GetWindowRect(frame()->hwnd(), &r); });
    run();
    EXPECT_EQ(630, r.right - r.left);
    EXPECT_EQ(395, r.bottom - r.top);
}

// A frame made by hand plays the running copy, in the same process. It is minimized first so that
// bringing it forward shows as no longer iconic, and no step is queued because run() must return
// by itself.
TEST_F(Probix, ASecondStartBringsTheRunningCopyForwardAndStartsNothing)
{
    ScsiApp running(nullptr, new zSizer(5, 5, 630, 395), WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                    appString(11000).c_str());
    ShowWindow(running.hwnd(), SW_MINIMIZE);
    run();
    EXPECT_FALSE(IsIconic(running.hwnd()));
    EXPECT_EQ(nullptr, firstDevice);
    EXPECT_TRUE(boxes.empty());
}

TEST(ProbixProcess, ACopyStartedWhileAnotherRunsOnThePcEndsAtOnce)
{
    test_support::SimPc small;
    const win::ModuleRegistry registry(pc::stateDirectoryOf(small.profilePath()) + "/modules");
    // Holds the module name in the PC's state directory until the end of the test, so the started
    // process finds it taken.
    const win::ModuleHold running(registry, "PROBIX");
    // If the program kept running, timeout would stop it after 20 seconds and exit with 124, which
    // fails the check for 0.
    const test_support::ToolRun second = test_support::runCommand(
        "TAVIK_PC=" + small.profilePath() + " timeout 20 " + std::string(TAVIK_BINARY_DIR) + "/tools/frame/probix");
    EXPECT_EQ(0, second.exitCode) << second.output;
}

struct WithoutAspi : ProbixFixture {
    WithoutAspi() : ProbixFixture("[Drives]\nC = drive_c\n", {}) {}
};

// With no ASPI the program shows one message box and returns without a root window, so the script
// needs no step to end it.
TEST_F(WithoutAspi, FatalErrorAndNoLoop)
{
    run();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("Aspi is not installed, or error initializing ASPI.", boxes[0]);
    EXPECT_EQ("Fatal Error", captions[0]);
    EXPECT_EQ(nullptr, app.rootWindow());
}

struct Discovery : ProbixFixture {
    zAppFrame parent{nullptr, new zSizer(5, 5, 300, 200), WS_OVERLAPPEDWINDOW | WS_VISIBLE, "Parent"};
    // The program does not run here to clear the list. The destructor body runs before members are
    // destroyed, so the entries go while the parent window still exists.
    ~Discovery() override { destroyDeviceList(); }
};

// The device at 1:2 appears at lun 1 and not at lun 0, so the ids-only scan misses it. Here it
// makes eight entries, placed before its adapter's own.
TEST_F(Discovery, LunModeFindsTheScannerAtLunOne)
{
    ASSERT_EQ(1, createByScanningLuns(&parent));
    const std::vector<std::string> expected = {"0:0:0", "0:1:0", "0:2:0", "0:3:0",     "0:4:0",
                                               "0:7:0 host", "1:2:1", "1:7:0 host"};
    EXPECT_EQ(expected, listedAddresses());
}

TEST_F(Discovery, TheListIsCircularBothWays)
{
    ASSERT_EQ(1, createByScanningIdsOnly(&parent));
    AppDevice* d = firstDevice;
    int steps = 0;
    // The limit of 20 ends the walk if the ring does not lead back to the first entry. The count
    // of 7 is five devices and two adapters.
    do {
        EXPECT_EQ(d, d->getNext()->getPrev());
        d = d->getNext();
        ++steps;
    } while (d != firstDevice && steps < 20);
    EXPECT_EQ(7, steps);
    EXPECT_EQ(firstDevice->getPrev()->getNext(), firstDevice);
}

}  // namespace
