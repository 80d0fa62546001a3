#pragma once
// The top of the selection tree: the list of drives, live from DOS for a backup or
// from a catalog's drive records for a restore or a verify, with its current drive
// and the resumable scan that totals the selection over the tagged drives.
#include <cstdint>
#include <memory>
#include <string>

#include "backup/engine/count_pair.h"
#include "backup/engine/engine_error.h"
#include "platform/rwtools/rwslist.h"

class CatalogDriveRecord;
class CatalogFile;
class DirectoryNode;
class FileNode;
class SelectionCriteria;

// Drive kinds.
constexpr uint16_t kDriveNone = 0;
constexpr uint16_t kDriveOther = 1;
constexpr uint16_t kDriveRemovable = 2;
constexpr uint16_t kDriveFixed = 3;
constexpr uint16_t kDriveNetwork = 4;
constexpr uint16_t kDriveRamDisk = 5;
constexpr uint16_t kDriveCdrom = 6;

bool initSelectionModel();
void termSelectionModel();

uint16_t getDriveKind(uint16_t drive);
bool isRemovableKind(uint16_t kind);
bool dosDriveExists(uint16_t drive);
bool isDosDriveReady(uint16_t drive);

class DriveEntry : public RWCollectable {
public:
    DriveEntry(uint16_t kind, uint16_t drive);
    ~DriveEntry() override;

    virtual int reserved() { return -1; }
    virtual std::string getSecondName() const { return std::string(); }
    virtual std::string getDisplayName() const;
    virtual std::string getDirectoryPath(const DirectoryNode* directory) const;
    virtual std::string getRootPath() const { return std::string(); }

    uint16_t getKind() const { return kind_; }
    uint16_t getDriveNumber() const { return drive_; }
    char getDriveLetter() const { return static_cast<char>('A' + drive_); }
    const std::string& getLabel() const { return label_; }
    void setLabel(const char* label) { label_ = label; }
    uint32_t getMediumPosition() const { return mediumPosition_; }
    uint32_t getCatalogPosition() const { return catalogPosition_; }
    DirectoryNode* getRoot() const { return root_; }

    void setTagState(uint16_t state) { tagState_ = state; }
    uint16_t getTagState() const { return tagState_; }
    uint16_t toggleTagState() { return tagState_ = tagState_ == 0 ? 1 : 0; }

    void readLabel();
    int loadRoot(bool fileList, uint16_t tagBits);
    void freeTree();
    EngineErrorCode checkMedia();

protected:
    uint16_t kind_;
    uint16_t drive_;
    std::string label_;
    DirectoryNode* root_ = nullptr;
    uint16_t tagState_ = 0;
    uint32_t mediumPosition_ = 0;
    uint32_t catalogPosition_ = 0;
    uint16_t entryDate_ = 0;
    uint16_t entryTime_ = 0;
};

class DosDrive : public DriveEntry {
public:
    DosDrive(uint16_t drive, uint16_t kind);
    // `rootPosition` is where the drive's root directory record lies in the catalog.
    DosDrive(const CatalogDriveRecord& record, uint32_t rootPosition);

    std::string getDisplayName() const override;
    std::string getDirectoryPath(const DirectoryNode* directory) const override;
    std::string getRootPath() const override;
};

struct ScanState {
    uint16_t state = 0;   // 0 start, 3 running
    uint16_t phase = 0;   // 1 a drive started or passed over, 3 one directory totalled, 4 finished
    DirectoryNode* directory = nullptr;
    uint32_t volume = 0;
};

class DriveList : public RWSlistCollectables {
public:
    DriveList();
    explicit DriveList(CatalogFile* catalog);
    ~DriveList() override;

    // The process's current list (the newest, unless the user interface set another).
    static DriveList* current() { return current_; }
    static void makeCurrent(DriveList* list) { current_ = list; }

    DriveEntry* first();
    DriveEntry* next();
    DriveEntry* findDrive(uint16_t drive);
    DriveEntry* getCurrentDrive() const { return currentDrive_; }
    DriveEntry* setCurrentDrive(DriveEntry* entry);
    uint32_t getSelectedTotals(uint32_t* bytes) const { return selectedTotals_.get(bytes); }
    CatalogFile* getCatalogFile() const { return catalog_; }
    // For a list made from a catalog: 0, or why the catalog was refused (its header or
    // trailer unreadable, so the set it describes is incomplete); the list is then empty.
    EngineErrorCode getCatalogResult() const { return catalogResult_; }
    SelectionCriteria& getCriteria() { return *criteria_; }
    FileNode* getScratchNode() const { return scratch_.get(); }

    void scanStep(ScanState& state);
    void noteFirstVolume(uint32_t volume);

private:
    void advanceScanDrive();
    void finishScanDirectory();

    static DriveList* current_;

    std::unique_ptr<FileNode> scratch_;
    std::unique_ptr<SelectionCriteria> criteria_;
    DriveEntry* currentDrive_ = nullptr;
    std::unique_ptr<RWSlistCollectablesIterator> iterator_;
    CountPair selectedTotals_;
    CatalogFile* catalog_ = nullptr;
    EngineErrorCode catalogResult_ = eEngineOk;
    std::unique_ptr<RWSlistCollectablesIterator> scanIterator_;
    DriveEntry* scanSavedDrive_ = nullptr;
    DriveEntry* scanDrive_ = nullptr;
    DirectoryNode* scanStartRoot_ = nullptr;
    DirectoryNode* scanDirectory_ = nullptr;
    uint32_t scanFirstVolume_ = 0;
};

// The current list's criteria, or the defaults while there is no list.
SelectionCriteria& currentCriteria();
