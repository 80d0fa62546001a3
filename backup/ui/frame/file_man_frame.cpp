/*
 * Runs the main window, where the user tags drives, folders and files and starts a backup, restore
 * or verify. The tree behind the panes is driveList_, built from the disks in backup mode and from
 * the selected set's catalog otherwise. The panes point into that tree, so they are emptied before
 * it is deleted and filled again once a new one is loaded. A change of mode also discards the
 * fields of the options bar and the tab order and builds both anew. dirty_ records that tags have
 * changed, and a drop of files asks before it discards them.
 */
#include "backup/ui/frame/file_man_frame.h"

#include <cctype>
#include <cstring>

#include "backup/engine/backup_device.h"
#include "backup/engine/catalog_directory.h"
#include "backup/engine/catalog_file.h"
#include "backup/engine/device_list.h"
#include "backup/engine/directory_node.h"
#include "backup/engine/drive_list.h"
#include "backup/engine/file_node.h"
#include "backup/engine/tape_device.h"
#include "backup/ui/button_bar.h"
#include "backup/ui/criteria_dialogs.h"
#include "backup/ui/device_combo_box.h"
#include "backup/ui/drive_list_box.h"
#include "backup/ui/file_list_box.h"
#include "backup/ui/folder_list_box.h"
#include "backup/ui/item_drawing.h"
#include "backup/ui/partial_details_dialog.h"
#include "backup/ui/set_list_box.h"
#include "backup/ui/split_pane.h"
#include "backup/ui/tab_fields.h"
#include "backup/ui/summary_dialogs.h"
#include "backup/ui/texts.h"
#include "backup/ui/view_options.h"
#include "backup/ui/frame/backup_search_dlg.h"
#include "backup/ui/frame/frame_ids.h"
#include "backup/ui/frame/stowby_settings.h"
#include "backup/ui/frame/tape_dialogs.h"
#include "platform/dos/text_case.h"
#include "platform/rwtools/rwcregexp.h"
#include "uikit/owner_lists.h"
#include "uikit/status_line.h"

namespace {

constexpr char kHelpFile[] = "ZIZARIDI.HLP";
constexpr int kFrameWidth = 640;
constexpr int kFrameHeight = 480;
constexpr int kBarHeight = 28;
constexpr int kOptionsHeight = 135;
constexpr int kTreeWidth = 210;

// A tab slot may be empty, and the window in one may be hidden or disabled; only a window that
// passes all four tests can take the focus.
bool isShownAndEnabled(zWindow* window)
{
    return window != nullptr && IsWindow(window->hwnd()) && IsWindowVisible(window->hwnd()) &&
           IsWindowEnabled(window->hwnd());
}

}  // namespace

// The cast gives null when no main frame is set and also when it is of another class, so callers
// must test the result.
FileManFrame* FileManFrame::mainFrame()
{
    return dynamic_cast<FileManFrame*>(PaneHost::mainFrame());
}

// Builds the parts in the order they depend on each other: the frame registers itself before any
// child exists, and the disk tree is loaded before the lists that take currentDrive_ and
// driveList_. The window is centred on the screen, so at 800 by 600 its corner lies at 80, 60.
FileManFrame::FileManFrame()
    : zAppFrame(nullptr,
                new zSizer((GetSystemMetrics(SM_CXSCREEN) - kFrameWidth) / 2,
                           (GetSystemMetrics(SM_CYSCREEN) - kFrameHeight) / 2, kFrameWidth, kFrameHeight),
                WS_OVERLAPPEDWINDOW, loadText(32) != nullptr ? loadText(32) : "")
{
    clearTabOrder();
    PaneHost::setMainFrame(this);
    if (zApp::current() != nullptr)
        zApp::current()->rootWindow(this);
    icon_ = std::make_unique<zIcon>(zResId("fileManIcon"));
    icon(icon_.get());
    installMenu(kBackupMenu);
    DragAcceptFiles(hwnd(), TRUE);
    loadPreferences();
    boldFont_ = std::make_unique<zFont>(createPaneFont(10, true), true);
    loadDiskTree(true);
    deviceList_ = new DeviceList();

    statusLine_ = new StatusLine(this, new zGravSizer(zGravBottom, sizer(), 0, kBarHeight));
    statusLine_->setupHilite(this, 0, nullptr);
    toolbar_ = new MainButtonBar(this, new zGravSizer(zGravTop, sizer(), 0, kBarHeight), statusLine_, mode_);
    optionsBar_ = new OptionsBar(this, new zGravSizer(zGravTop, sizer(), 0, kOptionsHeight), statusLine_);
    folderBox_ = new FolderListBox(this, new zGravSizer(zGravLeft, sizer(), kTreeWidth, 0),
                                   WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_BORDER, kFolderListId, currentDrive_, driveList_);
    splitPane_ = new SplitPane(this, new zGravSizer(zGravLeft, sizer(), SplitPane::kWidth, 0), this);
    fileBox_ = new FileListBox(currentDrive_, currentDrive_ != nullptr ? currentDrive_->getRoot() : nullptr, this,
                               new zGravSizer(zGravCenter, sizer()), kFileListId);
    // One notification serves both a click on the row and a click on its tag box; hitTagBox()
    // tells them apart, and only the second changes tags.
    folderBox_->setNotify(LBN_SELCHANGE, [this](zEvent*) {
        selectFolder(folderBox_->hitTagBox());
        return 1;
    });
    fileBox_->setNotify(LBN_SELCHANGE, [this](zEvent*) {
        selectFile(fileBox_->hitTagBox());
        return 1;
    });
    fileBox_->show();
    sizer()->layoutChildren();
    buildOptionsPanel();
    addTabStop(folderBox_);
    addTabStop(fileBox_);
    fillPanes();
    syncViewButtons();
    show();
    // IsWindowVisible is false for a child while its parent is hidden, so the search for the first
    // usable tab stop has to come after show().
    for (zWindow* slot : tabOrder_)
        if (isShownAndEnabled(slot)) {
            SetFocus(slot->hwnd());
            break;
        }
    updateStatusLine();
    warnUnsupportedDrives();
}

