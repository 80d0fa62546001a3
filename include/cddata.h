/*
 * Converts CD positions between minute, second, frame form and a plain sector count, and reads
 * driver records through getters with fixed byte offsets. The two address classes convert into
 * each other, yet both also turn into a 32-bit number with a different meaning, so the type
 * decides how a raw value is read. The records derive from ScsiData, which is given their length
 * and kind of memory; a driver or Busgate fills them, and the getters decode the bytes at each
 * call. A getter therefore means something only after the request that fills its record has
 * succeeded.
 */
#pragma once
// CD positions in their two forms, and the records the CD-ROM drivers fill.
#include "dpmi.h"

#include <cstdint>

// Declared ahead because each address class takes the other in its constructors and assignments.
class HsgAddress;

// Minutes, seconds and frames of playing time (75 frames a second). Packed into 32 bits
// as the device-driver requests hold it: frame in bits 0-7, second 8-15, minute 16-23.
class RedBookAddress {
public:
    RedBookAddress();
    RedBookAddress(uint8_t minutes, uint8_t seconds, uint8_t frames);
    RedBookAddress(const HsgAddress& hsg);
    // Explicit, so that a bare number is not silently taken as a packed address when an argument
    // is passed. 01:02:03 is packed as 0x010203.
    explicit RedBookAddress(uint32_t packed);

    RedBookAddress(const RedBookAddress&) = default;
    RedBookAddress& operator=(const RedBookAddress& other);
    RedBookAddress& operator=(const HsgAddress& hsg);
    // Assignment has no such guard: any plain number assigned here is read as packed, so a sector
    // number must be wrapped in HsgAddress first.
    RedBookAddress& operator=(uint32_t packed);

    uint8_t getMinutes() const { return minutes_; }
    uint8_t getSeconds() const { return seconds_; }
    uint8_t getFrames() const { return frames_; }
    // The setters store the value as given; keeping seconds below 60 and frames below 75 is up to
    // the caller.
    void setMinutes(uint8_t minutes) { minutes_ = minutes; }
    void setSeconds(uint8_t seconds) { seconds_ = seconds; }
    void setFrames(uint8_t frames) { frames_ = frames; }

    // Packed values sort in playing order but are not consecutive: 00:00:74 is 0x004A and the next
    // frame, 00:01:00, is 0x0100. For distances, subtract sector numbers instead.
    operator uint32_t() const;

private:
    uint8_t minutes_;
    uint8_t seconds_;
    uint8_t frames_;
};

// A sector number counted from Red Book 00:02:00, the first sector after the lead-in.
class HsgAddress {
public:
    HsgAddress();
    HsgAddress(uint8_t minutes, uint8_t seconds, uint8_t frames);
    // 01:00:00 is 4500 frames from zero; less the 150 frames of the first two seconds, that is
    // sector 4350.
    HsgAddress(const RedBookAddress& redBook);
    explicit HsgAddress(uint32_t sector);

    HsgAddress(const HsgAddress&) = default;
    HsgAddress& operator=(const RedBookAddress& redBook);
    HsgAddress& operator=(const HsgAddress& other);
    HsgAddress& operator=(uint32_t sector);

    uint8_t getMinutes() const;
    uint8_t getSeconds() const;
    uint8_t getFrames() const;

    operator uint32_t() const { return sector_; }

private:
    // Unsigned, so a position before 00:02:00 has no proper number here.
    uint32_t sector_;
};

// The 150-byte record the family's CD-ROM device driver fills for its driver-status request.
class CdromExtendedStatus : public ScsiData {
public:
    static constexpr uint32_t kLength = 150;
    static constexpr uint32_t kUpcInfoLength = 10;
    static constexpr uint32_t kErrorCdbLength = 12;

    // Conventional memory is required because the driver writes the record through its real-mode
    // address.
    CdromExtendedStatus() : ScsiData(kLength, eConventionalMemory) {}

