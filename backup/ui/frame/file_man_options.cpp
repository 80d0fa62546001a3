// The frame's preferences from Panora and the per-mode fields of the options panel, whose
// values live in the program's section of the settings file.
#include <cstring>
#include <vector>

#include "backup/engine/catalog_directory.h"
#include "backup/ui/button_bar.h"
#include "backup/ui/device_combo_box.h"
#include "backup/ui/drive_list_box.h"
#include "backup/ui/tab_fields.h"
#include "backup/ui/texts.h"
#include "backup/ui/frame/backup_preferences.h"
#include "backup/ui/frame/file_man_frame.h"
#include "backup/ui/frame/frame_ids.h"
#include "backup/ui/frame/stowby_settings.h"
#include "platform/dlls/panora/panora.h"
#include "platform/dos/dos_files.h"

namespace {

// Longest path kept, without the terminating zero: catalogFolder_ has 128 bytes, so 127 characters
// still leave a zero at its end. The DOS path field and its stored default are cut to the same
// length.
constexpr int kPathLength = 127;

// A catalog folder named in the preferences that does not exist yet is made, with any
// missing parents, so that the first backup has somewhere to put its catalog.
void makeCatalogFolder(const std::string& folder)
{
    std::string path = folder;
    // Trailing backslashes are dropped while more than three characters are left, so "C:\CAT\"
    // becomes "C:\CAT" but the root "C:\" keeps its own.
    while (path.size() > 3 && path.back() == '\\')
        path.pop_back();
    // Nothing is made for an empty name, a bare root or a path that exists already; mode 0 of
    // access asks just for existence.
    if (path.size() <= 3 || dos::access(path, 0) == 0)
        return;
    // Starting at index 3 skips the root. For "C:\A\B" the first backslash found is at 4, which
    // gives "C:\A"; the next search finds none, so substr takes the whole path and the loop ends
    // after it. Parents have to come first because mkdir makes one level at a time.
    for (size_t at = path.find('\\', 3); ; at = path.find('\\', at + 1)) {
        const std::string part = path.substr(0, at);
        if (dos::access(part, 0) != 0)
            dos::mkdir(part);
        if (at == std::string::npos)
            break;
    }
}

}  // namespace

void FileManFrame::loadPreferences()
{
    auto preferences = std::make_unique<BackupPreferences>();
    GETBACKUPSETTINGS(preferences->data(), 0);
    applyPreferences(*preferences);
}

void FileManFrame::editPreferences()
{
    auto preferences = std::make_unique<BackupPreferences>();
    GETBACKUPSETTINGS(preferences->data(), 0);
    // The same block is filled, handed to the dialog and then applied, whatever way the dialog was
    // closed.
    MAKEBACKUPDIALOG(hwnd(), preferences->data(), panora::kBackupPreferencesPage);
    applyPreferences(*preferences);
}

void FileManFrame::applyPreferences(const BackupPreferences& preferences)
{
    logFlag_ = preferences.getLogFlag() ? 1 : 0;
    logName_ = preferences.getLogName();
    minimize_ = preferences.getMinimize() ? 1 : 0;
    const uint16_t word = preferences.getOverwriteWord();
    // The stored word is not the engine's number: 0 becomes 1, 1 becomes 2 and any other value 0.
    // startRestore() passes the result on as the overwrite mode.
    overwrite_ = word == 0 ? 1 : word == 1 ? 2 : 0;
    // Once a catalog directory exists its folder stays as it is. A later edit of the preferences
    // changes the log, minimize and overwrite values above, but does not move the catalogs.
    if (catalogDirectory_)
        return;
    const std::string folder = preferences.getCatalogFolder().substr(0, kPathLength);
    std::memset(catalogFolder_, 0, sizeof catalogFolder_);
    std::memcpy(catalogFolder_, folder.data(), folder.size());
    makeCatalogFolder(folder);
    catalogDirectory_ = std::make_unique<CatalogDirectory>(catalogFolder_);
}

zWindow* FileManFrame::addLabel(const char* text, int id, int x, int y, int width, int height)
{
    auto* label = new zGenericControl(optionsBar_, new zSizer(x, y, width, height), WS_CHILD | WS_VISIBLE,
                                      text != nullptr ? text : "", id, "Static");
    // The control uses the font without copying it, so boldFont_ must exist before the panel is
    // built and outlive its controls.
    label->send(WM_SETFONT, reinterpret_cast<WPARAM>(boldFont_->handle()), 0);
    return label;
}

TabCheckBox* FileManFrame::addCheckBox(uint16_t textNumber, int id, int x, int y, int width, int height,
                                       const char* key)
{
    auto* box = new TabCheckBox(optionsBar_, new zSizer(x, y, width, height), WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                loadText(textNumber), id);
    box->send(WM_SETFONT, reinterpret_cast<WPARAM>(boldFont_->handle()), 0);
    // The second argument is the default for a key not stored yet: on for clearing the archive
    // flags and for subdirectories, off for the two verify keys.
    box->check(readSettingInt(key, std::strcmp(key, "bClearArch") == 0 || std::strcmp(key, "bRestoreSubdirs") == 0));
    addTabStop(box);
    return box;
}

std::string FileManFrame::fieldText(const zWindow* field) const
{
    // Which fields exist depends on the mode, so a missing one reads as empty and callers need no
    // test of their own.
    if (field == nullptr)
        return std::string();
    const int length = GetWindowTextLength(field->hwnd());
    // The length Windows reports leaves out the terminating zero, hence the extra byte; an empty
    // field still gets a buffer of one.
    std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
    GetWindowText(field->hwnd(), text.data(), length + 1);
    return text.data();
}

