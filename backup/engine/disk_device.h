#pragma once
// A backup set as numbered DOS files NAME.001, NAME.002 ... in a folder of any drive:
// each volume holds a header block, a volume-start record, the catalog's set header
// and typed records with the files' data between them.
#include <cstdint>
#include <memory>
#include <string>

#include "backup/engine/backup_device.h"
#include "backup/engine/disk_set_record.h"

class CatalogFile;

// Trailing backslashes: added when missing; removed only from paths longer than three
// characters, so a drive root such as "C:\" keeps its own.
std::string addTrailingBackslash(const std::string& path);
std::string removeTrailingBackslash(const std::string& path);

class DiskDevice : public BackupDevice {
public:
    static constexpr size_t kPathSize = 128;
    static constexpr size_t kInfoSize = 140;
    static constexpr uint32_t kLowSpace = 5120;
    static constexpr uint32_t kVolumeStartOffset = 480;
    static constexpr uint32_t kSetHeaderOffset = 624;
    static constexpr uint32_t kRecordsOffset = 944;
    // Every offset in a set file fits the 32-bit fields of its records.
    static constexpr uint32_t kVolumeCap = 0x7FFF0000;

    DiskDevice();
    // From a 140-byte device description: drive kind, drive number, free and total
    // bytes, path. With `useDriveNumber` clear the drive comes from the path's letter.
    DiskDevice(const uint8_t* description, bool useDriveNumber);
    // On a typed DOS path (a folder).
    explicit DiskDevice(const char* path);
    explicit DiskDevice(CatalogFile* catalog);
    ~DiskDevice() override;

    int isAvailable() override;
    EngineErrorCode getIdentity(DeviceIdentity* identity) override;
    EngineErrorCode checkReady() override;
    EngineErrorCode readMediaHeader(MediaInfo* media) override;
    int isWriteProtected() override;
    uint32_t getPosition() override;
    EngineErrorCode seek(uint32_t position) override;
    void getLabel(std::string* label) override;
    EngineErrorCode prepareNewSet() override;
    EngineErrorCode openSet(int mode, int flag) override;
    EngineErrorCode closeSet(int writing, int abort) override;
    EngineErrorCode writeData(const uint8_t* data, uint32_t count, uint32_t* written) override;
    EngineErrorCode writeSetStart() override;
    EngineErrorCode writeSetEnd() override;
    EngineErrorCode writeDrive(DriveEntry* drive) override;
    EngineErrorCode writeDirectory(DirectoryNode* directory) override;
    EngineErrorCode writeFile(const FileRecordData& record) override;
    EngineErrorCode writeFileEnd() override;
    EngineErrorCode finishSet() override;
    EngineErrorCode readData(uint8_t* data, uint32_t count, uint32_t* got) override;
    EngineErrorCode readSetHeader(MediaInfo* media) override;
    EngineErrorCode readDrive(DriveEntry* drive) override;
    EngineErrorCode readDirectory(DirectoryNode* directory) override;
    EngineErrorCode readFile(FileNode* file) override;
    EngineErrorCode readFileEnd() override;
    EngineErrorCode skipRecord() override;
    EngineErrorCode rebuildCatalog() override;
    EngineErrorCode nextVolume(int flag) override;
    EngineErrorCode reopenVolume() override;
    EngineErrorCode openNextVolume() override;
    EngineErrorCode readVolumeHeader(int flag) override;

    void getDeviceInfo(uint8_t* description) const;
    // False, and the path unchanged, when it does not fit the 128-byte field.
    bool setPath(const char* path);
    const std::string& getPath() const { return path_; }
    uint16_t getDriveKind() const { return driveKind_; }
    uint16_t getDriveNumber() const { return driveNumber_; }
    uint32_t getFreeBytes() const { return freeBytes_; }
    uint32_t getTotalBytes() const { return totalBytes_; }
    // Tests: a smaller cap than the one every 32-bit offset needs.
    void setVolumeCap(uint32_t cap) { volumeCap_ = cap; }

private:
    void init(const uint8_t* description, bool useDriveNumber);
    void refreshSpace();
    bool setExtension(uint32_t volume);
    EngineErrorCode writeBytes(const uint8_t* data, uint32_t count);
    EngineErrorCode writeRecord(const DiskSetRecord& record);
    EngineErrorCode readBytes(uint8_t* data, uint32_t count);
    EngineErrorCode readRecord(DiskSetRecord* record);
    EngineErrorCode writeCatalogSetHeader();
    EngineErrorCode writeVolumeStart(const FileRecordData& continued, uint32_t remaining);
    // Reads the header block and the volume-start record; the closing header's offset.
    EngineErrorCode readVolumeStart(DiskSetRecord* volumeStart);
    EngineErrorCode openForReading();
    // A rebuild's move past a file's data (or a continued file's rest) in this set file.
    EngineErrorCode skipFileData(uint32_t size);
    // A rebuild that meets a record no sound set holds: the catalog keeps what came before.
    EngineErrorCode endDamagedSet();
    uint32_t currentVolume() const;

    uint16_t driveKind_ = 0;
    uint16_t driveNumber_ = 0;
    uint32_t freeBytes_ = 0xFFFFFFFF;
    uint32_t totalBytes_ = 0xFFFFFFFF;
    std::string path_;
    std::unique_ptr<DataFile> setFile_;
    uint32_t volumeCap_ = kVolumeCap;
    // The offset of the closing set header on the set's last volume, else 0.
    uint32_t recordsEnd_ = 0;
};
