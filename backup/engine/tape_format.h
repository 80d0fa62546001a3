#pragma once

#include <cstdint>
#include <string>

#include "backup/engine/engine_error.h"

class FileRecordData;
class MediaInfo;
class TapeDrive;

// What a drive record carries: the drive as the selection model knows it.
struct DriveRecordData {
    uint16_t kind = 0;
    uint16_t driveNumber = 0;  // 0 for A:
    std::string label;
};

// Record types of a tape; every record starts with a 12-byte header that names one.
enum TapeRecordType : uint16_t {
    eTapeHeaderRecord = 0x0000,
    eUnwrittenRecord = 0x0100,  // recognised by the type check, never written
    eFileRecord = 0x0200,
    ePaddingRecord = 0x0400,
    eSetHeaderRecord = 0x0500,
    eTapeHeaderEndRecord = 0x0800,
    eVolumeEndRecord = 0x1100,    // continuation written behind the last mark of a full volume
    eVolumeStartRecord = 0x1200,  // continuation at the start of the next volume's set
    eDirectoryRecord = 0x1500,
    eFileEndRecord = 0x2000,
    eSetEndRecord = 0x2010,
    eSetCloseRecord = 0x2020,
    eDriveRecord = 0x2030,
};

// How the tape device builds and parses what goes on tape. The builders and parsers only fill
// and read memory: a writer gets a destination, gives back the bytes it used and returns 0 or
// an engine code; a reader gets at least one 512-byte block.
class TapeFormat {
public:
    virtual ~TapeFormat() = default;

    virtual EngineErrorCode writeTapeHeader(uint8_t* destination, uint32_t& used,
                                            const MediaInfo& media, uint32_t blockSize) = 0;
    virtual EngineErrorCode writeSetHeader(uint8_t* destination, uint32_t& used,
                                           const MediaInfo& media, uint32_t blockSize) = 0;
    virtual EngineErrorCode writeDriveRecord(uint8_t* destination, uint32_t& used,
                                             const DriveRecordData& drive, uint32_t size) = 0;
    virtual EngineErrorCode writeDirectoryRecord(uint8_t* destination, uint32_t& used,
                                                 const char* path, uint32_t blockSize) = 0;
    virtual EngineErrorCode writeFileRecord(uint8_t* destination, uint32_t& used,
                                            const FileRecordData& file, uint32_t blockSize) = 0;
    virtual EngineErrorCode writeSetEndRecord(uint8_t* destination, uint32_t& used,
                                              const MediaInfo& media, uint32_t size) = 0;
    virtual EngineErrorCode writeFileEndRecord(uint8_t* destination, uint32_t& used,
                                               const FileRecordData& file, uint32_t bytesCopied,
                                               uint32_t size) = 0;
    virtual EngineErrorCode writeContinuationRecord(uint8_t* destination, uint32_t& used,
                                                    uint32_t blockSize, const MediaInfo& media,
                                                    uint32_t position, const FileRecordData& file,
                                                    bool endOfVolume) = 0;
    virtual EngineErrorCode writeMarkRecord(uint8_t* destination, uint32_t& used,
                                            uint32_t size) = 0;
    virtual EngineErrorCode writeSetCloseRecord(uint8_t* destination, uint32_t& used,
                                                const MediaInfo& media, uint32_t size) = 0;
    virtual EngineErrorCode eccEncode(uint32_t blockSize, uint8_t* parity,
                                      const uint8_t* frame) = 0;

    virtual EngineErrorCode readTapeHeader(const uint8_t* record, MediaInfo& media,
                                           uint32_t blockSize, uint8_t densityCode) = 0;
    // 0 for a set header, the type for the other three records of its layout.
    virtual EngineErrorCode readSetHeader(const uint8_t* record, MediaInfo& media) = 0;
    virtual EngineErrorCode readDriveRecord(const uint8_t* record, DriveRecordData& drive) = 0;
    virtual EngineErrorCode readDirectoryRecord(const uint8_t* record, std::string& path) = 0;
    virtual EngineErrorCode readFileRecord(const uint8_t* record, FileRecordData& file) = 0;
    virtual EngineErrorCode readFileEndRecord(const uint8_t* record, FileRecordData& file,
                                              uint32_t& bytesCopied) = 0;
    // The type of a record the reader knows, else -1 (also for a set-close record).
    virtual int recordType(const uint8_t* record) = 0;
    // The four reserved slots keep the interface's order; each answers its fixed value.
    virtual int reservedSlot1() = 0;

    // Advances a block position by the blocks that writing `bytes` takes, counting the parity
    // blocks of every frame boundary passed when frames carry parity.
    virtual void countBlocks(uint32_t bytes, uint32_t blockSize, uint32_t& position,
                             bool parityFrames, uint32_t frameFill) = 0;
    // Repairs a frame read with parity in place: 0 when intact or repaired, else 5.
    virtual EngineErrorCode eccCheck(uint8_t* frame) = 0;

    virtual uint32_t frameSize() = 0;
    virtual uint32_t paritySize() = 0;
    virtual uint32_t frameDataSize() = 0;
    virtual uint32_t reservedSlot2() = 0;
    virtual uint32_t setHeaderBlocks() = 0;
    virtual uint32_t reservedSlot3() = 0;
    virtual uint32_t driveRecordBlocks() = 0;
    virtual uint32_t directoryRecordBlocks() = 0;
    virtual uint32_t fileRecordBlocks() = 0;
    virtual uint32_t reservedSlot4() = 0;

    // Spaces one tape mark forward: 0, or what the failure says about the end of the data.
    virtual EngineErrorCode probeEndOfData(const MediaInfo& media, TapeDrive& drive) = 0;

    // The bytes of the current file and of carried data, as the device counts them.
    virtual uint32_t getByteCount() = 0;
    virtual void setByteCount(uint32_t count) = 0;
    virtual void addByteCount(uint32_t count) = 0;
    virtual void subtractByteCount(uint32_t count) = 0;
};
