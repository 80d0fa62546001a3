#pragma once
// SCSI command blocks and the records a device sends back.
#include "dpmi.h"

// The base of every command descriptor block: 6, 10 or 12 bytes in the heap, multi-byte
// fields big-endian; byte 0 the opcode, bits 5-7 of byte 1 the LUN, the last byte the control byte.
class ScsiCdb : public ScsiData {
public:
    explicit ScsiCdb(uint32_t length);

    virtual uint32_t getDword(uint32_t offset) const;
    virtual uint16_t getWord(uint32_t offset) const;
    virtual void setWord(uint32_t offset, uint16_t value);
    virtual void setDword(uint32_t offset, uint32_t value);

    // State 1 sets the bits, any other state clears them.
    void setBitState(uint8_t state, uint32_t offset, uint8_t mask);
    // A 24-bit big-endian field.
    void set3ByteDword(uint32_t offset, uint32_t value);
    uint32_t get3ByteDword(uint32_t offset) const;
};

// The 36 bytes of standard INQUIRY data, in conventional memory (an INQUIRY's data buffer).
class ScsiInquiryData : public ScsiData {
public:
    ScsiInquiryData();
    ScsiInquiryData(const ScsiInquiryData&) = default;
    ScsiInquiryData& operator=(const ScsiInquiryData& other);
    ScsiInquiryData& operator=(const ScsiData& other);

    char* getVendorId(char* buffer) const;          // 9 bytes
    char* getProductId(char* buffer) const;         // 17 bytes
    char* getRevisionLevel(char* buffer) const;     // 5 bytes
    char* getScsiProductData(char* buffer) const;   // 29 bytes
    char* getAnsiVersionString(char* buffer) const;
    char* getEmcaVersionString(char* buffer) const;
    char* getIsoVersionString(char* buffer) const;

private:
    char* copyText(char* buffer, uint32_t offset, uint32_t count) const;
};

// 18 bytes of fixed-format sense data in the heap, and the statuses of the command they end.
class ScsiSenseData : public ScsiData {
public:
    ScsiSenseData();
    ScsiSenseData(const ScsiSenseData&) = default;
    ScsiSenseData& operator=(const ScsiSenseData& other);
    // Sense bytes a device sent as data: the statuses become 0.
    ScsiSenseData& operator=(const ScsiData& other);

    uint8_t getReserved() const { return reserved_; }
    uint8_t getSrbStatus() const { return srbStatus_; }
    uint8_t getHostAdapterStatus() const { return hostAdapterStatus_; }
    uint8_t getTargetStatus() const { return targetStatus_; }
    uint16_t getDpmiError() const { return dpmiError_; }
    void setReserved(uint8_t value) { reserved_ = value; }
    void setSrbStatus(uint8_t value) { srbStatus_ = value; }
    void setHostAdapterStatus(uint8_t value) { hostAdapterStatus_ = value; }
    void setTargetStatus(uint8_t value) { targetStatus_ = value; }
    void setDpmiError(uint16_t value) { dpmiError_ = value; }

private:
    uint8_t reserved_ = 0;
    uint8_t srbStatus_ = 0;
    uint8_t hostAdapterStatus_ = 0;
    uint8_t targetStatus_ = 0;
    uint16_t dpmiError_ = 0;
};

// The 20 bytes of READ POSITION data, in conventional memory.
class ScsiReadPositionData : public ScsiData {
public:
    ScsiReadPositionData();
    ScsiReadPositionData(const ScsiReadPositionData&) = default;
    ScsiReadPositionData& operator=(const ScsiReadPositionData& other);
    ScsiReadPositionData& operator=(const ScsiData& other);
};

// ---------------------------------------------------------------------------------------------
// One class per SCSI-2 command. Each constructor lays out the opcode, the LUN in bits 5-7 of
// byte 1, the control byte in the last byte and the command's own fields; a bit argument or bit
// setter sets its bit for the value 1 and clears it for any other value. Every setter changes
// only its own bits, so fields sharing a byte are independent of the order they are set in.
// ---------------------------------------------------------------------------------------------

class ScsiChangeDefinitionCdb : public ScsiCdb {
public:
    ScsiChangeDefinitionCdb(uint8_t lun, uint8_t definitionParameter, uint8_t parameterDataLength,
                            uint8_t save, uint8_t control);
    void setSaveBit(uint8_t state);
};

class ScsiCompareCdb : public ScsiCdb {
public:
    ScsiCompareCdb(uint8_t lun, uint32_t parameterListLength, uint8_t pad, uint8_t control);
    void setPadBit(uint8_t state);
};

