// Gantry driven by keys through the headless host, as a user at the keyboard would.
#include "drvsetup/gantry.h"

#include "platform/textui/host_headless.h"
#include "platform/textui/keys.h"
#include "support/text_snapshot.h"
#include "temp_dir.h"

using namespace textui;

namespace {

const std::string kProgram = TAVIK_BINARY_DIR "/drvsetup/gantry";
const std::string kScreens = TAVIK_SOURCE_DIR "/tests/drvsetup/screens/";

}  // namespace

class GantryRunTest : public TempDirTest {
protected:
    // The program path decides in which directory the string library and the help file are looked
    // for. The default finds both beside the built program; a path in the test's own directory
    // finds only what the test put there.
    int run(const std::string& program = kProgram) { return RunGantry(program, ini, host); }
    HeadlessHost host;
};

TEST_F(GantryRunTest, EveryScreenToASave) {
    // The start file holds some keys but not all, so the run shows both values changed in place
    // and keys added. loopCount is not on any screen visited and has to survive.
    writeFile(ini, "[TavikSCSI Backup]\nloopCount=3\n\n\n[CDROM Drivers]\nVOLUME=100\nNUMDEVICES=1\nDEVICE0=3;0;52;1\n"
                   "[UNI Drivers]\nCACHETYPE=normal\n");
    // The whole session is one chain, so each key depends on the screen the keys before it have
    // left. Saving returns to the sub-menu, where 'd' or 'a' opens the next screen. 'b' goes back
    // to the main menu, while Esc in a sub-menu asks about quitting. Text typed into a field just
    // reached by Tab replaces its content: the volume goes from 100 to 200 without any deleting.
    host.snap("welcome").key(kEnter)
        .snap("main_menu").key('h').snap("help").key(kEnter).snap("help_cdrom").key(kEsc)
        .key(kEnter).snap("cdrom_menu")
        // CD-ROM options: check VERBOSE, volume 200, save.
        .key(kEnter).snap("cdrom_options").key(kSpace).key(kTab).key(kTab).type("200").key(altKey('s'))
        // CD-ROM devices: add a SONY at HA 1, ID 5, LUN 1; exclude HA 0 ID 6; look at remove; save.
        .key('d').snap("cdrom_devices").key('a').snap("cdrom_add").key(kDown).key(kDown).key(kDown)
        .key(kTab).type("1").key(kTab).type("5").key(kTab).type("1").key(altKey('d'))
        .key('x').snap("cdrom_exclude").key(kTab).type("0").key(kTab).type("6").key(altKey('x'))
        .key('r').snap("cdrom_remove").key(kEsc)
        .key(altKey('s'))
        .key('b')
        // Optical options: cache type Read, save.
        .key('o').snap("optical_menu").key('o').snap("optical_options").key(kDown).key(altKey('s'))
        // Optical devices: add the HP C1716C at HA 2, ID 3, LUN 0, N 2; exclude HA 1 ID 4; save.
        .key('d').snap("optical_devices").key('a').snap("optical_add").key(kEnd).key(kUp)
        .key(kTab).type("2").key(kTab).type("3").key(kTab).type("0").key(kTab).type("2").key(altKey('d'))
        .key('x').snap("optical_exclude").key(kTab).type("1").key(kTab).type("4").key(altKey('x'))
        .key('r').snap("optical_remove").key(kEsc)
        .key(altKey('s'))
        // Advanced: flush count 999, sector size 2048, device size 1.5 Gig, verify after write, save.
        .key('a').snap("optical_advanced").type("999").key(kTab).key(kTab).key(kTab).key(kTab).key(kTab)
        .key(kDown).key(kDown).key(kTab).key(kDown).key(kTab).key(kEnd).key(altKey('s'))
        .key(kEsc).snap("quit_question").key('y');
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(host.scriptDone());
    for (const char* name : {"welcome", "main_menu", "help", "help_cdrom", "cdrom_menu", "cdrom_options",
                             "cdrom_devices", "cdrom_add", "cdrom_exclude", "cdrom_remove", "optical_menu",
                             "optical_options", "optical_devices", "optical_add", "optical_exclude",
                             "optical_remove", "optical_advanced", "quit_question"}) {
        // A screen that was never reached is reported by name here, before at() would throw.
        ASSERT_TRUE(host.shots().count(name)) << name;
        EXPECT_TRUE(testsupport::matchesSnapshot(host.shots().at(name), kScreens + name + ".txt"));
    }
    // Keys already in the file keep their place and new ones follow the section's last line, which
    // is why DRIVERNAME comes after DEVICE0. A device is stored with its ID first, LUN second and
    // host adapter fourth: HA 1, ID 5, LUN 1 gives 5;1;53;1. The optical devices add N as a fifth
    // number, so HA 2, ID 3, LUN 0, N 2 gives 3;0;40;2;2. An exclusion fills just the first and
    // fourth places: HA 0, ID 6 gives 6;;;0.
    EXPECT_EQ(readFile(ini),
              "[TavikSCSI Backup]\nloopCount=3\n"
              "\n[CDROM Drivers]\nVOLUME=200\nNUMDEVICES=2\nDEVICE0=3;0;52;1\nDRIVERNAME=MSCD001\nVERBOSE=YES\n"
              "SETVOLUME=YES\nUSEEMS=YES\nPAUSE=NO\nDISABLEXA=NO\nDISABLEMULTI=NO\nAUTOSCAN=YES\nNUMEXCLUDE=1\n"
              "DEVICE1=5;1;53;1\nEXCLUDE0=6;;;0\n"
              "\n[UNI Drivers]\nCACHETYPE=READ\nUSEEMS=YES\nCACHEBUFFERS=4\nPAUSE=NO\nVERBOSE=NO\nAUTOSCAN=YES\n"
              "NUMDEVICES=1\nNUMEXCLUDE=1\nDEVICE0=3;0;40;2;2\nEXCLUDE0=4;;;1\n"
              "\n[UNI Drivers Advanced]\nFLUSHCOUNTER=999\nFLUSHTIMER=1\nMOUNT=4\nSCACHE=3\nSECTORSIZE=2048\n"
              "DEVICESIZE=1\nTIMEOUT=15\nBOOTWRITE=NO\nVERIFY=VERIFYAFTERWRITE\n");
    // The INI file is the only one left in the directory, so the many writes leave no temporary or
    // backup file behind.
    EXPECT_EQ(listing(), "TVKSCSI.INI ");
}