// Whatever points into the tree goes first: the option fields and the two lists are removed before
// driveList_, and the device box before deviceList_. The main frame pointer is cleared only if it
// still names this frame.
FileManFrame::~FileManFrame()
{
    if (helpUsed_)
        WinHelp(hwnd(), kHelpFile, HELP_QUIT, 0);
    clearOptionsFields();
    delete fileBox_;
    fileBox_ = nullptr;
    delete folderBox_;
    folderBox_ = nullptr;
    delete driveList_;
    driveList_ = nullptr;
    delete deviceList_;
    deviceList_ = nullptr;
    if (PaneHost::mainFrame() == this)
        PaneHost::setMainFrame(nullptr);
}

// The new menu is attached to the window before menu_ lets go of the old one, so the window is not
// left with a destroyed menu. The status line must be hooked up again for each new menu; the first
// call comes before it exists, and the constructor then does the hooking itself.
void FileManFrame::installMenu(const char* name)
{
    auto menu = std::make_unique<zMenu>(this, zResId(name));
    this->menu(menu.get());
    menu_ = std::move(menu);
    if (statusLine_ != nullptr)
        statusLine_->setupHilite(this, 0, nullptr);
}

void FileManFrame::clearTabOrder()
{
    for (zWindow*& slot : tabOrder_)
        slot = nullptr;
}

// Takes the first free slot, so the order of the calls is the order in which Tab visits the
// windows. A window that finds no free slot is not added.
void FileManFrame::addTabStop(zWindow* window)
{
    for (zWindow*& slot : tabOrder_)
        if (slot == nullptr) {
            slot = window;
            return;
        }
}

// The sign of step gives the direction. Slots that are empty, hidden or disabled are passed over,
// and a window that is not in the tab order leaves the focus where it is.
void FileManFrame::moveFocus(zWindow* focused, int step)
{
    int at = -1;
    for (int i = 0; i < kTabSlots; ++i)
        if (tabOrder_[i] == focused)
            at = i;
    if (at < 0)
        return;
    for (int n = 1; n < kTabSlots; ++n) {
        // In C++ the remainder keeps the sign of the left operand, so the sum is brought back into
        // range by a second remainder. With ten slots, one step back from slot 0 gives -1, then 9.
        const int slot = ((at + step * n) % kTabSlots + kTabSlots) % kTabSlots;
        if (isShownAndEnabled(tabOrder_[slot])) {
            SetFocus(tabOrder_[slot]->hwnd());
            break;
        }
    }
    updateStatusLine();
}

// Only the width is set; the height stays 0 as in the constructor, and the new layout moves the
// neighbouring panes to fit.
void FileManFrame::setTreeWidth(int x)
{
    if (folderBox_ == nullptr || folderBox_->sizer() == nullptr)
        return;
    folderBox_->sizer()->setSize(x, 0);
    sizer()->layoutChildren();
}

// Makes the panes drop their pointers to drives and nodes. Both tree loaders call this before they
// delete driveList_, because a repaint after that would otherwise reach freed nodes.
void FileManFrame::emptyPanes()
{
    if (fileBox_ != nullptr)
        fileBox_->setDrive(nullptr, nullptr);
    if (folderBox_ != nullptr) {
        folderBox_->setDrive(nullptr, nullptr);
        folderBox_->clear();
    }
    if (driveBox_ != nullptr)
        driveBox_->clear();
}

// Replaces the tree with one of the disks. The drive DOS is on becomes current, or the first in
// the list if there is none; with no drives at all currentDrive_ stays null. Only the current
// drive's root is read here, other drives get theirs when they are chosen or dropped on. Callers
// fill the panes afterwards.
void FileManFrame::loadDiskTree(bool tagCurrentDrive)
{
    emptyPanes();
    delete driveList_;
    driveList_ = new DriveList();
    DriveList::makeCurrent(driveList_);
    currentDrive_ = driveList_->getCurrentDrive();
    if (currentDrive_ == nullptr)
        currentDrive_ = driveList_->first();
    if (currentDrive_ == nullptr)
        return;
    // A drop passes false, so that in the end only the dropped items are tagged.
    if (tagCurrentDrive)
        currentDrive_->setTagState(1);
    currentDrive_->loadRoot(true, 0);
    if (DirectoryNode* root = currentDrive_->getRoot()) {
        if (tagCurrentDrive)
            root->select(true);
        else
            root->deselect(true);
    }
}

