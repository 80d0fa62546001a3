/*
 * Gives names to the command codes, statuses, flag bits and byte offsets of an SRB, which is
 * handled as raw bytes rather than as a struct. The header takes the first eight bytes; from
 * offset 8 on, the command decides what a byte means, so it has to be known before those fields
 * are read.
 */
#pragma once
// The ASPI manager's view of the SRB bytes: field offsets and little-endian access.
#include <cstdint>

namespace scsibus {

namespace srb_command {
constexpr uint8_t kHostInquiry = 0;
constexpr uint8_t kGetDeviceType = 1;
constexpr uint8_t kExecute = 2;
constexpr uint8_t kResetDevice = 4;
constexpr uint8_t kGetDiskInformation = 6;
}  // namespace srb_command

namespace srb_status {
constexpr uint8_t kPending = 0x00;
constexpr uint8_t kDone = 0x01;
constexpr uint8_t kError = 0x04;
constexpr uint8_t kInvalid = 0x80;
constexpr uint8_t kNoAdapter = 0x81;
constexpr uint8_t kNoDevice = 0x82;
}  // namespace srb_status

namespace srb_flag {
constexpr uint8_t kPosting = 0x01;
constexpr uint8_t kLinked = 0x02;
// Both direction bits form one value: 0x08 | 0x10 = 0x18, so compare the masked result, since
// testing one bit would also match kNoTransfer.
constexpr uint8_t kDirectionMask = 0x18;
constexpr uint8_t kDataIn = 0x08;
constexpr uint8_t kDataOut = 0x10;
constexpr uint8_t kNoTransfer = 0x18;
// The bits left over by the flags above: 0x01 | 0x02 | 0x18 = 0x1B, whose complement is 0xE4.
constexpr uint8_t kReserved = 0xE4;
}  // namespace srb_flag

namespace srb_field {
constexpr uint32_t kCommand = 0;
constexpr uint32_t kStatus = 1;
constexpr uint32_t kAdapter = 2;
constexpr uint32_t kFlags = 3;
constexpr uint32_t kHeaderLength = 8;
// Host inquiry
constexpr uint32_t kAdapterCount = 8;
constexpr uint32_t kAdapterId = 9;
constexpr uint32_t kManagerName = 10;
constexpr uint32_t kAdapterName = 26;
constexpr uint32_t kUniqueParameters = 42;
constexpr uint32_t kHostInquiryLength = 58;
// Execute, reset device, get device type, get disk information
constexpr uint32_t kTarget = 8;
constexpr uint32_t kLun = 9;
constexpr uint32_t kPeripheralType = 10;
constexpr uint32_t kDeviceTypeLength = 11;
constexpr uint32_t kDriveFlags = 10;
constexpr uint32_t kBiosDrive = 11;
constexpr uint32_t kDiskInformationLength = 12;
// Shares offset 10 with kPeripheralType and kDriveFlags.
constexpr uint32_t kDataLength = 10;
constexpr uint32_t kSenseLength = 14;
constexpr uint32_t kDataAddress = 15;
constexpr uint32_t kLinkPointer = 19;
constexpr uint32_t kCdbLength = 23;
constexpr uint32_t kHostStatus = 24;
constexpr uint32_t kTargetStatus = 25;
constexpr uint32_t kPostRoutine = 26;
constexpr uint32_t kResetLength = 30;
constexpr uint32_t kCdb = 64;
}  // namespace srb_field

// Byte-wise access suits unaligned fields such as kDataAddress at 15; bytes 78 56 34 12 give
// 0x12345678.
inline uint32_t getDword(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace scsibus
