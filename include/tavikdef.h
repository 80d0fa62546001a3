/*
 * Typed views over raw byte buffers, shared with a real-mode driver. A request block is built with
 * its command code and parameters in place, handed to the driver, and then read back: status and
 * sense come from the header, and results either from the same block or from a buffer whose
 * address the block carried. Records are the larger structures the driver fills; their getters
 * decode fixed offsets on each call and cache nothing. The driver status ties the records
 * together, since it holds the addresses from which the current history mark, parameters record
 * and time stamp can be copied. Buffers named by address must stay alive until the request has
 * been answered.
 */
#pragma once
// The optical-drive driver's IOCTL request blocks and the records it fills or keeps itself.
// Blocks and records live in conventional memory, little-endian, fields at fixed offsets.
#include <cstdint>

#include "dpmi.h"

// ---- Request blocks ----

// Header: 0 command code, 1 sub-function, 2 command status, 4 sense key, 5 sense code;
// parameters from 6. A real-mode address is stored as offset word, then segment word.
class IoctlBlock : public ScsiData {
public:
    // The length counts the whole block, header included. A block with no parameters is therefore
    // 6 bytes long, and one with two dwords behind the header is 6 + 4 + 4 = 14.
    IoctlBlock(uint8_t commandCode, uint32_t length);
    // Covers this block's own bytes only. A block that also owns a second buffer needs that buffer
    // checked separately, because no derived class here overrides this.
    virtual bool isValid() const { return validate() == 0; }
    ~IoctlBlock() override;

    uint8_t getCommandCode() const { return getByte(0); }
    void setCommandCode(uint8_t code) { setByte(0, code); }
    // Meaningful only after the driver has answered. The two bytes at 2 and 3 are read low byte
    // first.
    uint16_t getCommandStatus() const { return getWordI(2); }
    uint8_t getSenseKey() const { return getByte(4); }
    uint8_t getSenseCode() const { return getByte(5); }

protected:
    // The first argument is the byte position inside this block, not the offset half of the
    // address. Four bytes are taken from there on, so the block must be at least offset + 4 bytes
    // long.
    void setAddress(uint32_t offset, uint32_t realModeAddress);
};

// A request with a single byte parameter behind the header. The same byte serves both directions:
// a set request passes its value in it, and a get request starts it at 0 and finds the answer
// there.
class IoctlByteBlock : public IoctlBlock {
public:
    IoctlByteBlock(uint8_t commandCode, uint8_t value);
    ~IoctlByteBlock() override;
    uint8_t getExtraByte() const { return getByte(6); }
    void setExtraByte(uint8_t value) { setByte(6, value); }
};

// Same scheme as the byte block, with a little-endian word in bytes 6 and 7.
class IoctlWordBlock : public IoctlBlock {
public:
    IoctlWordBlock(uint8_t commandCode, uint16_t value);
    ~IoctlWordBlock() override;
    uint16_t getExtraWord() const { return getWordI(6); }
    void setExtraWord(uint16_t value) { setWordI(6, value); }
};

// Four bytes at 6 to 9, which hold either a plain number, such as a sector, or the address of a
// further buffer, depending on the derived class.
class IoctlDwordBlock : public IoctlBlock {
public:
    IoctlDwordBlock(uint8_t commandCode, uint32_t value);
    ~IoctlDwordBlock() override;
    uint32_t getExtraDword() const { return getDwordI(6); }
    void setExtraDword(uint32_t value) { setDwordI(6, value); }
};

// Common layout of the four sector transfers; the derived classes differ only in the command code
// they pass. The block stores the buffer's real-mode address and neither owns nor measures the
// buffer, so size and lifetime are up to the sender.
class IoctlBlockSectorIo : public IoctlBlock {
public:
    IoctlBlockSectorIo(uint8_t commandCode, uint32_t sector, uint16_t count, uint32_t bufferAddress);
    ~IoctlBlockSectorIo() override;
};

class IoctlBlockReadPhysicalSectors : public IoctlBlockSectorIo {
public:
    IoctlBlockReadPhysicalSectors(uint32_t sector, uint16_t count, uint32_t bufferAddress)
        : IoctlBlockSectorIo(1, sector, count, bufferAddress) {}
    ~IoctlBlockReadPhysicalSectors() override;
};

