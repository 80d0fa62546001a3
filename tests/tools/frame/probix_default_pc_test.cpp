// Probix on the default PC as a first run makes it: the tape drive is known from the drive
// table in the working directory, so its menu offers every tape command and they succeed (its
// eject takes the cartridge out for the whole PC), the default log copies every file of the
// PC that it names, and its WORM cartridge formats in volumes that other FAT tools read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/drivers/optical_system.h"
#include "platform/pc/profile.h"
#include "probix_fixture.h"
#include "support/cartridge_fat_tools.h"
#include "support/default_pc.h"

namespace {

struct ProbixOnTheDefaultPc : probix_test::ProbixFixture {
    test_support::DefaultPc defaultPc;
};

TEST_F(ProbixOnTheDefaultPc, TheTapeDriveIsKnownAndTheLogCopiesThePcsFiles)
{
    press(probix_test::kDefaultLogButton);
    std::string name, status, ejected;
    UINT retension = 0;
    // The tape drive at 0:2, chosen as from the bus scan window.
    then([&] { PostMessage(frame()->hwnd(), WM_COMMAND, 10174, MAKELPARAM(0x0200, 0)); });
    then([&] {
        char text[eAppTextSize];
        name = currentDevice->getScsiDeviceName(text);
        retension = GetMenuState(GetMenu(frame()->hwnd()), 10170, MF_BYCOMMAND);
    });
    choose(10170);
    then([&] { status = statusText(); });
    // Unlocked, the cartridge is ejected for the whole PC.
    choose(10162);
    choose(10165);
    then([&] { ejected = statusText(); });
    choose(10102);
    run();
    EXPECT_EQ(name.rfind("SIM TAPE", 0), 0u) << name;
    EXPECT_EQ(retension & (MF_GRAYED | MF_DISABLED), 0u);
    EXPECT_EQ(status, "Tape retension operation completed successfully.");
    EXPECT_EQ(ejected, "Eject operation completed successfully.");
    pc::Profile profile;
    std::string error;
    ASSERT_TRUE(pc::loadProfile((defaultPc.dir() / "pc.ini").string(), profile, error)) << error;
    for (const pc::TargetProfile& t : profile.targets) {
        if (t.kind == pc::DeviceKind::Tape) {
            EXPECT_EQ(t.image, "");
        }
    }

    std::ifstream in(defaultPc.onC("PROBIX.LOG"), std::ios::binary);
    const std::string log(std::istreambuf_iterator<char>(in), {});
    for (const char* file : {" C:\\CONFIG.SYS ", " C:\\AUTOEXEC.BAT ", " C:\\WINDOWS\\WIN.INI ",
                             " C:\\WINDOWS\\SYSTEM.INI ", " C:\\TVKSCSI.INI "})
        EXPECT_NE(log.find(file), std::string::npos) << file;
    EXPECT_NE(log.find("[TavikSCSI Backup]"), std::string::npos);
}

// The WORM drive at 0:3 (E:), chosen as from the bus scan window, formatted in as many volumes
// as its driver allows.
TEST_F(ProbixOnTheDefaultPc, TheWormCartridgeFormatsInVolumesOtherToolsRead)
{
    then([&] { PostMessage(frame()->hwnd(), WM_COMMAND, 10174, MAKELPARAM(0x0300, 0)); });
    choose(10149);
    LRESULT lines = 0;
    std::string status;
    then([&] {
        const HWND d = session.find("Select Number Of Volumes");
        ASSERT_TRUE(d);
        lines = SendDlgItemMessage(d, 120, CB_GETCOUNT, 0, 0);
        SendDlgItemMessage(d, 120, CB_SETCURSEL, 3, 0);
        session.clickCenter(GetDlgItem(d, 102));
    });
    then([&] {
        const HWND d = session.find("Format Confirmation");
        ASSERT_TRUE(d);
        session.clickCenter(GetDlgItem(d, 102));
    });
    then([&] { status = statusText(); });
    choose(10102);
    run();
    EXPECT_EQ(lines, 4);
    EXPECT_EQ(status, "Format operation successful.");
    scsibus::OpticalCartridge& worm = *drivers::opticalSystem().driver('E')->cartridge();
    EXPECT_EQ(worm.partitions(), 4);
    test_support::expectVolumesPassFatTools(worm, (defaultPc.dir() / "media" / "worm0.img").string(), 4,
                                            "is VOLUME_0001", defaultPc.dir().string());
}

// The CD-ROM drive at 0:5 read again from the scan window, from the device list and by a
// reset keeps its own menu and drive-letter name each time.
TEST_F(ProbixOnTheDefaultPc, ACdromEntryReadAgainKeepsItsMenuAndName)
{
    std::vector<std::string> seen;
    const auto note = [&] {
        char text[eAppTextSize];
        seen.push_back(std::string(currentDevice->getScsiDeviceName(text)) + (menuHas(10141) ? " +cdrom" : ""));
    };
    then([&] { PostMessage(frame()->hwnd(), WM_COMMAND, 10174, MAKELPARAM(0x0500, 0)); });
    then(note);
    press(probix_test::kListButton);
    then([&] { session.clickCenter(GetDlgItem(session.find("Choose SCSI Device"), 101)); });
    then(note);
    choose(10156);
    then(note);
    run();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].rfind("Drive ", 0), 0u) << seen[0];
    EXPECT_EQ(seen[0].find(" +cdrom"), seen[0].size() - 7) << seen[0];
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_EQ(seen[2], seen[0]);
}

// The Open Log dialog on the default PC: a pattern typed with its folder lists that folder's
// files, and a name relative to it makes the log beside the folder.
TEST_F(ProbixOnTheDefaultPc, TheOpenLogDialogGoesToATypedFolderAndPattern)
{
    press(probix_test::kOpenLogButton);
    std::vector<std::string> files;
    std::string folder;
    then([&] {
        session.type("C:\\WINDOWS\\*.INI");
        session.key(VK_RETURN);
    });
    then([&] {
        const HWND dialog = GetActiveWindow();
        for (LRESULT i = 0, n = SendDlgItemMessage(dialog, 1120, LB_GETCOUNT, 0, 0); i < n; ++i) {
            char text[16] = "";
            SendDlgItemMessage(dialog, 1120, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            files.push_back(text);
        }
        char text[64] = "";
        GetDlgItemText(dialog, 1088, text, sizeof text);
        folder = text;
        session.type("..\\TYPED.LOG");
        session.key(VK_RETURN);
    });
    choose(10102);
    run();
    EXPECT_EQ("C:\\WINDOWS", folder);
    for (const char* ini : {"WIN.INI", "SYSTEM.INI"})
        EXPECT_NE(std::find(files.begin(), files.end(), ini), files.end()) << ini;
    EXPECT_TRUE(std::filesystem::exists(defaultPc.onC("TYPED.LOG")));
}

}  // namespace
