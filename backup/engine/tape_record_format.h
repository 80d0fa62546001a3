/*
 * Declares one concrete TapeFormat that lays records into buffers owned by the caller, reads them
 * back into plain structures and adds parity to frames of them. Code holding a TapeFormat learns
 * the frame and record sizes through the virtual getters, builds or parses records with the write
 * and read pairs, and handles parity with eccEncode and eccCheck. Of its own the class keeps just
 * the parity worker and a running byte count; buffers, media data and the drive are passed in on
 * each call.
 */
#pragma once

#include "backup/engine/frame_parity.h"
#include "backup/engine/tape_format.h"

// The one tape format: records on block boundaries in 16384-byte frames, with two parity
// blocks behind 15360 bytes of records when the frame carries parity.
class TapeRecordFormat : public TapeFormat {
public:
    static constexpr uint32_t kFrameSize = kParityFrameSize;
    // Derived from the parity geometry, so the record and parity areas follow a change there. In a
    // 16384-byte frame with 15360 bytes of records, kParitySize comes to 16384 - 15360 = 1024: two
    // parity blocks of 512 bytes behind 30 blocks of records.
    static constexpr uint32_t kFrameDataSize = kParityDataBlocks * kParityBlockSize;
    static constexpr uint32_t kParitySize = kFrameSize - kFrameDataSize;
    static constexpr uint32_t kTapeHeaderBlocks = 5;

    TapeRecordFormat();

    EngineErrorCode writeTapeHeader(uint8_t* destination, uint32_t& used, const MediaInfo& media,
                                    uint32_t blockSize) override;
    EngineErrorCode writeSetHeader(uint8_t* destination, uint32_t& used, const MediaInfo& media,
                                   uint32_t blockSize) override;
    EngineErrorCode writeDriveRecord(uint8_t* destination, uint32_t& used,
                                     const DriveRecordData& drive, uint32_t size) override;
    EngineErrorCode writeDirectoryRecord(uint8_t* destination, uint32_t& used, const char* path,
                                         uint32_t blockSize) override;
    EngineErrorCode writeFileRecord(uint8_t* destination, uint32_t& used,
                                    const FileRecordData& file, uint32_t blockSize) override;
    EngineErrorCode writeSetEndRecord(uint8_t* destination, uint32_t& used,
                                      const MediaInfo& media, uint32_t size) override;
    // The count in bytesCopied comes back through readFileEndRecord, so the two must agree on
    // where it is stored.
    EngineErrorCode writeFileEndRecord(uint8_t* destination, uint32_t& used,
                                       const FileRecordData& file, uint32_t bytesCopied,
                                       uint32_t size) override;
    // The flag endOfVolume chooses between the two kinds of continuation record.
    // readContinuationRecord takes both, so a layout change here has to be matched there.
    EngineErrorCode writeContinuationRecord(uint8_t* destination, uint32_t& used,
                                            uint32_t blockSize, const MediaInfo& media,
                                            uint32_t position, const FileRecordData& file,
                                            bool endOfVolume) override;
    EngineErrorCode writeMarkRecord(uint8_t* destination, uint32_t& used, uint32_t size) override;
    EngineErrorCode writeSetCloseRecord(uint8_t* destination, uint32_t& used,
                                        const MediaInfo& media, uint32_t size) override;
    // The frame is const and the parity goes to its own pointer, so encoding leaves the records as
    // they were.
    EngineErrorCode eccEncode(uint32_t blockSize, uint8_t* parity, const uint8_t* frame) override;

    // None of the readers is given the length of the record, so the caller must have the whole
    // record in memory before calling one.
    EngineErrorCode readTapeHeader(const uint8_t* record, MediaInfo& media, uint32_t blockSize,
                                   uint8_t densityCode) override;
    EngineErrorCode readSetHeader(const uint8_t* record, MediaInfo& media) override;
    EngineErrorCode readDriveRecord(const uint8_t* record, DriveRecordData& drive) override;
    EngineErrorCode readDirectoryRecord(const uint8_t* record, std::string& path) override;
    EngineErrorCode readFileRecord(const uint8_t* record, FileRecordData& file) override;
    EngineErrorCode readFileEndRecord(const uint8_t* record, FileRecordData& file,
                                      uint32_t& bytesCopied) override;
    int recordType(const uint8_t* record) override;
    int reservedSlot1() override { return -1; }

    // The split file of a continuation record (either kind): the block position stored with
    // it, and its name, date, time, attributes and size; 156 for another record.
    EngineErrorCode readContinuationRecord(const uint8_t* record, uint32_t& position,
                                           FileRecordData& file);

    void countBlocks(uint32_t bytes, uint32_t blockSize, uint32_t& position, bool parityFrames,
                     uint32_t frameFill) override;
    // Takes the frame writable, unlike eccEncode, so callers must not count on its bytes staying
    // unchanged.
    EngineErrorCode eccCheck(uint8_t* frame) override;

    uint32_t frameSize() override { return kFrameSize; }
    uint32_t paritySize() override { return kParitySize; }
    uint32_t frameDataSize() override { return kFrameDataSize; }
    uint32_t reservedSlot2() override { return 5; }
    uint32_t setHeaderBlocks() override { return 1; }
    uint32_t reservedSlot3() override { return 1; }
    uint32_t driveRecordBlocks() override { return 1; }
    // Counted in blocks, so the size in bytes depends on the block size: with 512-byte blocks a
    // directory record spans 1024 bytes, a file record 512.
    uint32_t directoryRecordBlocks() override { return 2; }
    uint32_t fileRecordBlocks() override { return 1; }
    uint32_t reservedSlot4() override { return 1; }

    EngineErrorCode probeEndOfData(const MediaInfo& media, TapeDrive& drive) override;

    uint32_t getByteCount() override { return byteCount_; }
    void setByteCount(uint32_t count) override { byteCount_ = count; }
    void addByteCount(uint32_t count) override { byteCount_ += count; }
    // Plain unsigned arithmetic without a lower bound: taking 20 from a count of 10 wraps to a
    // value near 4 GiB, so callers must not subtract more than was counted.
    void subtractByteCount(uint32_t count) override { byteCount_ -= count; }

private:
    FrameParity parity_;
    uint32_t byteCount_ = 0;
};
