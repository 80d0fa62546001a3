/*
 * Keeps one record as a raw byte array and reads or writes its fields in place by offset, so the
 * array is always the complete image of the record. The typed constructor fills the two head
 * words, and the other fields are then set through the word, dword and file data accessors with
 * the offsets named here. Offsets count from the start of the record, head included. One offset
 * can serve different fields, as 132 does for volume start and file records, so the type must be
 * known before the payload is read.
 */
#pragma once
// The typed records of a disk set file: a type word, a payload length word and 140
// bytes of payload, zero where no field is listed. Little-endian at fixed offsets.
#include <cstddef>
#include <cstdint>

#include "backup/engine/byte_fields.h"
#include "backup/engine/file_record.h"

constexpr uint16_t kDiskVolumeStart = 0x1200;
constexpr uint16_t kDiskDrive = 0x2030;
constexpr uint16_t kDiskOldDrive = 0x1500;
constexpr uint16_t kDiskDirectory = 0x0100;
constexpr uint16_t kDiskFile = 0x0200;
constexpr uint16_t kDiskFileEnd = 0x2000;
constexpr uint16_t kDiskSetEnd = 0x2010;

class DiskSetRecord {
public:
    static constexpr size_t kSize = 144;
    static constexpr size_t kHeadSize = 4;
    static constexpr size_t kPayloadLength = 140;
    static constexpr size_t kSetEndPayloadLength = 136;
    // 4 + 136 = 140 bytes, four fewer than the other records, although the array behind it stays
    // 144 bytes long.
    static constexpr size_t kSetEndSize = kHeadSize + kSetEndPayloadLength;
    static constexpr size_t kRecordDataOffset = 4;
    // Volume start.
    static constexpr size_t kRemainingOffset = 132;
    static constexpr size_t kClosingHeaderOffset = 136;
    // Drive.
    static constexpr size_t kDriveNumberOffset = 4;
    static constexpr size_t kDriveKindOffset = 5;
    static constexpr size_t kLabelOffset = 6;
    static constexpr size_t kLabelSize = 132;
    // File and end of file.
    static constexpr size_t kStatusOffset = 132;
    static constexpr size_t kFileSizeOffset = 134;
    static constexpr size_t kVolumeOffset = 138;
    // The last field of a file record: the offsets 134, 138 and 142 leave four bytes each for size
    // and volume and two here, which end exactly at 144.
    static constexpr size_t kSetVolumeOffset = 142;
    // End of set: four counters, then the volumes.
    static constexpr size_t kCountersOffset = 4;
    // The counters run from 4 up to 36, so each of the four has eight bytes.
    static constexpr size_t kSetEndVolumeOffset = 36;
    static constexpr size_t kSetEndSetVolumeOffset = 40;

    DiskSetRecord() = default;
    explicit DiskSetRecord(uint16_t type)
    {
        putWordAt(bytes_, 0, type);
        putWordAt(bytes_, 2, type == kDiskSetEnd ? kSetEndPayloadLength : kPayloadLength);
    }

    uint8_t* bytes() { return bytes_; }
    const uint8_t* bytes() const { return bytes_; }
    // Goes by the type word now in the bytes and not by the length word, so a record being filled
    // from outside gives the right size only once its head is in place.
    size_t size() const { return getType() == kDiskSetEnd ? kSetEndSize : kSize; }

    uint16_t getType() const { return getWordAt(bytes_, 0); }
    uint16_t getLength() const { return getWordAt(bytes_, 2); }
    uint16_t word(size_t offset) const { return getWordAt(bytes_, offset); }
    void setWord(size_t offset, uint16_t value) { putWordAt(bytes_, offset, value); }
    uint32_t dword(size_t offset) const { return getDwordAt(bytes_, offset); }
    void setDword(size_t offset, uint32_t value) { putDwordAt(bytes_, offset, value); }

    FileRecordData getRecordData() const
    {
        FileRecordData data;
        std::memcpy(data.bytes(), bytes_ + kRecordDataOffset, FileRecordData::kSize);
        return data;
    }
    void setRecordData(const FileRecordData& data)
    {
        std::memcpy(bytes_ + kRecordDataOffset, data.bytes(), FileRecordData::kSize);
    }

private:
    uint8_t bytes_[kSize] = {};
};
