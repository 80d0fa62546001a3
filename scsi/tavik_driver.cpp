#include "tavikdvr.h"

#include <cctype>

#include "platform/dlls/busgate/optical_calls.h"

namespace {

constexpr uint8_t eCdromDriverType = 30;
constexpr uint32_t eSwitchMarkBufferLength = 512;

char upper(char letter) { return static_cast<char>(std::toupper(static_cast<unsigned char>(letter))); }

// A buffer the driver can reach: allocated, and at a real-mode address.
bool reachable(const ScsiData& data) { return data.validate() == 0 && data.getRealModeAddress() != 0; }

}  // namespace

void IoctlErr::setErrorInfo(const IoctlBlock& block)
{
    commandStatus_ = block.getCommandStatus();
    senseKey_ = block.getSenseKey();
    senseCode_ = block.getSenseCode();
}

void IoctlErr::clearErrorInfo()
{
    commandStatus_ = 0;
    senseKey_ = 0;
    senseCode_ = 0;
}

TavikDriver::TavikDriver(char driveLetter) : driveLetter_(upper(driveLetter))
{
    TavikDriverStatus status;
    if (ioctlDriverStatus(status) == eScsiSuccess)
        majorVersion_ = static_cast<uint8_t>(status.getMajorDriverVersion() % 10);
}

void TavikDriver::setDriveLetter(char letter) { driveLetter_ = upper(letter); }

bool TavikDriver::isTavikSupportedDrive()
{
    TavikDriverStatus status;
    if (ioctlDriverStatus(status) != eScsiSuccess)
        return false;
    return status.getDriverType() != eCdromDriverType && status.getMajorDriverVersion() != 0;
}

bool TavikDriver::isValid()
{
    return driveLetter_ >= 'A' && driveLetter_ <= 'Z' && majorVersion_ != 0 && isTavikSupportedDrive();
}

void TavikDriver::getScsiAddress(uint8_t& adapter, uint8_t& target, uint8_t& lun)
{
    adapter = target = lun = 0;
    TavikDriverStatus status;
    if (ioctlDriverStatus(status) == eScsiSuccess)
        status.getScsiAddress(adapter, target, lun);
}

// A block without a real-mode address (its memory, or that of a buffer it carries, was never
// allocated) is never handed to the driver.
uint16_t TavikDriver::ioctlFunction(IoctlBlock& block)
{
    if (!block.isValid() || block.getRealModeAddress() == 0)
        return eIoctlInvalid;
    return _IOCTLWRITEFUNCTION(static_cast<uint8_t>(driveLetter_), block.getRealModeAddress()) != 0 ? eScsiSuccess
                                                                                                   : eIoctlCallFailed;
}

uint16_t TavikDriver::ioctlCall(IoctlBlock& block, IoctlErr& err)
{
    if (ioctlFunction(block) == eScsiSuccess) {
        err.clearErrorInfo();
        return eScsiSuccess;
    }
    err.setErrorInfo(block);
    return eScsiFailed;
}

template <class Read>
uint16_t TavikDriver::ioctlQuery(IoctlBlock& block, uint8_t& value, Read read)
{
    value = 0;
    uint16_t result = ioctlFunction(block);
    if (result == eScsiSuccess)
        value = read();
    return result;
}

uint16_t TavikDriver::refuse(IoctlErr& err)
{
    err.clearErrorInfo();
    return eIoctlInvalid;
}

uint16_t TavikDriver::callDriverStatus(TavikDriverStatus& status, IoctlErr& err)
{
    if (!reachable(status)) {
        err.clearErrorInfo();
        return eScsiFailed;
    }
    IoctlBlockDriverStatus block(static_cast<uint16_t>(status.getLength()), status.getRealModeAddress());
    return ioctlCall(block, err);
}

