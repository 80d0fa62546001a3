#pragma once
// SCSI devices: one object per host adapter, target and LUN, with one virtual operation per
// SCSI command, and the device classes that add the commands of one device type.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "aspi.h"
#include "aspisrb.h"
#include "scsicdb.h"

// Results of scsiRequest and of every command operation.
constexpr uint16_t eScsiFailed = 0;       // executed, or refused with a status: the sense data tells why
constexpr uint16_t eScsiSuccess = 1;
constexpr uint16_t eScsiPending = 2;      // posted and running: the completion routine gets the block
constexpr uint16_t eScsiDpmiError = 6;    // the access DLL refused the block; its code is in the sense data
constexpr uint16_t eScsiInvalidSrb = 7;   // the block failed validation; nothing was sent

// Peripheral device types the library itself knows, and the two it gives when there is none.
constexpr uint16_t eSequentialAccessDevice = 1;
constexpr uint16_t eWriteOnceDevice = 4;
constexpr uint16_t eCdromDevice = 5;
constexpr uint16_t eUnknownDeviceType = 31;   // not asked yet, no ASPI manager, or the INQUIRY failed
constexpr uint16_t eAbsentDevice = 255;       // no such host adapter or no such device

class ScsiDevice {
public:
    // Receives a posted request block when it ends; it owns the block from then on.
    using PostRoutine = AspiIoSrb::PostRoutine;

    ScsiDevice(uint8_t adapter, uint8_t target, uint8_t lun, const char* name);
    ScsiDevice();
    ScsiDevice(const ScsiDevice& other);
    ScsiDevice& operator=(const ScsiDevice& other);
    virtual ~ScsiDevice();

    virtual void reinitialize();
    virtual uint8_t aspiResetDevice(uint8_t& targetStatus, uint8_t& hostStatus,
                                    AspiResetDeviceSrb::PostRoutine post = nullptr);
    virtual bool isValid() const;
    virtual uint16_t scsiChangeDefinition(const ScsiChangeDefinitionCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                          PostRoutine post = nullptr);
    virtual uint16_t scsiInquiry(const ScsiInquiryCdb& cdb, ScsiSenseData& sense, ScsiInquiryData& data,
                                 PostRoutine post = nullptr);
    virtual uint16_t scsiLogSelect(const ScsiLogSelectCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                   PostRoutine post = nullptr);
    virtual uint16_t scsiLogSense(const ScsiLogSenseCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                  PostRoutine post = nullptr);
    virtual uint16_t scsiReadBuffer(const ScsiReadBufferCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                    PostRoutine post = nullptr);
    virtual uint16_t scsiReceiveDiagnostic(const ScsiReceiveDiagnosticCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                           PostRoutine post = nullptr);
    // The device's sense bytes arrive as data: `data` takes them with its statuses cleared.
    virtual uint16_t scsiRequestSense(const ScsiRequestSenseCdb& cdb, ScsiSenseData& sense, ScsiSenseData& data,
                                      PostRoutine post = nullptr);
    virtual uint16_t scsiSendDiagnostic(const ScsiSendDiagnosticCdb& cdb, ScsiSenseData& sense,
                                        PostRoutine post = nullptr);
    virtual uint16_t scsiSendDiagnostic(const ScsiSendDiagnosticCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                        PostRoutine post = nullptr);
    virtual uint16_t scsiTestUnitReady(const ScsiTestUnitReadyCdb& cdb, ScsiSenseData& sense,
                                       PostRoutine post = nullptr);
    virtual uint16_t scsiWriteBuffer(const ScsiWriteBufferCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                     PostRoutine post = nullptr);
    virtual uint16_t scsiCompare(const ScsiCompareCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                 PostRoutine post = nullptr);
    virtual uint16_t scsiCopy(const ScsiCopyCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                              PostRoutine post = nullptr);
    virtual uint16_t scsiCopyVerify(const ScsiCopyVerifyCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                    PostRoutine post = nullptr);
    virtual uint16_t scsiModeSelect(const ScsiModeSelectCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                    PostRoutine post = nullptr);
    virtual uint16_t scsiModeSense(const ScsiModeSenseCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                   PostRoutine post = nullptr);
    virtual uint16_t scsiRelease(const ScsiReleaseCdb& cdb, ScsiSenseData& sense, PostRoutine post = nullptr);
    // Sends a built request block and turns its outcome into a result, with `sense` filled.
    virtual uint16_t scsiRequest(AspiIoSrb* srb, ScsiSenseData& sense, uint16_t validate);
    virtual uint16_t scsiReserve(const ScsiReserveCdb& cdb, ScsiSenseData& sense, PostRoutine post = nullptr);

