#pragma once
// SCSI devices: one object per host adapter, target and LUN, with one virtual operation per
// SCSI command, and the device classes that add the commands of one device type.
#include <cstdint>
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

private:
    // The ASPI manager reaches data only at a real-mode address: a buffer without one (heap
    // memory, a protected-mode view) travels as a conventional-memory copy.
    static bool reachable(const ScsiData& data);
    static ScsiData reachableCopy(const ScsiData& data);
    // Puts what arrived in the copy where a direct transfer would have put it.
    static void deliverToView(const ScsiData& copy, ScsiData& view);
    uint16_t send(std::unique_ptr<AspiIoSrb>& srb, ScsiSenseData& sense, PostRoutine post);

    uint8_t adapter_ = 0;
    uint8_t target_ = 0;
    uint8_t lun_ = 0;
    uint8_t ansiVersion_ = 0;
    uint16_t deviceType_ = eUnknownDeviceType;
    std::unique_ptr<AspiManager> manager_;
    std::string name_;
};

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