uint16_t TavikDriver::transfer(IoctlBlockSectorIo& block, Unit unit, uint16_t count, const ScsiData& buffer,
                               IoctlErr& err)
{
    if (!reachable(buffer))
        return refuse(err);
    TavikDriverStatus status;
    const uint16_t result = callDriverStatus(status, err);
    if (result != eScsiSuccess)
        return result;
    TavikParametersRecord parameters;
    if (!status.getCurrentParametersRecord(parameters))
        return refuse(err);
    const uint32_t sectorSize =
        unit == Unit::Logical ? parameters.getLogicalSectorSize() : parameters.getPhysicalSectorSize();
    if (static_cast<uint64_t>(count) * sectorSize > buffer.getLength())
        return refuse(err);
    return ioctlCall(block, err);
}

uint16_t TavikDriver::ioctlReadPhysicalSectors(uint32_t sector, uint16_t count, ScsiData& buffer, IoctlErr& err)
{
    IoctlBlockReadPhysicalSectors block(sector, count, buffer.getRealModeAddress());
    return transfer(block, Unit::Physical, count, buffer, err);
}

uint16_t TavikDriver::ioctlWritePhysicalSectors(uint32_t sector, uint16_t count, ScsiData& buffer, IoctlErr& err)
{
    IoctlBlockWritePhysicalSectors block(sector, count, buffer.getRealModeAddress());
    return transfer(block, Unit::Physical, count, buffer, err);
}

uint16_t TavikDriver::ioctlReadLogicalSectors(uint32_t sector, uint16_t count, ScsiData& buffer, IoctlErr& err)
{
    IoctlBlockReadLogicalSectors block(sector, count, buffer.getRealModeAddress());
    return transfer(block, Unit::Logical, count, buffer, err);
}

uint16_t TavikDriver::ioctlWriteLogicalSectors(uint32_t sector, uint16_t count, ScsiData& buffer, IoctlErr& err)
{
    IoctlBlockWriteLogicalSectors block(sector, count, buffer.getRealModeAddress());
    return transfer(block, Unit::Logical, count, buffer, err);
}

uint16_t TavikDriver::ioctlReadRelativeSectors(uint32_t sector, uint16_t count, ScsiData& buffer, IoctlErr& err)
{
    TavikDriverStatus status;
    const uint16_t result = callDriverStatus(status, err);
    if (result != eScsiSuccess)
        return result;
    return ioctlReadPhysicalSectors(sector + status.getFormatAreaBaseSector(), count, buffer, err);
}

uint16_t TavikDriver::ioctlWriteRelativeSectors(uint32_t sector, uint16_t count, ScsiData& buffer, IoctlErr& err)
{
    TavikDriverStatus status;
    const uint16_t result = callDriverStatus(status, err);
    if (result != eScsiSuccess)
        return result;
    return ioctlWritePhysicalSectors(sector + status.getFormatAreaBaseSector(), count, buffer, err);
}

uint16_t TavikDriver::ioctlReadCapacity(uint32_t& lastSector, uint32_t& sectorSize, IoctlErr& err)
{
    lastSector = sectorSize = 0;
    IoctlBlockReadCapacity block;
    uint16_t result = ioctlCall(block, err);
    if (result == eScsiSuccess) {
        lastSector = block.getLastPhysicalSector();
        sectorSize = block.getPhysicalSectorSize();
    }
    return result;
}

uint16_t TavikDriver::ioctlForceCartridgeMount(IoctlErr& err)
{
    IoctlBlockForceMount block;
    return ioctlCall(block, err);
}

uint16_t TavikDriver::ioctlDismountCartridge(IoctlErr& err)
{
    IoctlBlockDismount block;
    return ioctlCall(block, err);
}

uint16_t TavikDriver::ioctlWriteHistoryMark(uint8_t markType, uint8_t second, uint8_t third, uint16_t markNumber,
                                            uint8_t flag, IoctlErr& err)
{
    TavikDriverStatus status;
    const uint16_t result = callDriverStatus(status, err);
    if (result != eScsiSuccess)
        return result;
    IoctlBlockWriteHMark block(markType, second, third, markNumber, flag);
    if (!reachable(block.getMarkRequest()))
        return refuse(err);
    return ioctlCall(block, err);
}