// Replaces the tree with the contents of a set and records the set in setCatalog_, which selectSet
// and searchBackups compare with the selection to see whether a reload is due. Null gives an empty
// list and no current drive.
void FileManFrame::loadSetTree(CatalogFile* catalog)
{
    emptyPanes();
    delete driveList_;
    driveList_ = nullptr;
    currentDrive_ = nullptr;
    setCatalog_ = catalog;
    // Without a set the list is empty: there is nothing to restore or verify.
    driveList_ = new DriveList(catalog);
    if (catalog == nullptr)
        return;
    DriveList::makeCurrent(driveList_);
    currentDrive_ = driveList_->first();
    if (currentDrive_ != nullptr)
        driveList_->setCurrentDrive(currentDrive_);
    // Every drive of the set starts tagged, so the whole set is chosen until the user removes
    // something. Only the first drive's root is loaded below; selectDrive loads the others and
    // applies this tag state to them.
    for (DriveEntry* drive = driveList_->first(); drive != nullptr; drive = driveList_->next())
        drive->setTagState(1);
    if (currentDrive_ != nullptr) {
        currentDrive_->loadRoot(true, 0);
        if (DirectoryNode* root = currentDrive_->getRoot())
            root->select(true);
    }
}

// Hands the current tree to whichever panes exist. It has to follow each loadDiskTree or
// loadSetTree, since those leave the panes empty.
void FileManFrame::fillPanes()
{
    if (driveBox_ != nullptr) {
        driveBox_->setDriveList(driveList_);
        driveBox_->fill(true);
    }
    if (folderBox_ != nullptr) {
        folderBox_->setDrive(currentDrive_, driveList_);
        folderBox_->fill();
    }
    if (fileBox_ != nullptr)
        fileBox_->setDrive(currentDrive_, currentDrive_ != nullptr ? currentDrive_->getRoot() : nullptr);
}

// Makes a new file list for changed view details, carrying over the drive, directory, sizer and
// place in the tab order. The old window is destroyed, so its notification handler has to be set
// again on the new one.
void FileManFrame::rebuildFileList()
{
    DriveEntry* drive = fileBox_ != nullptr ? fileBox_->getDrive() : currentDrive_;
    DirectoryNode* directory = fileBox_ != nullptr ? fileBox_->getDirectory() : nullptr;
    zSizer* place = fileBox_ != nullptr ? fileBox_->sizer() : nullptr;
    const bool wasTabStop = fileBox_ != nullptr;
    // The slot must be emptied before the delete, or moveFocus would find a pointer to a destroyed
    // window.
    for (zWindow*& slot : tabOrder_)
        if (slot == fileBox_)
            slot = nullptr;
    if (fileBox_ != nullptr) {
        // The sizer is reused by the new list, so the old list must give it up before it is
        // deleted.
        fileBox_->forgetSizer();
        delete fileBox_;
    }
    fileBox_ = new FileListBox(drive, directory, this, place != nullptr ? place : new zGravSizer(zGravCenter, sizer()),
                               kFileListId);
    fileBox_->setNotify(LBN_SELCHANGE, [this](zEvent*) {
        selectFile(fileBox_->hitTagBox());
        return 1;
    });
    sizer()->layoutChildren();
    fileBox_->show();
    if (wasTabStop) {
        bool placed = false;
        // The new list goes into the first empty slot, which is the one just cleared as long as
        // the slots before it are filled. With the folder list in slot 0 and the file list in slot
        // 1, it returns to slot 1.
        for (zWindow*& slot : tabOrder_)
            if (slot == nullptr && !placed) {
                slot = fileBox_;
                placed = true;
            }
    }
}

// Brings the toolbar and menu marks in line with ViewOptions. The sort commands must be numbered
// in the order of the sort keys 0 to 3, because key is added to kCmdSortByName; the command
// handler subtracts it again.
void FileManFrame::syncViewButtons()
{
    if (toolbar_ == nullptr)
        return;
    ViewOptions& view = ViewOptions::current();
    toolbar_->setButtonDown(kCmdNameOnly, !view.anyDetails(), true);
    toolbar_->setButtonDown(kCmdAllDetails, view.allDetails(), true);
    for (uint16_t key = 0; key < 4; ++key)
        toolbar_->setButtonDown(kCmdSortByName + key, view.getSortKey() == key, true);
    if (menu_ != nullptr) {
        menu_->check(kCmdNameOnly, !view.anyDetails());
        menu_->check(kCmdAllDetails, view.allDetails());
        for (uint16_t key = 0; key < 4; ++key)
            menu_->check(kCmdSortByName + key, view.getSortKey() == key);
        menu_->check(kCmdReverseSort, view.isReversed());
    }
}

// helpUsed_ makes the destructor send HELP_QUIT, so Help is told to close only if this window has
// called it.
void FileManFrame::helpCommand(UINT command, DWORD data)
{
    helpUsed_ = 1;
    WinHelp(hwnd(), kHelpFile, command, data);
}

void FileManFrame::expandCommand(UINT id)
{
    if (currentDrive_ == nullptr || folderBox_ == nullptr)
        return;
    // With the medium gone or changed the folder nodes may be out of date, so nothing is expanded;
    // selectDrive reloads or refills as needed, and the user can repeat the command.
    if (currentDrive_->checkMedia() != eEngineOk) {
        selectDrive(false);
        return;
    }
    switch (id) {
    case kCmdExpandOne: folderBox_->expandOneLevel(); break;
    case kCmdExpandBranch: folderBox_->expandBranch(); break;
    case kCmdExpandAll: folderBox_->expandAll(); break;
    default: folderBox_->collapseBranch(); break;
    }
}

// Every change of tags ends here. A tag in one pane can alter the marks of the others, as a file
// does for its folder and drive, so all of them are redrawn.
void FileManFrame::afterTagChange()
{
    dirty_ = 1;
    if (folderBox_ != nullptr)
        folderBox_->invalidate(false);
    if (fileBox_ != nullptr)
        fileBox_->invalidate(false);
    if (driveBox_ != nullptr)
        driveBox_->invalidate(false);
    if (setBox_ != nullptr)
        setBox_->invalidate(false);
    updateStatusLine();
}

