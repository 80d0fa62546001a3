/*
 * Holds the replies to INQUIRY, sense and READ POSITION as ScsiData buffers of preset length and
 * turns raw INQUIRY bytes into text. The field getters share copyText, which reads through getByte
 * into a buffer that the caller supplies and gets back. Assignment goes through the ScsiData base;
 * the sense record also carries status fields, which must stay in step with its bytes.
 */
#include "scsicdb.h"

#include <cstring>

ScsiInquiryData::ScsiInquiryData() : ScsiData(36, eConventionalMemory) {}

ScsiInquiryData& ScsiInquiryData::operator=(const ScsiInquiryData& other)
{
    ScsiData::operator=(other);
    return *this;
}

ScsiInquiryData& ScsiInquiryData::operator=(const ScsiData& other)
{
    ScsiData::operator=(other);
    return *this;
}

// The buffer must hold count + 1 characters, as the memset supplies the terminator: 9 for the
// vendor text, 29 for the whole product text. Padding spaces are kept.
char* ScsiInquiryData::copyText(char* buffer, uint32_t offset, uint32_t count) const
{
    std::memset(buffer, 0, count + 1);
    for (uint32_t i = 0; i < count; ++i)
        buffer[i] = static_cast<char>(getByte(offset + i));
    return buffer;
}

char* ScsiInquiryData::getVendorId(char* buffer) const
{
    return copyText(buffer, 8, 8);
}

char* ScsiInquiryData::getProductId(char* buffer) const
{
    return copyText(buffer, 16, 16);
}

char* ScsiInquiryData::getRevisionLevel(char* buffer) const
{
    return copyText(buffer, 32, 4);
}

char* ScsiInquiryData::getScsiProductData(char* buffer) const
{
    return copyText(buffer, 8, 28);
}

char* ScsiInquiryData::getAnsiVersionString(char* buffer) const
{
    switch (getByte(2) & 0x07) {
    case 1:
        return std::strcpy(buffer, "ANSI X3.131-1986 (SCSI-1)");
    case 2:
        return std::strcpy(buffer, "ANSI X3.131-19xx (SCSI-2) DRAFT");
    default:
        return std::strcpy(buffer, "");
    }
}

char* ScsiInquiryData::getEmcaVersionString(char* buffer) const
{
    return std::strcpy(buffer, (getByte(2) & 0x38) != 0 ? "EMCA-111" : "");
}

char* ScsiInquiryData::getIsoVersionString(char* buffer) const
{
    // The ISO version sits in bits 6 and 7, so 64 or more means that at least one of them is set.
    return std::strcpy(buffer, getByte(2) >= 64 ? "ISO IS 9316" : "");
}

ScsiSenseData::ScsiSenseData() : ScsiData(18, eHeapMemory) {}

ScsiSenseData& ScsiSenseData::operator=(const ScsiSenseData& other)
{
    ScsiData::operator=(other);
    reserved_ = other.reserved_;
    srbStatus_ = other.srbStatus_;
    hostAdapterStatus_ = other.hostAdapterStatus_;
    targetStatus_ = other.targetStatus_;
    dpmiError_ = other.dpmiError_;
    return *this;
}

// Plain ScsiData has no status fields; clearing them keeps an earlier command's status from being
// paired with the new bytes.
ScsiSenseData& ScsiSenseData::operator=(const ScsiData& other)
{
    ScsiData::operator=(other);
    reserved_ = 0;
    srbStatus_ = 0;
    hostAdapterStatus_ = 0;
    targetStatus_ = 0;
    dpmiError_ = 0;
    return *this;
}

ScsiReadPositionData::ScsiReadPositionData() : ScsiData(20, eConventionalMemory) {}

ScsiReadPositionData& ScsiReadPositionData::operator=(const ScsiReadPositionData& other)
{
    ScsiData::operator=(other);
    return *this;
}

ScsiReadPositionData& ScsiReadPositionData::operator=(const ScsiData& other)
{
    ScsiData::operator=(other);
    return *this;
}