TEST_F(GantryRunTest, QuitFromTheWelcomeScreen) {
    // A rewrite drops blank lines inside a section, so the one below the header would reveal a
    // write that changed no value.
    writeFile(ini, "[CDROM Drivers]\n\nVOLUME=1\n");
    // 'n' closes the question and stays. The second time Enter takes the button marked at first,
    // which is Yes.
    host.key(kEsc).snap("asked").key('n').snap("still").key(kEsc).key(kEnter);
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(host.scriptDone());
    EXPECT_NE(host.shots().at("asked").text.find("Do you really want to leave Gantry?"), std::string::npos);
    EXPECT_EQ(host.shots().at("still").text.find("Do you really"), std::string::npos);
    EXPECT_EQ(readFile(ini), "[CDROM Drivers]\n\nVOLUME=1\n");
}

// Host adapter 5 is refused and the dialog stays open with the cursor behind the digit, so a
// Backspace and a 4 correct it. The second device is added with the values the dialog offers.
TEST_F(GantryRunTest, CancelAndBackReturnToTheMenus) {
    // Cancel with changes asks; No stays, Yes drops the added devices; Back leaves the sub-menu.
    host.key(kEnter).key(kEnter).key('d')
        .key('a').key(kTab).type("5").key(altKey('d')).snap("bad_adapter").key(kBackspace).type("4").key(altKey('d'))
        .key('a').key(altKey('d'))
        .key(kEsc).key('n').snap("kept").key(kEsc).key('y').snap("cdrom_menu_again").key('b').snap("main_again")
        .key(kEsc).key(kEnter);
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(host.scriptDone());
    EXPECT_NE(host.shots().at("bad_adapter").text.find("Add a CD-ROM Device"), std::string::npos);
    // Neither add touched the drive list, so the device shows up under the name offered first.
    EXPECT_NE(host.shots().at("kept").text.find("PIONEER"), std::string::npos);
    EXPECT_NE(host.shots().at("cdrom_menu_again").text.find("CD-ROM Driver"), std::string::npos);
    EXPECT_NE(host.shots().at("main_again").text.find("Main Menu"), std::string::npos);
    // The beep belongs to the refused adapter 5. Adapter 4 is taken silently, and so are the
    // questions.
    EXPECT_EQ(host.beeps(), 1);
    EXPECT_EQ(listing(), "");   // nothing was saved, so no file was created
}

TEST_F(GantryRunTest, RemoveEveryDeviceAndSave) {
    writeFile(ini, "[CDROM Drivers]\nNUMDEVICES=2\nDEVICE0=1;0;50;0\nDEVICE1=2;0;7;0\n");
    // The first 'r' opens the remove screen and the next two take off one device each. The 's'
    // then saves without an Esc in between.
    host.key(kEnter).key(kEnter).key('d').snap("with_two").key('r').snap("remove").key('r').key('r').key('s')
        .key(kEsc).key('y');
    EXPECT_EQ(run(), 0);
    // A device whose type has no name of its own is still listed and not dropped on loading.
    EXPECT_NE(host.shots().at("with_two").text.find("Unknown (Data Only)"), std::string::npos);
    EXPECT_NE(host.shots().at("remove").text.find("Host adapter 0"), std::string::npos);
    std::string text = readFile(ini);
    EXPECT_NE(text.find("NUMDEVICES=0\n"), std::string::npos);
    // The old DEVICE lines must go as well; it is not enough that the count falls to 0.
    EXPECT_EQ(text.find("DEVICE0"), std::string::npos);
    EXPECT_EQ(text.find("DEVICE1"), std::string::npos);
}

