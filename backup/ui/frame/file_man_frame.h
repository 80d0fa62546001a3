#pragma once
// The backup program's only top-level window: a file manager of drives, folders and files
// in which the user tags what an operation takes, with its toolbar, options panel and
// status line, in one of three modes; it owns what an operation needs.
#include <cstdint>
#include <memory>
#include <string>

#include "backup/ui/pane_host.h"
#include "platform/zapp/zapp.h"

class BackupDevice;
class BackupPreferences;
class CatalogDirectory;
class CatalogFile;
class DeviceComboBox;
class DeviceList;
class DriveEntry;
class DriveList;
class DriveListBox;
class FileListBox;
class FolderListBox;
class MainButtonBar;
class OptionsBar;
class SetListBox;
class SplitPane;
class StatusLine;
class TabCheckBox;
class TabEditBox;
class TabEditLine;

class FileManFrame : public zAppFrame, public PaneHost {
public:
    enum Mode : uint16_t { eBackupMode = 0, eRestoreMode = 1, eVerifyMode = 2 };
    static constexpr int kTabSlots = 9;

    FileManFrame();
    ~FileManFrame() override;

    // The program's main frame while it exists.
    static FileManFrame* mainFrame();

    int command(zCommandEvt* event) override;
    int dispatch(zEvent* event) override;
    int windowMessage(zEvent* event);
    int ch(zKeyEvt* event) override;

    zWindow* frameWindow() override { return this; }
    void moveFocus(zWindow* focused, int step) override;
    void setTreeWidth(int x) override;

    void setMode(bool tagCurrentDrive);
    bool validateStart();
    int startBackup();
    int startRestore(bool verifyOnly);

    void loadPreferences();
    void editPreferences();
    void applyPreferences(const BackupPreferences& preferences);
    void buildOptionsPanel();
    void saveOptions();

    void searchBackups();
    // Before the catalog folder is read again: the set list and a tree made from a set let go
    // of the catalog objects the reading replaces. Whoever releases the sets leaves the list
    // empty until refillSets(), which a search does whether or not it found anything.
    void releaseSets();
    void refillSets();
    void forgetTape(uint16_t tapeDate, uint16_t tapeTime, uint32_t volume);
    void updateStatusLine();
    void warnUnsupportedDrives();
    void dropFiles(HDROP drop);
    void loadDiskTree(bool tagCurrentDrive);
    void loadSetTree(CatalogFile* catalog);
    void addTabStop(zWindow* window);

    uint16_t getMode() const { return mode_; }
    bool isDirty() const { return dirty_ != 0; }
    DriveList* getDriveList() const { return driveList_; }
    DeviceList* getDeviceList() const { return deviceList_; }
    CatalogDirectory* getCatalogDirectory() const { return catalogDirectory_.get(); }
    uint16_t getOverwriteChoice() const { return overwrite_; }
    bool getLogFlag() const { return logFlag_ != 0; }
    const std::string& getLogName() const { return logName_; }
    bool getMinimize() const { return minimize_ != 0; }
    StatusLine* getStatusLine() const { return statusLine_; }
    MainButtonBar* getToolbar() const { return toolbar_; }
    DriveListBox* getDriveListBox() const { return driveBox_; }
    FolderListBox* getFolderListBox() const { return folderBox_; }
    FileListBox* getFileListBox() const { return fileBox_; }
    DeviceComboBox* getDeviceComboBox() const { return deviceBox_; }
    SetListBox* getSetListBox() const { return setBox_; }
    TabEditLine* getNameEdit() const { return nameEdit_; }
    TabEditBox* getCommentEdit() const { return commentEdit_; }
    TabEditLine* getDosPathEdit() const { return dosPathEdit_; }
    TabCheckBox* getVerifyBox() const { return verifyBox_; }
    TabCheckBox* getClearArchiveBox() const { return clearArchiveBox_; }
    TabCheckBox* getSubdirectoriesBox() const { return subdirectoriesBox_; }
    zWindow* getTabStop(int slot) const { return slot >= 0 && slot < kTabSlots ? tabOrder_[slot] : nullptr; }

private:
    void clearOptionsFields();
    // Before the source tree goes: no pane keeps a node of it.
    void emptyPanes();
    void clearTabOrder();
    void installMenu(const char* name);
    void fillPanes();
    void selectDrive(bool tagBoxClicked);
    void selectFolder(bool tagBoxClicked);
    void selectFile(bool tagBoxClicked);
    void selectSet(bool tagBoxClicked);
    void afterTagChange();
    void tagFocused(bool tag);
    void expandCommand(UINT id);
    void showDosPathFields();
    void helpCommand(UINT command, DWORD data);
    void syncViewButtons();
    void rebuildFileList();
    bool dropPath(const std::string& name);
    int startOperation();
    zWindow* addLabel(const char* text, int id, int x, int y, int width, int height);
    TabCheckBox* addCheckBox(uint16_t textNumber, int id, int x, int y, int width, int height, const char* key);
    std::string fieldText(const zWindow* field) const;

    uint8_t dirty_ = 0;
    uint8_t helpUsed_ = 0;
    uint16_t mode_ = eBackupMode;
    std::unique_ptr<zFont> boldFont_;
    DriveList* driveList_ = nullptr;
    DeviceList* deviceList_ = nullptr;
    DriveEntry* currentDrive_ = nullptr;
    FolderListBox* folderBox_ = nullptr;
    FileListBox* fileBox_ = nullptr;
    MainButtonBar* toolbar_ = nullptr;
    OptionsBar* optionsBar_ = nullptr;
    StatusLine* statusLine_ = nullptr;
    DriveListBox* driveBox_ = nullptr;
    DeviceComboBox* deviceBox_ = nullptr;
    zWindow* dosPathLabel_ = nullptr;
    TabEditLine* dosPathEdit_ = nullptr;
    TabCheckBox* verifyBox_ = nullptr;
    TabCheckBox* subdirectoriesBox_ = nullptr;
    TabCheckBox* clearArchiveBox_ = nullptr;
    TabEditLine* nameEdit_ = nullptr;
    TabEditBox* commentEdit_ = nullptr;
    SetListBox* setBox_ = nullptr;
    CatalogFile* setCatalog_ = nullptr;
    bool setsReleased_ = false;   // the set list was emptied for a reading of the catalog folder
    uint8_t logFlag_ = 0;
    std::string logName_;
    char catalogFolder_[128] = {};
    std::unique_ptr<CatalogDirectory> catalogDirectory_;
    SplitPane* splitPane_ = nullptr;
    uint16_t overwrite_ = 2;
    uint8_t minimize_ = 0;
    zWindow* tabOrder_[kTabSlots] = {};
    std::unique_ptr<zMenu> menu_;
    std::unique_ptr<zIcon> icon_;
};
