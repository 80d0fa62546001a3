// Stowby driven as a user: a folder tagged and backed up to set files on a DOS path (refused
// first for want of room) with a verify pass, restored to another place and verified there;
// the report shown and written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "backup/engine/directory_node.h"
#include "backup/ui/button_bar.h"
#include "backup/ui/device_combo_box.h"
#include "backup/ui/folder_list_box.h"
#include "backup/ui/frame/progress_dlg.h"
#include "backup/ui/frame/progress_pane.h"
#include "backup/ui/set_list_box.h"
#include "backup/ui/tab_fields.h"
#include "stowby_fixture.h"

namespace {

using stowby_test::StowbyTest;
using stowby_test::boxText;
using stowby_test::windowText;

// The calls to then and its helpers only queue steps; runProgram starts the program and plays
// them, one per wait. Strings captured by reference must therefore live until runProgram returns,
// and values are checked either inside a step, against the live window, or after the run.
TEST_F(StowbyTest, BackUpToSetFilesOnADosPathRestoreElsewhereAndVerify)
{
    makeData();
    // Set before the program starts, though only the second restore depends on it: the first one
    // finds no files on D: to overwrite.
    WritePrivateProfileString("Backup", "Overwrite", "1", "PANORA.INI");
    std::string backupReport, restoreReport, verifyReport;
    tagDataFolder();
    then("the name edit", [this] {
        nameBackup("DAILY");
    });
    chooseComboEntry("the DOS path entry", [this] { return frame()->getDeviceComboBox()->hwnd(); }, 0);
    then("the DOS path edit", [this] { return IsWindowVisible(frame()->getDosPathEdit()->hwnd()); }, [this] {
        session_.clickCenter(frame()->getDosPathEdit()->hwnd());
        session_.type("e:\\sets");
        session_.clickCenter(frame()->getVerifyBox()->hwnd());
    });
    std::string mainShot = "not taken";
    // mainShot starts as a text, so the check for an empty string after the run fails both when
    // this step never ran and when the reference picture had to be written anew.
    then("the main window ready to back up", [this, &mainShot] {
        compareScreen("main_window.png", &mainShot);
        // The disk has room for part of the set only.
        dos::drives().byLetter('E')->freeBytes = 70000;
        startOperation();
    });
    then("the refusal for want of room", [this] { return boxSays("There is not enough disk space in \"E:\\SETS\\\""); },
         [this] {
             // The need is the plain sum of the four files: 150000 for BIG.DAT, 5000 for
             // TABLE.BIN, 20 for NOTES.TXT and 0 for EMPTY.TXT, 155020 in all. The room shown is
             // 65536 although 70000 was set, so it is not the raw figure.
             EXPECT_TRUE(boxSays("(155020 bytes required, 65536 bytes available)")) << boxText(activeBox());
             answer(IDOK);
         });
    // The refusal leaves name, tags and path as they were, so room on the disk and a second press
    // of the button are enough.
    then("room made on the disk", [this] { return frameReady(); }, [this] {
        dos::drives().byLetter('E')->freeBytes = 10000000;
        startOperation();
    });
    closeSummary(&backupReport);

    then("restore mode", [this] { return frameReady(); }, [this] { menu('U', "r"); });
    // An empty action makes this step a pure wait. The first step of chooseComboEntry clicks
    // without a condition, so the mode has to have changed before its turn comes.
    then("the restore mode", [this] { return frameReady() && frame()->getMode() == FileManFrame::eRestoreMode; }, [] {});
    // In restore and verify mode the path is picked as entry 1, with Home and one Down; in backup
    // mode it was entry 0.
    chooseComboEntry("the restore destination", [this] { return frame()->getDeviceComboBox()->hwnd(); }, 1);
    then("the restore path", [this] { return IsWindowVisible(frame()->getDosPathEdit()->hwnd()); }, [this] {
        session_.clickCenter(frame()->getDosPathEdit()->hwnd());
        session_.type("d:\\out");
        startOperation();
    });
    closeSummary(&restoreReport);

    then("verify mode", [this] { return frameReady(); }, [this] { menu('U', "v"); });
    then("the verify mode", [this] { return frameReady() && frame()->getMode() == FileManFrame::eVerifyMode; }, [] {});
    chooseComboEntry("the verify destination", [this] { return frame()->getDeviceComboBox()->hwnd(); }, 1);
    then("the verify path", [this] { return IsWindowVisible(frame()->getDosPathEdit()->hwnd()); }, [this] {
        // Verify mode offers the path typed for the restore, so this step types nothing.
        EXPECT_EQ(windowText(frame()->getDosPathEdit()->hwnd()), "d:\\out");
        EXPECT_EQ(frame()->getVerifyBox(), nullptr);
        startOperation();
    });
    // The verify's report saved as a text file from the summary.
    then("the verify's summary", [this] { return active("Summary Information") != 0; }, [this, &verifyReport] {
        verifyReport = currentReport();
        answer(2702);
    });
    // This dialog bears the same caption as the message boxes; control 1152, its name field, tells
    // it apart.
    then("the file name", [this] { return activeBox() != 0 && GetDlgItem(activeBox(), 1152) != 0; }, [this] {
        session_.clickCenter(GetDlgItem(activeBox(), 1152));
        // Home and then Shift+End select whatever name is offered, so that the typing replaces it.
        session_.key(VK_HOME);
        session_.key(VK_END, host::Shift);
        session_.type("c:\\verify.txt");
        answer(IDOK);
    });
    then("the summary closed", [this] { return active("Summary Information") != 0; }, [this] { answer(IDOK); });
    // The preferences say never overwrite: a second restore passes over what is there.
    then("a second restore", [this] { return frameReady(); }, [this] {
        // Changed only after the verify has run, since the file no longer matches the set. Four
        // bytes stand in place of the 20 backed up, so a restore that overwrote them would show in
        // the tree.
        write("drive_d/OUT/DATA/NOTES.TXT", "kept");
        menu('U', "r");
    });
    then("the second restore's mode", [this] { return frameReady() && frame()->getMode() == FileManFrame::eRestoreMode; }, [] {});
    chooseComboEntry("the second restore's destination", [this] { return frame()->getDeviceComboBox()->hwnd(); }, 1);
    then("the second restore's path", [this] { return IsWindowVisible(frame()->getDosPathEdit()->hwnd()); },
         [this] { startOperation(); });
    std::string secondReport;
    closeSummary(&secondReport);
    then("exit", [this] { return frameReady(); }, [this] { menu('F', "x"); });
    runProgram();
    EXPECT_EQ(mainShot, "");

    EXPECT_EQ(std::filesystem::exists(host("drive_e/SETS")), true);
    int setFiles = 0;
    // Either extension counts. A total of 1 means the set was not split and the refused try left
    // no second file.
    for (const auto& entry : std::filesystem::directory_iterator(host("drive_e/SETS")))
        setFiles += entry.path().extension() == ".001" || entry.path().extension() == ".002" ? 1 : 0;
    EXPECT_EQ(setFiles, 1);
    const auto source = tree("drive_c/DATA");
    const auto restored = tree("drive_d/OUT/DATA");
    EXPECT_EQ(source.size(), 4u);
    // The four are NOTES.TXT, BIG.DAT, EMPTY.TXT and SUB/TABLE.BIN. A wrong count ends the test
    // here, before at() could throw for a missing path.
    ASSERT_EQ(restored.size(), 4u);
    EXPECT_EQ(restored.at("NOTES.TXT"), "kept");
    EXPECT_EQ(restored.at("BIG.DAT"), source.at("BIG.DAT"));
    EXPECT_EQ(restored.at("SUB/TABLE.BIN"), source.at("SUB/TABLE.BIN"));

    // rfind from position 0 can match only at the start, so this tests for a prefix. The verify
    // pass reports into the same text, hence the search for its heading further on.
    EXPECT_EQ(backupReport.rfind("Backup Report - DAILY\n\n", 0), 0u) << backupReport;
    EXPECT_NE(backupReport.find("All files successful.\n"), std::string::npos) << backupReport;
    EXPECT_NE(backupReport.find("Verify Report - DAILY"), std::string::npos) << backupReport;
    EXPECT_EQ(restoreReport.rfind("Restore Report - DAILY\n\n", 0), 0u) << restoreReport;
    // 155020 / 1024 is 151.39, shown as 151.4.
    EXPECT_NE(restoreReport.find("Total Size:\t4 Files\t(151.4 Kb)\n"), std::string::npos) << restoreReport;
    EXPECT_EQ(verifyReport.rfind("Verify Report - DAILY\n\nAll files successful.\n", 0), 0u) << verifyReport;
    // The second restore passed over every file: nothing to call successful.
    EXPECT_EQ(secondReport.rfind("Restore Report - DAILY\n\nNo files were processed.\n", 0), 0u) << secondReport;
    // The saved report is a DOS text file like the report itself.
    EXPECT_EQ(fromDosText(read("drive_c/VERIFY.TXT")), verifyReport);
    // fromDosText takes the CRs out, so the bytes on the disk are looked at as well.
    EXPECT_NE(read("drive_c/VERIFY.TXT").find("Verify Report - DAILY\r\n\r\nAll files successful.\r\n"), std::string::npos);
    // The report files are gone once the summary has shown them.
    for (const auto& entry : std::filesystem::directory_iterator(host("drive_c/TEMP")))
        EXPECT_NE(entry.path().filename().string().rfind("~CAP", 0), 0u) << entry.path();
    // The options went to the program's section.
    const std::string ini = read("drive_c/TVKSCSI.INI");
    // The fixture made C:\TVKSCSI.INI the settings file. The paths stand in it as typed, in lower
    // case, and bBackupVerify follows the click on the verify box.
    EXPECT_NE(ini.find("VERSION=0.1"), std::string::npos) << ini;
    EXPECT_NE(ini.find("DefBackupPath=e:\\sets"), std::string::npos) << ini;
    EXPECT_NE(ini.find("bBackupVerify=1"), std::string::npos) << ini;
    EXPECT_NE(ini.find("DefRestorePath=d:\\out"), std::string::npos) << ini;
    EXPECT_NE(ini.find("bRestoreSubdirs=1"), std::string::npos) << ini;
}

// A backup of the DATA folder to E:\SETS on a PC without C:\TEMP; the summary's report text
// and the state of its Save button, taken while the summary shows.
class NoTempFolderTest : public StowbyTest {
protected:
    // Plays the whole session and returns after the program has ended. What the tests compare is
    // copied into the fields while the summary is open, because the report file does not outlast
    // it.
    void backUp(bool driveCReadOnly)
    {
        makeData(2000);
        // AUTOEXEC.BAT still sets TEMP to C:\TEMP, so the program is sent to a folder that does
        // not exist.
        std::filesystem::remove_all(host("drive_c/TEMP"));
        // The catalogs go to E:, so that C: can be made read-only; C:\CATALOGS keeps the tree's order.
        std::filesystem::create_directories(host("drive_c/CATALOGS"));
        WritePrivateProfileString("Backup", "CatalogFolder", "E:\\CATALOGS", "PANORA.INI");
        // The helper clicks item 2 of the tree and expects DATA there: the root is item 0 and
        // CATALOGS item 1.
        tagDataFolder();
        then("the name edit", [this] { nameBackup("NOTEMP"); });
        chooseComboEntry("the DOS path entry", [this] { return frame()->getDeviceComboBox()->hwnd(); }, 0);
        then("the DOS path edit", [this] { return IsWindowVisible(frame()->getDosPathEdit()->hwnd()); }, [this, driveCReadOnly] {
            session_.clickCenter(frame()->getDosPathEdit()->hwnd());
            session_.type("e:\\sets");
            // Locked only now, so that the program starts and takes its input with a writable C:
            // in both tests.
            dos::drives().byLetter('C')->readOnly = driveCReadOnly;
            startOperation();
        });
        then("the summary", [this] { return active("Summary Information") != 0; }, [this] {
            // windowText holds at most 1023 characters; the comparison with the whole report works
            // only while the report is shorter than that.
            shown = windowText(GetDlgItem(active("Summary Information"), 2701));
            report = currentReport();
            saveEnabled = IsWindowEnabled(GetDlgItem(active("Summary Information"), 2702)) != 0;
            answer(IDOK);
        });
        then("exit", [this] { return frameReady(); }, [this] {
            // Writable again before the exit command, so the program ends under the same
            // conditions in both tests.
            dos::drives().byLetter('C')->readOnly = false;
            menu('F', "x");
        });
        runProgram();
    }
    std::string shown, report;
    bool saveEnabled = false;
};

TEST_F(NoTempFolderTest, TheReportLiesInTheRootOfTheTemporaryDrive)
{
    // With C: writable the report falls back to C:\, where currentReport looks after skipping the
    // absent TEMP folder.
    backUp(false);
    EXPECT_EQ(report.rfind("Backup Report - NOTEMP\n\n", 0), 0u) << report;
    EXPECT_EQ(fromDosText(shown), report);
    EXPECT_TRUE(saveEnabled);
    for (const auto& entry : std::filesystem::directory_iterator(host("drive_c")))
        EXPECT_NE(entry.path().filename().string().rfind("~CAP", 0), 0u) << entry.path();
}

TEST_F(NoTempFolderTest, WithoutAnyRoomForAReportTheSummarySaysWhy)
{
    backUp(true);
    // This is what currentReport returns when neither folder holds a file whose name starts with
    // ~CAP.
    EXPECT_EQ(report, "<no report>");
    EXPECT_EQ(shown, "No report could be kept for this operation: no file could be made in the temporary folder "
                     "or in the root of drive C:.");
    EXPECT_FALSE(saveEnabled);
}

}  // namespace
