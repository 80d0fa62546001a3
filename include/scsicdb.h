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