    uint8_t getAspiHostAdapterNumber() const { return adapter_; }
    uint8_t getScsiId() const { return target_; }
    uint8_t getScsiLun() const { return lun_; }
    uint16_t getScsiDeviceType() const { return deviceType_; }
    uint8_t getAnsiVersion() const { return ansiVersion_; }

    // Copies the name into `buffer` of `size` bytes, cut to fit and always terminated (nothing
    // when `size` is 0); returns `buffer`.
    char* getDeviceName(char* buffer, uint16_t size) const;
    uint16_t getDeviceNameLength() const { return static_cast<uint16_t>(name_.size()); }
    void setDeviceName(const char* text);

protected:
    // Identifies the unit with an INQUIRY (nothing without an ASPI manager).
    void init();
    // For drive classes that learn their address from a driver.
    void setScsiAddress(uint8_t adapter, uint8_t target, uint8_t lun);

    // When the device hands data back to an owned data object of the caller.
    enum class CopyBack : uint8_t { Never, OnSuccess, Always };

    // The three shapes of a command: data received from the device, data sent to it, no data.
    // Each builds the execute request block, sends it through scsiRequest with validation and
    // hands it to the completion routine while it runs; otherwise it is released here.
    template <class Data>
    uint16_t commandIn(const ScsiCdb& cdb, ScsiSenseData& sense, Data& data, PostRoutine post, CopyBack copyBack);
    uint16_t commandOut(const ScsiCdb& cdb, ScsiSenseData& sense, const ScsiData& data, PostRoutine post);
    uint16_t commandWithoutData(const ScsiCdb& cdb, ScsiSenseData& sense, PostRoutine post);
    // Sends a built block through scsiRequest with validation; a posted one that the manager
    // took goes to the completion routine (srb is then empty), any other stays with the caller.
    uint16_t send(std::unique_ptr<AspiIoSrb>& srb, ScsiSenseData& sense, PostRoutine post);

private:
    // The ASPI manager reaches data only at a real-mode address: a buffer without one (heap
    // memory, a protected-mode view) travels as a conventional-memory copy.
    static bool reachable(const ScsiData& data);
    static ScsiData reachableCopy(const ScsiData& data);
    // Puts what arrived in the copy where a direct transfer would have put it.
    static void deliverToView(const ScsiData& copy, ScsiData& view);

    uint8_t adapter_ = 0;
    uint8_t target_ = 0;
    uint8_t lun_ = 0;
    uint8_t ansiVersion_ = 0;
    uint16_t deviceType_ = eUnknownDeviceType;
    std::unique_ptr<AspiManager> manager_;
    std::string name_;
};

// The data-in shape of the request road, a template for every data class; the rest of the road
// (send, commandOut, commandWithoutData and the buffer copies) is in scsi/scsi_device.cpp.
template <class Data>
uint16_t ScsiDevice::commandIn(const ScsiCdb& cdb, ScsiSenseData& sense, Data& data, PostRoutine post,
                               CopyBack copyBack)
{
    const uint8_t flags = post != nullptr ? 0x09 : 0x08;
    const bool direct = reachable(data);
    std::unique_ptr<AspiIoSrb> srb =
        direct ? std::make_unique<AspiIoSrb>(adapter_, flags, target_, lun_, cdb, data, sense, post)
               : std::make_unique<AspiIoSrb>(adapter_, flags, target_, lun_, cdb, reachableCopy(data), sense, post);
    const uint16_t result = send(srb, sense, post);
    if (!srb || post != nullptr)
        return result;
    const bool wanted = copyBack == CopyBack::Always || (copyBack == CopyBack::OnSuccess && result == eScsiSuccess);
    // A view holds what the device sent, as if it had been written there directly.
    if (!direct && data.isExternal())
        deliverToView(srb->getDataBlock(), data);
    else if (wanted && !srb->getDataBlock().isExternal())
        data = srb->getDataBlock();
    return result;
}