uint16_t TavikDriver::ioctlConditionalCartridgeMount(IoctlErr& err)
{
    IoctlBlockMountNew block;
    return ioctlCall(block, err);
}

uint16_t TavikDriver::ioctlSetTime(uint8_t century, uint8_t year, uint8_t month, uint8_t day, uint8_t hour,
                                   uint8_t minute, uint8_t second)
{
    IoctlBlockSetTime block(century, year, month, day, hour, minute, second);
    if (!reachable(block.getTimeBlock()))
        return eIoctlInvalid;
    return ioctlFunction(block);
}

uint16_t TavikDriver::ioctlSetTime(TavikTimeStamp& stamp)
{
    if (stamp.validate() != 0)
        return eIoctlInvalid;
    return ioctlSetTime(stamp.getBcdCentury(), stamp.getBcdYear(), stamp.getBcdMonth(), stamp.getBcdDay(),
                        stamp.getBcdHour(), stamp.getBcdMinute(), stamp.getBcdSeconds());
}

uint16_t TavikDriver::ioctlGetLbaInfo(uint32_t& minimum, uint32_t& maximum)
{
    minimum = maximum = 0;
    IoctlBlockGetLbaInfo block;
    uint16_t result = ioctlFunction(block);
    if (result == eScsiSuccess) {
        minimum = block.getMinLba();
        maximum = block.getMaxLba();
    }
    return result;
}

uint16_t TavikDriver::ioctlSetNextAvailableDataSector(uint32_t sector)
{
    IoctlBlockSetLbaInfo block(sector);
    return ioctlFunction(block);
}

uint16_t TavikDriver::ioctlSetUpdateTimer(uint16_t value)
{
    IoctlBlockSetUpdateTimer block(value);
    return ioctlFunction(block);
}

uint16_t TavikDriver::ioctlGetWriteProtection(uint8_t& value)
{
    IoctlBlockGetWriteProtection block;
    return ioctlQuery(block, value, [&block] { return block.getExtraByte(); });
}

uint16_t TavikDriver::ioctlSetWriteProtection(uint8_t value)
{
    IoctlBlockSetWriteProtection block(value);
    return ioctlFunction(block);
}

uint16_t TavikDriver::ioctlSetLockMode(uint8_t mode, IoctlErr& err)
{
    IoctlBlockSetLockMode block(mode);
    return ioctlCall(block, err);
}

uint16_t TavikDriver::ioctlDriverStatus(TavikDriverStatus& status)
{
    if (!reachable(status))
        return eIoctlInvalid;
    IoctlBlockDriverStatus block(static_cast<uint16_t>(status.getLength()), status.getRealModeAddress());
    return ioctlFunction(block);
}

template <class Record>
uint16_t TavikDriver::currentRecord(Record& record, bool (TavikDriverStatus::*copy)(Record&) const)
{
    if (record.validate() != 0)
        return eIoctlInvalid;
    TavikDriverStatus status;
    uint16_t result = ioctlDriverStatus(status);
    if (result == eScsiSuccess && !(status.*copy)(record))
        return eIoctlInvalid;
    return result;
}

uint16_t TavikDriver::ioctlGetCurrentHistoryMark(TavikHistoryMark& mark)
{
    return currentRecord(mark, &TavikDriverStatus::getCurrentHistoryMark);
}

uint16_t TavikDriver::ioctlGetCurrentParametersRecord(TavikParametersRecord& record)
{
    return currentRecord(record, &TavikDriverStatus::getCurrentParametersRecord);
}

uint16_t TavikDriver::ioctlGetCurrentTimeStamp(TavikTimeStamp& stamp)
{
    return currentRecord(stamp, &TavikDriverStatus::getCurrentTimeStamp);
}

uint16_t TavikDriver::ioctlSetupNextMount(uint32_t first, uint16_t second, uint16_t third, uint16_t fourth,
                                          uint32_t fifth)
{
    IoctlBlockSetupMount block(first, second, third, fourth, fifth);
    return ioctlFunction(block);
}

