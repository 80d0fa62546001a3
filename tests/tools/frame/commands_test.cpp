// The menu commands on the current device: inquiry and bus scan, selection by address,
// media results in the status line and the log, the erase question, help and Notepad.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scsibus/bus.h"
#include "platform/win/system.h"
#include "probix_fixture.h"

namespace {

using probix_test::ProbixFixture;

// The tests queue their steps with press, choose and then, and run() plays them in that order.
// Locals captured by the steps must therefore outlive run() and hold their results only after it.
struct Commands : ProbixFixture {
    // Reads the name at the moment of the call, so a test that wants the state after a command has
    // to call it inside a queued step.
    std::string current() const
    {
        char name[eAppTextSize];
        return currentDevice->getScsiDeviceName(name);
    }
    // The recorded outside calls of one name, each as its arguments joined by blanks.
    std::vector<std::string> calls(const std::string& name) const
    {
        std::vector<std::string> out;
        for (const win::RecordedCall& c : session.calls()) {
            if (c.name != name) continue;
            std::string joined;
            for (const std::string& a : c.args) joined += (joined.empty() ? "" : " ") + a;
            out.push_back(joined);
        }
        return out;
    }
};

TEST_F(Commands, InquireOpensTheScsi2DialogAndLogsTheInquiry)
{
    press(probix_test::kDefaultLogButton);
    press(probix_test::kInquireButton);
    HWND dialog = 0;
    bool boxes = false;
    then([&] {
        // This step runs while the dialog is open. Only the results are kept, because the controls
        // may be gone when run() returns.
        dialog = session.find("SCSI Inquiry - ASPI Host 0, SCSI Id 0, SCSI Lun 0");
        // The capability boxes are the SCSI-2 dialog's.
        boxes = GetDlgItem(dialog, 106) != 0 && GetDlgItem(dialog, 115) != 0;
    });
    choose(10102);
    run();
    EXPECT_NE(0, dialog);
    EXPECT_TRUE(boxes);
    const std::string log = readFile("PROBIX.LOG");
    const size_t title = log.find(" Device Inquiry ");
    ASSERT_NE(std::string::npos, title);
    // The search starts at the inquiry's heading, so the same text earlier in the log cannot
    // satisfy it.
    EXPECT_NE(std::string::npos, log.find("Product id: TEST DISK", title));
    EXPECT_NE(std::string::npos, log.find("[ ] removable media", title));
}

TEST_F(Commands, SelectByAddressFindsListedDevicesOnly)
{
    std::vector<std::string> seen;
    // The address travels in the message parameter: the SCSI id is the high byte of the low word,
    // and the adapter is the high word. 0x0300 with 0 is id 3 on adapter 0.
    then([&] { PostMessage(frame()->hwnd(), WM_COMMAND, 10174, MAKELPARAM(0x0300, 0)); });
    then([&] { seen.push_back(current()); });
    // No device is listed at id 5, so the selection stays where it was and the same name is
    // expected twice.
    then([&] { PostMessage(frame()->hwnd(), WM_COMMAND, 10174, MAKELPARAM(0x0500, 0)); });
    then([&] { seen.push_back(current()); });
    then([&] { PostMessage(frame()->hwnd(), WM_COMMAND, 10174, MAKELPARAM(0x0700, 1)); });
    // Id 7 on adapter 1 is the second host adapter. The added text shows that the menu changed
    // with the selection, not just the name.
    then([&] { seen.push_back(current() + (menuHas(10137) ? " +host" : "")); });
    run();
    const std::vector<std::string> expected = {"TEST PROCESSOR  ", "TEST PROCESSOR  ", "SECOND BUS +host"};
    EXPECT_EQ(expected, seen);
}

TEST_F(Commands, ScanWindowOpensModalAndCloses)
{
    bool shown = false;
    press(9);
    then([&] {
        const HWND scan = session.find("Scan SCSI Bus");
        shown = scan != 0;
        // The close command is posted, so this step can return before the window acts on it. The
        // next step then finds the window gone while the program is still running.
        PostMessage(scan, WM_COMMAND, 103, 0);
    });
    then([&] { EXPECT_EQ(0, session.find("Scan SCSI Bus")); });
    run();
    EXPECT_TRUE(shown);
}

TEST_F(Commands, EraseAnsweredNoIsCancelledAndNotLogged)
{
    std::vector<std::string> status;
    // The answers are used in order: No for the first erase and Yes for the second.
    answers = {IDNO, IDYES};
    press(probix_test::kDefaultLogButton);
    choose(10168);
    then([&] { status.push_back(statusText()); });
    choose(10168);
    then([&] { status.push_back(statusText()); });
    choose(10102);
    run();
    const std::vector<std::string> expected = {"Erase operation cancelled.", "Erase operation completed successfully."};
    EXPECT_EQ(expected, status);
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_EQ("Media may contain data.  Erase will destroy all data.  Continue?", boxes[0]);
    EXPECT_EQ("Warning!", captions[0]);
    const std::string log = readFile("PROBIX.LOG");
    // A cancelled erase shows in the status line only, while a completed one shows there and in
    // the log.
    EXPECT_EQ(std::string::npos, log.find("Erase operation cancelled."));
    EXPECT_NE(std::string::npos, log.find("Erase operation completed successfully."));
}

TEST_F(Commands, ResetAndIdentifyReadTheDeviceAgain)
{
    std::vector<std::string> status;
    press(probix_test::kDefaultLogButton);
    choose(10156);
    then([&] { status.push_back(statusText()); });
    choose(10175);
    then([&] { status.push_back(statusText()); });
    choose(10102);
    run();
    const std::vector<std::string> expected = {"Device reset complete.", "Identifying device and media."};
    EXPECT_EQ(expected, status);
    const std::string log = readFile("PROBIX.LOG");
    const size_t identify = log.find(" Identifying Drive and Media ");
    ASSERT_NE(std::string::npos, identify);
    // Searching from the heading shows that the name belongs to the new identification and not to
    // an earlier log entry.
    EXPECT_NE(std::string::npos, log.find("Logical name: Drive C", identify));
}

TEST_F(Commands, AResetRefusedOnItsWayShowsTheThreeStatusesInHexadecimal)
{
    std::string status;
    // The fault hits one call only. It is armed in a step directly before the reset, so that
    // commands sent during startup don't use it up.
    then([&] { scsibus::bus().faults().refuseNextCall(0x0002); });
    choose(10156);
    then([&] { status = statusText(); });
    run();
    // Only the ASPI status is set. The refused call never reached the drive, so the target and
    // host statuses stay 0.
    EXPECT_EQ("Device reset failed: Aspi status 4h, Target status 0h, Host status 0h.", status);
}

TEST_F(Commands, HelpContextsAndNotepad)
{
    press(probix_test::kDefaultLogButton);
    // Seven commands are chosen but six WinHelp calls are expected, so one of the seven opens no
    // help. The comparison covers the order of the contexts too.
    for (UINT id : {10114u, 10113u, 10115u, 10116u, 10117u, 10119u, 10118u}) choose(id);
    choose(10103);
    run();
    const std::vector<std::string> help = {"probix.hlp 1 1", "probix.hlp 1 2", "probix.hlp 1 3",
                                           "probix.hlp 1 4", "probix.hlp 1 5", "probix.hlp 1 6"};
    EXPECT_EQ(help, calls("WinHelp"));
    const std::vector<std::string> notepad = calls("WinExec");
    ASSERT_EQ(1u, notepad.size());
    // A result of 0 means that the command line begins with this text. Whatever follows it is left
    // open.
    EXPECT_EQ(0u, notepad[0].find("notepad C:\\PROBIX.LOG"));
}

TEST_F(Commands, ReservedIdsDoNothing)
{
    for (UINT id : {10006u, 10111u, 10125u, 10127u, 10139u, 10151u, 10166u, 10176u, 9999u}) choose(id);
    // The start value proves that the step ran: "unset" would not equal five blanks. The
    // comparison below accepts a blank status line of whatever length, including an empty one.
    std::string status = "unset";
    then([&] { status = statusText(); });
    run();
    EXPECT_EQ(std::string(status.size(), ' '), status);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Commands, MediaCommandsShowTheirResultAndLogIt)
{
    // The commands run in this order on one device, so the state left by one carries over to the
    // next, as with lock and unlock.
    const struct {
        UINT command;
        const char* text;
    } cases[] = {
        {10160, "Driver buffers flushed successfully."}, {10161, "Device locked successfully."},
        {10162, "Device unlocked successfully."},        {10163, "Media mounted successfully."},
        {10164, "Media dismounted successfully."},       {10165, "Eject operation completed successfully."},
        {10169, "Rewind operation completed successfully."},
        {10170, "Tape retension operation completed successfully."},
    };
    std::vector<std::string> status;
    // The log as the disk holds it while the program waits after each command.
    std::vector<std::string> onDisk;
    press(probix_test::kDefaultLogButton);
    for (const auto& c : cases) {
        choose(c.command);
        then([&] {
            status.push_back(statusText());
            onDisk.push_back(readFile("PROBIX.LOG"));
        });
    }
    choose(10102);
    run();
    // The count is asserted first, because the loop below indexes status and onDisk by the number
    // of cases.
    ASSERT_EQ(std::size(cases), status.size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].text, status[i]);
        const std::string line = std::string(cases[i].text) + "\r\n";
        // The result must be the last line of the log, with its line end already written, at the
        // moment the command is finished.
        EXPECT_TRUE(onDisk[i].ends_with(line)) << cases[i].text;
    }
}