// Tape drives.
class ScsiSequentialAccessDevice : public ScsiDevice {
public:
    using ScsiDevice::ScsiDevice;

    bool isValid() const override;
    virtual uint16_t scsiErase(const ScsiSeqEraseCdb& cdb, ScsiSenseData& sense, PostRoutine post = nullptr);
    virtual uint16_t scsiLoadUnload(const ScsiLoadUnloadCdb& cdb, ScsiSenseData& sense, PostRoutine post = nullptr);
    virtual uint16_t scsiLocate(const ScsiLocateCdb& cdb, ScsiSenseData& sense, PostRoutine post = nullptr);
    virtual uint16_t scsiPreventAllowMediaRemoval(const ScsiPreventAllowRemovalCdb& cdb, ScsiSenseData& sense,
                                                  PostRoutine post = nullptr);
    // The reads hand back what was transferred whatever the result: a read that ends at a
    // filemark, the end of the medium or a short block still delivers its data.
    virtual uint16_t scsiRead(const ScsiSeqReadCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                              PostRoutine post = nullptr);
    virtual uint16_t scsiReadBlockLimits(const ScsiReadBlockLimitsCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                         PostRoutine post = nullptr);
    virtual uint16_t scsiReadPosition(const ScsiReadPositionCdb& cdb, ScsiSenseData& sense,
                                      ScsiReadPositionData& data, PostRoutine post = nullptr);
    virtual uint16_t scsiReadReverse(const ScsiReadReverseCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                     PostRoutine post = nullptr);
    virtual uint16_t scsiRecoverBufferedData(const ScsiRecoverBufferedDataCdb& cdb, ScsiSenseData& sense,
                                             ScsiData& data, PostRoutine post = nullptr);
    virtual uint16_t scsiRequestBlockAddress(const ScsiRequestBlockAddressCdb& cdb, ScsiSenseData& sense,
                                             ScsiData& data, PostRoutine post = nullptr);
    virtual uint16_t scsiRewind(const ScsiRewindCdb& cdb, ScsiSenseData& sense, PostRoutine post = nullptr);
    virtual uint16_t scsiSeekBlock(const ScsiSeekBlockCdb& cdb, ScsiSenseData& sense, PostRoutine post = nullptr);
    virtual uint16_t scsiSpace(const ScsiSpaceCdb& cdb, ScsiSenseData& sense, PostRoutine post = nullptr);
    // Sends `data` only when the byte-compare bit is set.
    virtual uint16_t scsiVerify(const ScsiSeqVerifyCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                PostRoutine post = nullptr);
    virtual uint16_t scsiWrite(const ScsiSeqWriteCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                               PostRoutine post = nullptr);
    virtual uint16_t scsiWriteFilemarks(const ScsiWriteFilemarksCdb& cdb, ScsiSenseData& sense,
                                        PostRoutine post = nullptr);
};

// Disks and optical drives. Its reads never hand data back to an owned data object: the callers
// pass views of real-mode memory, into which the device transfers directly.
class ScsiRandomAccessDevice : public ScsiDevice {
public:
    using ScsiDevice::ScsiDevice;

