#pragma once
// The backup device of a SCSI tape drive: readiness, formatting, sets packed into frames of
// the shared transfer buffer, volume changes and the reads of restore, verify and rebuild.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backup/engine/backup_device.h"
#include "backup/engine/file_record.h"
#include "scsi.h"

class TapeFormat;

class TapeDevice : public BackupDevice {
public:
    static constexpr size_t kDescriptionSize = 146;
    static constexpr size_t kNameSize = 128;
    static constexpr uint32_t kTransferSize = 16384;

    using BusyCallback = void (*)(TapeDevice* device, int flag);

    TapeDevice();
    TapeDevice(uint16_t adapter, uint16_t target, uint16_t lun);
    TapeDevice(uint16_t adapter, uint16_t target, uint16_t lun, const char* name);
    // From the 146-byte description of the device list.
    TapeDevice(const uint8_t* description, std::unique_ptr<TapeFormat> format,
               std::unique_ptr<MediaInfo> media = nullptr);
    explicit TapeDevice(CatalogFile* catalog);
    ~TapeDevice() override;

    EngineErrorCode getIdentity(DeviceIdentity* identity) override;
    EngineErrorCode checkReady() override;
    int isWriteProtected() override;
    EngineErrorCode readMediaHeader(MediaInfo* media) override;
    uint32_t getPosition() override { return blockPosition_; }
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
    EngineErrorCode openNextVolume() override;
    EngineErrorCode readVolumeHeader(int flag) override;

    EngineErrorCode rewind(int check);
    void setFormat(std::unique_ptr<TapeFormat> format);

    uint16_t getHostAdapter() const { return adapter_; }
    uint16_t getTarget() const { return target_; }
    uint16_t getLun() const { return lun_; }
    int32_t getTableMask() const { return tableMask_; }
    uint32_t getBlockSize() const { return blockSize_; }
    const ScsiSenseData& getSenseData() const { return senseData_; }
    TapeDrive* getDrive() const { return drive_.get(); }

    // The program's one transfer buffer: 34 when conventional memory cannot hold it.
    static EngineErrorCode allocTransferBuffer();
    static void freeTransferBuffer();
    static void setBusyCallback(BusyCallback callback) { busyCallback_ = callback; }
    // The tape drive table beside the program, read by every drive and by the device list.
    static void setDriveTablePath(const std::string& path) { driveTablePath_ = path; }
    static const std::string& getDriveTablePath() { return driveTablePath_; }
    // The program's settings `loopCount`, `bSyTOS` and `bSyTOS_132`, read at its start; the
    // frame counter of the end-of-medium test hook starts there.
    static void setSettings(uint32_t loopCount, uint16_t sytos, uint16_t sytos132);

    // Moves to the next set behind a tape mark; with `skipContinuations` the sets that
    // continue from an earlier volume are passed too.
    EngineErrorCode readVolumeHeader(MediaInfo* media, int skipContinuations);
    bool framesCarryParity() const { return frameDataSize_ == kParityFrameDataSize; }
    // The bytes of a split file on this volume, from the block position and the file size that
    // its continuation record holds.
    uint32_t splitFileBytes(uint32_t position, uint32_t size) const;

private:
    static constexpr uint16_t kParityFrameDataSize = 15360;
    static constexpr uint32_t kStagingSize = 2048;

    void keepSense();
    // TEST UNIT READY five times; the result of the last.
    uint16_t testUnitReadyFiveTimes();
    // One block read to let the drive learn the tape; a blank tape first gets a zero block.
    EngineErrorCode probeTape();
    void takeBlockSize();
    uint16_t frameRule() const;
    void clearFrame();
    uint8_t* frame() const { return transferBuffer_->getDataPointer(); }
    uint32_t frameAddress(uint32_t offset) const { return transferBuffer_->getRealModeAddress() + offset; }
    uint32_t wholeBlocks(uint32_t bytes) const { return (bytes + blockSize_ - 1) / blockSize_ * blockSize_; }
    EngineErrorCode classifyWrite(uint16_t result);
    EngineErrorCode writeFrame();
    EngineErrorCode writeMark();
    // Puts a built record (or file data) into the frame, writing every frame it fills.
    EngineErrorCode putBytes(const uint8_t* data, uint32_t count);
    EngineErrorCode putRecord(uint32_t used);
    EngineErrorCode padFrame();
    EngineErrorCode readFrame(uint32_t needed);
    EngineErrorCode readBlocks(uint32_t bytes);
    // The file that a volume change splits, as its continuation records name it.
    const FileRecordData& splitFile() const;
    void passParityOfUsedFrame();
    // Forward skip of `count` positions: whole frames are spaced over without being read.
    EngineErrorCode skipBlocks(uint32_t count);
    // Past a file's data, from the record's end.
    EngineErrorCode skipData(uint32_t bytes);
    // A skip met a tape mark: 7 when the set goes on on the next volume, else 9 with the
    // record behind the mark kept as the frame's unread start.
    EngineErrorCode recordBehindMark();
    void releaseWriting();
    // Behind the last set closed by its mark; a set a stopped program left open is replaced.
    EngineErrorCode findAppendPoint();
    // The new set begins behind `marks` tape marks; its catalog keeps that.
    EngineErrorCode setAppendPoint(uint32_t marks);
    // The trailer behind the last record of a rebuilt catalog; a set that ended inside a
    // file's data first marks that file cut short.
    EngineErrorCode endRebuiltSet(bool truncated);
    // A catalog rebuild that starts on a continuation volume: the split file's name and its
    // bytes here, then a skip past them.
    EngineErrorCode setUpSplitFile();

    uint16_t adapter_ = 0;
    uint16_t target_ = 0;
    uint16_t lun_ = 0;
    int32_t tableMask_ = eTapeUnlisted;
    uint32_t blockSize_ = 0;
    // The write position, kept by one rule so that every record and catalog position holds
    // across volume changes:
    //   blockPosition_ = the set's block on this volume where the next record starts (parity
    //                    blocks counted), advanced when a record or a file's data is announced;
    //   byte counter   = bytes announced but in no frame of this volume: the current file's
    //                    whole blocks not yet handed to writeData, plus carry_;
    //   carry_         = everything put after a frame write reported a full volume (carrying_),
    //                    padding included; nextVolume(0) puts it behind the 1200h record and
    //                    takes it off the counter.
    // The 1200h record's P is therefore 1 + countBlocks(counter) at either volume change.
    uint32_t blockPosition_ = 0;
    // Tape marks between the start of the tape and the drive's position, so that a set is
    // known by where it begins.
    uint32_t marksPassed_ = 0;
    std::unique_ptr<TapeFormat> format_;
    std::unique_ptr<uint8_t[]> staging_;
    uint16_t frameDataSize_ = 16384;
    uint32_t frameFill_ = 0;
    uint32_t framePointer_ = 0;
    bool carrying_ = false;
    // The result every read that takes bytes from the frame in the buffer gets: a frame the
    // parity refused or the drive could not read is never handed out as good.
    EngineErrorCode frameError_ = eEngineOk;
    uint32_t firstBlockSize_ = 0;
    bool endOfData_ = false;
    bool writing_ = false;
    FileRecordData lastFile_;
    std::unique_ptr<TapeDrive> drive_;
    ScsiSenseData senseData_;

    static std::unique_ptr<ScsiData> transferBuffer_;
    static std::vector<uint8_t> carry_;
    static uint32_t frameCounter_;
    static bool unitAttention_;
    static BusyCallback busyCallback_;
    static std::string driveTablePath_;
    static uint32_t loopCount_;
    static uint16_t sytos_;
    static uint16_t sytos132_;
};
