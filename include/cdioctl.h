#pragma once
// CD-ROM device-driver requests: the DOS request header and command fields in conventional
// memory, handed to the CD-ROM extensions with a drive letter (little-endian throughout),
// and the CD-ROM drive that sends them.
#include "cddata.h"
#include "dpmi.h"
#include "scsi.h"

#include <cstdint>
#include <memory>

// Request command codes (byte 2) and the status word's bits (bytes 3-4).
constexpr uint8_t eCdromIoctlInput = 3;
constexpr uint8_t eCdromIoctlOutput = 12;
constexpr uint8_t eCdromReadLong = 128;
constexpr uint8_t eCdromSeek = 131;
constexpr uint8_t eCdromPlayAudio = 132;
constexpr uint8_t eCdromStopAudio = 133;
constexpr uint8_t eCdromResumeAudio = 136;
constexpr uint16_t eCdromStatusError = 0x8000;
constexpr uint16_t eCdromStatusBusy = 0x0200;
constexpr uint16_t eCdromStatusDone = 0x0100;

class CdromIoctlBlock : public ScsiData {
public:
    CdromIoctlBlock(uint8_t commandCode, uint32_t parameterLength);

    virtual uint8_t getCommandCode() const;
    virtual void setCommandCode(uint8_t code);
    uint16_t getCommandStatus() const { return getWordI(3); }
};

// An IOCTL request whose control block follows the header in the same buffer, at byte 26.
// Byte accessors (and the BCD and big-endian ones built on them) address the control block.
class CdromIoBlock : public CdromIoctlBlock {
public:
    static constexpr uint32_t kControlBlock = 26;

    CdromIoBlock(uint8_t requestCommand, uint8_t controlCode, uint32_t controlBlockLength);

    uint8_t getByte(uint32_t offset) const override;
    void setByte(uint32_t offset, uint8_t value) override;
    uint8_t getCommandCode() const override;
    void setCommandCode(uint8_t code) override;

    uint16_t getWord(uint32_t offset) const;
    uint32_t getDword(uint32_t offset) const;
    void setWord(uint32_t offset, uint16_t value);
    void setDword(uint32_t offset, uint32_t value);
};

class CdromIoctlInputBlock : public CdromIoBlock {
public:
    CdromIoctlInputBlock(uint8_t controlCode, uint32_t controlBlockLength)
        : CdromIoBlock(eCdromIoctlInput, controlCode, controlBlockLength) {}
};

class CdromIoctlOutputBlock : public CdromIoBlock {
public:
    CdromIoctlOutputBlock(uint8_t controlCode, uint32_t controlBlockLength)
        : CdromIoBlock(eCdromIoctlOutput, controlCode, controlBlockLength) {}
};

// The track control bits (7, 6 and 4) that the track-info and Q-channel blocks share.
class CdromTrackControl {
public:
    // A data track (bit 6) is never audio, whatever bits 7 and 4 say.
    static bool isAudioTrack(uint8_t control) { return (control & 0x40) == 0; }
    static bool audioChannelsWithPreemphasis(uint8_t control);
    static uint8_t getNumberOfAudioChannels(uint8_t control);
    static bool digitalCopyAllowed(uint8_t control) { return (control & 0x20) != 0; }
};

// ---- IOCTL input control blocks (offsets within the control block) ----

class CdromIoctlBlockHeadLocation : public CdromIoctlInputBlock {
public:
    explicit CdromIoctlBlockHeadLocation(uint8_t addressingMode);
    uint8_t getAddressingMode() const { return getByte(1); }
    void getHeadLocation(HsgAddress& location) const;
    void getHeadLocation(RedBookAddress& location) const;
};

class CdromIoctlBlockAudioChannelInfo : public CdromIoctlInputBlock {
public:
    CdromIoctlBlockAudioChannelInfo() : CdromIoctlInputBlock(4, 9) {}
    uint8_t getInputChannel(uint8_t channel) const { return getByte(1 + 2u * channel); }
    uint8_t getVolumeInfo(uint8_t channel) const { return getByte(2 + 2u * channel); }
};

