#include "tavikdvr.h"

#include <cstring>

#include "scsi/unit_ready.h"

namespace {

constexpr uint8_t eWormBit = 0x08;
constexpr uint8_t eErasableBit = 0x40;

}  // namespace

ScsiTavikDrive::ScsiTavikDrive(char driveLetter)
    : driver_(std::make_unique<TavikDriver>(driveLetter)),
      err_(std::make_unique<IoctlErr>()),
      sense_(std::make_unique<ScsiSenseData>())
{
    ScsiTavikDrive::reinitialize();
}

ScsiTavikDrive::~ScsiTavikDrive() = default;

void ScsiTavikDrive::reinitialize()
{
    TavikDriverStatus status;
    if (driver_->ioctlDriverStatus(status) != eScsiSuccess)
        return;
    uint8_t adapter = 0, target = 0, lun = 0;
    status.getScsiAddress(adapter, target, lun);
    setScsiAddress(adapter, target, lun);
    init();
}

uint16_t ScsiTavikDrive::scsiRequest(AspiIoSrb* srb, ScsiSenseData& sense, uint16_t validate)
{
    uint16_t notified = driver_->ioctlAspiDirectNotify();
    if (notified != eScsiSuccess)
        return notified;
    return ScsiRandomAccessDevice::scsiRequest(srb, sense, validate);
}

uint16_t ScsiTavikDrive::scsiWrite(const ScsiWriteCdb& cdb, ScsiSenseData& sense, ScsiData& data, PostRoutine post)
{
    return ScsiRandomAccessDevice::scsiWrite(cdb, sense, data, post);
}

uint16_t ScsiTavikDrive::ioctlGetBootSector(BootSector& sector)
{
    uint16_t count = 1;
    return ioctlReadLogicalSectors(0, count, sector);
}

uint16_t ScsiTavikDrive::isDriveReady() { return testUnitReadyWithRetries(*this, *sense_); }

uint16_t ScsiTavikDrive::getMediaFormat(TavikMediaFormat& format)
{
    format = 0;
    if (ioctlDriveConfigure() != eScsiSuccess)
        return 0;
    TavikDriverStatus status;
    if (driver_->ioctlDriverStatus(status) != eScsiSuccess || !status.isCartridgeMounted())
        return 0;
    const uint8_t parameters = status.getDriveParameters();
    if ((parameters & eWormBit) == 0) {
        format = 1;
        return 1;
    }
    if ((parameters & eErasableBit) != 0) {
        format = 2;
        return 1;
    }
    BootSector boot(status.getMaxLogicalSectorSize(), eConventionalMemory);
    if (boot.validate() != 0 || ioctlGetBootSector(boot) != eScsiSuccess)
        return 0;
    char oem[9];
    boot.getOemName(oem);
    format = boot.getNumberOfFats() == 1 && boot.getReservedSectors() == 20 && std::strcmp(oem, "IBM TVK6") == 0 ? 3 : 4;
    return 1;
}
