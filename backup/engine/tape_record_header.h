#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "backup/engine/byte_fields.h"
#include "backup/engine/tape_format.h"

// The 12-byte header that opens every tape record, over the record's bytes: the record's
// length, the signature and its type. Every record is headed and its type read through it.
class TapeRecordHeader {
public:
    static constexpr size_t kSize = 12;

    explicit TapeRecordHeader(const uint8_t* record) : record_(record) {}

    uint16_t getType() const { return getWordAt(record_, kTypeOffset); }

    // Heads the record at `record` with its length and type.
    static void put(uint8_t* record, uint16_t length, TapeRecordType type)
    {
        putWordAt(record, kLengthOffset, length);
        std::memcpy(record + kSignatureOffset, kSignature, sizeof kSignature);
        putWordAt(record, kTypeOffset, type);
    }

private:
    static constexpr uint8_t kSignature[8] = {0xA2, 0x2A, 0x2A, 0xA2, 0xA2, 0x2A, 0x2A, 0xA2};
    static constexpr size_t kLengthOffset = 0;
    static constexpr size_t kSignatureOffset = 2;
    static constexpr size_t kTypeOffset = 10;

    const uint8_t* record_;
};