class IoctlBlockWritePhysicalSectors : public IoctlBlockSectorIo {
public:
    IoctlBlockWritePhysicalSectors(uint32_t sector, uint16_t count, uint32_t bufferAddress)
        : IoctlBlockSectorIo(2, sector, count, bufferAddress) {}
    ~IoctlBlockWritePhysicalSectors() override;
};

// Sector and count are in logical units here, which may be larger than physical ones. On a
// cartridge with 4 physical sectors per logical sector, a count of 2 moves as much data as a
// physical count of 8.
class IoctlBlockReadLogicalSectors : public IoctlBlockSectorIo {
public:
    IoctlBlockReadLogicalSectors(uint32_t sector, uint16_t count, uint32_t bufferAddress)
        : IoctlBlockSectorIo(29, sector, count, bufferAddress) {}
    ~IoctlBlockReadLogicalSectors() override;
};

class IoctlBlockWriteLogicalSectors : public IoctlBlockSectorIo {
public:
    IoctlBlockWriteLogicalSectors(uint32_t sector, uint16_t count, uint32_t bufferAddress)
        : IoctlBlockSectorIo(30, sector, count, bufferAddress) {}
    ~IoctlBlockWriteLogicalSectors() override;
};

// The driver writes its big-endian results into bytes 16-23 of the block itself.
class IoctlBlockReadCapacity : public IoctlBlock {
public:
    // The block has to reach at least through byte 23, because the answer lands inside it rather
    // than in a separate buffer.
    IoctlBlockReadCapacity();
    ~IoctlBlockReadCapacity() override;
    // This is the number of the last sector, not a count of sectors.
    uint32_t getLastPhysicalSector() const { return getDwordM(16); }
    // Read high byte first, unlike the little-endian fields elsewhere: bytes 00 00 02 00 give 512,
    // whereas getDwordI would turn them into 131072.
    uint32_t getPhysicalSectorSize() const { return getDwordM(20); }
};

class IoctlBlockForceMount : public IoctlBlock {
public:
    // Length 6 leaves room for the header alone, so the outcome can be read only from the status
    // and sense fields.
    IoctlBlockForceMount() : IoctlBlock(5, 6) {}
    ~IoctlBlockForceMount() override;
};

class IoctlBlockDismount : public IoctlBlock {
public:
    IoctlBlockDismount() : IoctlBlock(6, 6) {}
    ~IoctlBlockDismount() override;
};

// Owns the 6-byte history-mark request whose address it carries at 12.
class IoctlBlockWriteHMark : public IoctlBlock {
public:
    // The arguments add up to exactly the 6 bytes of the owned request: four single bytes and one
    // word.
    IoctlBlockWriteHMark(uint8_t markType, uint8_t second, uint8_t third, uint16_t markNumber, uint8_t flag);
    ~IoctlBlockWriteHMark() override;
    // Gives read access to the second buffer, so that it can be validated on its own; isValid() on
    // the block says nothing about it.
    const ScsiData& getMarkRequest() const { return request_; }

private:
    // Held as a member so that it lives exactly as long as the block that carries its address. The
    // block must therefore not be destroyed before the driver has answered.
    ScsiData request_;
};

class IoctlBlockMountNew : public IoctlBlock {
public:
    IoctlBlockMountNew() : IoctlBlock(8, 6) {}
    ~IoctlBlockMountNew() override;
};

// Owns the 8-byte time block whose address it carries at 6.
class IoctlBlockSetTime : public IoctlDwordBlock {
public:
    IoctlBlockSetTime(uint8_t century, uint8_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute,
                      uint8_t second);
    ~IoctlBlockSetTime() override;
    const ScsiData& getTimeBlock() const { return time_; }

private:
    // Must outlive the call for the same reason as the history-mark request: the driver reaches it
    // through the stored address.
    ScsiData time_;
};