class ScsiCopyCdb : public ScsiCdb {
public:
    ScsiCopyCdb(uint8_t lun, uint32_t parameterListLength, uint8_t pad, uint8_t control);
    void setPadBit(uint8_t state);
};

class ScsiCopyVerifyCdb : public ScsiCdb {
public:
    ScsiCopyVerifyCdb(uint8_t lun, uint32_t parameterListLength, uint8_t pad, uint8_t byteCheck,
                      uint8_t control);
    void setPadBit(uint8_t state);
    void setByteChkBit(uint8_t state);
};

class ScsiInquiryCdb : public ScsiCdb {
public:
    // Standard inquiry data, 36 bytes.
    ScsiInquiryCdb();
    ScsiInquiryCdb(uint8_t lun, uint8_t allocationLength, uint8_t pageCode, uint8_t evpd);
    void setEvpdBit(uint8_t state);
};

class ScsiLogSelectCdb : public ScsiCdb {
public:
    ScsiLogSelectCdb(uint8_t lun, uint16_t parameterListLength, uint8_t pageControl,
                     uint8_t parameterCodeReset, uint8_t saveParameters, uint8_t control);
    void setParameterCodeResetBit(uint8_t state);
    void setSaveParametersBit(uint8_t state);
};

class ScsiLogSenseCdb : public ScsiCdb {
public:
    ScsiLogSenseCdb(uint8_t lun, uint16_t allocationLength, uint16_t parameterPointer,
                    uint8_t pageControl, uint8_t pageCode, uint8_t parameterPointerControl,
                    uint8_t saveParameters, uint8_t control);
};

// MODE SELECT (6) or (10), chosen by the length.
class ScsiModeSelectCdb : public ScsiCdb {
public:
    ScsiModeSelectCdb(uint8_t length, uint8_t lun, uint16_t parameterListLength, uint8_t pageFormat,
                      uint8_t savePages, uint8_t control);
    void setPageFormatBit(uint8_t state);
    void setSaveParametersBit(uint8_t state);
    // Byte 4 of the 6-byte form, bytes 7-8 of the 10-byte form; nothing when length and opcode disagree.
    uint16_t getParameterLength() const;
    void setParameterLength(uint16_t value);
};

// MODE SENSE (6) or (10), chosen by the length.
class ScsiModeSenseCdb : public ScsiCdb {
public:
    ScsiModeSenseCdb(uint8_t length, uint8_t lun, uint16_t allocationLength, uint8_t pageControl,
                     uint8_t pageCode, uint8_t disableBlockDescriptors, uint8_t control);
    void setDbdBit(uint8_t state);
    uint16_t getAllocationLength() const;
    void setAllocationLength(uint16_t value);
};

class ScsiReadBufferCdb : public ScsiCdb {
public:
    ScsiReadBufferCdb(uint8_t lun, uint8_t mode, uint8_t bufferId, uint32_t bufferOffset,
                      uint32_t allocationLength, uint8_t control);
};

class ScsiWriteBufferCdb : public ScsiCdb {
public:
    ScsiWriteBufferCdb(uint8_t lun, uint8_t mode, uint8_t bufferId, uint32_t bufferOffset,
                       uint32_t parameterListLength, uint8_t control);
};

class ScsiReceiveDiagnosticCdb : public ScsiCdb {
public:
    ScsiReceiveDiagnosticCdb(uint8_t lun, uint16_t allocationLength, uint8_t control);
};

class ScsiSendDiagnosticCdb : public ScsiCdb {
public:
    ScsiSendDiagnosticCdb(uint8_t lun, uint16_t parameterListLength, uint8_t pageFormat,
                          uint8_t selfTest, uint8_t deviceOffline, uint8_t unitOffline, uint8_t control);
    void setPageFormatBit(uint8_t state);
    void setSelfTestBit(uint8_t state);
    void setDeviceOfflineBit(uint8_t state);
    void setUnitOfflineBit(uint8_t state);
};

class ScsiReleaseCdb : public ScsiCdb {
public:
    ScsiReleaseCdb(uint8_t extent, uint8_t thirdParty, uint8_t thirdPartyDeviceId,
                   uint8_t reservationId, uint8_t lun, uint8_t control);
};

class ScsiReserveCdb : public ScsiCdb {
public:
    ScsiReserveCdb(uint8_t extent, uint8_t thirdParty, uint8_t thirdPartyDeviceId,
                   uint8_t reservationId, uint16_t extentListLength, uint8_t lun, uint8_t control);
};

