#pragma once
// The four operations: each turns the step engine's walk into device calls and
// catalog entries through its hooks.
#include <cstdint>
#include <memory>
#include <string>

#include "backup/engine/operation.h"

class CatalogDirectory;
class MediaInfo;
class OperationSettings;

class BackupOperation : public Operation {
public:
    explicit BackupOperation(const OperationSettings& settings);
    explicit BackupOperation(uint16_t selectionMode);

    EngineErrorCode run(DriveList* list, BackupDevice* device, CatalogFile* catalog) override;
    EngineErrorCode begin(BackupDevice* device) override;
    EngineErrorCode end(BackupDevice* device) override;
    EngineErrorCode processDrive(DriveEntry* drive, BackupDevice* device) override;
    EngineErrorCode processDirectory(DirectoryNode* directory, const std::string& path, BackupDevice* device) override;
    EngineErrorCode processFile(FileNode* file, FileRecordData* text, BackupDevice* device) override;
    EngineErrorCode endSet(BackupDevice* device) override;

    uint16_t getClearArchive() const override { return clearArchive_; }
    void setClearArchive(uint16_t flag) { clearArchive_ = flag; }

private:
    uint16_t clearArchive_ = 0;
};

// What a restore and a verify share: reading the set and where its files go.
class ReadingOperation : public Operation {
public:
    EngineErrorCode begin(BackupDevice* device) override;
    EngineErrorCode end(BackupDevice* device) override;
    EngineErrorCode processDrive(DriveEntry* drive, BackupDevice* device) override;
    EngineErrorCode processDirectory(DirectoryNode* directory, const std::string& path, BackupDevice* device) override;
    EngineErrorCode processFile(FileNode* file, FileRecordData* text, BackupDevice* device) override;
    EngineErrorCode endSet(BackupDevice* device) override;

    uint16_t getDestinationMode() const override { return destinationMode_; }
    void setDestinationMode(uint16_t mode) { destinationMode_ = mode; }
    std::string getDestinationPath() const override { return destinationPath_; }
    // A trailing "\" is added when missing.
    void setDestinationPath(const std::string& path);

protected:
    explicit ReadingOperation(uint16_t kind) : Operation(kind) {}
    explicit ReadingOperation(const OperationSettings& settings) : Operation(settings) {}

private:
    uint16_t destinationMode_ = 0;
    std::string destinationPath_;
};

class RestoreOperation : public ReadingOperation {
public:
    explicit RestoreOperation(const OperationSettings& settings);

    EngineErrorCode run(DriveList* list, BackupDevice* device, CatalogFile* catalog) override;
    uint16_t getOverwriteMode() const override { return overwriteMode_; }
    void setOverwriteMode(uint16_t mode) { overwriteMode_ = mode; }

private:
    uint16_t overwriteMode_ = 0;
};

class VerifyOperation : public ReadingOperation {
public:
    // The pass after a backup: the files where they were backed up from.
    explicit VerifyOperation(Operation& backup);
    // The pass after a restore: the files where the restore put them.
    explicit VerifyOperation(ReadingOperation& restore);

    EngineErrorCode run(DriveList* list, BackupDevice* device, CatalogFile* catalog) override;
    uint8_t* getCompareBuffer() override { return compare_.get(); }
    bool isReady() override { return compare_ != nullptr && Operation::isReady(); }

private:
    std::unique_ptr<uint8_t[]> compare_;
};

class RebuildOperation : public ReadingOperation {
public:
    RebuildOperation(CatalogDirectory* directory, uint16_t selectionMode);
    ~RebuildOperation() override;

    EngineErrorCode run(DriveList* list, BackupDevice* device, CatalogFile* catalog) override;
    EngineErrorCode begin(BackupDevice* device) override;
    EngineErrorCode processFile(FileNode* file, FileRecordData* text, BackupDevice* device) override;
    EngineErrorCode finishSet(BackupDevice* device) override;

private:
    // Once the set's catalog is complete, an earlier rebuild's copy of it goes.
    void replaceEarlierCopies();

    CatalogDirectory* catalogDirectory_;
    MediaInfo* media_ = nullptr;
    std::string catalogName_;   // the catalog begun for the set being read
};