// The pane with the focus decides what is tagged: the selected files, the whole current drive, or
// the selected branch. Any other focus, the set list included, falls through to the folder branch.
void FileManFrame::tagFocused(bool tag)
{
    const HWND focus = GetFocus();
    if (fileBox_ != nullptr && focus == fileBox_->hwnd()) {
        fileBox_->tagSelection(tag ? kTagSelect : kTagDeselect);
    } else if (driveBox_ != nullptr && focus == driveBox_->hwnd() && currentDrive_ != nullptr) {
        currentDrive_->setTagState(tag ? 1 : 0);
        if (folderBox_ != nullptr)
            folderBox_->tagRoot(tag);
    } else if (folderBox_ != nullptr) {
        folderBox_->tagBranch(tag);
    }
    afterTagChange();
}

// The mode decides what must be present: restore and verify need a selected set and offer a search
// if there is none, while backup needs a set name. validateStart runs only after that. A check
// that fails returns 0 and leaves dirty_ alone.
int FileManFrame::startOperation()
{
    if (mode_ != eBackupMode) {
        if (setBox_ == nullptr || setBox_->getSelectedSet() == nullptr) {
            if (MessageBox(hwnd(), loadText(133), kStowbySection, MB_ICONQUESTION | MB_YESNO) == IDYES)
                searchBackups();
            return 0;
        }
        if (!validateStart())
            return 0;
        const int result = startRestore(mode_ == eVerifyMode);
        // Cleared whatever the result, so a later drop does not ask about tags that have already
        // been used.
        dirty_ = 0;
        return result;
    }
    char name[64] = {};
    // Only whether the name is empty matters here, so cutting it at 63 characters does no harm.
    if (nameEdit_ != nullptr)
        GetWindowText(nameEdit_->hwnd(), name, sizeof name);
    if (name[0] == '\0') {
        MessageBox(hwnd(), loadText(146), kStowbySection, MB_ICONEXCLAMATION | MB_OK);
        if (nameEdit_ != nullptr)
            SetFocus(nameEdit_->hwnd());
        return 0;
    }
    if (!validateStart())
        return 0;
    const int result = startBackup();
    dirty_ = 0;
    return result;
}

// Returns 1 for each command it knows, even when there was nothing to do, and 0 for the rest so
// that they can be handled elsewhere.
int FileManFrame::command(zCommandEvt* event)
{
    const UINT id = event->cmd();
    switch (id) {
    // All five ids start the same thing: startOperation goes by mode_, not by the id.
    case kCmdEnter:
    case kCmdBegin:
    case kCmdBackup:
    case kCmdRestore:
    case kCmdVerify:
        startOperation();
        return 1;
    case kCmdExit:
        // Quitting this way does not pass through WM_CLOSE, where dispatch saves the options, so
        // they are saved here.
        saveOptions();
        PostQuitMessage(0);
        return 1;
    case kCmdExpandOne:
    case kCmdExpandBranch:
    case kCmdExpandAll:
    case kCmdCollapseBranch:
        expandCommand(id);
        return 1;
    case kCmdTagBranch:
    case kCmdUntagBranch:
        if (folderBox_ != nullptr)
            folderBox_->tagBranch(id == kCmdTagBranch);
        afterTagChange();
        return 1;
    case kCmdTag:
    case kCmdUntag:
        tagFocused(id == kCmdTag);
        return 1;
    case kCmdTagFiles:
    case kCmdUntagFiles:
    case kCmdToggleFiles:
    case kCmdClearFiles:
        if (fileBox_ != nullptr) {
            static const int kHow[] = {kTagSelect, kTagDeselect, kTagToggle, kTagClear};
            // The four file commands must have consecutive ids in the order of the table.
            // kCmdToggleFiles, two after kCmdTagFiles, picks entry 2, kTagToggle.
            fileBox_->tagSelection(kHow[id - kCmdTagFiles]);
        }
        afterTagChange();
        return 1;
    case kCmdCriteria:
        if (driveList_ != nullptr && driveList_->first() != nullptr) {
            SelectCriteriaDlg dialog(driveList_, this);
            if (dialog.run())
                afterTagChange();
        }
        return 1;
    case kCmdPartialDetails: {
        PartialDetailsDlg dialog(&ViewOptions::current(), this);
        if (dialog.run()) {
            rebuildFileList();
            syncViewButtons();
        }
        return 1;
    }
    case kCmdSplit:
        if (splitPane_ != nullptr)
            splitPane_->startDrag(false);
        return 1;
    case kCmdNameOnly:
    case kCmdAllDetails:
        ViewOptions::current().setAllDetails(id == kCmdAllDetails);
        // A change of details needs a new list window, whereas the sort commands below only give
        // the list its directory again.
        rebuildFileList();
        syncViewButtons();
        return 1;
    case kCmdSortByName:
    case kCmdSortByType:
    case kCmdSortBySize:
    case kCmdSortByDate:
        ViewOptions::current().setSortKey(static_cast<uint16_t>(id - kCmdSortByName));
        if (fileBox_ != nullptr)
            fileBox_->setDirectory(fileBox_->getDirectory());
        syncViewButtons();
        return 1;
    case kCmdReverseSort:
        ViewOptions::current().toggleReverse();
        if (fileBox_ != nullptr)
            fileBox_->setDirectory(fileBox_->getDirectory());
        syncViewButtons();
        return 1;
    case kCmdBackupInfo:
        if (setBox_ != nullptr && setBox_->getSelectedSet() != nullptr) {
            BackupInfoDlg dialog(setBox_->getSelectedSet(), deviceList_, this);
            dialog.run();
        }
        return 1;
    case kCmdAbout: {
        BackupAboutDialog dialog(this);
        dialog.run();
        return 1;
    }
    case kCmdHelpIndex: helpCommand(HELP_INDEX, 0); return 1;
    case kCmdHelpSearch: helpCommand(HELP_PARTIALKEY, 0); return 1;
    case kCmdHelpContents: helpCommand(HELP_CONTEXT, 1); return 1;
    case kCmdHelpMenus: helpCommand(HELP_CONTEXT, 2); return 1;
    case kCmdHelpTopics: helpCommand(HELP_CONTEXT, 3); return 1;
    case kCmdHelpGlossary: helpCommand(HELP_CONTEXT, 4); return 1;
    case kCmdToRestore:
    case kCmdToVerify:
    case kCmdToBackup:
        // Saved while mode_ still names the mode being left; setMode then removes the fields the
        // options come from.
        saveOptions();
        mode_ = id == kCmdToRestore ? eRestoreMode : id == kCmdToVerify ? eVerifyMode : eBackupMode;
        setMode(true);
        dirty_ = 0;
        return 1;
    case kCmdFormatTape: {
        FormatTapeDlg dialog(false, deviceList_, deviceBox_ != nullptr ? deviceBox_->getSelectedDevice() : nullptr, this);
        dialog.modal();
        // The user may have picked another device in the dialog, so the box is filled with that
        // one, and the DOS path fields are shown or hidden to match.
        if (deviceBox_ != nullptr)
            deviceBox_->fill(dialog.getDevice());
        showDosPathFields();
        return 1;
    }
    case kCmdRewindTape: {
        RewindTapeDlg dialog(deviceList_, deviceBox_ != nullptr ? deviceBox_->getSelectedDevice() : nullptr, this);
        dialog.modal();
        if (mode_ == eBackupMode && deviceBox_ != nullptr) {
            deviceBox_->fill(dialog.getDevice());
            showDosPathFields();
        }
        return 1;
    }
    case kCmdPreferences:
        editPreferences();
        return 1;
    case kCmdFindBackup:
        searchBackups();
        return 1;
    default:
        return 0;
    }
}