void FileManFrame::buildOptionsPanel()
{
    // optionsBar_, boldFont_, both lists and mode_ must be set before this runs. Controls that the
    // mode lacks are not assigned here, so their pointers must already be null when the panel is
    // built again for another mode; saveOptions() and the start methods rely on that null.
    const bool backup = mode_ == eBackupMode;
    // Backup has a second check box at y 64, so the DOS path label and field move down by 16: the
    // label to 80 instead of 64, the field to 94 instead of 78.
    const int y0 = backup ? 16 : 0;
    // Backup puts the source at the left and needs the middle column for name and comment; in the
    // other modes the source takes the middle column itself.
    const int sourceX = backup ? 10 : 215;
    addLabel(loadText(backup ? 37 : 39), kSourceLabelId, sourceX, 2, 190, 14);
    driveBox_ = new DriveListBox(optionsBar_, new zSizer(sourceX, 17, 190, 113),
                                 WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP, kDriveListId, false,
                                 driveList_);
    driveBox_->setNotify(LBN_SELCHANGE, [this](zEvent*) {
        selectDrive(driveBox_->hitTagBox());
        return 1;
    });
    addTabStop(driveBox_);
    if (backup) {
        addLabel(loadText(42), kNameLabelId, 215, 2, 190, 14);
        nameEdit_ = new TabEditLine(optionsBar_, new zSizer(215, 16, 190, 20),
                                    WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, "", kNameEditId);
        // The same limit that startBackup() applies when it fills the set header, 19 characters
        // here and 255 for the comment; change both places together.
        nameEdit_->limitText(19);
        nameEdit_->send(WM_SETFONT, reinterpret_cast<WPARAM>(boldFont_->handle()), 0);
        addTabStop(nameEdit_);
        addLabel("Backup Comment:", kCommentLabelId, 215, 40, 190, 14);
        commentEdit_ = new TabEditBox(optionsBar_, new zSizer(215, 56, 190, 75),
                                      WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE |
                                          ES_AUTOVSCROLL,
                                      "", kCommentEditId);
        commentEdit_->limitText(255);
        commentEdit_->send(WM_SETFONT, reinterpret_cast<WPARAM>(boldFont_->handle()), 0);
        addTabStop(commentEdit_);
    }
    addLabel(loadText(backup ? 38 : mode_ == eRestoreMode ? 40 : 46), kDestinationLabelId, 420, 2, 190, 14);
    deviceBox_ = new DeviceComboBox(backup ? kSelectFirstTape : kOriginalLocationFirst | kTapeDevicesOnly | kNoTapeDevices,
                                    deviceList_, nullptr, optionsBar_, new zSizer(420, 16, 200, 100), kDeviceBoxId);
    // The box's height is its drop-down list's; the layout keeps the field's own height.
    const int field = static_cast<int>(deviceBox_->send(CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    // CB_ERR is negative, so a failed query leaves the first rectangle alone. zRect takes edges,
    // not sizes: a field 20 high gives 420, 16, 620, 36.
    if (field > 0 && deviceBox_->sizer() != nullptr)
        deviceBox_->sizer()->setRect(zRect(420, 16, 620, 16 + field));
    deviceBox_->setNotify(CBN_SELCHANGE, [this](zEvent*) {
        showDosPathFields();
        return 1;
    });
    addTabStop(deviceBox_);
    // Verify mode gets no verify box, as its whole run is a verify. Backup and restore keep their
    // choices under separate keys.
    if (mode_ != eVerifyMode)
        verifyBox_ = addCheckBox(backup ? 57 : 58, kVerifyBoxId, 420, 44, 200, 14,
                                 backup ? "bBackupVerify" : "bRestoreVerify");
    if (backup)
        clearArchiveBox_ = addCheckBox(59, kClearArchiveBoxId, 420, 64, 200, 14, "bClearArch");
    dosPathLabel_ = addLabel("DOS Path Name:", kDosPathLabelId, 420, y0 + 64, 200, 14);
    dosPathEdit_ = new TabEditLine(optionsBar_, new zSizer(420, y0 + 78, 200, 20),
                                   WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
                                   readSettingText(backup ? "DefBackupPath" : "DefRestorePath", "", kPathLength).c_str(),
                                   kDosPathEditId);
    dosPathEdit_->limitText(kPathLength);
    dosPathEdit_->send(WM_SETFONT, reinterpret_cast<WPARAM>(boldFont_->handle()), 0);
    addTabStop(dosPathEdit_);
    // Restore and verify show different texts but share one stored value for this box.
    if (!backup)
        subdirectoriesBox_ = addCheckBox(mode_ == eRestoreMode ? 53 : 70, kSubdirectoriesBoxId, 430, 106, 190, 14,
                                         "bRestoreSubdirs");
    // Called last, when the device box and the path fields all exist, so that the first selection
    // is treated just like a later change of it.
    showDosPathFields();
}

void FileManFrame::saveOptions()
{
    // Verify mode shares the restore keys. A control the mode lacks leaves its stored value
    // untouched, and the set name and comment are not stored at all.
    const bool backup = mode_ == eBackupMode;
    if (verifyBox_ != nullptr)
        writeSettingFlag(backup ? "bBackupVerify" : "bRestoreVerify", verifyBox_->check() != 0);
    if (clearArchiveBox_ != nullptr)
        writeSettingFlag("bClearArch", clearArchiveBox_->check() != 0);
    if (subdirectoriesBox_ != nullptr)
        writeSettingFlag("bRestoreSubdirs", subdirectoriesBox_->check() != 0);
    if (dosPathEdit_ != nullptr)
        writeSettingText(backup ? "DefBackupPath" : "DefRestorePath", fieldText(dosPathEdit_).c_str());
    flushSettings();
}