    uint16_t getLastDosStatus() const { return getWordI(2); }
    uint16_t getLastCommandStatus() const { return getWordI(4); }
    uint8_t getLastSenseKey() const { return getByte(6); }
    uint8_t getLastSenseCode() const { return getByte(7); }
    void getLastScsiError(uint16_t& status, uint8_t& senseKey, uint8_t& senseCode) const;
    uint16_t getCurrentSectorSize() const { return getWordI(8); }
    uint8_t getTavikDriveType() const { return getByte(10); }
    bool mediaChanged() const { return getByte(11) != 0; }
    bool isAudioPlaying() const { return getByte(12) != 0; }
    bool isAudioPaused() const { return getByte(13) != 0; }
    void getLastAudioStart(HsgAddress& start) const { start = getDwordI(14); }
    // The record holds a sector number, so it passes through HsgAddress before becoming minutes,
    // seconds and frames. Assigned directly, sector 4350 (0x10FE) would be read as packed: second
    // 16, frame 254, instead of 01:00:00.
    void getLastAudioStart(RedBookAddress& start) const { start = HsgAddress(getDwordI(14)); }
    void getLastAudioEnd(HsgAddress& end) const { end = getDwordI(18); }
    void getLastAudioEnd(RedBookAddress& end) const { end = HsgAddress(getDwordI(18)); }
    // The current status at bytes 22-25 is kept apart from the last one at bytes 4-7; the two sets
    // of getters are not interchangeable.
    uint16_t getCurrentCommandStatus() const { return getWordI(22); }
    uint8_t getCurrentSenseKey() const { return getByte(24); }
    uint8_t getCurrentSenseCode() const { return getByte(25); }
    void getCurrentScsiStatus(uint16_t& status, uint8_t& senseKey, uint8_t& senseCode) const;
    // Only the value 1 counts as playing, unlike the flags at bytes 11-13, where any nonzero value
    // does.
    bool isCdromJukeboxPlayingAudio() const { return getByte(26) == 1; }
    void getVolume(uint8_t& first, uint8_t& second) const;
    // The stored byte is 30 above the version: 31 means 1. The cast keeps 8 bits, so a stored 0
    // would come out as 226.
    uint8_t getMajorDriverVersion() const { return static_cast<uint8_t>(getByte(29) - 30); }
    uint8_t getMinorDriverVersion() const { return getByte(30); }
    uint8_t getDriverRevisionLevel() const { return getByte(31); }
    void getDriverVersion(uint8_t& major, uint8_t& minor, uint8_t& revision) const;
    uint8_t getTargetId() const { return getByte(32); }
    uint8_t getTargetLun() const { return getByte(33); }
    // One word per sense key from byte 34: key 2 is at 38, key 15 at 64. The key is not checked,
    // and 16 or more would read other fields as a count.
    uint16_t getSenseKeyCount(uint8_t senseKey) const { return getWordI(34 + 2u * senseKey); }
    // Copies the 10 bytes of UPC information.
    void getUpcInfo(uint8_t* info) const;
    uint8_t getErrorFunctionCode() const { return getByte(78); }
    uint8_t getErrorSubFunctionCode() const { return getByte(79); }
    // Copies the 12 bytes of the command block of the last error.
    void getErrorCdb(uint8_t* cdb) const;
    uint16_t getVendorLookupTableOffset() const { return getWordI(93); }
    uint16_t getAudioCommandTableOffset() const { return getWordI(95); }
    uint16_t getCdromCapabilities() const { return getWordI(97); }
    uint16_t getCdromStateFlags() const { return getWordI(99); }
    uint16_t getErrorLoggingModeFlags() const { return getWordI(101); }
    uint8_t getUserDriveTypeOverride() const { return getByte(103); }
    uint8_t getTargetHostAdapterNumber() const { return getByte(105); }
    uint16_t getNumberOfVolumeDescriptorsToRemap() const { return getWordI(106); }
    uint16_t getAddressOfRemappedVolumeDescriptors() const { return getWordI(108); }
    // The network fields mean something only on drivers that say so in capability bit 7.
    uint16_t getNovellServerIndex() const { return hasNovellFields() ? getWordI(112) : 0; }
    uint32_t getNovellDatabaseIndex() const { return hasNovellFields() ? getDwordI(114) : 0; }
    uint16_t getNovellDatabaseCdromNumber() const { return hasNovellFields() ? getWordI(118) : 0; }

private:
    // Bit 7 is mask 0x0080. Without it the network getters return 0, which a caller can tell from
    // a stored 0 only by testing the capabilities word itself.
    bool hasNovellFields() const { return (getCdromCapabilities() & 0x0080u) != 0; }
};

// What a Q-channel query gives back: the 11 bytes of its control block.
class CdromQChannelData : public ScsiData {
public:
    static constexpr uint32_t kLength = 11;
    // Offsets match those of the Q-channel request block, so the control bits are at byte 1 and
    // the track number at byte 2.
    CdromQChannelData() : ScsiData(kLength, eHeapMemory) {}
};

// The CD-ROM extensions driver's statistics, copied into the program's heap by Busgate.
class TavikCdxMemoryData : public ScsiData {
public:
    static constexpr uint32_t kLength = 6;
    TavikCdxMemoryData() : ScsiData(kLength, eHeapMemory) {}
    uint8_t getCodeDataMemoryMode() const { return getByte(0); }
    uint8_t getCodeDataEmsPagesAllocated() const { return getByte(1); }
    uint8_t getFirstCodeDataEmsPage() const { return getByte(2); }
    uint8_t getCacheMemoryMode() const { return getByte(3); }
    uint8_t getCacheEmsPagesAllocated() const { return getByte(4); }
    uint8_t getFirstCacheEmsPage() const { return getByte(5); }
};

// Describes one cache, the one whose number the query names. Three single bytes come first, so the
// words start at the odd offset 3 and fill the record to its 9 bytes.
class TavikCdxCacheData : public ScsiData {
public:
    static constexpr uint32_t kLength = 9;
    TavikCdxCacheData() : ScsiData(kLength, eHeapMemory) {}
    uint8_t getCacheType() const { return getByte(0); }
    uint8_t getMemoryMode() const { return getByte(1); }
    uint8_t getSectorsPerCacheBlock() const { return getByte(2); }
    uint16_t getNumberOfCacheBlocks() const { return getWordI(3); }
    // Hits and misses are 16 bits wide each, so their sum needs a wider type: 40000 and 30000 make
    // 70000. Both may be 0, which a hit rate must allow for.
    uint16_t getNumberOfHits() const { return getWordI(5); }
    uint16_t getNumberOfMisses() const { return getWordI(7); }
};

// Seven words back to back, 14 bytes in all; a new field must raise kLength as well.
class TavikCdxFileData : public ScsiData {
public:
    static constexpr uint32_t kLength = 14;
    TavikCdxFileData() : ScsiData(kLength, eHeapMemory) {}
    uint16_t getMaxFiles() const { return getWordI(0); }
    uint16_t getFilesOpen() const { return getWordI(2); }
    uint16_t getMaxConcurrentOpenFiles() const { return getWordI(4); }
    uint16_t getNumberOfFilesOpenedToDate() const { return getWordI(6); }
    uint16_t getNumberOfReadRequests() const { return getWordI(8); }
    uint16_t getSizeOfLargestReadRequest() const { return getWordI(10); }
    uint16_t getSizeOfSmallestReadRequest() const { return getWordI(12); }
};