    bool isValid() const override;
    virtual uint16_t scsiLockUnlockCache(const ScsiLockUnlockCacheCdb& cdb, ScsiSenseData& sense,
                                         PostRoutine post = nullptr);
    virtual uint16_t scsiPrefetch(const ScsiPrefetchCdb& cdb, ScsiSenseData& sense, PostRoutine post = nullptr);
    virtual uint16_t scsiPreventAllowMediaRemoval(const ScsiPreventAllowRemovalCdb& cdb, ScsiSenseData& sense,
                                                  PostRoutine post = nullptr);
    virtual uint16_t scsiRead(const ScsiReadCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                              PostRoutine post = nullptr);
    virtual uint16_t scsiReadCapacity(const ScsiReadCapacityCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                      PostRoutine post = nullptr);
    virtual uint16_t scsiReadLong(const ScsiReadLongCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                  PostRoutine post = nullptr);
    virtual uint16_t scsiRezeroUnit(const ScsiRezeroUnitCdb& cdb, ScsiSenseData& sense, PostRoutine post = nullptr);
    virtual uint16_t scsiSearchData(const ScsiSearchDataCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                    PostRoutine post = nullptr);
    virtual uint16_t scsiSeek(const ScsiSeekCdb& cdb, ScsiSenseData& sense, PostRoutine post = nullptr);
    virtual uint16_t scsiSetLimits(const ScsiSetLimitsCdb& cdb, ScsiSenseData& sense, PostRoutine post = nullptr);
    virtual uint16_t scsiStartStopUnit(const ScsiStartStopUnitCdb& cdb, ScsiSenseData& sense,
                                       PostRoutine post = nullptr);
    virtual uint16_t scsiSynchronizeCache(const ScsiSynchronizeCacheCdb& cdb, ScsiSenseData& sense,
                                          PostRoutine post = nullptr);
    // Sends `data` only when the byte-check bit is set.
    virtual uint16_t scsiVerify(const ScsiVerifyCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                PostRoutine post = nullptr);
    virtual uint16_t scsiReassignBlocks(const ScsiReassignBlocksCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                        PostRoutine post = nullptr);
    virtual uint16_t scsiWrite(const ScsiWriteCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                               PostRoutine post = nullptr);
    virtual uint16_t scsiWriteLong(const ScsiWriteLongCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                   PostRoutine post = nullptr);
    virtual uint16_t scsiWriteVerify(const ScsiWriteVerifyCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                     PostRoutine post = nullptr);
};

// CD-ROM and write-once drives.
class ScsiDataCdromDevice : public ScsiRandomAccessDevice {
public:
    using ScsiRandomAccessDevice::ScsiRandomAccessDevice;

    bool isValid() const override;
    virtual uint16_t scsiReadHeader(const ScsiReadHeaderCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                    PostRoutine post = nullptr);
    virtual uint16_t scsiReadSubChannel(const ScsiReadSubChannelCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                        PostRoutine post = nullptr);
    virtual uint16_t scsiReadTableOfContents(const ScsiReadTocCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                                             PostRoutine post = nullptr);
};

// CD-ROM drives that play audio.
class ScsiAudioCdromDevice : public ScsiDataCdromDevice {
public:
    using ScsiDataCdromDevice::ScsiDataCdromDevice;

    virtual uint16_t scsiPauseResume(const ScsiPauseResumeCdb& cdb, ScsiSenseData& sense,
                                     PostRoutine post = nullptr);
    virtual uint16_t scsiPlayAudio(const ScsiPlayAudioCdb& cdb, ScsiSenseData& sense, PostRoutine post = nullptr);
    virtual uint16_t scsiPlayAudioMsf(const ScsiPlayAudioMsfCdb& cdb, ScsiSenseData& sense,
                                      PostRoutine post = nullptr);
    virtual uint16_t scsiPlayAudioRelative(const ScsiPlayAudioTrackRelativeCdb& cdb, ScsiSenseData& sense,
                                           PostRoutine post = nullptr);
    virtual uint16_t scsiPlayAudioTrackIndex(const ScsiPlayAudioTrackIndexCdb& cdb, ScsiSenseData& sense,
                                             PostRoutine post = nullptr);
};

// ---- The tape drive ----