// A device whose lock fails.
struct StuckDevice : AppDevice {
    // Only the lock is replaced, and 0 is its failure result. The other operations remain those of
    // AppDevice.
    StuckDevice() : AppDevice(0, 3, 0) {}
    uint16_t lockDevice() override { return 0; }
};

TEST_F(Commands, AFailedLockIsReportedAndLogged)
{
    StuckDevice stuck;
    AppDevice* listed = nullptr;
    std::string status;
    press(probix_test::kDefaultLogButton);
    then([&] {
        listed = currentDevice;
        // The program's current device is swapped in a step, after startup has chosen the listed
        // one.
        currentDevice = &stuck;
    });
    choose(10161);
    then([&] {
        status = statusText();
        // The listed device is put back before the program goes on, so that currentDevice does not
        // keep pointing at a local object of this test.
        currentDevice = listed;
    });
    choose(10102);
    run();
    EXPECT_EQ("Device lock operation failed.", status);
    EXPECT_NE(std::string::npos, readFile("PROBIX.LOG").find("Device lock operation failed.\r\n"));
}

TEST_F(Commands, PreferencePagesReportAndLogTheirBlocks)
{
    std::vector<std::string> pages;
    // Runs for each page as it appears: it notes the caption and posts OK, so the page closes
    // without a queued step of its own.
    win::setDialogShownHook([&](HWND dialog) {
        char title[64] = {};
        GetWindowText(dialog, title, sizeof title);
        pages.push_back(title);
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    std::vector<std::string> status;
    press(probix_test::kDefaultLogButton);
    for (UINT id : {10107u, 10108u, 10109u, 10110u}) {
        choose(id);
        then([&] { status.push_back(statusText()); });
    }
    choose(10102);
    run();
    // The hook refers to the local vector of pages and must be removed before the test returns.
    win::setDialogShownHook(nullptr);
    EXPECT_EQ(4u, pages.size());
    const std::vector<std::string> expected = {
        "Application preferences saved successfully.", "Diagnostics preferences saved successfully.",
        "Format preferences saved successfully.", "History preferences saved successfully."};
    EXPECT_EQ(expected, status);
    const std::string log = readFile("PROBIX.LOG");
    size_t at = 0;
    for (const char* title : {" Application Preferences ", " Diagnostics Preferences ", " Format Preferences ",
                              " History Preferences "}) {
        // Each search starts where the last title was found, so the blocks must stand in this
        // order. If one is missing, at becomes npos and the later titles fail too.
        at = log.find(title, at);
        EXPECT_NE(std::string::npos, at) << title;
    }
    EXPECT_NE(std::string::npos, log.find("Default log name: PROBIX.LOG"));
}

struct OneDevice : ProbixFixture {
    // The profile has an adapter but no SCSI device behind it, so the adapter itself is the only
    // entry in the list.
    OneDevice() : ProbixFixture("[ASPI]\nManager = Test ASPI\n\n[Adapter 0]\nName = ALONE\nScsiId = 7\n\n[Drives]\nC = drive_c\n", {})
    {
    }
};

TEST_F(OneDevice, NextOnAListOfOneSelectsItAgainAndLogsIt)
{
    press(probix_test::kDefaultLogButton);
    press(probix_test::kNextButton);
    choose(10102);
    run();
    const std::string log = readFile("PROBIX.LOG");
    // Next wraps round to the same entry, and the selection is still logged as a new one.
    const size_t selected = log.find(" Selected New SCSI Device ");
    ASSERT_NE(std::string::npos, selected);
    EXPECT_NE(std::string::npos, log.find("SCSI Manager: Test ASPI", selected));
}

}  // namespace
