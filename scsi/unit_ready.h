#pragma once
// The readiness test of every drive's isDriveReady: TEST UNIT READY sent again while the unit
// reports a unit attention, five times at the most.
#include <cstdint>

#include "scsi.h"

inline uint16_t testUnitReadyWithRetries(ScsiDevice& device, ScsiSenseData& sense)
{
    constexpr uint8_t eUnitAttention = 6;
    constexpr unsigned eReadyTries = 5;
    ScsiTestUnitReadyCdb cdb(device.getScsiLun(), 0);
    uint16_t result = eScsiFailed;
    for (unsigned attempt = 0; attempt < eReadyTries; ++attempt) {
        result = device.scsiTestUnitReady(cdb, sense);
        if (result == eScsiSuccess || (sense.getByte(2) & 0x0F) != eUnitAttention)
            break;
    }
    return result;
}