// The frame's own messages go first, and a result of 0 passes the event on to the base class.
// WM_CLOSE is passed on as well, after the options are saved while their fields still exist.
int FileManFrame::dispatch(zEvent* event)
{
    if (const int handled = windowMessage(event))
        return handled;
    if (event->msg() == WM_CLOSE)
        saveOptions();
    return zAppFrame::dispatch(event);
}

int FileManFrame::windowMessage(zEvent* event)
{
    switch (event->msg()) {
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_COMPAREITEM:
        return routeOwnerDraw(this, event);
    case WM_NCLBUTTONDOWN:
        // A click on the title bar or border does not take the focus from the device box, so its
        // open list is closed by hand. The 0 returned lets the normal handling of the click go on.
        if (deviceBox_ != nullptr && GetFocus() == deviceBox_->hwnd())
            deviceBox_->send(CB_SHOWDROPDOWN, FALSE);
        return 0;
    case WM_DROPFILES:
        dropFiles(static_cast<HDROP>(event->parm1()));
        return 1;
    default:
        return 0;
    }
}

// A character that reaches the frame was used by no control, so it beeps and counts as handled;
// other keys are passed on.
int FileManFrame::ch(zKeyEvt* event)
{
    if (!event->isCharacter())
        return 0;
    MessageBeep(0);
    return 1;
}

// The path, its label and the subdirectories box only matter for a DOS path, so they follow the
// choice in the device box. Call this after each change of that choice.
void FileManFrame::showDosPathFields()
{
    if (deviceBox_ == nullptr)
        return;
    const int how = deviceBox_->isDosPathSelected() ? SW_SHOW : SW_HIDE;
    if (dosPathLabel_ != nullptr)
        dosPathLabel_->show(how);
    if (dosPathEdit_ != nullptr)
        dosPathEdit_->show(how);
    if (subdirectoriesBox_ != nullptr)
        subdirectoriesBox_->show(how);
}