class CdromIoctlBlockDeviceStatus : public CdromIoctlInputBlock {
public:
    CdromIoctlBlockDeviceStatus() : CdromIoctlInputBlock(6, 5) {}
    uint32_t getDeviceStatus() const { return getDword(1); }
    bool isDoorOpen() const { return bit(0); }
    bool isDoorLocked() const { return !bit(1); }
    bool isRawModeReadSupported() const { return bit(2); }
    bool isDeviceWritable() const { return bit(3); }
    bool isAudioSupported() const { return bit(4); }
    bool isInterleavingSupported() const { return bit(5); }
    bool isPrefetchSupported() const { return bit(7); }
    bool isAudioManipulationSupported() const { return bit(8); }
    bool isRedBookAddressingSupported() const { return bit(9); }
    bool isMediaPresent() const { return !bit(11); }
    bool isRwSubChannelSupported() const { return bit(12); }

private:
    bool bit(unsigned n) const { return (getDeviceStatus() >> n & 1u) != 0; }
};

class CdromIoctlBlockSectorSize : public CdromIoctlInputBlock {
public:
    explicit CdromIoctlBlockSectorSize(uint8_t readMode);
    uint8_t getReadMode() const { return getByte(1); }
    void setReadMode(uint8_t mode) { setByte(1, mode); }
    uint16_t getSectorSize() const { return getWord(2); }
};

class CdromIoctlBlockVolumeSize : public CdromIoctlInputBlock {
public:
    CdromIoctlBlockVolumeSize() : CdromIoctlInputBlock(8, 5) {}
    uint32_t getVolumeSize() const { return getDword(1); }
};

class CdromIoctlBlockMediaChanged : public CdromIoctlInputBlock {
public:
    CdromIoctlBlockMediaChanged() : CdromIoctlInputBlock(9, 2) {}
    uint8_t getMediaCheck() const { return getByte(1); }
    bool mediaChanged() const { return getMediaCheck() != 1; }
};

class CdromIoctlBlockAudioDiskInfo : public CdromIoctlInputBlock {
public:
    CdromIoctlBlockAudioDiskInfo() : CdromIoctlInputBlock(10, 7) {}
    // Lowest and highest track numbers; returns highest minus lowest.
    uint8_t getTrackInfo(uint8_t& first, uint8_t& last) const;
    RedBookAddress getLeadOutTrack() const { return RedBookAddress(getDword(3)); }
};

class CdromIoctlBlockAudioTrackInfo : public CdromIoctlInputBlock {
public:
    explicit CdromIoctlBlockAudioTrackInfo(uint8_t track);
    uint8_t getTrackNumber() const { return getByte(1); }
    RedBookAddress getTrackAddress() const { return RedBookAddress(getDword(2)); }
    uint8_t getTrackControlInfo() const { return getByte(6); }
    bool isAudioTrack() const { return CdromTrackControl::isAudioTrack(getTrackControlInfo()); }
    bool audioChannelsWithPreemphasis() const
    {
        return CdromTrackControl::audioChannelsWithPreemphasis(getTrackControlInfo());
    }
    uint8_t getNumberOfAudioChannels() const
    {
        return CdromTrackControl::getNumberOfAudioChannels(getTrackControlInfo());
    }
    bool digitalCopyAllowed() const { return CdromTrackControl::digitalCopyAllowed(getTrackControlInfo()); }
};

class CdromIoctlBlockQChannelInfo : public CdromIoctlInputBlock {
public:
    CdromIoctlBlockQChannelInfo() : CdromIoctlInputBlock(12, 11) {}
    uint8_t getTrackControlInfo() const { return getByte(1) & 0xF0; }
    uint8_t getAddressingMode() const { return getByte(1) & 0x0F; }
    uint8_t getTrackNumber() const { return getByte(2); }
    uint8_t getTrackIndexOrPoint() const { return getByte(3); }
    void getTrackRunTime(uint8_t& minutes, uint8_t& seconds, uint8_t& frames) const;
    void getTrackRunTime(RedBookAddress& time) const;
    void getDiskRunTime(uint8_t& minutes, uint8_t& seconds, uint8_t& frames) const;
    void getDiskRunTime(RedBookAddress& time) const;
    bool isAudioTrack() const { return CdromTrackControl::isAudioTrack(getTrackControlInfo()); }
    bool audioChannelsWithPreemphasis() const
    {
        return CdromTrackControl::audioChannelsWithPreemphasis(getTrackControlInfo());
    }
    uint8_t getNumberOfAudioChannels() const
    {
        return CdromTrackControl::getNumberOfAudioChannels(getTrackControlInfo());
    }
    bool digitalCopyAllowed() const { return CdromTrackControl::digitalCopyAllowed(getTrackControlInfo()); }
};

