// The main frame's own behaviour under the user's hands: a tape drive the drive table does not
// list, a backup without a name or without bytes, files dropped from the file manager, the tab
// order, a backup paused and stopped in a file, a start without the conventional memory
// for the tape buffer, and one meaning of a font size for the frame and its panes.
#include <gtest/gtest.h>

#include <string>

#include "backup/engine/directory_node.h"
#include "backup/engine/drive_list.h"
#include "backup/engine/file_node.h"
#include "backup/ui/device_combo_box.h"
#include "backup/ui/drive_list_box.h"
#include "backup/ui/file_list_box.h"
#include "backup/ui/frame/progress_dlg.h"
#include "backup/ui/frame/progress_pane.h"
#include "backup/ui/tab_fields.h"
#include "platform/dos/arena.h"
#include "platform/win/shell.h"
#include "stowby_fixture.h"

namespace {

using stowby_test::StowbyTest;
using stowby_test::boxText;
using stowby_test::windowText;

// Loads the directory's children before walking them and returns null when none has the name. The
// comparison is exact, so names are given in upper case, as the tree holds them.
DirectoryNode* childNamed(DirectoryNode* directory, const std::string& name)
{
    directory->loadChildren(true);
    for (DirectoryNode* child = directory->getFirstChild(); child != nullptr; child = child->getNextSibling())
        if (child->getName() == name)
            return child;
    return nullptr;
}

// The caller holds no position for this walk, so the loop must not start another one over the same
// directory. Null means no file of that name.
FileNode* fileNamed(DirectoryNode* directory, const std::string& name)
{
    for (FileNode* file = directory->firstFile(); file != nullptr; file = directory->nextFile())
        if (file->getName() == name)
            return file;
    return nullptr;
}

// Both 0 and 3 from test() count as not selected, and other results as selected. The node must not
// be null. A DirectoryNode can be passed too, as is done for TAVIK.
bool selected(FileNode* node)
{
    const int result = node->test();
    return result != 0 && result != 3;
}

// Measures the font a window reports, in a memory DC of its own, so the window is not touched. A
// window that answers 0 uses the system font, which a new DC already holds.
TEXTMETRIC metricsOf(HWND window)
{
    const HDC dc = CreateCompatibleDC(0);
    const HGDIOBJ old = SelectObject(dc, static_cast<HGDIOBJ>(SendMessage(window, WM_GETFONT, 0, 0)));
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    // The font belongs to the window: it is taken out of the DC before the DC is deleted, and is
    // not deleted itself.
    SelectObject(dc, old);
    DeleteDC(dc);
    return metrics;
}

TEST_F(StowbyTest, AnUnlistedTapeDriveIsNotOfferedAndABackupNeedsANameAndBytes)
{
    // Replaces the fixture's table, which lists the simulated drive. It has to happen before
    // runProgram, as the warning is the first thing the steps wait for.
    write("drive_c/TAVIK/TAPEDRV.DAT", "1\"OTHER   MODEL           \"8\n");
    // The name sorts ahead of the other folders, which makes it item 1 of the tree, right below
    // the root.
    write("drive_c/AEMPTY/NIL.TXT", "");
    then("the warning", [this] { return boxSays("cannot be used because the tape drive you wish to use is not supported"); },
         [this] {
             // The vendor is padded to eight characters, hence the three spaces after TAVIK.
             EXPECT_NE(boxText(activeBox()).find("TAVIK   SIM TAPE"), std::string::npos) << boxText(activeBox());
             answer(IDOK);
         });
    then("the main window", [this] { return frameReady(); }, [this] {
        DeviceComboBox* box = frame()->getDeviceComboBox();
        // Without a usable tape drive the DOS path is the only entry; it is selected from the
        // start and its field is visible.
        EXPECT_EQ(box->count(), 1);
        EXPECT_TRUE(box->isDosPathSelected());
        EXPECT_TRUE(IsWindowVisible(frame()->getDosPathEdit()->hwnd()));
        // Only a folder of empty files tagged.
        clickListItem(frame()->getDriveListBox()->hwnd(), 0);
        // Space takes the tag off the whole drive, so that the next steps can tag one folder
        // alone.
        session_.key(VK_SPACE);
    });
    then("the folder of empty files", [this] { clickListItem(frame()->getFolderListBox()->hwnd(), 1); });
    then("tagged", [this] {
        EXPECT_EQ(frame()->getFolderListBox()->getSelectedDirectory()->getName(), "AEMPTY");
        session_.key(VK_SPACE);
        // Started with neither name nor path filled in: the name is what the program asks for
        // first.
        startOperation();
    });
    then("the name asked for", [this] { return boxSays("This backup has not been assigned a name."); },
         [this] { answer(IDOK); });
    then("the name", [this] { return frameReady(); }, [this] {
        // The refusal puts the focus in the name field, so the name is typed without a click.
        EXPECT_EQ(GetFocus(), frame()->getNameEdit()->hwnd());
        session_.type("NOTHING");
        session_.clickCenter(frame()->getDosPathEdit()->hwnd());
        session_.type("e:\\sets");
        startOperation();
    });
    // NIL.TXT is tagged but has no bytes, and the program treats that like having no files at all.
    then("nothing to back up", [this] { return boxSays("There are no files marked to be backed up."); },
         [this] { answer(IDOK); });
    then("restore mode without backups", [this] { return frameReady(); }, [this] { menu('U', "r"); });
    then("the offer to search", [this] { return boxSays("There are no backups available for browsing."); },
         [this] { answer(IDNO); });
    then("exit", [this] { return frameReady(); }, [this] {
        // Declining the search leaves the program in restore mode with an empty drive list, not
        // back in backup mode.
        EXPECT_EQ(frame()->getMode(), FileManFrame::eRestoreMode);
        EXPECT_EQ(frame()->getDriveListBox()->count(), 0);
        menu('F', "x");
    });
    runProgram();
    EXPECT_FALSE(std::filesystem::exists(host("drive_e/SETS/NOTHING.001")));
}

TEST_F(StowbyTest, DroppedFilesReplaceTheSelectionAndShiftTabWrapsToTheLastField)
{
    makeData();
    then("the tab order", [this] { return frameReady(); }, [this] {
        // The drive list has the focus at the start, so Shift+Tab has to wrap round to the file
        // list. Each focus is checked in the step after its key, once the program has handled it.
        EXPECT_EQ(GetFocus(), frame()->getDriveListBox()->hwnd());
        session_.key(VK_TAB, host::Shift);
    });
    then("back to the first field", [this] {
        EXPECT_EQ(GetFocus(), frame()->getFileListBox()->hwnd());
        session_.key(VK_TAB);
    });
    then("files dropped", [this] {
        EXPECT_EQ(GetFocus(), frame()->getDriveListBox()->hwnd());
        EXPECT_FALSE(frame()->isDirty());
        // Three cases in one drop: an existing file in lower case, a path that does not exist and
        // a whole drive. No tag has changed yet, so the drop is taken without a question. The next
        // step needs the main window active, so a message about the missing path would hold it up
        // until the test fails.
        win::dropFiles(frame()->hwnd(), {"c:\\data\\sub\\table.bin", "C:\\NOPE\\GONE.TXT", "D:\\"}, POINT{300, 300});
    });
    then("the selection of the drop", [this] { return frameReady() && frame()->isDirty(); }, [this] {
        DriveList* list = frame()->getDriveList();
        // Drives are numbered from A as 0, which makes C 2 and D 3.
        DriveEntry* c = list->findDrive(2);
        DriveEntry* d = list->findDrive(3);
        ASSERT_NE(c, nullptr);
        ASSERT_NE(d, nullptr);
        // D: was dropped whole and has state 1; C: holds just one selected file, so it is only
        // required not to be 0.
        EXPECT_EQ(d->getTagState(), 1);
        EXPECT_NE(c->getTagState(), 0);
        DirectoryNode* data = childNamed(c->getRoot(), "DATA");
        ASSERT_NE(data, nullptr);
        DirectoryNode* sub = childNamed(data, "SUB");
        ASSERT_NE(sub, nullptr);
        EXPECT_TRUE(selected(fileNamed(sub, "TABLE.BIN")));
        EXPECT_FALSE(selected(fileNamed(data, "BIG.DAT")));
        // TAVIK was not part of the drop, so it shows that the earlier selection was replaced and
        // not added to.
        EXPECT_FALSE(selected(childNamed(c->getRoot(), "TAVIK")));
        // Once tags changed, a drop asks first; No keeps the selection.
        win::dropFiles(frame()->hwnd(), {"C:\\DATA\\BIG.DAT"}, POINT{300, 300});
    });
    then("the question before a drop", [this] { return boxSays("via drag and drop will replace"); },
         [this] { answer(IDNO); });
    then("exit", [this] { return frameReady(); }, [this] {
        DirectoryNode* data = childNamed(frame()->getDriveList()->findDrive(2)->getRoot(), "DATA");
        // The same two files as before the question: BIG.DAT would be selected had the refused
        // drop gone through.
        EXPECT_FALSE(selected(fileNamed(data, "BIG.DAT")));
        EXPECT_TRUE(selected(fileNamed(childNamed(data, "SUB"), "TABLE.BIN")));
        menu('F', "x");
    });
    runProgram();
}

TEST_F(StowbyTest, AFontSizeIsInPixelsForTheFrameAndItsPanesAlike)
{
    then("the main window", [this] { return frameReady(); }, [this] {
        // The frame's bold font and the device box's are both "size 10": one face, the sans
        // face's smallest (a 14-pixel cell), neither a 10-pixel face nor a 10-point one.
        const TEXTMETRIC fields = metricsOf(frame()->getDosPathEdit()->hwnd());
        const TEXTMETRIC devices = metricsOf(frame()->getDeviceComboBox()->hwnd());
        EXPECT_EQ(14, fields.tmHeight);
        EXPECT_EQ(fields.tmHeight, devices.tmHeight);
        // Two faces can share a height, so the average width is compared as well.
        EXPECT_EQ(fields.tmAveCharWidth, devices.tmAveCharWidth);
        EXPECT_EQ(FW_BOLD, devices.tmWeight);
        // Size 16 is a 16-pixel cell, so a name fits its column.
        EXPECT_EQ(16, metricsOf(frame()->getFileListBox()->hwnd()).tmHeight);
        menu('F', "x");
    });
    runProgram();
}

TEST_F(StowbyTest, ABackupStoppedInAFileReportsItAndRunsNoVerifyPass)
{
    // The big file is larger than usual to keep the backup inside it while the steps pause, resume
    // and stop it.
    makeData(400000);
    WritePrivateProfileString("Backup", "WriteLog", "1", "PANORA.INI");
    std::string report;
    tagDataFolder();
    then("the name", [this] {
        nameBackup("HALTED");
    });
    chooseComboEntry("the DOS path entry", [this] { return frame()->getDeviceComboBox()->hwnd(); }, 0);
    then("the path and the verify pass", [this] { return IsWindowVisible(frame()->getDosPathEdit()->hwnd()); }, [this] {
        session_.clickCenter(frame()->getDosPathEdit()->hwnd());
        session_.type("e:\\sets");
        session_.clickCenter(frame()->getVerifyBox()->hwnd());
        startOperation();
    });
    // The dialog does not exist before the run, so current() is checked first. The pane gives the
    // bare name in lower case, while the report has the full path in upper case. Button 1909
    // pauses.
    then("pause in the big file", [] {
        return ProgressDlg::current() != nullptr && ProgressDlg::current()->getPane()->getFile() == "big.dat";
    }, [this] { press(ProgressDlg::current()->hwnd(), 1909); });
    then("stop while paused", [] { return ProgressDlg::current()->getRunState() == ProgressDlg::ePaused; }, [this] {
        // The same button now resumes the run, and its label says so.
        EXPECT_EQ(windowText(GetDlgItem(ProgressDlg::current()->hwnd(), 1909)), "&Resume");
        press(ProgressDlg::current()->hwnd(), IDCANCEL);
    });
    then("no to the abort", [this] { return boxSays("Do you really wish to abort the operation?"); }, [this] { answer(IDNO); });
    // Answering No must bring the progress dialog back as it was. The step waits for it to be
    // active again, then checks that the run is still paused before resuming.
    then("still paused; resume", [] {
        return ProgressDlg::current() != nullptr && GetActiveWindow() == ProgressDlg::current()->hwnd();
    }, [this] {
        EXPECT_EQ(ProgressDlg::current()->getRunState(), ProgressDlg::ePaused);
        press(ProgressDlg::current()->hwnd(), 1909);
    });
    // Waits for the running state, so the second stop is asked for during a run and the first one
    // during a pause.
    then("stop once more", [] {
        return ProgressDlg::current() != nullptr && GetActiveWindow() == ProgressDlg::current()->hwnd() &&
               ProgressDlg::current()->getRunState() == ProgressDlg::eRunning;
    }, [this] { press(ProgressDlg::current()->hwnd(), IDCANCEL); });
    then("yes to the abort", [this] { return boxSays("Do you really wish to abort the operation?"); }, [this] { answer(IDYES); });
    closeSummary(&report);
    then("exit", [this] { return frameReady(); }, [this] { menu('F', "x"); });
    runProgram();

    // The cancel line names the file being read, and the totals follow it directly.
    EXPECT_EQ(report.rfind("Backup Report - HALTED\n\nOperation cancelled by user during:  C:\\DATA\\BIG.DAT\n"
                           "Total Size:\t",
                           0),
              0u)
        << report;
    EXPECT_NE(report.find("\nFailure Files:\t"), std::string::npos) << report;
    EXPECT_NE(report.find("\nBusy Files:\t"), std::string::npos) << report;
    // The verify box was clicked before the start, so the missing heading shows that the abort
    // cancelled the verify pass too.
    EXPECT_EQ(report.find("Verify Report"), std::string::npos) << report;
    // The log is written because WriteLog was set, even though the run was cancelled.
    EXPECT_NE(read("drive_c/STOWBY.LOG").find("Backup"), std::string::npos);
}

TEST_F(StowbyTest, AMinimizedRunIsStoppedFromItsCentredProgressDialog)
{
    makeData(400000);
    WritePrivateProfileString("Backup", "MinimizeWhileRunning", "1", "PANORA.INI");
    std::string report;
    tagDataFolder();
    then("the name", [this] { nameBackup("SMALLER"); });
    chooseComboEntry("the DOS path entry", [this] { return frame()->getDeviceComboBox()->hwnd(); }, 0);
    then("the path", [this] { return IsWindowVisible(frame()->getDosPathEdit()->hwnd()); }, [this] {
        session_.clickCenter(frame()->getDosPathEdit()->hwnd());
        session_.type("e:\\sets");
        startOperation();
    });
    then("the progress in the big file", [] {
        return ProgressDlg::current() != nullptr && ProgressDlg::current()->getPane()->getFile() == "big.dat";
    }, [this] {
        // The frame is an icon during the run, so the dialog is measured against the screen. The
        // offset is half of what the dialog leaves free: one 300 pixels wide on a 640-pixel screen
        // would start at 170.
        EXPECT_TRUE(IsIconic(frame()->hwnd()));
        RECT r{};
        GetWindowRect(ProgressDlg::current()->hwnd(), &r);
        const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
        EXPECT_EQ(r.left, (screenW - (r.right - r.left)) / 2);
        EXPECT_EQ(r.top, (screenH - (r.bottom - r.top)) / 2);
        press(ProgressDlg::current()->hwnd(), IDCANCEL);
    });
    then("yes to the abort", [this] { return boxSays("Do you really wish to abort the operation?"); }, [this] { answer(IDYES); });
    closeSummary(&report);
    then("exit", [this] { return frameReady(); }, [this] {
        // The frame has to be restored by the end of the run, also after an abort.
        EXPECT_FALSE(IsIconic(frame()->hwnd()));
        menu('F', "x");
    });
    runProgram();
    EXPECT_EQ(report.rfind("Backup Report - SMALLER\n\nOperation cancelled by user during:  C:\\DATA\\BIG.DAT\n", 0), 0u)
        << report;
}

TEST_F(StowbyTest, WithoutConventionalMemoryForTheTapeBufferTheProgramSaysSoAndEnds)
{
    std::vector<uint16_t> taken;
    // Takes the largest free block whole on each pass, until no block of 16384 bytes is left.
    // Smaller pieces stay free, so memory is short but not gone. A segment of 0 means the
    // allocation failed, and the test stops there.
    while (dos::arena().largestFree() >= 16384) {
        const uint16_t segment = dos::arena().allocate(dos::arena().largestFree());
        ASSERT_NE(segment, 0);
        taken.push_back(segment);
    }
    bool frameSeen = false;
    then("the message", [this] { return boxSays("There is not enough free conventional memory to run TavikSCSI Backup."); },
         [this, &frameSeen] {
             // Recorded while the message is open, to show that the check comes before the main
             // window is made. Afterwards the program has ended and the question could not be
             // asked.
             frameSeen = frame() != nullptr;
             answer(IDOK);
         });
    runProgram();
    EXPECT_FALSE(frameSeen);
    // The test took these blocks itself, so it gives them back for whatever runs next in the
    // process.
    for (const uint16_t segment : taken)
        dos::arena().release(segment);
}

}  // namespace