uint16_t TavikDriver::ioctlSetAutoResetMode(uint8_t mode)
{
    IoctlBlockAutoReset block(mode);
    return ioctlFunction(block);
}

uint16_t TavikDriver::ioctlFlushDriverBuffers(IoctlErr& err)
{
    IoctlBlockFlush block;
    return ioctlCall(block, err);
}

uint16_t TavikDriver::ioctlSwitchHistoryMark(uint32_t sector, TavikHistoryMark& mark)
{
    if (mark.getLength() < eSwitchMarkBufferLength || !reachable(mark))
        return eIoctlInvalid;
    IoctlBlockSwitchHMark block(sector, mark.getRealModeAddress());
    return ioctlFunction(block);
}

uint16_t TavikDriver::ioctlTestUnitReady(IoctlErr& err)
{
    IoctlBlockTestUnitReady block;
    return ioctlCall(block, err);
}

uint16_t TavikDriver::ioctlSetScsiFlags(uint8_t first, uint8_t second, uint8_t third)
{
    IoctlBlockSetScsiFlags block(first, second, third);
    return ioctlFunction(block);
}

uint16_t TavikDriver::ioctlGetErrorLogMode(uint8_t& mode)
{
    IoctlBlockGetErrorLogMode block;
    return ioctlQuery(block, mode, [&block] { return block.getLogMode(); });
}

uint16_t TavikDriver::ioctlSetErrorLogging(uint8_t mode)
{
    IoctlBlockSetErrorLogMode block(mode);
    return ioctlFunction(block);
}

uint16_t TavikDriver::ioctlGetCacheMode(uint8_t& mode)
{
    IoctlBlockGetCacheMode block;
    return ioctlQuery(block, mode, [&block] { return block.getExtraByte(); });
}

uint16_t TavikDriver::ioctlSetCacheMode(uint8_t mode)
{
    IoctlBlockSetCacheMode block(mode);
    return ioctlFunction(block);
}

uint16_t TavikDriver::ioctlChangeIdLun(uint8_t id, uint8_t lun)
{
    if (majorVersion_ >= 3)
        return eIoctlRefused;
    if (id > 7 || lun > 7)
        return eIoctlInvalid;
    IoctlBlockChangeIdLun block(id, lun);
    return ioctlFunction(block);
}

uint16_t TavikDriver::ioctlSetNewScsiAddress(uint8_t adapter, uint8_t id, uint8_t lun, uint8_t driveType)
{
    if (majorVersion_ < 3 || id > 7 || lun > 7)
        return eIoctlRefused;
    IoctlBlockSetNewScsiAddress block(adapter, id, lun, driveType);
    return ioctlFunction(block);
}

uint16_t TavikDriver::ioctlSpinControl(uint8_t value, IoctlErr& err)
{
    IoctlBlockSpinControl block(value);
    return ioctlCall(block, err);
}

uint16_t TavikDriver::ioctlDriveConfigure(IoctlErr& err)
{
    IoctlBlockDriveConfigure block;
    return ioctlCall(block, err);
}

uint16_t TavikDriver::ioctlGetEntryPoints(uint32_t& strategy, uint32_t& interrupt, uint32_t& busyFlag)
{
    strategy = interrupt = busyFlag = 0;
    IoctlBlockGetEntryPoints block;
    uint16_t result = ioctlFunction(block);
    if (result == eScsiSuccess) {
        strategy = block.getStrategyAddress();
        interrupt = block.getInterruptAddress();
        busyFlag = block.getBusyFlagAddress();
    }
    return result;
}

uint16_t TavikDriver::ioctlSetDosMode(uint8_t mode)
{
    IoctlBlockSetDosMode block(mode);
    return ioctlFunction(block);
}

uint16_t TavikDriver::ioctlAspiDirectNotify()
{
    if (majorVersion_ < 3)
        return eScsiSuccess;
    IoctlBlockAspiDirectNotify block;
    return ioctlFunction(block);
}
