#pragma once
// A small simulated PC for the backup program's panes and dialogs: a headless desktop,
// DOS drives on folders of one temporary directory, the selection model, the program's
// resources and a main frame that hosts the panes and answers their clicks and commands
// the way the program's frame does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backup/engine/directory_node.h"
#include "backup/engine/dos_date_text.h"
#include "backup/engine/drive_list.h"
#include "backup/ui/drive_list_box.h"
#include "backup/ui/file_list_box.h"
#include "backup/ui/folder_list_box.h"
#include "backup/ui/pane_host.h"
#include "platform/dlls/vantrol/vantrol.h"
#include "platform/dos/clock.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/interrupts.h"
#include "platform/host/session.h"
#include "platform/win/resources.h"
#include "support/virtual_clock.h"

namespace ui_test {

constexpr int kDriveListId = 300, kFolderListId = 301, kFileListId = 302;

// One tape drive that a table of "TAVIK   SIM TAPE" lists, at 0:3, and one it does not, at 0:4.
constexpr char kTapePc[] = R"([ASPI]
Manager = Test ASPI

[Adapter 0]
Name = FIRST BUS

[Target 0:3]
Kind = tape
Vendor = TAVIK
Product = SIM TAPE
Image = a.tap

[Target 0:4]
Kind = tape
Vendor = OTHER
Product = UNKNOWN DRIVE
Image = b.tap
)";

// The frame of the tests: drive list at the top, folder tree at the left, file list at the
// right; a click on a tag box toggles what the item stands for, as the program's does.
class PaneFrame : public zAppFrame, public PaneHost {
public:
    explicit PaneFrame(DriveList* list)
        : zAppFrame(nullptr, new zSizer(0, 0, 640, 400), WS_OVERLAPPEDWINDOW, "Panes"), driveList(list)
    {
        setMainFrame(this);
        drives = std::make_unique<DriveListBox>(this, new zSizer(4, 4, 300, 60), WS_CHILD | WS_VISIBLE,
                                                kDriveListId, false, list);
        DriveEntry* drive = list->getCurrentDrive();
        folders = std::make_unique<FolderListBox>(this, new zSizer(4, 68, 220, 300), WS_CHILD | WS_VISIBLE,
                                                  kFolderListId, drive, list);
        makeFileList();
        drives->fill(false);
        folders->fill();
        files->setDirectory(folders->getSelectedDirectory());
        show();
    }
    ~PaneFrame() override { setMainFrame(nullptr); }

    // The file list is made again when the view options change, as the program does.
    void makeFileList()
    {
        DirectoryNode* shown = files ? files->getDirectory() : nullptr;
        files.reset();
        files = std::make_unique<FileListBox>(driveList->getCurrentDrive(), shown, this,
                                              new zSizer(228, 68, 400, 300), kFileListId);
        ShowWindow(files->hwnd(), SW_SHOW);
    }

    zWindow* frameWindow() override { return this; }
    void moveFocus(zWindow* focused, int step) override { focusSteps.push_back({focused, step}); }
    void setTreeWidth(int x) override { treeWidth = x; }

    int dispatch(zEvent* e) override
    {
        if (e->msg() == WM_DRAWITEM || e->msg() == WM_MEASUREITEM || e->msg() == WM_COMPAREITEM)
            return routeOwnerDraw(this, e);
        if (e->msg() == WM_COMMAND) return onCommand(static_cast<UINT>(e->parm1()), e->hiParam2());
        return zAppFrame::dispatch(e);
    }

    int onCommand(UINT id, WORD code)
    {
        if (id == kCommandTag || id == kCommandUntag) {
            commands.push_back(id);
            return 1;
        }
        if (id == kFolderListId && code == LBN_SELCHANGE) {
            if (folders->hitTagBox()) {
                DirectoryNode* node = folders->getSelectedDirectory();
                folders->tagBranch(!isSelectedResult(node->test()));
                driveList->getCurrentDrive()->setTagState(static_cast<uint16_t>(driveList->getCurrentDrive()->getRoot()->test()));
                drives->invalidate();
            }
            files->setDirectory(folders->getSelectedDirectory());
            return 1;
        }
        if (id == kFileListId && code == LBN_SELCHANGE) {
            if (files->hitTagBox()) {
                files->tagSelection(kTagToggle);
                folders->repaintPath(files->getDirectory());
                drives->invalidate();
            }
            return 1;
        }
        if (notified) notified(id, code);
        return 0;
    }
    std::function<void(UINT, WORD)> notified;

    DriveList* driveList;
    std::unique_ptr<DriveListBox> drives;
    std::unique_ptr<FolderListBox> folders;
    std::unique_ptr<FileListBox> files;
    std::vector<UINT> commands;
    std::vector<std::pair<zWindow*, int>> focusSteps;
    int treeWidth = -1;
};

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavik-ui-XXXXXX").string();
        root = mkdtemp(pattern.data());
        dos::resetDrives();
        dos::resetInterrupts();
        test_support::setVirtualClock(1996, 3, 15, 10, 41);
        ASSERT_TRUE(initSelectionModel());
        VTREGISTERDEFAULTS();
    }
    void TearDown() override
    {
        VTRELEASEDEFAULTS();
        termSelectionModel();
        dos::clock().followHost();
        dos::resetDrives();
        dos::resetInterrupts();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    void mount(char letter, dos::DriveKind kind, const std::string& label = "")
    {
        const std::filesystem::path dir = root / std::string(1, letter);
        std::filesystem::create_directories(dir);
        dos::MountOptions options;
        options.attributes = dos::AttributeStore::sideFile;
        ASSERT_TRUE(dos::drives().mount(letter, dir.string(), kind, label, options));
    }
    // A file written through DOS, stamped 15 March 1996 at 10:41 plus `minutes`.
    void writeFile(const std::string& dosPath, size_t bytes, unsigned minutes = 0)
    {
        const int handle = dos::sopen(dosPath, dos::oWrOnly | dos::oCreat | dos::oBinary, dos::shDenyNO);
        ASSERT_GE(handle, 0) << dosPath;
        const std::string content(bytes, 'x');
        dos::write(handle, content.data(), static_cast<unsigned>(content.size()));
        uint16_t date = 0, time = 0;
        packDosDateTime(15, 3, 1996, 10 + (41 + minutes) / 60, (41 + minutes) % 60, 0, &date, &time);
        dos::setFileTime(handle, date, time);
        dos::close(handle);
    }
    void makeDir(const std::string& dosPath) { ASSERT_EQ(0, dos::mkdir(dosPath)); }

    // Steps run once the modal dialog with that caption waits for input.
    void inDialog(const char* caption, std::function<void(HWND)> steps)
    {
        session.script().then([this, caption, steps] {
            const HWND dialog = session.find(caption);
            ASSERT_NE(0, dialog) << caption;
            steps(dialog);
        });
    }
    void click(HWND dialog, int id)
    {
        session.clickCenter(GetDlgItem(dialog, id));
        session.pump();
    }

    // Loads the current drive's root, every file untagged to begin with.
    std::unique_ptr<DriveList> liveList()
    {
        auto list = std::make_unique<DriveList>();
        DriveEntry* drive = list->getCurrentDrive();
        drive->loadRoot(false, 0);
        drive->getRoot()->deselect(false);
        drive->setTagState(0);
        return list;
    }

    host::Session session{640, 480};
    zApp app{win::moduleInstance("STOWBY")};
    std::filesystem::path root;
};

// The client rectangle of an item of a list.
inline RECT itemRect(zWindow& list, int index)
{
    RECT r{};
    list.send(LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    return r;
}

}  // namespace ui_test
