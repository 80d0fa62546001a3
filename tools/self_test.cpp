/*
 * Runs the self test with one command block whose bits are changed in place, so a bit set for one
 * attempt stays set for the next.
 */
#include "tools/self_test.h"

#include "scsicdb.h"

namespace {

constexpr uint8_t kIllegalRequest = 5;

}  // namespace

uint16_t sendSelfTest(ScsiDevice& device, ScsiSenseData& sense)
{
    const uint8_t pageFormat = device.getAnsiVersion() == 2 ? 1 : 0;
    ScsiSendDiagnosticCdb cdb(device.getScsiLun(), 0, pageFormat, 1, 0, 0, 0);
    uint16_t result = device.scsiSendDiagnostic(cdb, sense);
    // Both captures are by reference, so each call judges the latest attempt. The low four bits of
    // sense byte 2 are the sense key: 0x25 & 0x0F gives 5.
    const auto rejected = [&] { return result != eScsiSuccess && (sense.getByte(2) & 0x0F) == kIllegalRequest; };
    if (rejected()) {
        cdb.setPageFormatBit(pageFormat ^ 1);
        result = device.scsiSendDiagnostic(cdb, sense);
    }
    if (rejected()) {
        cdb.setUnitOfflineBit(1);
        result = device.scsiSendDiagnostic(cdb, sense);
    }
    if (rejected()) {
        cdb.setPageFormatBit(pageFormat);
        result = device.scsiSendDiagnostic(cdb, sense);
    }
    return result;
}
