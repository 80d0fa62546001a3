#pragma once
// The tools program's 258-byte preferences record, as Panora stores it: 16-bit words and
// texts at fixed offsets. The program only reads it; Panora's dialogs change it.
#include <cstddef>
#include <cstdint>
#include <string>

class ScsiStruct {
public:
    static constexpr size_t kSize = 258;

    uint8_t* data() { return bytes_; }
    const uint8_t* data() const { return bytes_; }

    uint16_t getWord(size_t offset) const
    {
        return offset + 1 < kSize ? static_cast<uint16_t>(bytes_[offset] | bytes_[offset + 1] << 8) : 0;
    }
    // The text at `offset`, up to its terminator or `length` characters; each call has its own copy.
    std::string getText(size_t offset, size_t length) const;

    uint16_t getMode() const { return getWord(0); }
    std::string getLogDirectory() const { return getText(4, 150); }
    std::string getLogName() const { return getText(154, 80); }
    uint16_t getDiagnosticLoops() const { return getWord(234); }
    uint16_t getDiagnosticTestMask() const { return getWord(236); }
    uint16_t getCartridgeFormat() const { return getWord(240); }
    uint16_t getNumberOfFats() const { return getWord(242); }
    uint16_t getFatSize() const { return getWord(244); }
    uint16_t getZeroCartridge() const { return getWord(246); }
    uint16_t getHistoryMarkMask() const { return getWord(248); }
    uint16_t getScanIdsAndLuns() const { return getWord(250); }
    uint16_t getLongErase() const { return getWord(256); }

private:
    uint8_t bytes_[kSize] = {};
};
