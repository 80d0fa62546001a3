/*
 * Builds the control blocks that pass a buffer address or a SCSI address to the driver, with
 * offsets counted from the data area.
 */
#include "cdioctl.h"

CdromIoctlBlockDriverStatus::CdromIoctlBlockDriverStatus(const ScsiData& status) : CdromIoctlTavikBlock(26, 6)
{
    // The length takes bytes 0 and 1 and the address bytes 2 to 5, filling the 6 data bytes. The
    // status buffer is not copied, so it must outlive the request.
    setWord(0, static_cast<uint16_t>(status.getLength()));
    setDword(2, status.getRealModeAddress());
}

CdromIoctlBlockScsiAddress::CdromIoctlBlockScsiAddress(uint8_t flags, uint8_t adapter, uint8_t id, uint8_t lun,
                                                       uint8_t forcedDriveType)
    : CdromIoctlTavikBlock(40, 6)
{
    setFlags(flags);
    setScsiAddress(adapter, id, lun);
    setForcedDriveType(forcedDriveType);
}

void CdromIoctlBlockScsiAddress::setScsiAddress(uint8_t adapter, uint8_t id, uint8_t lun)
{
    setTargetId(id);
    setLun(lun);
    setHostAdapter(adapter);
}

void CdromIoctlBlockScsiAddress::getScsiAddress(uint8_t& adapter, uint8_t& id, uint8_t& lun) const
{
    adapter = getHostAdapter();
    id = getTargetId();
    lun = getLun();
}

CdromIoctlBlockGetSenseKeyCounters::CdromIoctlBlockGetSenseKeyCounters(const ScsiData& counters)
    : CdromIoctlTavikBlock(68, 4)
{
    // The driver gets the address alone, with no length beside it.
    setDword(0, counters.getRealModeAddress());
}