// Direct-access READ, WRITE and SEEK in their 6-, 10- and 12-byte forms. The accessors act only
// when length and opcode agree on one form: a getter returns 0 otherwise, a setter does nothing.
// The 6-byte forms carry a 21-bit block address and none of the flag bits.
class ScsiReadCdb : public ScsiCdb {
public:
    ScsiReadCdb(uint8_t length, uint32_t blockAddress, uint16_t transferLength, uint8_t disablePageOut,
                uint8_t forceUnitAccess, uint8_t relativeAddressing, uint8_t lun, uint8_t control);
    uint32_t getBlockAddress() const;
    void setBlockAddress(uint32_t value);
    uint32_t getTransferLength() const;
    void setTransferLength(uint32_t value);
    uint8_t getDisablePageOutBit() const;
    void setDisablePageOutBit(uint8_t state);
    uint8_t getForceUnitAccessBit() const;
    void setForceUnitAccessBit(uint8_t state);
    uint8_t getRelativeAddressingBit() const;
    void setRelativeAddressingBit(uint8_t state);
};

// Also serves WRITE AND VERIFY (10) and (12), whose layouts are those of WRITE (10) and (12).
class ScsiWriteCdb : public ScsiCdb {
public:
    ScsiWriteCdb(uint8_t length, uint32_t blockAddress, uint16_t transferLength, uint8_t disablePageOut,
                 uint8_t forceUnitAccess, uint8_t relativeAddressing, uint8_t eraseBypass, uint8_t lun,
                 uint8_t control);
    uint32_t getBlockAddress() const;
    void setBlockAddress(uint32_t value);
    uint32_t getTransferLength() const;
    void setTransferLength(uint32_t value);
    uint8_t getDisablePageOutBit() const;
    void setDisablePageOutBit(uint8_t state);
    uint8_t getForceUnitAccessBit() const;
    void setForceUnitAccessBit(uint8_t state);
    uint8_t getRelativeAddressingBit() const;
    void setRelativeAddressingBit(uint8_t state);
    uint8_t getEraseBypassBit() const;
    void setEraseBypassBit(uint8_t state);
};

class ScsiSeekCdb : public ScsiCdb {
public:
    ScsiSeekCdb(uint8_t length, uint32_t blockAddress, uint8_t lun, uint8_t control);
    uint32_t getBlockAddress() const;
    void setBlockAddress(uint32_t value);
};

// Sequential-access LOCATE.
class ScsiLocateCdb : public ScsiCdb {
public:
    ScsiLocateCdb(uint8_t blockType, uint8_t changePartition, uint8_t immediate, uint32_t blockAddress,
                  uint8_t partition, uint8_t lun, uint8_t control);
};

// ---- Sequential-access commands that the tape drive's operations fill field by field ----

class ScsiTestUnitReadyCdb : public ScsiCdb {
public:
    explicit ScsiTestUnitReadyCdb(uint8_t lun = 0, uint8_t control = 0);
};

class ScsiRewindCdb : public ScsiCdb {
public:
    explicit ScsiRewindCdb(uint8_t lun = 0, uint8_t control = 0);
};

class ScsiRequestBlockAddressCdb : public ScsiCdb {
public:
    explicit ScsiRequestBlockAddressCdb(uint8_t lun = 0, uint8_t control = 0);
    void setAllocationLength(uint8_t value);
};

class ScsiReadBlockLimitsCdb : public ScsiCdb {
public:
    explicit ScsiReadBlockLimitsCdb(uint8_t lun = 0, uint8_t control = 0);
};

// READ (sequential access), and the base of READ REVERSE and RECOVER BUFFERED DATA.
class ScsiSeqReadCdb : public ScsiCdb {
public:
    explicit ScsiSeqReadCdb(uint8_t lun = 0, uint8_t control = 0);
    void setFixedBit(uint8_t state);
    void setSiliBit(uint8_t state);
    void setTransferLength(uint32_t value);
    uint32_t getTransferLength() const;

protected:
    ScsiSeqReadCdb(uint8_t opcode, uint8_t lun, uint8_t control);
};

class ScsiSeqWriteCdb : public ScsiCdb {
public:
    explicit ScsiSeqWriteCdb(uint8_t lun = 0, uint8_t control = 0);
    void setFixedBit(uint8_t state);
    void setTransferLength(uint32_t value);
    uint32_t getTransferLength() const;
};