class CdromIoctlBlockUpcCode : public CdromIoctlInputBlock {
public:
    static constexpr uint32_t kUpcBytes = 7;
    CdromIoctlBlockUpcCode() : CdromIoctlInputBlock(14, 11) {}
    uint8_t getAddressMode() const { return getByte(1) & 0x0F; }
    // Copies the 7 BCD bytes of the code.
    void getUpcCode(uint8_t* code) const;
};

class CdromIoctlBlockAudioStatusInfo : public CdromIoctlInputBlock {
public:
    CdromIoctlBlockAudioStatusInfo() : CdromIoctlInputBlock(15, 11) {}
    uint16_t getAudioStatus() const { return getWord(1); }
    bool isAudioPaused() const { return (getAudioStatus() & 1u) != 0; }
    RedBookAddress getAudioStartAddress() const { return RedBookAddress(getDword(3)); }
    RedBookAddress getAudioEndAddress() const { return RedBookAddress(getDword(7)); }
};

// ---- IOCTL output control blocks ----

class CdromIoctlBlockEject : public CdromIoctlOutputBlock {
public:
    CdromIoctlBlockEject() : CdromIoctlOutputBlock(0, 1) {}
};

class CdromIoctlBlockLock : public CdromIoctlOutputBlock {
public:
    CdromIoctlBlockLock();
};

class CdromIoctlBlockUnlock : public CdromIoctlOutputBlock {
public:
    CdromIoctlBlockUnlock() : CdromIoctlOutputBlock(1, 2) {}
};

class CdromIoctlBlockAudioControl : public CdromIoctlOutputBlock {
public:
    CdromIoctlBlockAudioControl(uint8_t input0, uint8_t input1, uint8_t input2, uint8_t input3,
                                uint8_t volume0, uint8_t volume1, uint8_t volume2, uint8_t volume3);
    void setChannelInfo(uint8_t channel, uint8_t input, uint8_t volume);
};

class CdromIoctlBlockCloseTray : public CdromIoctlOutputBlock {
public:
    CdromIoctlBlockCloseTray() : CdromIoctlOutputBlock(5, 1) {}
};

// ---- Extension control codes of the family's CD-ROM device driver ----

// An IOCTL input request whose control block starts with a six-byte header of its own
// (code, flags, command status, sense key, sense code); byte accessors address the data after it.
class CdromIoctlTavikBlock : public CdromIoctlInputBlock {
public:
    static constexpr uint32_t kData = kControlBlock + 6;

    CdromIoctlTavikBlock(uint8_t extensionCode, uint32_t dataLength)
        : CdromIoctlInputBlock(extensionCode, 6 + dataLength) {}

    uint8_t getByte(uint32_t offset) const override;
    void setByte(uint32_t offset, uint8_t value) override;

    uint16_t getWord(uint32_t offset) const;
    uint32_t getDword(uint32_t offset) const;
    void setWord(uint32_t offset, uint16_t value);
    void setDword(uint32_t offset, uint32_t value);

    uint8_t getFlags() const { return CdromIoBlock::getByte(1); }
    void setFlags(uint8_t flags) { CdromIoBlock::setByte(1, flags); }
    uint16_t getCmdStat() const { return CdromIoBlock::getWord(2); }
    uint8_t getSenseKey() const { return CdromIoBlock::getByte(4); }
    uint8_t getSenseCode() const { return CdromIoBlock::getByte(5); }
};

class CdromIoctlBlockDriverStatus : public CdromIoctlTavikBlock {
public:
    // The driver fills `status` (a record in conventional memory) through its real-mode address.
    explicit CdromIoctlBlockDriverStatus(const ScsiData& status);
    uint16_t getStatusLength() const { return getWord(0); }
    uint32_t getStatusAddress() const { return getDword(2); }
};

class CdromIoctlBlockSetNewMedia : public CdromIoctlTavikBlock {
public:
    CdromIoctlBlockSetNewMedia() : CdromIoctlTavikBlock(27, 0) {}
};

class CdromIoctlBlockScsiAddress : public CdromIoctlTavikBlock {
public:
    static constexpr uint8_t eChangeIdLun = 0;
    static constexpr uint8_t eNewScsiAddress = 2;