class IoctlBlockGetLbaInfo : public IoctlBlock {
public:
    // 14 bytes are the header plus the two result dwords at 6 and 10. A shorter block would leave
    // no room for the upper limit.
    IoctlBlockGetLbaInfo() : IoctlBlock(16, 14) {}
    ~IoctlBlockGetLbaInfo() override;
    uint32_t getMinLba() const { return getDwordI(6); }
    uint32_t getMaxLba() const { return getDwordI(10); }
};

class IoctlBlockSetLbaInfo : public IoctlDwordBlock {
public:
    explicit IoctlBlockSetLbaInfo(uint32_t nextAvailable) : IoctlDwordBlock(17, nextAvailable) {}
    ~IoctlBlockSetLbaInfo() override;
};

class IoctlBlockSetUpdateTimer : public IoctlWordBlock {
public:
    explicit IoctlBlockSetUpdateTimer(uint16_t value) : IoctlWordBlock(19, value) {}
    ~IoctlBlockSetUpdateTimer() override;
};

class IoctlBlockGetWriteProtection : public IoctlByteBlock {
public:
    // The 0 is only a starting value for byte 6, which getExtraByte() reads once the request has
    // been answered.
    IoctlBlockGetWriteProtection() : IoctlByteBlock(20, 0) {}
    ~IoctlBlockGetWriteProtection() override;
};

class IoctlBlockSetWriteProtection : public IoctlByteBlock {
public:
    explicit IoctlBlockSetWriteProtection(uint8_t value) : IoctlByteBlock(21, value) {}
    ~IoctlBlockSetWriteProtection() override;
};

class IoctlBlockSetLockMode : public IoctlByteBlock {
public:
    explicit IoctlBlockSetLockMode(uint8_t mode) : IoctlByteBlock(23, mode) {}
    ~IoctlBlockSetLockMode() override;
};

class IoctlBlockDriverStatus : public IoctlBlock {
public:
    // The length describes the status buffer at the given address and not this block. Unlike the
    // capacity request, the answer is written outside the block, so that buffer has to be
    // reachable from real mode and stay in place during the call.
    IoctlBlockDriverStatus(uint16_t length, uint32_t statusAddress);
    ~IoctlBlockDriverStatus() override;
};

class IoctlBlockSetupMount : public IoctlBlock {
public:
    // The widths are fixed by the driver's layout: one dword, three words and one dword, 14 bytes
    // of parameters in all. Larger values for the middle three are cut to 16 bits at the call.
    IoctlBlockSetupMount(uint32_t first, uint16_t second, uint16_t third, uint16_t fourth, uint32_t fifth);
    ~IoctlBlockSetupMount() override;
};

class IoctlBlockAutoReset : public IoctlByteBlock {
public:
    explicit IoctlBlockAutoReset(uint8_t mode) : IoctlByteBlock(28, mode) {}
    ~IoctlBlockAutoReset() override;
};

class IoctlBlockFlush : public IoctlBlock {
public:
    IoctlBlockFlush() : IoctlBlock(31, 6) {}
    ~IoctlBlockFlush() override;
};

class IoctlBlockSwitchHMark : public IoctlBlock {
public:
    IoctlBlockSwitchHMark(uint32_t sector, uint32_t markAddress);
    ~IoctlBlockSwitchHMark() override;
};

class IoctlBlockTestUnitReady : public IoctlBlock {
public:
    IoctlBlockTestUnitReady() : IoctlBlock(33, 6) {}
    ~IoctlBlockTestUnitReady() override;
};

class IoctlBlockSetScsiFlags : public IoctlBlock {
public:
    IoctlBlockSetScsiFlags(uint8_t first, uint8_t second, uint8_t third);
    ~IoctlBlockSetScsiFlags() override;
};

// One command serves both reading and changing the log mode, and the second argument chooses
// between them: 0 asks, 1 sets.
class IoctlBlockErrorLog : public IoctlBlock {
public:
    IoctlBlockErrorLog(uint8_t mode, uint8_t set);
    ~IoctlBlockErrorLog() override;
    // The mode sits at byte 7, not at 6 where the single-byte blocks keep their value.
    uint8_t getLogMode() const { return getByte(7); }
};

