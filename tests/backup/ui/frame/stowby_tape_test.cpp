// Stowby driven as a user with the simulated tape drive: a blank tape formatted when the backup
// asks, the set spanning two cartridges, a restore onto the originals answering the replace
// question, and the tape dialogs: rewind, format, and find backups with the set's catalog
// rebuilt from the cartridges and the set restored from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "backup/engine/catalog_file.h"
#include "backup/engine/device_list.h"
#include "backup/engine/media_info.h"
#include "backup/engine/tape_device.h"
#include "backup/ui/device_combo_box.h"
#include "backup/ui/frame/progress_dlg.h"
#include "backup/ui/frame/progress_pane.h"
#include "backup/ui/set_list_box.h"
#include "backup/ui/tab_fields.h"
#include "stowby_fixture.h"

namespace {

using stowby_test::StowbyTest;
using stowby_test::boxText;
using stowby_test::windowText;

// Each test lists its steps with then(), most with a condition to wait for and an action to take
// once it holds, and runProgram() then plays the list against the running program. The steps must
// stand in the order in which the program shows its windows, since one step's answer brings up the
// window the next waits for. Cartridges are changed with insertCartridge() before the box asking
// for them is answered. Reports, catalog names and counts reach later steps and the closing checks
// through locals captured by reference.
TapeDevice* tapeOf(FileManFrame* frame)
{
    for (BackupDevice* device = frame->getDeviceList()->first(); device != nullptr; device = frame->getDeviceList()->next())
        if (auto* tape = dynamic_cast<TapeDevice*>(device))
            return tape;
    return nullptr;
}

// Counts the traced commands whose first byte is 0x01, the SCSI REWIND opcode. It runs over the
// whole trace, so only the difference between two calls tells whether a rewind happened in
// between.
size_t rewinds()
{
    size_t count = 0;
    for (const auto& entry : scsibus::bus().trace().entries())
        if (entry.srbCommand == 2 && entry.cdb[0] == 0x01)
            ++count;
    return count;
}

TEST_F(StowbyTest, TapeBackupAcrossTwoCartridgesRestoreOverTheOriginalsAndTheTapeDialogs)
{
    // The size is what makes the set run over onto a second cartridge; the other test's 2000 bytes
    // fit on one. It also comes back as "400000 bytes" in the replace question.
    makeData(400000);
    // Taken before anything runs. NOTES.TXT is later overwritten twice and BIG.DAT deleted, so the
    // tree can match this at the end only if the restores wrote them back.
    const auto original = tree("drive_c/DATA");
    // progressShot starts with text because an empty string means the picture matched: if the
    // screen were never compared, the closing check would still fail.
    std::string backupReport, restoreReport, rescanReport, backupCatalog, progressShot = "not taken";
    tagDataFolder();
    then("the name edit", [this] {
        EXPECT_NE(dynamic_cast<TapeDevice*>(frame()->getDeviceComboBox()->getSelectedDevice()), nullptr);
        nameBackup("WEEKLY");
        startOperation();
    });
    then("the offer to format the blank tape", [this] { return boxSays("is blank"); }, [this] { answer(IDYES); });
    then("the format dialog", [this] { return active("Format Tape...") != 0; }, [this] {
        const HWND dialog = GetActiveWindow();
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, 2005)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 2007)));
        formatTapeAs(dialog, "TAPE ONE");
    });
    // current() is null while no progress dialog is up, so it is tested before the pane is asked
    // for its file. The pane gives the name in lower case.
    then("the progress on the big file", [] {
        return ProgressDlg::current() != nullptr && ProgressDlg::current()->getPane()->getFile() == "big.dat";
    }, [this, &progressShot] { compareScreen("progress_dialog.png", &progressShot); });
    then("the request for the next tape", [this] { return boxSays("Preparing to write the next tape of \"WEEKLY\""); },
         [this] {
             insertCartridge("second.tap");
             answer(IDOK);
         });
    closeSummary(&backupReport);

    // The file is changed before the mode is, so the restore has different contents to put right.
    then("restore mode", [this] { return frameReady(); }, [this] {
        write("drive_c/DATA/NOTES.TXT", "changed since");
        menu('U', "r");
    });
    // The frame was already ready in the step before, so readiness alone would not show that the
    // mode has changed.
    then("the restore to the original location", [this] {
        return frameReady() && frame()->getMode() == FileManFrame::eRestoreMode;
    }, [this, &backupCatalog] {
        EXPECT_TRUE(frame()->getDeviceComboBox()->isOriginalLocationSelected());
        // An ASSERT inside a step leaves only that step's lambda, so on failure the restore is not
        // started.
        ASSERT_NE(frame()->getSetListBox()->getSelectedSet(), nullptr);
        backupCatalog = frame()->getSetListBox()->getSelectedSet()->getName();
        startOperation();
    });
    // The backup left second.tap in the drive, and the restore has to begin with the set's first
    // tape.
    then("the request for the first tape", [this] { return boxSays("\"TAPE ONE\"  (Series Number 1)"); }, [this] {
        insertCartridge("first.tap");
        answer(IDOK);
    });
    then("the replace question", [this] { return active("Confirm File Replace") != 0; }, [this] {
        const HWND dialog = GetActiveWindow();
        // rfind with position 0 is a starts-with test. The prefix ends after the size, so the text
        // that follows it in the dialog is not compared.
        EXPECT_EQ(windowText(GetDlgItem(dialog, 1703)).rfind("C:\\DATA\\BIG.DAT\n400000 bytes  ", 0), 0u)
            << windowText(GetDlgItem(dialog, 1703));
        // Cancel does not end the restore at once: it raises the abort question, and answering No
        // there brings the replace question back.
        press(dialog, IDCANCEL);
    });
    then("no to the abort", [this] { return boxSays("Do you really wish to abort the operation?"); }, [this] { answer(IDNO); });
    then("the replace question again", [this] { return active("Confirm File Replace") != 0; },
         [this] { press(GetActiveWindow(), 1706); });
    // The second cartridge goes by the first one's name and is told apart by its series number
    // alone.
    then("the request for the second tape", [this] { return boxSays("\"TAPE ONE\"  (Series Number 2)"); }, [this] {
        insertCartridge("second.tap");
        answer(IDOK);
    });
    closeSummary(&restoreReport);

    size_t rewindsBefore = 0;
    then("backup mode", [this] { return frameReady(); }, [this] { menu('U', "b"); });
    then("the rewind dialog", [this] { return frameReady() && frame()->getMode() == FileManFrame::eBackupMode; },
         [this, &rewindsBefore] {
             // The trace has to be on before the baseline is counted; it is switched off again
             // once the rewind has been seen.
             scsibus::bus().trace().enable(true);
             rewindsBefore = rewinds();
             menu('U', "w");
         });
    then("rewind", [this] { return active("Rewind Tape...") != 0; }, [this] { answer(IDOK); });
    then("the format dialog from the menu", [this] { return frameReady(); }, [this, &rewindsBefore] {
        EXPECT_GT(rewinds(), rewindsBefore);
        scsibus::bus().trace().enable(false);
        insertCartridge("third.tap");
        menu('U', "f");
    });
    // OK without a name brings a message box, and closing that returns to the same dialog, which
    // the step after next waits for again.
    then("format without a name", [this] { return active("Format Tape...") != 0; }, [this] { answer(IDOK); });
    then("the name asked for", [this] { return boxSays("You have not assigned a name"); }, [this] { answer(IDOK); });
    then("the name typed", [this] { return active("Format Tape...") != 0; }, [this] {
        const HWND dialog = GetActiveWindow();
        formatTapeAs(dialog, "FRESH");
    });
    then("find backup", [this] { return frameReady(); }, [this] {
        // Read after the format and before the cartridge is changed, so it describes third.tap. A
        // newly formatted tape starts as volume 1.
        const MediaInfo* media = tapeOf(frame())->getMediaInfo();
        ASSERT_NE(media, nullptr);
        EXPECT_STREQ(media->tapeName(), "FRESH");
        EXPECT_EQ(media->getVolumeNumber(), 1u);
        // Find Backup reads the cartridge in the drive, so the set's first tape replaces the one
        // just formatted.
        insertCartridge("first.tap");
        menu('U', "r");
    });
    then("the find dialog", [this] { return frameReady() && frame()->getMode() == FileManFrame::eRestoreMode; },
         [this] { menu('F', "b"); });
    then("find on the tape", [this] { return active("Find Backup") != 0; }, [this] { answer(IDOK); });
    std::string scannedCatalog;
    then("the backup list", [this] { return active("Backup List - ") != 0; }, [this] {
        EXPECT_EQ(SendMessage(GetDlgItem(GetActiveWindow(), 2501), LB_GETCOUNT, 0, 0), 1);
        answer(2505);
    });
    // Scan Media catalogues the set again from the tapes, asking for the second one, and ends
    // quietly at the end of its recorded data.
    then("the scan's request for the second tape", [this] { return boxSays("(Series Number 2)"); }, [this] {
        EXPECT_NE(ProgressDlg::current(), nullptr);
        insertCartridge("second.tap");
        answer(IDOK);
    });
    // A message box also ends the wait, so an error from the scan fails here with its own text
    // instead of leaving the step waiting for the list.
    then("the list after the scan", [this] { return active("Backup List - ") != 0 || activeBox() != 0; }, [this] {
        ASSERT_EQ(activeBox(), HWND{0}) << boxText(activeBox());
        // Still one entry: the scan did not add the set a second time.
        EXPECT_EQ(SendMessage(GetDlgItem(GetActiveWindow(), 2501), LB_GETCOUNT, 0, 0), 1);
        // With the first tape back in the drive, the coming restore asks only for the second.
        insertCartridge("first.tap");
        answer(IDOK);
    });
    // The catalog the scan made replaces the backup's own, and the set restores from it.
    then("restore from the scanned catalog", [this] { return frameReady(); }, [this, &scannedCatalog, &backupCatalog] {
        CatalogFile* set = frame()->getSetListBox()->getSelectedSet();
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->getSetName(), "WEEKLY");
        scannedCatalog = set->getName();
        // The set keeps its name but its catalog has a new one, which shows that the list no
        // longer holds the backup's own catalog.
        EXPECT_NE(scannedCatalog, backupCatalog);
        write("drive_c/DATA/NOTES.TXT", "changed again");
        // With BIG.DAT gone no replace question comes before the second tape is asked for; in the
        // first restore it came ahead of that request.
        std::filesystem::remove(host("drive_c/DATA/BIG.DAT"));
        startOperation();
    });
    then("the scanned set's second tape", [this] { return boxSays("\"TAPE ONE\"  (Series Number 2)"); }, [this] {
        insertCartridge("second.tap");
        answer(IDOK);
    });
    then("replace all", [this] { return active("Confirm File Replace") != 0; },
         [this] { press(GetActiveWindow(), 1706); });
    closeSummary(&rescanReport);
    then("exit", [this] { return frameReady(); }, [this] { menu('F', "x"); });
    // The locals checked below get their final values during this call.
    runProgram();

    EXPECT_EQ(progressShot, "");
    EXPECT_FALSE(scannedCatalog.empty());
    // The big file came back from both cartridges, the changed one was replaced.
    EXPECT_TRUE(tree("drive_c/DATA") == original);
    // Only the heading and the success line are compared; the whole report is printed if they
    // differ.
    EXPECT_EQ(backupReport.rfind("Backup Report - WEEKLY\n\nAll files successful.\n", 0), 0u) << backupReport;
    EXPECT_EQ(restoreReport.rfind("Restore Report - WEEKLY\n\nAll files successful.\n", 0), 0u) << restoreReport;
    EXPECT_EQ(rescanReport.rfind("Restore Report - WEEKLY\n\nAll files successful.\n", 0), 0u) << rescanReport;
}