// Rebuilds the window for the mode already stored in mode_: menu, options fields, tree and tab
// order. tagCurrentDrive counts only in backup mode, as loadSetTree tags every drive of a set.
void FileManFrame::setMode(bool tagCurrentDrive)
{
    if (statusLine_ != nullptr)
        statusLine_->item()->put("");
    // The slots may point to option fields that are destroyed below, so they are emptied first.
    clearTabOrder();
    if (toolbar_ != nullptr)
        toolbar_->setMode(mode_);
    installMenu(mode_ == eBackupMode ? kBackupMenu : mode_ == eRestoreMode ? kRestoreMenu : kVerifyMenu);
    zHourGlass hourglass;
    clearOptionsFields();
    bool noSets = false;
    if (mode_ != eBackupMode) {
        auto* label = new zGenericControl(optionsBar_, new zSizer(10, 2, 190, 14), WS_CHILD | WS_VISIBLE,
                                          loadText(41), kSetsLabelId, "Static");
        label->send(WM_SETFONT, reinterpret_cast<WPARAM>(boldFont_->handle()), 0);
        setBox_ = new SetListBox(optionsBar_, new zSizer(10, 17, 190, 113),
                                 WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP, kSetListId,
                                 catalogDirectory_.get());
        setBox_->setNotify(LBN_SELCHANGE, [this](zEvent*) {
            selectSet(setBox_->hitTagBox());
            return 1;
        });
        setBox_->fill(nullptr, false);
        addTabStop(setBox_);
        // The set the filled list has selected supplies the tree; without one loadSetTree gets
        // null and the panes stay empty.
        CatalogFile* first = setBox_->getSelectedSet();
        noSets = first == nullptr;
        loadSetTree(first);
    } else {
        setCatalog_ = nullptr;
        loadDiskTree(tagCurrentDrive);
    }
    buildOptionsPanel();
    // The set list was made before the panel, so the drive list can be given to it only now.
    if (setBox_ != nullptr && driveBox_ != nullptr)
        setBox_->setDriveListBox(driveBox_);
    addTabStop(folderBox_);
    addTabStop(fileBox_);
    fillPanes();
    for (zWindow* slot : tabOrder_)
        if (isShownAndEnabled(slot)) {
            SetFocus(slot->hwnd());
            break;
        }
    updateStatusLine();
    // Asked last, when the window is complete, because the search may load a found set into the
    // panes.
    if (noSets && MessageBox(hwnd(), loadText(133), kStowbySection, MB_ICONQUESTION | MB_YESNO) == IDYES)
        searchBackups();
}

// Removing the children destroys the controls, so every pointer to one must become null. The rest
// of the class takes a null pointer to mean that the present mode has no such field.
void FileManFrame::clearOptionsFields()
{
    if (optionsBar_ != nullptr)
        optionsBar_->removeChildren();
    driveBox_ = nullptr;
    deviceBox_ = nullptr;
    dosPathLabel_ = nullptr;
    dosPathEdit_ = nullptr;
    verifyBox_ = nullptr;
    subdirectoriesBox_ = nullptr;
    clearArchiveBox_ = nullptr;
    nameEdit_ = nullptr;
    commentEdit_ = nullptr;
    setBox_ = nullptr;
}

// Shows the drive chosen in the drive list, and toggles its tag if the tag box was clicked. A
// changed medium is read again even when the drive is already the current one.
void FileManFrame::selectDrive(bool tagBoxClicked)
{
    if (driveBox_ == nullptr)
        return;
    DriveEntry* chosen = driveBox_->getSelectedDrive();
    if (chosen == nullptr)
        return;
    const EngineErrorCode media = chosen->checkMedia();
    if (media == eMediumChanged) {
        // The file list lets go of the old directory before loadRoot reads the new medium. The new
        // root then takes the drive's tag, since tags on single files belonged to the old one.
        if (fileBox_ != nullptr)
            fileBox_->setDrive(chosen, nullptr);
        chosen->loadRoot(true, 0);
        if (DirectoryNode* root = chosen->getRoot()) {
            if (chosen->getTagState() != 0)
                root->select(true);
            else
                root->deselect(true);
        }
    } else if (media == 33) {
        // This result leaves the current drive and its tree as they were and only fills the drive
        // list again.
        driveBox_->fill(true);
        updateStatusLine();
        return;
    }
    // Nothing needs loading for the drive already shown, so the folder list keeps its position and
    // at most the tag changes.
    if (chosen == currentDrive_ && media != eMediumChanged) {
        if (tagBoxClicked) {
            chosen->toggleTagState();
            if (folderBox_ != nullptr)
                folderBox_->tagRoot(chosen->getTagState() != 0);
            afterTagChange();
        }
        updateStatusLine();
        return;
    }
    currentDrive_ = driveList_->setCurrentDrive(chosen);
    // Roots are loaded on first use. The drive's tag state exists before its tree does and decides
    // whether the new nodes start selected.
    if (currentDrive_ != nullptr && currentDrive_->getRoot() == nullptr) {
        currentDrive_->loadRoot(true, 0);
        if (DirectoryNode* root = currentDrive_->getRoot()) {
            if (currentDrive_->getTagState() != 0)
                root->select(true);
            else
                root->deselect(true);
        }
    }
    if (folderBox_ != nullptr) {
        folderBox_->setDrive(currentDrive_, driveList_);
        folderBox_->fill();
    }
    if (fileBox_ != nullptr)
        fileBox_->setDrive(currentDrive_, currentDrive_ != nullptr ? currentDrive_->getRoot() : nullptr);
    // The toggle waits until the folder list shows this drive, because tagRoot acts on the folder
    // list's tree.
    if (tagBoxClicked && currentDrive_ != nullptr) {
        currentDrive_->toggleTagState();
        if (folderBox_ != nullptr)
            folderBox_->tagRoot(currentDrive_->getTagState() != 0);
        afterTagChange();
    }
    updateStatusLine();
}

void FileManFrame::selectFolder(bool tagBoxClicked)
{
    if (folderBox_ == nullptr)
        return;
    DirectoryNode* directory = folderBox_->getSelectedDirectory();
    if (fileBox_ != nullptr && directory != nullptr)
        fileBox_->setDirectory(directory);
    if (tagBoxClicked && directory != nullptr) {
        // Both 0 and 3 count as not selected, so a click on such a folder tags the whole branch;
        // any other value untags it.
        const bool selected = directory->test() != 0 && directory->test() != 3;
        folderBox_->tagBranch(!selected);
        // The drive list shows the drive's own state, so it has to be copied from the root after a
        // change further down.
        if (currentDrive_ != nullptr && currentDrive_->getRoot() != nullptr)
            currentDrive_->setTagState(static_cast<uint16_t>(currentDrive_->getRoot()->test()));
        afterTagChange();
    }
    updateStatusLine();
}