class IoctlBlockGetErrorLogMode : public IoctlBlockErrorLog {
public:
    // With the set argument at 0, the mode of 0 is a filler and does not switch logging to mode 0.
    IoctlBlockGetErrorLogMode() : IoctlBlockErrorLog(0, 0) {}
    ~IoctlBlockGetErrorLogMode() override;
};

class IoctlBlockSetErrorLogMode : public IoctlBlockErrorLog {
public:
    explicit IoctlBlockSetErrorLogMode(uint8_t mode) : IoctlBlockErrorLog(mode, 1) {}
    ~IoctlBlockSetErrorLogMode() override;
};

class IoctlBlockGetCacheMode : public IoctlByteBlock {
public:
    IoctlBlockGetCacheMode() : IoctlByteBlock(38, 0) {}
    ~IoctlBlockGetCacheMode() override;
};

class IoctlBlockSetCacheMode : public IoctlByteBlock {
public:
    explicit IoctlBlockSetCacheMode(uint8_t mode) : IoctlByteBlock(39, mode) {}
    ~IoctlBlockSetCacheMode() override;
};

class IoctlBlockChangeIdLun : public IoctlBlock {
public:
    IoctlBlockChangeIdLun(uint8_t id, uint8_t lun);
    ~IoctlBlockChangeIdLun() override;
};

class IoctlBlockSetNewScsiAddress : public IoctlBlock {
public:
    IoctlBlockSetNewScsiAddress(uint8_t adapter, uint8_t id, uint8_t lun, uint8_t driveType);
    ~IoctlBlockSetNewScsiAddress() override;
};

class IoctlBlockSpinControl : public IoctlByteBlock {
public:
    explicit IoctlBlockSpinControl(uint8_t value) : IoctlByteBlock(41, value) {}
    ~IoctlBlockSpinControl() override;
};

class IoctlBlockDriveConfigure : public IoctlBlock {
public:
    IoctlBlockDriveConfigure() : IoctlBlock(42, 6) {}
    ~IoctlBlockDriveConfigure() override;
};

class IoctlBlockGetEntryPoints : public IoctlBlock {
public:
    // 26 bytes reach exactly to the end of the last address, which starts at 22. The bytes from 14
    // to 21 belong to the answer area but have no getter.
    IoctlBlockGetEntryPoints() : IoctlBlock(44, 26) {}
    ~IoctlBlockGetEntryPoints() override;
    uint32_t getStrategyAddress() const { return farAddress(6); }
    uint32_t getInterruptAddress() const { return farAddress(10); }
    uint32_t getBusyFlagAddress() const { return farAddress(22); }

private:
    // Stored offset word first: as one value, segment high and offset low.
    uint32_t farAddress(uint32_t offset) const { return getDwordI(offset); }
};

class IoctlBlockSetDosMode : public IoctlByteBlock {
public:
    explicit IoctlBlockSetDosMode(uint8_t mode) : IoctlByteBlock(45, mode) {}
    ~IoctlBlockSetDosMode() override;
};

class IoctlBlockAspiDirectNotify : public IoctlBlock {
public:
    IoctlBlockAspiDirectNotify() : IoctlBlock(46, 6) {}
    ~IoctlBlockAspiDirectNotify() override;
};

// ---- Records ----

class TavikTimeStamp : public ScsiData {
public:
    static constexpr uint32_t kLength = 19;
    // Conventional memory is used by default so that the real-mode driver can reach the record.
    TavikTimeStamp() : ScsiData(kLength, eConventionalMemory) {}
    // Lets the caller choose length and memory kind. The getters use fixed offsets whatever the
    // length, so a buffer shorter than kLength does not cover all fields.
    TavikTimeStamp(uint32_t length, uint16_t kind) : ScsiData(length, kind) {}