// The backup fits on one cartridge, and the scan is then run on another that holds no set. The
// empty result must not cost the program the catalog written by the backup, which is proved by
// restoring from it.
TEST_F(StowbyTest, AScanMediaThatFindsNothingKeepsTheBackupsToRestoreFrom)
{
    makeData(2000);
    std::string backupReport, restoreReport;
    tagDataFolder();
    then("the name edit", [this] {
        nameBackup("SMALL");
        startOperation();
    });
    then("the offer to format the blank tape", [this] { return boxSays("is blank"); }, [this] { answer(IDYES); });
    then("the format dialog", [this] { return active("Format Tape...") != 0; },
         [this] { formatTapeAs(GetActiveWindow(), "TAPE ONE"); });
    closeSummary(&backupReport);
    then("a fresh tape", [this] { return frameReady(); }, [this] {
        // A tape of its own, formatted a minute later.
        session_.advance(60000);
        insertCartridge("third.tap");
        menu('U', "f");
    });
    then("its format", [this] { return active("Format Tape...") != 0; },
         [this] { formatTapeAs(GetActiveWindow(), "FRESH"); });
    then("restore mode", [this] { return frameReady(); }, [this] { menu('U', "r"); });
    // third.tap stays in the drive here, so the search and the scan both read the empty tape.
    then("find backup", [this] { return frameReady() && frame()->getMode() == FileManFrame::eRestoreMode; },
         [this] { menu('F', "b"); });
    then("find on the tape", [this] { return active("Find Backup") != 0; }, [this] { answer(IDOK); });
    then("the backup list", [this] { return active("Backup List - ") != 0; }, [this] { answer(2505); });
    then("the list after a scan that found nothing", [this] { return active("Backup List - ") != 0 || activeBox() != 0; },
         [this] {
             // The dialog lists what the tape holds, which is nothing, while the main window's set
             // list still offers SMALL.
             EXPECT_EQ(SendMessage(GetDlgItem(GetActiveWindow(), 2501), LB_GETCOUNT, 0, 0), 0);
             press(GetActiveWindow(), IDCANCEL);
         });
    then("restore from the catalog still listed", [this] { return frameReady(); }, [this] {
        ASSERT_NE(frame()->getSetListBox()->getSelectedSet(), nullptr);
        EXPECT_EQ(frame()->getSetListBox()->getSelectedSet()->getSetName(), "SMALL");
        // Deleted so that the contents read at the end can only have come from the tape.
        std::filesystem::remove(host("drive_c/DATA/NOTES.TXT"));
        startOperation();
    });
    // The drive still holds the fresh tape, so the restore has to ask for the set's own by name.
    then("the set's tape", [this] { return boxSays("\"TAPE ONE\""); }, [this] {
        insertCartridge("first.tap");
        answer(IDOK);
    });
    then("replace all", [this] { return active("Confirm File Replace") != 0; }, [this] { press(GetActiveWindow(), 1706); });
    closeSummary(&restoreReport);
    then("exit", [this] { return frameReady(); }, [this] { menu('F', "x"); });
    runProgram();
    EXPECT_EQ(restoreReport.rfind("Restore Report - SMALL\n\nAll files successful.\n", 0), 0u) << restoreReport;
    EXPECT_EQ(read("drive_c/DATA/NOTES.TXT"), "Notes of the week.\r\n");
}

}  // namespace
