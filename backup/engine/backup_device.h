#pragma once
// The place a backup set is written to and read from. The engine calls the front
// operations, which do the work common to every medium (the medium descriptor, the
// catalog entries, the DOS files being backed up, restored or verified, the per-file
// status) and call the medium's virtual operation of the same step.
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "backup/engine/engine_error.h"
#include "backup/engine/engine_file.h"
#include "backup/engine/file_record.h"
#include "platform/rwtools/rwcollectable.h"

class CatalogFile;
class CatalogSetHeader;
class DeviceIdentity;
class DirectoryNode;
class DriveEntry;
class FileNode;
class MediaInfo;
class Operation;
class SetInfoRecord;

constexpr uint16_t kFileStatusGood = 0;
constexpr uint16_t kFileStatusNotOpened = 0x301;
constexpr uint16_t kFileStatusCopyFailed = 0x302;
constexpr uint16_t kFileStatusSizeDiffers = 0x303;
constexpr uint16_t kFileStatusContinuedHere = 0x304;
constexpr uint16_t kFileStatusContinuesNext = 0x305;

constexpr uint16_t kDirectionReading = 16;
constexpr uint16_t kDirectionWriting = 32;
constexpr uint16_t kDirectionComparing = 64;

// A directory or file name from a medium or a catalog that may be created under a
// destination: not empty, not "." or "..", and without a drive, root or separator.
bool isSafeNameComponent(const std::string& name);

class BackupDevice : public RWCollectable {
public:
    static constexpr uint32_t kPieceSize = 4096;

    BackupDevice();
    ~BackupDevice() override;
    BackupDevice(const BackupDevice&) = delete;
    BackupDevice& operator=(const BackupDevice&) = delete;

    virtual int isAvailable() { return 1; }
    virtual EngineErrorCode getIdentity(DeviceIdentity* identity);
    virtual EngineErrorCode checkReady() { return eEngineOk; }
    virtual EngineErrorCode readMediaHeader(MediaInfo* media);
    virtual EngineErrorCode readMediaInfo();
    virtual int isWriteProtected() { return 0; }
    virtual uint32_t getPosition() { return 0; }
    virtual EngineErrorCode seek(uint32_t position);
    virtual void getLabel(std::string* label);
    virtual EngineErrorCode prepareNewSet() { return eEngineOk; }
    virtual EngineErrorCode finishRead() { return eEngineOk; }
    // mode 0 read the set the descriptor names, 1 or 2 append a new set.
    virtual EngineErrorCode openSet(int mode, int flag);
    virtual EngineErrorCode closeSet(int writing, int abort);
    virtual EngineErrorCode writeData(const uint8_t* data, uint32_t count, uint32_t* written);
    virtual EngineErrorCode writeSetStart() { return eEngineOk; }
    virtual EngineErrorCode writeSetEnd() { return eEngineOk; }
    virtual EngineErrorCode writeDrive(DriveEntry* drive);
    virtual EngineErrorCode writeDirectory(DirectoryNode* directory);
    virtual EngineErrorCode writeFile(const FileRecordData& record);
    virtual EngineErrorCode copyFileToMedium();
    virtual EngineErrorCode writeFileEnd() { return eEngineOk; }
    virtual EngineErrorCode finishSet() { return eEngineOk; }
    virtual EngineErrorCode readData(uint8_t* data, uint32_t count, uint32_t* got);
    virtual EngineErrorCode readSetHeader(MediaInfo* media);
    virtual EngineErrorCode readSetEnd() { return eEngineOk; }
    virtual EngineErrorCode readDrive(DriveEntry* drive);
    virtual EngineErrorCode readDirectory(DirectoryNode* directory);
    virtual EngineErrorCode readFile(FileNode* file);
    virtual EngineErrorCode transferFromMedium();
    virtual EngineErrorCode readFileEnd() { return eEngineOk; }
    virtual EngineErrorCode skipRecord() { return eEngineOk; }
    virtual EngineErrorCode rebuildCatalog() { return eEngineOk; }
    // flag 1 ends the full volume, flag 0 starts the new one.
    virtual EngineErrorCode nextVolume(int flag);
    virtual EngineErrorCode reopenVolume() { return eEngineOk; }
    virtual EngineErrorCode openNextVolume() { return eEngineOk; }
    virtual EngineErrorCode readVolumeHeader(int flag);

