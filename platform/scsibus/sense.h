#pragma once
// Sense data of the simulated targets: every check condition carries one of these,
// and writeFixedSense() is the one place that lays it out as fixed-format (70h) bytes.
#include <cstdint>

namespace scsibus {

constexpr uint32_t kFixedSenseLength = 18;

namespace sense_key {
constexpr uint8_t kNoSense = 0x0;
constexpr uint8_t kNotReady = 0x2;
constexpr uint8_t kMediumError = 0x3;
constexpr uint8_t kHardwareError = 0x4;
constexpr uint8_t kIllegalRequest = 0x5;
constexpr uint8_t kUnitAttention = 0x6;
constexpr uint8_t kDataProtect = 0x7;
constexpr uint8_t kBlankCheck = 0x8;
constexpr uint8_t kAbortedCommand = 0xB;
constexpr uint8_t kVolumeOverflow = 0xD;
}  // namespace sense_key

struct Sense {
    uint8_t key = sense_key::kNoSense;
    uint8_t asc = 0;   // additional sense code
    uint8_t ascq = 0;  // its qualifier
    bool filemark = false;
    bool endOfMedium = false;
    bool incorrectLength = false;
    bool informationValid = false;
    uint32_t information = 0;
};

// The conditions the targets report, by their SCSI-2 codes.
constexpr Sense kInvalidOpcode{sense_key::kIllegalRequest, 0x20, 0x00};
constexpr Sense kLbaOutOfRange{sense_key::kIllegalRequest, 0x21, 0x00};
constexpr Sense kInvalidFieldInCdb{sense_key::kIllegalRequest, 0x24, 0x00};
constexpr Sense kInvalidFieldInParameterList{sense_key::kIllegalRequest, 0x26, 0x00};
constexpr Sense kResetOccurred{sense_key::kUnitAttention, 0x29, 0x00};
// Not ready to ready: the medium may have changed.
constexpr Sense kMediumChanged{sense_key::kUnitAttention, 0x28, 0x00};
constexpr Sense kMediumNotPresent{sense_key::kNotReady, 0x3A, 0x00};
constexpr Sense kRemovalPrevented{sense_key::kIllegalRequest, 0x53, 0x02};
constexpr Sense kWriteProtected{sense_key::kDataProtect, 0x27, 0x00};
constexpr Sense kUnrecoveredReadError{sense_key::kMediumError, 0x11, 0x00};
constexpr Sense kWriteError{sense_key::kMediumError, 0x0C, 0x00};

// Writes the 18 bytes of fixed-format sense data for `sense` at `out`.
void writeFixedSense(const Sense& sense, uint8_t* out);

}  // namespace scsibus
