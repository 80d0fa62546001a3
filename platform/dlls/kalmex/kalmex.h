#pragma once
// Kalmex, the outside format DLL of the optical drives: its calls by the names the tools
// program imports them under, its parameter block and the volume table it hands back.
// The calls work on the cartridge of the drive letter the block names.
#include <cstdint>

#include "platform/win/types.h"

// The caller's parameter block, 207 bytes, little-endian.
class KFormParams {
public:
    static constexpr uint32_t kLength = 207;
    static constexpr uint16_t kLabels = 16;
    static constexpr uint32_t kLabelLength = 12;

    uint8_t* bytes() { return bytes_; }
    const uint8_t* bytes() const { return bytes_; }

    char getDriveLetter() const { return static_cast<char>(bytes_[0]); }
    void setDriveLetter(char letter) { bytes_[0] = static_cast<uint8_t>(letter); }
    // 3: 64 KB FAT, 5: 128 KB FAT, 6: the small FAT of drive type 31.
    uint16_t getFatSizeCode() const { return word(1); }
    void setFatSizeCode(uint16_t v) { setWord(1, v); }
    uint16_t getNumberOfVolumes() const { return word(3); }
    void setNumberOfVolumes(uint16_t v) { setWord(3, v); }
    uint16_t getDosMediaFormat() const { return word(5); }
    void setDosMediaFormat(uint16_t v) { setWord(5, v); }
    uint16_t getLowLevelFormat() const { return word(7); }
    void setLowLevelFormat(uint16_t v) { setWord(7, v); }
    uint16_t getTwoFats() const { return word(9); }
    void setTwoFats(uint16_t v) { setWord(9, v); }
    uint16_t getSmallMedium() const { return word(11); }
    void setSmallMedium(uint16_t v) { setWord(11, v); }
    uint16_t getZeroMedia() const { return word(13); }
    void setZeroMedia(uint16_t v) { setWord(13, v); }
    // Label `index` (0 to 15) into `out` (12 bytes), always terminated.
    void getVolumeLabel(uint16_t index, char* out) const;
    // Stores at most 11 characters of `label`, zero-filled.
    void setVolumeLabel(uint16_t index, const char* label);

private:
    uint16_t word(uint32_t at) const { return static_cast<uint16_t>(bytes_[at] | bytes_[at + 1] << 8); }
    void setWord(uint32_t at, uint16_t v)
    {
        bytes_[at] = static_cast<uint8_t>(v);
        bytes_[at + 1] = static_cast<uint8_t>(v >> 8);
    }
    uint8_t bytes_[kLength] = {};
};

// A read view of the volume table (160 bytes, 16 entries per column; a count of 0 ends it).
class KFormVolumeTable {
public:
    static constexpr uint16_t kEntries = 16;
    static constexpr uint32_t kLength = 160;
    explicit KFormVolumeTable(const uint8_t* table) : table_(table) {}

    uint16_t getVolumeCount(uint16_t entry) const { return word(2u * entry, entry); }
    uint32_t getVolumeSectors(uint16_t entry) const;
    uint16_t getPhysicalPerLogical(uint16_t entry) const { return word(96 + 2u * entry, entry); }
    uint16_t getSectorsPerCluster(uint16_t entry) const { return word(128 + 2u * entry, entry); }
    // The entry whose count equals `volumes`, searched up to the terminating 0; -1 when none.
    int find(uint16_t volumes) const;

private:
    uint16_t word(uint32_t at, uint16_t entry) const
    {
        return table_ == nullptr || entry >= kEntries ? 0 : static_cast<uint16_t>(table_[at] | table_[at + 1] << 8);
    }
    const uint8_t* table_;
};

// Results of KFCHECKLOWFORMAT besides 0 (no low-level format needed).
constexpr uint16_t kKalmexIncompatible = 0x30;
constexpr uint16_t kKalmexNeedsLowLevel = 0x31;
constexpr uint16_t kKalmexNoRoom = 0x3C;
constexpr uint16_t kKalmexTooLarge = 0x3D;

// Error codes of KFDOLOWFORMAT and KFORMAT (0 is success); KFERRMSG gives their texts.
constexpr uint16_t kKalmexNoDrive = 0x01;
constexpr uint16_t kKalmexNoCartridge = 0x02;
constexpr uint16_t kKalmexWriteProtected = 0x03;
constexpr uint16_t kKalmexWriteOnce = 0x04;
constexpr uint16_t kKalmexAlreadyFormatted = 0x05;
constexpr uint16_t kKalmexTooSmall = 0x06;
constexpr uint16_t kKalmexBadBlock = 0x07;
constexpr uint16_t kKalmexWriteFailed = 0x08;
constexpr uint16_t kKalmexOneVolume = 0x09;

uint16_t KFCHECKLOWFORMAT(KFormParams* block);
uint16_t KFDOLOWFORMAT(HWND window, KFormParams* block);
uint16_t KFORMAT(HWND window, KFormParams* block);
// The table of the block's cartridge, in the DLL's own memory until the next call; never
// null (an empty table when the drive has no cartridge).
const uint8_t* KFINFO(KFormParams* block);
// The text of a code into `text` of `size` bytes, cut to fit and always terminated.
void KFERRMSG(uint16_t code, char* text, uint16_t size);
