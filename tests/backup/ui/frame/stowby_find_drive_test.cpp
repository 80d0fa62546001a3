// Stowby driven as a user when the tape drive a set was backed up with is gone: the set backed
// up to the drive at 0:2, the PC started again with two other tape drives, the tape in the
// second of them; the restore and the verify ask which drive to use instead, a refusal ends
// the restore untouched, and the drive picked is the one read.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "backup/engine/catalog_file.h"
#include "backup/ui/frame/progress_dlg.h"
#include "backup/ui/set_list_box.h"
#include "backup/ui/tab_fields.h"
#include "stowby_fixture.h"

namespace {

using stowby_test::StowbyTest;
using stowby_test::windowText;

constexpr int kDriveBox = 2007;
constexpr int kExplanation = 2201;
constexpr char kExplained[] =
    "The tape drive used to backup \"WEEKLY\" cannot be found.  \n\nPlease chose the tape drive you wish to use instead.";

class StowbyFindDriveTest : public StowbyTest {
protected:
    // The drive of the backup gone; a drive with a blank tape at 0:3 and one with the set's
    // tape at 0:4 in its place.
    void replaceTheTapeDrive()
    {
        pc::Profile moved = pc_->profile();
        pc::TargetProfile blank;
        for (pc::TargetProfile& target : moved.targets)
            if (target.kind == pc::DeviceKind::Tape) {
                blank = target;
                target.id = 4;
            }
        blank.id = 3;
        blank.image = pc_->file("second.tap");
        moved.targets.insert(moved.targets.begin(), blank);
        machine::startMachine(moved);
    }
    // Waits for the dialog, checks what it offers: both drives, the first one selected.
    void expectFindTapeDrive(const std::string& what, std::function<void(HWND)> act)
    {
        then(what, [this] { return active("Find Tape Drive...") != 0; }, [act] {
            const HWND dialog = GetActiveWindow();
            EXPECT_EQ(windowText(GetDlgItem(dialog, kExplanation)), kExplained);
            EXPECT_EQ(SendMessage(GetDlgItem(dialog, kDriveBox), CB_GETCOUNT, 0, 0), 2);
            EXPECT_EQ(SendMessage(GetDlgItem(dialog, kDriveBox), CB_GETCURSEL, 0, 0), 0);
            act(dialog);
        });
    }
    // Picks the second drive in the dialog's box with the keys of its list, Enter closing the
    // list (not the dialog), then OK.
    void useTheSecondDrive(const std::string& what)
    {
        expectFindTapeDrive(what, [this](HWND dialog) { session_.clickCenter(GetDlgItem(dialog, kDriveBox)); });
        then(what + ": the second drive", [] {
            return SendMessage(GetDlgItem(GetActiveWindow(), kDriveBox), CB_GETDROPPEDSTATE, 0, 0) != 0;
        }, [this] {
            session_.key(VK_HOME);
            session_.key(VK_DOWN);
            session_.key(VK_RETURN);
        });
        then(what + ": OK", [this] {
            return active("Find Tape Drive...") != 0 &&
                   SendMessage(GetDlgItem(GetActiveWindow(), kDriveBox), CB_GETDROPPEDSTATE, 0, 0) == 0;
        }, [this] {
            EXPECT_EQ(SendMessage(GetDlgItem(GetActiveWindow(), kDriveBox), CB_GETCURSEL, 0, 0), 1);
            answer(IDOK);
        });
    }
};

TEST_F(StowbyFindDriveTest, RestoreAndVerifyOfASetWhoseTapeDriveIsGoneAskForTheDriveToUse)
{
    makeData();
    const auto original = tree("drive_c/DATA");
    std::string backupReport;
    tagDataFolder();
    then("the name edit", [this] {
        nameBackup("WEEKLY");
        startOperation();
    });
    then("the offer to format the blank tape", [this] { return boxSays("is blank"); }, [this] { answer(IDYES); });
    then("the format dialog", [this] { return active("Format Tape...") != 0; }, [this] {
        const HWND dialog = GetActiveWindow();
        formatTapeAs(dialog, "TAPE ONE");
    });
    closeSummary(&backupReport);
    then("exit", [this] { return frameReady(); }, [this] { menu('F', "x"); });
    runProgram();
    ASSERT_EQ(backupReport.rfind("Backup Report - WEEKLY\n\nAll files successful.\n", 0), 0u) << backupReport;

    replaceTheTapeDrive();
    std::filesystem::remove_all(host("drive_c/DATA"));
    bool progressShown = false;
    std::string restoreReport, verifyReport;
    then("restore mode", [this] { return frameReady(); }, [this] { menu('U', "r"); });
    then("the restore", [this] { return frameReady() && frame()->getMode() == FileManFrame::eRestoreMode; }, [this] {
        ASSERT_NE(frame()->getSetListBox()->getSelectedSet(), nullptr);
        EXPECT_EQ(frame()->getSetListBox()->getSelectedSet()->getSetName(), "WEEKLY");
        startOperation();
    });
    expectFindTapeDrive("the drive asked for", [this](HWND dialog) { press(dialog, IDCANCEL); });
    then("back in the main window", [this, &progressShown] {
        progressShown = progressShown || ProgressDlg::current() != nullptr;
        return frameReady();
    }, [this, &progressShown] {
        EXPECT_FALSE(progressShown);
        EXPECT_FALSE(std::filesystem::exists(host("drive_c/DATA")));
        startOperation();
    });
    useTheSecondDrive("the drive asked for again");
    closeSummary(&restoreReport);
    then("verify mode", [this] { return frameReady(); }, [this] { menu('U', "v"); });
    then("the verify", [this] { return frameReady() && frame()->getMode() == FileManFrame::eVerifyMode; },
         [this] { startOperation(); });
    useTheSecondDrive("the drive asked for by the verify");
    closeSummary(&verifyReport);
    then("exit", [this] { return frameReady(); }, [this] { menu('F', "x"); });
    runProgram();

    EXPECT_TRUE(tree("drive_c/DATA") == original);
    EXPECT_EQ(restoreReport.rfind("Restore Report - WEEKLY\n\nAll files successful.\n", 0), 0u) << restoreReport;
    EXPECT_EQ(verifyReport.rfind("Verify Report - WEEKLY\n\nAll files successful.\n", 0), 0u) << verifyReport;
}

}  // namespace