    // The getBcd getters return the stored byte unchanged, while the plain ones decode it. A byte
    // of 0x19 is returned here as 0x19 (decimal 25), and getBcdByte turns it into 19.
    uint8_t getBcdCentury() const { return getByte(0); }
    uint8_t getBcdYear() const { return getByte(1); }
    uint8_t getBcdMonth() const { return getByte(2); }
    uint8_t getBcdDay() const { return getByte(3); }
    uint8_t getBcdHour() const { return getByte(4); }
    uint8_t getBcdMinute() const { return getByte(5); }
    uint8_t getBcdSeconds() const { return getByte(6); }
    // Century and year are separate BCD bytes: 0x19 and 0x96 give 19 * 100 + 96 = 1996. The
    // largest valid pair gives 9999, which fits a word.
    uint16_t getYear() const { return static_cast<uint16_t>(getBcdByte(0) * 100u + getBcdByte(1)); }
    uint8_t getMonth() const { return getBcdByte(2); }
    uint8_t getDay() const { return getBcdByte(3); }
    uint8_t getHour() const { return getBcdByte(4); }
    uint8_t getMinute() const { return getBcdByte(5); }
    uint8_t getSeconds() const { return getBcdByte(6); }
    // 11 bytes into `id`, which takes 12; always terminated.
    void getVolumeId(char* id) const;
};

class TavikHistoryMark : public ScsiData {
public:
    static constexpr uint32_t kLength = 116;
    TavikHistoryMark() : ScsiData(kLength, eConventionalMemory) {}
    TavikHistoryMark(uint32_t length, uint16_t kind) : ScsiData(length, kind) {}

    // The id (at most 9 characters and a zero) into `id`, which takes 10.
    void getHistoryMarkId(char* id) const;
    uint32_t getNextAvailableDataSector() const { return getDwordI(10); }
    // Changes the bytes of this record only. The driver learns of the new sector only when a
    // request carries it.
    void setNextAvailableDataSector(uint32_t sector) { setDwordI(10, sector); }
    void getTimeStamp(TavikTimeStamp& stamp) const;
    uint8_t getHistoryMarkFlag() const { return getByte(26); }
    // The record is packed: this word and the dwords at 35 and 39 start at odd offsets, so an
    // ordinary aligned struct laid over the bytes would not match.
    uint16_t getHistoryMarkNumber() const { return getWordI(29); }
    uint32_t getNumberOfWriteErrors() const { return getDwordI(35); }
    uint32_t getNumberOfSectorsLost() const { return getDwordI(39); }
    void getDriverVersion(uint8_t& major, uint8_t& minor, uint8_t& revision) const;
    uint8_t getFileSystemId() const { return getByte(52); }
};

class TavikParametersRecord : public ScsiData {
public:
    static constexpr uint32_t kLength = 67;
    TavikParametersRecord() : ScsiData(kLength, eConventionalMemory) {}
    TavikParametersRecord(uint32_t length, uint16_t kind) : ScsiData(length, kind) {}

    uint16_t getPhysicalSectorSize() const { return getWordI(0); }
    uint16_t getLogicalSectorSize() const { return getWordI(2); }
    uint32_t getTotalPhysicalSectors() const { return getDwordI(4); }
    uint32_t getTotalLogicalSectors() const { return getDwordI(8); }
    uint16_t getLogicalSectorsInFat() const { return getWordI(18); }
    uint16_t getPhysicalSectorsInRoot() const { return getWordI(24); }
    // Converts between the two sector units: 2048-byte logical sectors on 512-byte physical ones
    // give 4.
    uint8_t getPhysicalSectorsPerLogicalSector() const { return getByte(30); }
    // Counted in logical sectors, so a cluster's size in bytes is this value times the logical
    // sector size: 4 sectors of 2048 bytes make 8192.
    uint8_t getLogicalSectorsPerCluster() const { return getByte(31); }
    uint32_t getInitialHistoryMarkSector() const { return getDwordI(32); }
    uint16_t getNumberOfReservedSectors() const { return getWordI(36); }
    uint32_t getInitialDataSector() const { return getDwordI(42); }
    uint32_t getLastDosSector() const { return getDwordI(46); }
    uint16_t getSecLutEntriesPerPhysicalSector() const { return getWordI(50); }
    uint16_t getNumberOfSectorsPerLookupTable() const { return getWordI(52); }
    void getSectorLookupTableStartingSector(uint16_t& first, uint16_t& second) const;
    uint16_t getNumberOfPartitionsOnCartridge() const { return getWordI(58); }
    // 2 erasable WORM, 3 WORM, 1 not WORM, 0 unknown.
    uint16_t getMediaType() const;
};