// Capability mask bits of the tape drive table: each withdraws or changes a command.
constexpr int32_t eTapeNoImmediate = 0x0001;   // WRITE FILEMARKS and SEEK BLOCK complete before they return
constexpr int32_t eTapeNoSetmarks = 0x0002;    // marks are filemarks
constexpr int32_t eTapeNeedsDensity = 0x0008;  // valid only with a non-zero density code
constexpr int32_t eTapeNoSeekBlock = 0x0080;
constexpr int32_t eTapeNoEject = 0x0100;
constexpr int32_t eTapeNoLock = 0x0200;
constexpr int32_t eTapeNoRetension = 0x0400;
constexpr int32_t eTapeUnlisted = -1;

// A command the capability mask withholds: nothing was sent.
constexpr uint16_t eTapeWithheld = 3;

// Results of tapeSkip besides 0 (done): the mark skip failed (2), SEEK BLOCK failed (3), a
// filemark ended the skip (4), the end of the recorded data (5), any other failure (6).
constexpr uint16_t eSkipMarkFailed = 2;
constexpr uint16_t eSkipSeekFailed = 3;
constexpr uint16_t eSkipFilemark = 4;
constexpr uint16_t eSkipEndOfData = 5;
constexpr uint16_t eSkipError = 6;

enum SkipType : uint16_t { eSkipBlocks = 0, eSkipMarks = 1 };

// The drive type whose cartridge leaves through the vendor command DFh.
constexpr int32_t eVendorEjectDriveType = 10;

// A tape drive known from the tape drive table: its type and capability mask, and the density,
// block count and block length of its MODE SENSE block descriptor.
class TapeDrive : public ScsiSequentialAccessDevice {
public:
    TapeDrive(uint8_t adapter, uint8_t target, uint8_t lun, const char* name, const char* driveInfoFile);
    ~TapeDrive() override;
    TapeDrive(const TapeDrive&) = delete;
    TapeDrive& operator=(const TapeDrive&) = delete;

    void reinitialize() override;
    bool isValid() const override;

    void initDriveInfo(const char* fileName);
    void initDriveMask(const char* fileName);
    static FILE* openDriveInfoFile(const char* fileName);
    // One record of the table: `pattern` takes up to 24 characters and a terminator. Gives 1 when
    // the file ended while the drive type was read, else 0.
    static uint16_t getDriveInfo(char* pattern, int32_t& mask, int32_t& type, FILE* stream);
    // Whether the 24-character pattern fits the upper-cased vendor and product text.
    static bool driveInfoMatches(const char* pattern, const char* deviceText);

    const ScsiSenseData& getLastError() const { return *senseData; }
    int32_t getDriveMask() const { return driveMask; }
    int32_t getDriveType() const { return driveType; }
    uint8_t getDensityCode() const { return densityCode; }
    uint32_t getBlockSize() const { return blockSize; }
    uint32_t getNumberOfBlocks() const { return numberOfBlocks; }
    uint32_t getPhysicalBlockSize() const { return physicalBlockSize; }
    uint32_t getFrameBlocks() const { return frameBlocks; }
    uint32_t getFrameDataBlocks() const { return frameDataBlocks; }
    uint32_t getFrameEccBlocks() const { return frameEccBlocks; }
    uint32_t getLastBlockCount() const { return lastBlockCount; }

    uint16_t isDriveReady();