    CdromIoctlBlockScsiAddress(uint8_t flags, uint8_t adapter, uint8_t id, uint8_t lun, uint8_t forcedDriveType);

    void setScsiAddress(uint8_t adapter, uint8_t id, uint8_t lun);
    void getScsiAddress(uint8_t& adapter, uint8_t& id, uint8_t& lun) const;
    uint8_t getTargetId() const { return getByte(0); }
    void setTargetId(uint8_t id) { setByte(0, id); }
    uint8_t getLun() const { return getByte(1); }
    void setLun(uint8_t lun) { setByte(1, lun); }
    uint8_t getHostAdapter() const { return getByte(2); }
    void setHostAdapter(uint8_t adapter) { setByte(2, adapter); }
    uint8_t getForcedDriveType() const { return getByte(4); }
    void setForcedDriveType(uint8_t type) { setByte(4, type); }
    uint8_t getCurrentDriveType() const { return getByte(5); }
};

class CdromIoctlBlockAspiDirectNotify : public CdromIoctlTavikBlock {
public:
    CdromIoctlBlockAspiDirectNotify() : CdromIoctlTavikBlock(46, 0) {}
};

class CdromIoctlBlockTavikDriveCaps : public CdromIoctlTavikBlock {
public:
    // Drivers of versions up to 1.02 write the word one byte later, so their block has one
    // data byte more to hold it.
    explicit CdromIoctlBlockTavikDriveCaps(bool oldDriver = false)
        : CdromIoctlTavikBlock(66, oldDriver ? 3 : 2), capsOffset_(oldDriver ? 1 : 0) {}
    uint16_t getDriveCaps() const { return getWord(capsOffset_); }

private:
    uint32_t capsOffset_;
};

class CdromIoctlBlockExtendedAudioStatus : public CdromIoctlTavikBlock {
public:
    CdromIoctlBlockExtendedAudioStatus() : CdromIoctlTavikBlock(67, 2) {}
    uint16_t getAudioStatus() const { return getWord(0); }
};

class CdromIoctlBlockGetSenseKeyCounters : public CdromIoctlTavikBlock {
public:
    // Sixteen 16-bit counters, one per sense key: what the driver writes, whatever the buffer.
    static constexpr uint32_t kCountersLength = 32;
    // The driver fills `counters` (conventional memory) through its real-mode address.
    explicit CdromIoctlBlockGetSenseKeyCounters(const ScsiData& counters);
    uint32_t getBufferAddress() const { return getDword(0); }
};

// ---- Device commands (offsets from the start of the request) ----

class CdromIoctlBlockReadLong : public CdromIoctlBlock {
public:
    // Bytes per sector the driver writes: user data cooked (read mode 0), whole sectors raw.
    static constexpr uint32_t kCookedSectorLength = 2048;
    static constexpr uint32_t kRawSectorLength = 2352;

    CdromIoctlBlockReadLong(const HsgAddress& start, uint16_t sectors, const ScsiData& buffer,
                            uint8_t readMode, uint8_t interleaveSize, uint8_t interleaveSkip);
};

class CdromIoctlBlockSeek : public CdromIoctlBlock {
public:
    explicit CdromIoctlBlockSeek(const HsgAddress& position);
    explicit CdromIoctlBlockSeek(const RedBookAddress& position);
};

class CdromIoctlBlockPlayAudio : public CdromIoctlBlock {
public:
    CdromIoctlBlockPlayAudio(const HsgAddress& start, uint32_t sectors);
};

class CdromIoctlBlockStopAudio : public CdromIoctlBlock {
public:
    CdromIoctlBlockStopAudio() : CdromIoctlBlock(eCdromStopAudio, 0) {}
};

class CdromIoctlBlockResumeAudio : public CdromIoctlBlock {
public:
    CdromIoctlBlockResumeAudio() : CdromIoctlBlock(eCdromResumeAudio, 0) {}
};

// ---- The CD-ROM drive ----

// A CD-ROM drive that the CD-ROM extensions serve under a drive letter and that sits at a
// known SCSI address: SCSI commands through ASPI, each announced to the family's CD-ROM
// device driver first, and device-driver requests through Busgate.
class ScsiCdromDrive : public ScsiAudioCdromDevice {
public:
    ScsiCdromDrive(char driveLetter, uint8_t adapter, uint8_t target, uint8_t lun);
    ~ScsiCdromDrive() override;