class ScsiSeekBlockCdb : public ScsiCdb {
public:
    explicit ScsiSeekBlockCdb(uint8_t lun = 0, uint8_t control = 0);
    void setBlockAddress(uint32_t value);
};

class ScsiReadReverseCdb : public ScsiSeqReadCdb {
public:
    explicit ScsiReadReverseCdb(uint8_t lun = 0, uint8_t control = 0);
};

class ScsiWriteFilemarksCdb : public ScsiCdb {
public:
    explicit ScsiWriteFilemarksCdb(uint8_t lun = 0, uint8_t control = 0);
    void setSetmarkBit(uint8_t state);
    void setImmediateBit(uint8_t state);
    void setCount(uint32_t value);
};

class ScsiSpaceCdb : public ScsiCdb {
public:
    explicit ScsiSpaceCdb(uint8_t lun = 0, uint8_t control = 0);
    void setCode(uint8_t code);
    // 24-bit two's complement: a negative count spaces backwards.
    void setCount(int32_t value);
};

class ScsiSeqVerifyCdb : public ScsiCdb {
public:
    explicit ScsiSeqVerifyCdb(uint8_t lun = 0, uint8_t control = 0);
    void setImmediateBit(uint8_t state);
    void setByteCompareBit(uint8_t state);
    void setFixedBit(uint8_t state);
    void setVerificationLength(uint32_t value);
};

class ScsiRecoverBufferedDataCdb : public ScsiSeqReadCdb {
public:
    explicit ScsiRecoverBufferedDataCdb(uint8_t lun = 0, uint8_t control = 0);
};

class ScsiSeqEraseCdb : public ScsiCdb {
public:
    explicit ScsiSeqEraseCdb(uint8_t lun = 0, uint8_t control = 0);
    void setImmediateBit(uint8_t state);
    void setLongBit(uint8_t state);
};

class ScsiLoadUnloadCdb : public ScsiCdb {
public:
    explicit ScsiLoadUnloadCdb(uint8_t lun = 0, uint8_t control = 0);
    void setImmediateBit(uint8_t state);
    void setEndOfTapeBit(uint8_t state);
    void setRetensionBit(uint8_t state);
    void setLoadBit(uint8_t state);
};

// PREVENT ALLOW MEDIUM REMOVAL, shared by every device type.
class ScsiPreventAllowRemovalCdb : public ScsiCdb {
public:
    explicit ScsiPreventAllowRemovalCdb(uint8_t lun = 0, uint8_t control = 0);
    void setPreventBit(uint8_t state);
};

class ScsiReadPositionCdb : public ScsiCdb {
public:
    explicit ScsiReadPositionCdb(uint8_t lun = 0, uint8_t control = 0);
};

// The vendor command that ejects the cartridge of one drive type; its control byte stays 0.
class ScsiJvcTapeEjectCdb : public ScsiCdb {
public:
    explicit ScsiJvcTapeEjectCdb(uint8_t lun = 0);
};

// ---- Commands the device operations pass through; laid out as SCSI-2 defines them ----

class ScsiRequestSenseCdb : public ScsiCdb {
public:
    explicit ScsiRequestSenseCdb(uint8_t lun = 0, uint8_t allocationLength = 18, uint8_t control = 0);
};

class ScsiLockUnlockCacheCdb : public ScsiCdb {
public:
    ScsiLockUnlockCacheCdb(uint8_t lun, uint8_t lock, uint32_t blockAddress, uint16_t numberOfBlocks,
                           uint8_t relativeAddressing, uint8_t control);
};

class ScsiPrefetchCdb : public ScsiCdb {
public:
    ScsiPrefetchCdb(uint8_t lun, uint32_t blockAddress, uint16_t transferLength, uint8_t immediate,
                    uint8_t relativeAddressing, uint8_t control);
};

class ScsiReadCapacityCdb : public ScsiCdb {
public:
    // With partial medium indicator 1 the answer is the last block before a delay from `blockAddress`.
    explicit ScsiReadCapacityCdb(uint8_t lun = 0, uint32_t blockAddress = 0, uint8_t partialMediumIndicator = 0,
                                 uint8_t relativeAddressing = 0, uint8_t control = 0);
};

class ScsiReadLongCdb : public ScsiCdb {
public:
    ScsiReadLongCdb(uint8_t lun, uint32_t blockAddress, uint16_t byteTransferLength, uint8_t correct,
                    uint8_t relativeAddressing, uint8_t control);
};

class ScsiRezeroUnitCdb : public ScsiCdb {
public:
    explicit ScsiRezeroUnitCdb(uint8_t lun = 0, uint8_t control = 0);
};