    uint16_t getType() const { return type_; }
    void setType(uint16_t type) { type_ = type; }
    MediaInfo* getMediaInfo() const { return mediaInfo_.get(); }
    // The old descriptor goes back to the caller.
    std::unique_ptr<MediaInfo> exchangeMediaInfo(std::unique_ptr<MediaInfo> media);
    const std::string& getName() const { return name_; }
    void setName(const char* name) { name_ = name; }
    Operation* getOperation() const { return operation_; }
    void setOperation(Operation* operation) { operation_ = operation; }
    uint16_t getFileStatus() const { return fileStatus_; }
    void setFileStatus(uint16_t status) { fileStatus_ = status; }
    uint16_t getDirection() const { return direction_; }
    uint32_t getFileSize() const { return fileSize_; }
    uint32_t getBytesMoved() const { return bytesMoved_; }
    uint32_t getByteCount() const { return byteCount_; }
    uint32_t getVolumeNumber() const { return volumeNumber_; }

    void fillSetRecord(SetInfoRecord* record);
    void applySetRecord(const SetInfoRecord& record, MediaInfo* media = nullptr);
    EngineErrorCode loadSetFromCatalog(CatalogFile* catalog);
    EngineErrorCode readMediaInfoInto(MediaInfo* media) { return readMediaHeader(media); }

    // Front operations of a backup.
    EngineErrorCode setStart();
    EngineErrorCode setEnd();
    EngineErrorCode driveStart(DriveEntry* drive);
    EngineErrorCode directoryStart(DirectoryNode* directory);
    EngineErrorCode fileStart(FileNode* file);
    EngineErrorCode fileEnd();
    EngineErrorCode finish();
    // Front operations of a restore or a verify.
    EngineErrorCode readSetStart(MediaInfo* media);
    EngineErrorCode readSetFinish();
    EngineErrorCode readDriveStart(DriveEntry* drive);
    // Writes the destination folder into `path` (made when missing, for a restore).
    EngineErrorCode readDirectoryStart(DirectoryNode* directory, std::string* path);
    // 13 when the file exists and the overwrite mode asks (`existing` then describes
    // it), 14 when it exists and is never overwritten.
    EngineErrorCode readFileStart(FileNode* file, FileRecordData* existing);
    EngineErrorCode readFileFinish();
    // Closes the current DOS file after a fatal error; a restore's partial copy is removed.
    void abandonFile();

protected:
    MediaInfo& media();
    // The record of the file being written, for the volume that continues it.
    const FileRecordData& getCurrentRecord() const { return currentRecord_; }
    const std::string& getCurrentPath() const { return currentPath_; }
    // Bytes of the current file that the medium has not taken yet.
    uint32_t getRemainingBytes() const { return fileSize_ - bytesMoved_; }
    void noteError(EngineErrorCode code);
    // Set name, comment, label, date, time and set volume.
    void takeSetFields(const CatalogSetHeader& header, MediaInfo* target);
    // Makes a folder and any missing parents; a drive root needs nothing.
    EngineErrorCode makeFolder(const std::string& folder);

    uint16_t type_ = 0;
    uint16_t fileStatus_ = 0;
    std::unique_ptr<MediaInfo> mediaInfo_;
    std::string name_;
    Operation* operation_ = nullptr;
    uint32_t fileSize_ = 0;
    uint32_t bytesMoved_ = 0;
    uint32_t byteCount_ = 0;
    uint16_t direction_ = 0;
    uint32_t position_ = 0;
    uint32_t bytesThisStep_ = 0;
    uint32_t volumeNumber_ = 0;
    uint16_t setVolume_ = 0;

private:
    // Puts the completed restored file in the target's place.
    EngineErrorCode replaceTarget();
    // Removes the copies a killed restore left in a destination folder, once per set.
    void removeLeftoverCopies(const std::string& folder);
    // Gives the restore's copy without a name its target's name, or a name beside the
    // target when a file has taken it since.
    EngineErrorCode nameCopy();
    EngineErrorCode destinationFolder(DirectoryNode* directory, std::string* folder);

    std::unique_ptr<DataFile> dataFile_;
    FileRecordData currentRecord_;
    std::string currentPath_;
    bool partialCopy_ = false;   // the data file is a restore's named copy beside its target, not standing yet
    std::set<std::string> sweptFolders_;
    uint32_t pendingOffset_ = 0;   // the unwritten tail of the last piece read
    uint32_t pendingLength_ = 0;
    bool transferFailed_ = false;
};