void FileManFrame::selectFile(bool tagBoxClicked)
{
    if (tagBoxClicked && fileBox_ != nullptr) {
        fileBox_->tagSelection(kTagToggle);
        if (currentDrive_ != nullptr && currentDrive_->getRoot() != nullptr)
            currentDrive_->setTagState(static_cast<uint16_t>(currentDrive_->getRoot()->test()));
        afterTagChange();
    }
    updateStatusLine();
}

// A first click on another set only loads it, even on the tag box, because loadSetTree has already
// tagged everything. A click on the tag box of the loaded set toggles all its drives.
void FileManFrame::selectSet(bool tagBoxClicked)
{
    if (setBox_ == nullptr)
        return;
    CatalogFile* set = setBox_->getSelectedSet();
    if (set != setCatalog_) {
        dirty_ = 0;
        loadSetTree(set);
        fillPanes();
    } else if (tagBoxClicked && driveBox_ != nullptr) {
        // Any state but 0 clears the drives, so a partly tagged set becomes untagged first and
        // fully tagged on the next click.
        driveBox_->setAllDrivesTagState(driveBox_->getAllDrivesTagState() == 0 ? 1 : 0);
        afterTagChange();
    }
    updateStatusLine();
}

// Describes the item in the pane that has the focus. The file list supplies a finished text; the
// others fill a template with the item's name and a word for the mode. With the focus anywhere
// else the line is blank.
void FileManFrame::updateStatusLine()
{
    if (statusLine_ == nullptr)
        return;
    const HWND focus = GetFocus();
    RWCString text;
    if (fileBox_ != nullptr && focus == fileBox_->hwnd()) {
        text = FileListBox::getStatusText(fileBox_->getFocusedFile(), mode_);
    } else {
        std::string subject;
        uint16_t state = 0;
        if (folderBox_ != nullptr && focus == folderBox_->hwnd()) {
            DirectoryNode* directory = folderBox_->getSelectedDirectory();
            if (directory != nullptr && currentDrive_ != nullptr) {
                subject = directory->getFullPath(currentDrive_->getDriveLetter());
                const int result = directory->test();
                // Without this, 3 would be cut to 2 below and pick text 45; it counts as untagged,
                // as in selectFolder, and picks 43.
                state = static_cast<uint16_t>(result == 3 ? 0 : result);
            }
        } else if (driveBox_ != nullptr && focus == driveBox_->hwnd() && currentDrive_ != nullptr) {
            subject = dos::upperCase(currentDrive_->getLabel().empty() ? currentDrive_->getDisplayName() : currentDrive_->getLabel());
            state = DriveListBox::driveTagState(currentDrive_);
        } else if (setBox_ != nullptr && focus == setBox_->hwnd() && setBox_->getSelectedSet() != nullptr) {
            subject = dos::upperCase(setBox_->getSelectedSet()->getSetName());
            state = driveBox_ != nullptr ? driveBox_->getAllDrivesTagState() : 1;
        } else {
            statusLine_->item()->put("");
            return;
        }
        // Keeps the text number within 43 to 45.
        if (state > 2)
            state = 2;
        loadTextString(static_cast<uint16_t>(43 + state), text);
        const char* done = loadText(static_cast<uint16_t>(54 + mode_));
        const std::string doneText = done != nullptr ? done : "";
        fillPlaceholders(text, subject.c_str(), doneText.c_str());
    }
    statusLine_->item()->put(text);
}

// Shows one message for each tape device whose table mask is -1; disks and other tape devices are
// passed over. The readiness check only chooses which advice is given.
void FileManFrame::warnUnsupportedDrives()
{
    if (deviceList_ == nullptr)
        return;
    for (BackupDevice* device = deviceList_->first(); device != nullptr; device = deviceList_->next()) {
        auto* tape = dynamic_cast<TapeDevice*>(device);
        if (tape == nullptr || tape->getTableMask() != -1)
            continue;
        std::string label;
        tape->getLabel(&label);
        const EngineErrorCode ready = tape->checkReady();
        RWCString reason;
        RWCString advice;
        loadTextString(16846, reason);
        loadTextString(ready == 10 ? 0x4804 : 0x4805, advice);
        RWCString text;
        loadTextString(139, text);
        fillPlaceholders(text, label.c_str(), reason, advice);
        MessageBox(hwnd(), text, kStowbySection, MB_ICONEXCLAMATION | MB_OK);
    }
}

// Lets go of every catalog the window uses, so that the catalogs can be deleted or read again. In
// backup mode the tree comes from the disks and is left alone. setsReleased_ stays true until
// refillSets, which must follow.
void FileManFrame::releaseSets()
{
    if (setBox_ != nullptr)
        setBox_->clear();
    if (mode_ != eBackupMode && setCatalog_ != nullptr) {
        loadSetTree(nullptr);
        fillPanes();
    }
    setCatalog_ = nullptr;
    setsReleased_ = true;
}

void FileManFrame::refillSets()
{
    setsReleased_ = false;
    if (setBox_ != nullptr)
        setBox_->refill();
}