// SEARCH DATA HIGH, EQUAL or LOW: condition 0, 1 or 2 (opcodes 30h-32h); any other leaves the opcode 0.
class ScsiSearchDataCdb : public ScsiCdb {
public:
    ScsiSearchDataCdb(uint8_t condition, uint8_t lun, uint32_t blockAddress, uint16_t numberOfBlocks,
                      uint8_t invert, uint8_t spannedData, uint8_t relativeAddressing, uint8_t control);
};

class ScsiSetLimitsCdb : public ScsiCdb {
public:
    ScsiSetLimitsCdb(uint8_t lun, uint32_t blockAddress, uint16_t numberOfBlocks, uint8_t readInhibit,
                     uint8_t writeInhibit, uint8_t control);
};

class ScsiStartStopUnitCdb : public ScsiCdb {
public:
    ScsiStartStopUnitCdb(uint8_t lun, uint8_t immediate, uint8_t loadEject, uint8_t start, uint8_t control);
};

class ScsiSynchronizeCacheCdb : public ScsiCdb {
public:
    ScsiSynchronizeCacheCdb(uint8_t lun, uint32_t blockAddress, uint16_t numberOfBlocks, uint8_t immediate,
                            uint8_t relativeAddressing, uint8_t control);
};

// VERIFY (10): with byte check 1 the device compares the data sent with the medium.
class ScsiVerifyCdb : public ScsiCdb {
public:
    ScsiVerifyCdb(uint8_t lun, uint32_t blockAddress, uint16_t verificationLength, uint8_t disablePageOut,
                  uint8_t byteCheck, uint8_t relativeAddressing, uint8_t control);
};

class ScsiReassignBlocksCdb : public ScsiCdb {
public:
    explicit ScsiReassignBlocksCdb(uint8_t lun = 0, uint8_t control = 0);
};

class ScsiWriteLongCdb : public ScsiCdb {
public:
    ScsiWriteLongCdb(uint8_t lun, uint32_t blockAddress, uint16_t byteTransferLength,
                     uint8_t relativeAddressing, uint8_t control);
};

class ScsiWriteVerifyCdb : public ScsiCdb {
public:
    ScsiWriteVerifyCdb(uint8_t lun, uint32_t blockAddress, uint16_t transferLength, uint8_t disablePageOut,
                       uint8_t byteCheck, uint8_t relativeAddressing, uint8_t control);
};

class ScsiReadHeaderCdb : public ScsiCdb {
public:
    ScsiReadHeaderCdb(uint8_t lun, uint32_t blockAddress, uint16_t allocationLength, uint8_t msf,
                      uint8_t control);
};

class ScsiReadSubChannelCdb : public ScsiCdb {
public:
    ScsiReadSubChannelCdb(uint8_t lun, uint8_t msf, uint8_t subQ, uint8_t dataFormat, uint8_t trackNumber,
                          uint16_t allocationLength, uint8_t control);
};

class ScsiReadTocCdb : public ScsiCdb {
public:
    ScsiReadTocCdb(uint8_t lun, uint8_t msf, uint8_t startingTrack, uint16_t allocationLength,
                   uint8_t control);
};

class ScsiPauseResumeCdb : public ScsiCdb {
public:
    ScsiPauseResumeCdb(uint8_t lun, uint8_t resume, uint8_t control);
};

class ScsiPlayAudioCdb : public ScsiCdb {
public:
    ScsiPlayAudioCdb(uint8_t lun, uint32_t blockAddress, uint16_t transferLength, uint8_t relativeAddressing,
                     uint8_t control);
};

class ScsiPlayAudioMsfCdb : public ScsiCdb {
public:
    ScsiPlayAudioMsfCdb(uint8_t lun, uint8_t startMinute, uint8_t startSecond, uint8_t startFrame,
                        uint8_t endMinute, uint8_t endSecond, uint8_t endFrame, uint8_t control);
};

class ScsiPlayAudioTrackRelativeCdb : public ScsiCdb {
public:
    ScsiPlayAudioTrackRelativeCdb(uint8_t lun, int32_t relativeBlockAddress, uint8_t startingTrack,
                                  uint16_t transferLength, uint8_t control);
};

class ScsiPlayAudioTrackIndexCdb : public ScsiCdb {
public:
    ScsiPlayAudioTrackIndexCdb(uint8_t lun, uint8_t startingTrack, uint8_t startingIndex, uint8_t endingTrack,
                               uint8_t endingIndex, uint8_t control);
};
