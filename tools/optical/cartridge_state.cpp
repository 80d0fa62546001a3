/*
 * Fills the snapshot from two driver requests and derives the mark buffer size; the three mark
 * numbers and the size keep their old values when either request fails.
 */
#include "tools/optical/cartridge_state.h"

namespace {

constexpr uint16_t kSwitchBufferLength = 512;

}  // namespace

bool CartridgeState::read(ScsiTavikDrive& drive)
{
    if (drive.ioctlGetCurrentParametersRecord(parameters) != eScsiSuccess || drive.ioctlDriverStatus(status) != eScsiSuccess)
        return false;
    initial = parameters.getInitialHistoryMarkSector();
    last = status.getLastHistoryMarkSector();
    current = status.getCurrentHistoryMarkSector();
    const uint16_t physical = parameters.getPhysicalSectorSize();
    // A 256-byte physical sector gives 512, a 1024-byte one stays 1024.
    sectorSize = physical < kSwitchBufferLength ? kSwitchBufferLength : physical;
    return true;
}
