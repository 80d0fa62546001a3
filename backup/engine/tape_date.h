#pragma once

#include <cstddef>
#include <cstdint>

#include "backup/engine/byte_fields.h"

// The 4-byte date of tape records: the DOS date rebased so that its 7-bit year field counts
// from 1900 (minus 6000h, wrapping; a date of 0 is stored as A000h) and the DOS time.
struct TapeDate {
    static constexpr uint16_t kDateBias = 0x6000;

    uint16_t dosDate = 0;
    uint16_t dosTime = 0;

    static TapeDate at(const uint8_t* bytes, size_t offset) {
        return {static_cast<uint16_t>(getWordAt(bytes, offset) + kDateBias),
                getWordAt(bytes, offset + 2)};
    }

    void putAt(uint8_t* bytes, size_t offset) const {
        putWordAt(bytes, offset, static_cast<uint16_t>(dosDate - kDateBias));
        putWordAt(bytes, offset + 2, dosTime);
    }
};