class TavikDriverStatus : public ScsiData {
public:
    static constexpr uint32_t kLength = 103;
    TavikDriverStatus() : ScsiData(kLength, eConventionalMemory) {}
    TavikDriverStatus(uint32_t length, uint16_t kind) : ScsiData(length, kind) {}

    uint16_t getLastDosStatus() const { return getWordI(2); }
    uint16_t getLastCommandStatus() const { return getWordI(4); }
    uint8_t getLastSenseKey() const { return getByte(6); }
    uint8_t getLastSenseCode() const { return getByte(7); }
    void getLastScsiError(uint16_t& status, uint8_t& key, uint8_t& code) const;
    // Copy the driver's own record from the address the status holds, no more than the record
    // holds (a longer destination is zero beyond it); false when the destination is unusable
    // or the address is 0.
    bool getCurrentHistoryMark(TavikHistoryMark& mark) const { return copyRecord(8, TavikHistoryMark::kLength, mark); }
    // The status holds only the address of this record, at 12 to 15. The bytes are fetched when
    // this is called, so they can be newer than the status itself.
    bool getCurrentParametersRecord(TavikParametersRecord& record) const
    {
        return copyRecord(12, TavikParametersRecord::kLength, record);
    }
    bool getCurrentTimeStamp(TavikTimeStamp& stamp) const { return copyRecord(25, TavikTimeStamp::kLength, stamp); }
    uint8_t getWriteProtectFlags() const { return getByte(16); }
    uint32_t getFormatAreaBaseSector() const { return getDwordI(17); }
    uint32_t getCurrentHistoryMarkSector() const { return getDwordI(21); }
    uint8_t getMajorDriverVersion() const { return getByte(29); }
    // The tens of the major version byte carry the driver type, by integer division: 43 / 10 * 10
    // = 40. getMajorDriverVersion() returns the whole 43.
    uint8_t getDriverType() const { return static_cast<uint8_t>(getByte(29) / 10 * 10); }
    uint8_t getMinorDriverVersion() const { return getByte(30); }
    uint8_t getDriverRevisionLevel() const { return getByte(31); }
    void getDriverVersion(uint8_t& major, uint8_t& minor, uint8_t& revision, uint8_t& type) const;
    uint8_t getTargetId() const { return getByte(32); }
    uint8_t getTargetLun() const { return getByte(33); }
    uint32_t getMaxScsiTransferSize() const { return getDwordI(34); }
    uint32_t getLastHistoryMarkSector() const { return getDwordI(38); }
    uint16_t getCurrentFormatArea() const { return getWordI(42); }
    bool isCartridgeMounted() const { return getByte(44) != 0; }
    bool isCartridgeDosMounted() const { return getByte(45) != 0; }
    uint8_t getDosModeFlags() const { return getByte(46); }
    uint16_t getFlushWriteTimeDelay() const { return getWordI(47); }
    uint8_t getNumberOfDataBuffers() const { return getByte(49); }
    uint8_t getCachingModeFlags() const { return getByte(50); }
    uint16_t getHistoryMarkBadSectorTolerance() const { return getWordI(51); }
    uint16_t getMaxLogicalSectorSize() const { return getWordI(53); }
    uint16_t getFlushMaxWriteCount() const { return getWordI(57); }
    uint8_t getOptimizeMode() const { return getByte(59); }
    uint8_t getDriveLockFlags() const { return getByte(60); }
    // Inverted flag: 0 means enabled and any other value disabled, the opposite of the mounted
    // flags at 44 and 45.
    bool isAutoResetEnabled() const { return getByte(61) == 0; }
    uint8_t getVerifyModeFlags() const { return getByte(62); }
    uint16_t getDefaultScsiFlags() const { return getWordI(63); }
    uint16_t getScsiAndFlags() const { return getWordI(65); }
    uint16_t getScsiOrFlags() const { return getWordI(67); }
    uint8_t getNumberOfSystemBuffers() const { return getByte(69); }
    uint8_t getTavikDriveType() const { return getByte(70); }
    void getLastErrorTimeStamp(TavikTimeStamp& stamp) const;
    uint8_t getDosTypeConfiguration() const { return getByte(80); }
    uint8_t getDriveParameters() const { return getByte(81); }
    // True when bit 0x08 is clear or bit 0x40 is set: 0x00, 0x40 and 0x48 give true, 0x08 gives
    // false. Erasable WORM media count as WORM here too.
    bool isMediaWorm() const { return (getByte(81) & 0x08) == 0 || (getByte(81) & 0x40) != 0; }
    // Needs both bits, so 0x48 passes while 0x40 alone does not. Whatever passes here also passes
    // isMediaWorm(), so code that tells the two apart has to ask this first.
    bool isMediaEworm() const { return (getByte(81) & 0x48) == 0x48; }
    uint8_t getMaxPartitionsAllowed() const { return getByte(87); }
    uint8_t getNumberOfPartitionsOnCartridge() const { return getByte(88); }
    uint8_t getStartingDriveLetter() const { return getByte(92); }
    // Inverted like the auto-reset flag: a stored 0 means that packing is on.
    bool isSectorPackingEnabled() const { return getByte(94) == 0; }
    uint16_t getDriverTimeoutValue() const { return getWordI(95); }
    uint16_t getMaxPhysicalSectorSize() const { return getWordI(98); }
    uint8_t getTargetHostAdapterNumber() const { return getByte(101); }
    void getScsiAddress(uint8_t& adapter, uint8_t& target, uint8_t& lun) const;

private:
    // The first argument is the position in the status where the record's address is stored.
    // Taking the base class lets one routine serve all three record types. A 200-byte destination
    // for a 19-byte time stamp ends up with zeros in bytes 19 to 199.
    bool copyRecord(uint32_t addressOffset, uint32_t recordLength, ScsiData& destination) const;
};

