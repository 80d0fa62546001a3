#pragma once
// What every operation holds that the devices work with: the status record through
// which the engine and the progress dialog talk, the four counters, the transfer
// buffer, the catalog file and the restore and backup settings the device hooks use.
#include <cstdint>
#include <memory>
#include <string>

#include "backup/engine/count_pair.h"
#include "backup/engine/engine_error.h"
#include "backup/engine/engine_log.h"
#include "backup/engine/engine_walk_state.h"
#include "backup/engine/file_record.h"

class BackupDevice;
class CatalogFile;
class DirectoryNode;
class DriveEntry;
class DriveList;
class FileNode;
class OperationSettings;

constexpr uint16_t kOperationBackup = 0;
constexpr uint16_t kOperationRestore = 1;
constexpr uint16_t kOperationVerify = 2;
constexpr uint16_t kOperationRebuild = 3;

struct OperationStatus {
    uint16_t run = 0;
    int16_t event = -1;
    uint16_t subtype = 10;
    uint32_t stepBudget = 0;   // 0: no limit
    uint32_t bytesDone = 0;
    uint16_t skipLimit = 0;
    EngineErrorCode errorCode = eEngineOk;
    FileNode* currentNode = nullptr;
    FileRecordData text;
    uint32_t volume = 0;
};

class Operation {
public:
    static constexpr uint32_t kBufferSize = 4096;
    enum Counter { eProcessed, eCompleted, eFailed, eBusy };

    explicit Operation(uint16_t kind);
    explicit Operation(const OperationSettings& settings);
    virtual ~Operation();
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

    OperationStatus status;

    // One bounded step of the operation; the base only opens the log.
    virtual EngineErrorCode run(DriveList* list, BackupDevice* device, CatalogFile* catalog);
    // The hooks the step engine calls at fixed points of the walk.
    virtual EngineErrorCode begin(BackupDevice*) { return eEngineOk; }
    virtual EngineErrorCode end(BackupDevice*) { return eEngineOk; }
    virtual EngineErrorCode processDrive(DriveEntry*, BackupDevice*) { return eEngineOk; }
    virtual EngineErrorCode processDirectory(DirectoryNode*, const std::string&, BackupDevice*) { return eEngineOk; }
    // By the walk's file phase: 2 the file starts, 3 its data, 4 or -1 it ends.
    virtual EngineErrorCode processFile(FileNode*, FileRecordData*, BackupDevice*) { return eEngineOk; }
    virtual EngineErrorCode endSet(BackupDevice*) { return eEngineOk; }
    virtual EngineErrorCode finishSet(BackupDevice*) { return eEngineOk; }
    virtual bool isReady() { return buffer_ != nullptr && walk_ != nullptr; }

    EngineWalkState* getWalkState() { return walk_.get(); }
    DriveEntry* getCurrentDrive() const { return walk_ ? walk_->currentDrive : nullptr; }
    OperationLog* getLog() { return log_.get(); }
    bool isLogOpen() const { return log_ && log_->isOpen(); }
    // Without a name yet the log gets a temporary one with the prefix "LOG".
    EngineErrorCode openLog(uint16_t stamps);
    EngineErrorCode openLog(const char* name, uint16_t stamps);
    EngineErrorCode reopenLog(uint16_t stamps);
    void closeLog();
    void setReportName(const std::string& name) { reportName_ = name; }
    const std::string& getReportName() const { return reportName_; }
    uint16_t getSelectionMode() const { return selectionMode_; }
    void setSelectionMode(uint16_t mode) { selectionMode_ = mode; }

    uint16_t getKind() const { return kind_; }
    void setKind(uint16_t kind) { kind_ = kind; }
    CatalogFile* getCatalogFile() const { return catalogFile_; }
    void setCatalogFile(CatalogFile* catalog) { catalogFile_ = catalog; }
    uint8_t* getBuffer() { return buffer_.get(); }
    CountPair& getCounter(Counter which) { return counters_[which]; }
    const CountPair* getCounters() const { return counters_; }
    uint16_t getLastFileResult() const { return lastFileResult_; }
    void setLastFileResult(uint16_t result) { lastFileResult_ = result; }
    uint16_t getReplaceConfirmed() const { return replaceConfirmed_; }
    void setReplaceConfirmed(uint16_t flag) { replaceConfirmed_ = flag; }

    // The second buffer of a verify; null for the other kinds.
    virtual uint8_t* getCompareBuffer() { return nullptr; }
    virtual uint16_t getClearArchive() const { return 0; }
    // 0 ask, 1 always overwrite, 2 never overwrite.
    virtual uint16_t getOverwriteMode() const { return 0; }
    // 0 where the file was backed up from, 1 a DOS path, 2 a DOS path keeping the subdirectories.
    virtual uint16_t getDestinationMode() const { return 0; }
    // Ends in "\" when set.
    virtual std::string getDestinationPath() const { return std::string(); }

protected:
    // The run of a backup, restore or verify, with the log's first and last lines.
    EngineErrorCode runWalk(DriveList* list, BackupDevice* device, CatalogFile* catalog, const char* starting,
                            const char* finished);
    // The first call's set-up shared by every kind.
    void startRun(BackupDevice* device, const char* starting);
    void finishLog(const char* finished);

private:
    uint16_t kind_;
    uint16_t selectionMode_ = 0;
    std::string reportName_;
    std::unique_ptr<EngineWalkState> walk_;
    std::unique_ptr<OperationLog> log_;
    CountPair counters_[4];
    std::unique_ptr<uint8_t[]> buffer_;
    CatalogFile* catalogFile_ = nullptr;
    uint16_t lastFileResult_ = 0;
    uint16_t replaceConfirmed_ = 0;
};