    uint16_t tapeTestUnitReady(uint8_t control = 0, PostRoutine post = nullptr);
    uint16_t tapeRewind(uint8_t immediate = 0, uint8_t control = 0, PostRoutine post = nullptr);
    uint16_t tapeRequestBlockAddress(uint32_t& address);
    uint16_t tapeReadBlockLimits(uint32_t& maximum, uint16_t& minimum);
    uint16_t tapeRead(ScsiData& data, uint8_t fixed, uint8_t sili, uint8_t control = 0, PostRoutine post = nullptr);
    uint16_t tapeRead(uint32_t realModeAddress, uint32_t length, uint8_t fixed, uint8_t sili, uint8_t control = 0,
                      PostRoutine post = nullptr);
    uint16_t tapeWrite(ScsiData& data, uint8_t fixed, uint8_t control = 0, PostRoutine post = nullptr);
    uint16_t tapeWrite(uint32_t realModeAddress, uint32_t length, uint8_t fixed, uint8_t control = 0,
                       PostRoutine post = nullptr);
    uint16_t tapeSeekBlock(uint32_t address, uint8_t immediate = 0, PostRoutine post = nullptr);
    uint16_t tapeReadReverse(ScsiData& data, uint8_t fixed, uint8_t sili, uint8_t control = 0,
                             PostRoutine post = nullptr);
    uint16_t tapeReadReverse(uint32_t realModeAddress, uint32_t length, uint8_t fixed, uint8_t sili,
                             uint8_t control = 0, PostRoutine post = nullptr);
    uint16_t tapeWriteFilemarks(uint32_t count, uint8_t immediate, uint8_t control = 0, PostRoutine post = nullptr);
    uint16_t tapeWriteSetmarks(uint32_t count, uint8_t immediate, uint8_t control = 0, PostRoutine post = nullptr);
    uint16_t tapeSpace(int32_t count, uint8_t code, uint8_t control = 0, PostRoutine post = nullptr);
    uint16_t tapeVerify(uint32_t count, uint8_t fixed, uint8_t immediate, uint8_t control = 0,
                        PostRoutine post = nullptr);
    uint16_t tapeVerify(ScsiData& data, uint8_t fixed, uint8_t immediate, uint8_t control = 0,
                        PostRoutine post = nullptr);
    uint16_t tapeRecoverBufferedData(ScsiData& data, uint8_t fixed, uint8_t sili, uint8_t control = 0,
                                     PostRoutine post = nullptr);
    uint16_t tapeErase(uint8_t longErase, uint8_t immediate, uint8_t control = 0, PostRoutine post = nullptr);
    uint16_t tapeLoad(uint8_t immediate, uint8_t retension, uint8_t control = 0, PostRoutine post = nullptr);
    uint16_t tapeUnload(uint8_t immediate, uint8_t retension, uint8_t endOfTape, uint8_t control = 0,
                        PostRoutine post = nullptr);
    uint16_t tapeRetension(uint8_t immediate, uint8_t control = 0, PostRoutine post = nullptr);
    uint16_t tapeLock(uint8_t control = 0);
    uint16_t tapeUnlock(uint8_t control = 0);
    uint16_t tapeReadPosition(ScsiReadPositionData& data, uint8_t blockType = 0, uint8_t control = 0,
                              PostRoutine post = nullptr);
    uint16_t tapeEject(PostRoutine post = nullptr);