TEST_F(GantryRunTest, FiftyLineScreenRunsInTwentyFiveAndComesBack) {
    // The program switches a taller screen to 25 rows for its own run and has to restore the 50 at
    // the end. The second host starts with 25 and must end with 25.
    HeadlessHost tall(50);
    tall.snap("welcome").key(kEsc).key('y');
    EXPECT_EQ(RunGantry(kProgram, ini, tall), 0);
    EXPECT_EQ(tall.shots().at("welcome").rows, 25);
    EXPECT_EQ(tall.lastRows(), 50);
    HeadlessHost normal;
    normal.key(kEsc).key('y');
    EXPECT_EQ(RunGantry(kProgram, ini, normal), 0);
    EXPECT_EQ(normal.lastRows(), 25);
}

TEST_F(GantryRunTest, MissingStringLibraryAndHelpFile) {
    host.snap("error").key(kEnter);
    // There is no program at this path, nor anything else: the path only names the directory to
    // search. Without the string library the run ends with 1 once the error box is answered.
    EXPECT_EQ(run((dir / "gantry").string()), 1);
    EXPECT_NE(host.shots().at("error").text.find("Can't load string file"), std::string::npos);
    EXPECT_NE(host.shots().at("error").text.find(" Error "), std::string::npos);
    // With the library but no help file, the help button says so.
    std::filesystem::copy_file(TAVIK_BINARY_DIR "/drvsetup/GANTRY.SLB", dir / "GANTRY.SLB");
    // A new host is needed because the first one's script is used up. This run gets past the
    // welcome screen, so a missing help file is no reason to end: the result is 0.
    HeadlessHost second;
    second.key(kEnter).key('h').snap("no_help").key(kEnter).key(kEsc).key('y');
    EXPECT_EQ(RunGantry((dir / "gantry").string(), ini, second), 0);
    EXPECT_NE(second.shots().at("no_help").text.find("No help is available"), std::string::npos);
    EXPECT_NE(second.shots().at("no_help").text.find(" GANTRY "), std::string::npos);
}

TEST_F(GantryRunTest, ListLimits) {
    // The count alone fills the device list, although the file has no DEVICE lines.
    std::string text = "[CDROM Drivers]\nNUMDEVICES=42\nNUMEXCLUDE=20\n";
    // Entry i gets ID i % 8 on host adapter i / 8. The 14th entry has i = 13, which gives HA 1, ID
    // 5; the 15th gives HA 1, ID 6.
    for (int i = 0; i < 20; ++i) text += "EXCLUDE" + std::to_string(i) + "=" + std::to_string(i % 8) + ";;;" + std::to_string(i / 8) + "\n";
    writeFile(ini, text);
    // CD-ROM: a full device list says so; the exclude list holds its first 14 entries.
    host.key(kEnter).key(kEnter).key('d').key('a').snap("full").key(kEnter)
        .key('x').key(kEnd).snap("excludes").key(kEsc).key(kEsc).key('y').key('b')
        // Optical: host adapter 4 is refused on the add and exclude screens, 3 is taken.
        .key('o').key('d').key('a').key(kTab).type("4").key(altKey('d')).key(kBackspace).type("3").key(altKey('d'))
        .key('x').key(kTab).type("4").key(altKey('x')).key(kBackspace).type("3").key(altKey('x'))
        .key(altKey('s')).key(kEsc).key('y');
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(host.scriptDone());
    EXPECT_NE(host.shots().at("full").text.find(" List Full "), std::string::npos);
    EXPECT_NE(host.shots().at("full").text.find("The list is full"), std::string::npos);
    const std::string& ex = host.shots().at("excludes").text;
    EXPECT_NE(ex.find("Excluded: HA 1, ID 5"), std::string::npos);    // entry 14
    EXPECT_EQ(ex.find("Excluded: HA 1, ID 6"), std::string::npos);    // entry 15 is not listed
    // Adapter 4 is refused once on the add screen and once on the exclude screen. The box about
    // the full list does not beep.
    EXPECT_EQ(host.beeps(), 2);
    std::string saved = readFile(ini);
    // The adapter typed after the correction is the fourth number, here 3. The start file had no
    // such line, as its own EXCLUDE0 ends in 0, so both matches come from the optical save.
    EXPECT_NE(saved.find("DEVICE0=0;0;1;3;1\n"), std::string::npos);
    EXPECT_NE(saved.find("EXCLUDE0=0;;;3\n"), std::string::npos);
}