// The list and the tree are emptied before the folder is read again, and the list is filled only
// afterwards, so neither keeps a catalog across the reading.
void FileManFrame::forgetTape(uint16_t tapeDate, uint16_t tapeTime, uint32_t volume)
{
    if (!catalogDirectory_)
        return;
    // The directory reads its folder again in place rather than being made anew, so the set
    // list, which keeps the directory, never refers to one that is gone.
    catalogDirectory_->deleteForTape(tapeDate, tapeTime, volume);
    releaseSets();
    catalogDirectory_->first(true);
    refillSets();
}

// Runs the search and brings the set list and tree up to date with what it did. In backup mode
// there is no set list, so the result is not used.
void FileManFrame::searchBackups()
{
    BackupSearchDlg dialog(deviceList_, deviceBox_ != nullptr ? deviceBox_->getSelectedDevice() : nullptr,
                           catalogDirectory_.get(), this);
    dialog.modal();
    if (setBox_ == nullptr)
        return;
    // A Scan Media that found nothing has still released the sets the list showed.
    const bool changed = dialog.getCatalogsChanged() || setsReleased_;
    if (changed)
        refillSets();
    // The found set is selected after the refill, since only the new list is sure to contain it.
    if (dialog.getChosenCatalog() != nullptr)
        setBox_->selectSet(dialog.getChosenCatalog());
    CatalogFile* selected = setBox_->getSelectedSet();
    // After a change the tree is loaded again even if the selection looks the same, because it may
    // rest on a catalog that was released.
    if (selected != setCatalog_ || changed) {
        loadSetTree(selected);
        fillPanes();
    }
    updateStatusLine();
}

// Tags one dropped path in the tree and returns false if it cannot be followed there.
// C:\DIR\FILE.TXT gives drive C, then folder DIR in the loop, and leaves FILE.TXT to be matched as
// a folder or file.
bool FileManFrame::dropPath(const std::string& dropped)
{
    const std::string name = dos::upperCase(dropped);
    size_t length = 0;
    const size_t at = RWCString(name).index(RWCRegexp("^[^\\\\]*"), &length, 0);
    // A network name such as \\SERVER\X has nothing before its first backslash and is refused
    // here.
    if (at == RW_NPOS || length < 2 || name[1] != ':')
        return false;
    DriveEntry* drive = driveList_->findDrive(static_cast<uint16_t>(name[0] - 'A'));
    if (drive == nullptr)
        return false;
    std::string rest = name.substr(length);
    if (!rest.empty() && rest.front() == '\\')
        rest.erase(0, 1);
    // loadDiskTree has read only the current drive's root, so another drive may still need its
    // own.
    if (drive->getRoot() == nullptr)
        drive->loadRoot(true, 0);
    DirectoryNode* directory = drive->getRoot();
    if (directory == nullptr)
        return false;
    if (rest.empty()) {
        drive->setTagState(1);
        directory->select(true);
        return true;
    }
    // Each turn takes one folder name with its backslash off the front; the loop ends when no
    // backslash is left, and rest then holds the last name.
    for (;;) {
        size_t componentLength = 0;
        const size_t found = RWCString(rest).index(RWCRegexp("^[^\\\\]*\\\\"), &componentLength, 0);
        if (found == RW_NPOS)
            break;
        const std::string component = rest.substr(0, componentLength - 1);
        rest.erase(0, componentLength);
        // Folders are read one level at a time, so the children must be loaded before they can be
        // compared.
        directory->loadChildren(true);
        DirectoryNode* child = directory->getFirstChild();
        while (child != nullptr && dos::upperCase(child->getName()) != component)
            child = child->getNextSibling();
        if (child == nullptr)
            return false;
        directory = child;
    }
    directory->loadChildren(true);
    for (DirectoryNode* child = directory->getFirstChild(); child != nullptr; child = child->getNextSibling())
        if (dos::upperCase(child->getName()) == rest) {
            child->select(true);
            // The root's state is reduced to 0 or 1 for the drive.
            drive->setTagState(drive->getRoot()->test() == 0 ? 0 : 1);
            return true;
        }
    for (FileNode* file = directory->firstFile(); file != nullptr; file = directory->nextFile())
        if (dos::upperCase(file->getName()) == rest) {
            file->select(true);
            uint32_t bytes = 0;
            directory->computeSelectedTotals(&bytes);
            drive->setTagState(drive->getRoot()->test() == 0 ? 0 : 1);
            return true;
        }
    return false;
}

// Replaces the present selection with the dropped items, changing to backup mode if needed. Each
// way out calls DragFinish, which frees the memory Windows holds for the drop.
void FileManFrame::dropFiles(HDROP drop)
{
    const UINT count = DragQueryFile(drop, 0xFFFF, nullptr, 0);
    if (count == 0) {
        DragFinish(drop);
        return;
    }
    if (dirty_ && MessageBox(hwnd(), loadText(132), kStowbySection, MB_ICONQUESTION | MB_YESNO) != IDYES) {
        DragFinish(drop);
        return;
    }
    {
        zHourGlass hourglass;
        if (mode_ != eBackupMode) {
            saveOptions();
            mode_ = eBackupMode;
            // setMode loads the disk tree itself, so only the other branch has to. Both pass false
            // to start with nothing tagged.
            setMode(false);
        } else {
            loadDiskTree(false);
        }
        for (UINT i = 0; i < count; ++i) {
            char name[145] = {};
            DragQueryFile(drop, i, name, sizeof name);
            // The result is ignored: a path that is not found is skipped, and the others are still
            // tagged.
            dropPath(name);
        }
        fillPanes();
    }
    // Marks the new selection, so the next drop asks before replacing it.
    dirty_ = 1;
    DragFinish(drop);
    updateStatusLine();
}