// A FAT boot sector with its parameter block, read as logical sector 0.
class BootSector : public ScsiData {
public:
    // There is no default length, because the buffer has to hold a whole logical sector and its
    // size depends on the cartridge.
    BootSector(uint32_t length, uint16_t kind) : ScsiData(length, kind) {}

    // 8 characters into `name` (9 bytes).
    void getOemName(char* name) const;
    uint16_t getBytesPerSector() const { return getWordI(11); }
    uint8_t getSectorsPerCluster() const { return getByte(13); }
    uint16_t getReservedSectors() const { return getWordI(14); }
    uint8_t getNumberOfFats() const { return getByte(16); }
    uint16_t getRootEntries() const { return getWordI(17); }
    // FAT boot sectors have a 16-bit count at 19 and a 32-bit one at 32 for volumes too large for
    // the first. The 32-bit result has room for either.
    uint32_t getTotalNumberOfSectors() const;
    uint8_t getMediaDescriptor() const { return getByte(21); }
    uint16_t getSectorsPerFat() const { return getWordI(22); }
    uint16_t getSectorsPerTrack() const { return getWordI(24); }
    uint16_t getNumberOfHeads() const { return getWordI(26); }
    uint32_t getHiddenSectors() const { return getDwordI(28); }
    uint8_t getDriveNumber() const { return getByte(36); }
    // The signature byte 0x29 tells that serial number, label and file system id are present.
    // Without it the bytes from 39 on may be anything, even boot code.
    bool isExtendedBootRecord() const { return getByte(38) == 0x29; }
    // A result of 0 can also be a real serial number; ask isExtendedBootRecord() to tell the two
    // cases apart.
    uint32_t getVolumeSerialNumber() const { return isExtendedBootRecord() ? getDwordI(39) : 0; }
    // 11 characters into `label` (12 bytes); 8 into `id` (9 bytes); empty without the extended record.
    void getVolumeLabel(char* label) const;
    void getFileSystemId(char* id) const;

private:
    // The output needs one byte more than the count for the terminating zero, hence 9 bytes for 8
    // characters and 12 for 11.
    void copyText(uint32_t offset, uint32_t count, char* out) const;
};