    uint16_t tapeChangeDefinition(ScsiData& data, uint8_t definitionParameter, uint8_t save, uint8_t control = 0,
                                  PostRoutine post = nullptr);
    uint16_t tapeCompare(ScsiData& data, uint8_t pad, uint8_t control = 0, PostRoutine post = nullptr);
    uint16_t tapeCopy(ScsiData& data, uint8_t pad, uint8_t control = 0, PostRoutine post = nullptr);
    uint16_t tapeCopyVerify(ScsiData& data, uint8_t pad, uint8_t byteCheck, uint8_t control = 0,
                            PostRoutine post = nullptr);
    uint16_t tapeInquiry(ScsiInquiryData& data, uint8_t evpd = 0, uint8_t pageCode = 0, uint8_t control = 0,
                         PostRoutine post = nullptr);
    uint16_t tapeLocate(uint32_t blockAddress, uint8_t blockType, uint8_t changePartition, uint8_t partition,
                        uint8_t immediate, uint8_t control = 0, PostRoutine post = nullptr);
    uint16_t tapeLogSelect(ScsiData& data, uint8_t pageControl, uint8_t parameterCodeReset, uint8_t saveParameters,
                           uint8_t control = 0, PostRoutine post = nullptr);
    uint16_t tapeLogSense(ScsiData& data, uint16_t parameterPointer, uint8_t pageControl, uint8_t pageCode,
                          uint8_t parameterPointerControl, uint8_t saveParameters, uint8_t control = 0,
                          PostRoutine post = nullptr);
    uint16_t tapeLogResetParameters(uint8_t pageControl, uint8_t saveParameters, uint8_t control = 0,
                                    PostRoutine post = nullptr);
    uint16_t tapeModeSense(ScsiData& data, uint8_t pageControl, uint8_t pageCode, uint8_t disableBlockDescriptors,
                           uint8_t cdbLength = 6, uint8_t control = 0, PostRoutine post = nullptr);
    uint16_t tapeModeSelect(ScsiData& data, uint8_t pageFormat, uint8_t savePages, uint8_t cdbLength = 6,
                            uint8_t control = 0, PostRoutine post = nullptr);
    uint16_t tapeReadBuffer(ScsiData& data, uint8_t mode, uint8_t bufferId, uint32_t offset, uint8_t control = 0,
                            PostRoutine post = nullptr);
    uint16_t tapeReadBuffer(uint32_t realModeAddress, uint32_t length, uint8_t mode, uint8_t bufferId,
                            uint32_t offset, uint8_t control = 0, PostRoutine post = nullptr);
    uint16_t tapeWriteBuffer(ScsiData& data, uint8_t mode, uint8_t bufferId, uint32_t offset, uint8_t control = 0,
                             PostRoutine post = nullptr);
    uint16_t tapeWriteBuffer(uint32_t realModeAddress, uint32_t length, uint8_t mode, uint8_t bufferId,
                             uint32_t offset, uint8_t control = 0, PostRoutine post = nullptr);
    uint16_t tapeReceiveDiagnostic(ScsiData& data, uint8_t control = 0, PostRoutine post = nullptr);
    uint16_t tapeSendDiagnostic(ScsiData& data, uint8_t pageFormat, uint8_t selfTest, uint8_t deviceOffline,
                                uint8_t unitOffline, uint8_t control = 0, PostRoutine post = nullptr);
    uint16_t tapeRelease(uint8_t control = 0, PostRoutine post = nullptr);
    uint16_t tapeReleaseThirdParty(uint8_t thirdPartyDeviceId, uint8_t control, PostRoutine post = nullptr);
    uint16_t tapeReserve(uint8_t control = 0, PostRoutine post = nullptr);
    uint16_t tapeReserveThirdParty(uint8_t thirdPartyDeviceId, uint8_t control, PostRoutine post = nullptr);

    uint16_t tapeWriteMarks(uint32_t count, uint8_t control = 0);
    uint16_t tapeSetBlockSize(uint32_t size);
    uint16_t tapeWriteProtected(uint16_t& flag);
    uint16_t tapeSkip(uint32_t count, uint32_t& skipped, SkipType type);
    uint16_t tapeEndOfData();

private:
    uint16_t tapeSkipMarks(uint32_t count, uint32_t& skipped);
    uint16_t tapeSkipBlocks(uint32_t count, uint32_t& skipped);
    uint16_t readThroughSkip(uint32_t count, uint32_t& skipped, ScsiData& buffer);
    uint16_t positioningSkip(uint32_t count, uint32_t& skipped);
    // The skip result of a failed block skip command that asked for `requested` blocks, with the
    // blocks it passed added to `skipped`; `positioning` selects the positioning skip's table.
    uint16_t classifySkipFailure(uint32_t requested, uint32_t& skipped, bool positioning) const;
    uint16_t readFixed(ScsiData& buffer, uint32_t blocks);
    uint16_t testUnitReadyUntilReady();
    void setFrameValues();

    std::unique_ptr<ScsiSenseData> senseData;
    uint32_t lastBlockCount = 0;
    uint8_t densityCode = 0;
    int32_t driveMask = eTapeUnlisted;
    uint32_t blockSize = 0;
    uint32_t numberOfBlocks = 0;
    int32_t driveType = 0;
    uint32_t frameEccBlocks = 0;
    uint32_t frameDataBlocks = 1;
    uint32_t frameBlocks = 1;
    uint32_t physicalBlockSize = 1;
    std::unique_ptr<char[]> driveInfoFileName;
};
