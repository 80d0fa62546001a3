/*
 * Maps status codes and sense keys to string ids by arithmetic on ranges, so the strings must keep
 * their numbering.
 */
#include "tools/devices/command_status_texts.h"

namespace {

constexpr uint16_t kReserved = 13645;
constexpr uint16_t kFileSystemMismatch = 13625;
constexpr uint16_t kHostAdapterError = 13646;
constexpr uint16_t kUndeterminedTimeOut = 13658;
constexpr uint16_t kFirstSenseKeyText = 13678;
constexpr uint8_t kLastSenseKey = 15;

}  // namespace

uint16_t commandStatusTextId(uint16_t status)
{
    if (status <= 16) return static_cast<uint16_t>(13608 + status);
    if (status <= 18) return kFileSystemMismatch;
    // Codes 17 and 18 share one string, so the offset drops by one here: 16 gives 13624, 18 gives
    // 13625 and 19 gives 13626.
    if (status <= 37) return static_cast<uint16_t>(13607 + status);
    if (status <= 255) return kReserved;
    if (status <= 511) return kHostAdapterError;
    if (status <= 522) return static_cast<uint16_t>(13135 + status);
    if (status <= 766) return kUndeterminedTimeOut;
    // For example, 785 gives 13676.
    if (status <= 785) return static_cast<uint16_t>(12891 + status);
    return kReserved;
}

uint16_t senseKeyTextId(uint8_t senseKey)
{
    return static_cast<uint16_t>(kFirstSenseKeyText + (senseKey <= kLastSenseKey ? senseKey : kLastSenseKey));
}