    char getDriveLetter() const { return driveLetter_; }
    void setDriveLetter(char letter);
    void getLastScsiError(ScsiSenseData& sense) const;
    uint16_t getLastRequestStatus() const { return requestStatus_; }
    bool isOldDriver() const { return oldDriver_ != 0; }

    uint16_t isDriveReady();
    uint16_t cdromInquiry(ScsiInquiryData& data, uint16_t evpd, uint8_t pageCode, uint8_t control);
    uint16_t scsiRequest(AspiIoSrb* srb, ScsiSenseData& sense, uint16_t validate) override;

    uint16_t isTavikCdxInstalled() const;
    uint16_t isMscdexInstalled() const;
    uint16_t getTavikCdxVersion(uint8_t& major, uint8_t& minor) const;
    uint16_t getMscdexVersion(uint8_t& major, uint8_t& minor) const;
    uint16_t getTavikCdxMemoryUsage(TavikCdxMemoryData& data) const;
    uint16_t getTavikCdxFileInfo(TavikCdxFileData& data) const;
    uint16_t getTavikCdxCacheInfo(uint8_t cache, TavikCdxCacheData& data) const;
    uint16_t cdxCdromFormat(uint8_t& format) const;
    void getAbstractFileName(char* name) const;
    void getBibliographicFileName(char* name) const;
    void getCopyrightFileName(char* name) const;

    uint16_t cdxSendDeviceDriverRequest(CdromIoctlBlock& request);

    uint16_t ioctlHeadLocation(HsgAddress& location);
    uint16_t ioctlAudioChannelInfo(uint8_t channel, uint8_t& input, uint8_t& volume);
    uint16_t ioctlDeviceStatus(uint32_t& status);
    uint16_t ioctlSectorSize(uint32_t& size);
    uint16_t ioctlVolumeSize(uint32_t& size);
    uint16_t ioctlMediaChanged(uint8_t& media);
    uint16_t ioctlAudioDiskInfo(uint8_t& first, uint8_t& last, RedBookAddress& leadOut);
    uint16_t ioctlAudioTrackInfo(uint8_t track, uint8_t& control, RedBookAddress& start);
    uint16_t ioctlQChannelInfo(CdromQChannelData& data);
    // 13 decimal digits and a terminating zero into `text` (14 bytes); empty when the request fails.
    uint16_t ioctlGetUpcCode(char* text);
    uint16_t ioctlAudioStatusInfo(uint16_t& paused, RedBookAddress& start, RedBookAddress& end);
    uint16_t ioctlEject();
    uint16_t ioctlLock();
    uint16_t ioctlUnlock();
    uint16_t ioctlAudioControl(uint8_t volume);
    uint16_t ioctlDriverStatus(CdromExtendedStatus& status);
    uint16_t ioctlSetNewMedia();
    uint16_t ioctlChangeIdLun(uint8_t id, uint8_t lun);
    uint16_t ioctlSetNewScsiAddress(uint8_t adapter, uint8_t id, uint8_t lun, uint8_t driveType);
    uint16_t ioctlAspiDirectNotify();
    uint16_t ioctlTavikDriveCapabilities(uint16_t& capabilities);
    uint16_t ioctlTavikAudioStatus(uint16_t& status);
    uint16_t ioctlGetSenseKeyCounters(ScsiData& counters);
    uint16_t ioctlReadLong(HsgAddress& start, uint16_t count, ScsiData& buffer, uint8_t readMode,
                           uint8_t interleaveSize, uint8_t interleaveSkip);
    uint16_t ioctlSeek(HsgAddress& position);
    uint16_t ioctlSeek(RedBookAddress& position);
    uint16_t ioctlPlayAudio(HsgAddress& start, uint32_t count);
    uint16_t ioctlStopAudio();
    uint16_t ioctlResumeAudio();

private:
    // Eject, lock and unlock: a request refused for a disc change goes once more, then the
    // driver is told of the new disc.
    uint16_t sendWithDiscChange(CdromIoctlBlock& request);
    // A request that must not reach the driver: nothing is sent, no status is kept.
    uint16_t refuse();

    uint16_t oldDriver_ = 0;
    char driveLetter_;
    std::unique_ptr<ScsiSenseData> sense_;
    uint16_t requestStatus_ = 0;
};
