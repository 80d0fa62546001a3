#include "tavikdef.h"

IoctlBlock::IoctlBlock(uint8_t commandCode, uint32_t length) : ScsiData(length, eConventionalMemory)
{
    setCommandCode(commandCode);
}

void IoctlBlock::setAddress(uint32_t offset, uint32_t realModeAddress)
{
    setWordI(offset, static_cast<uint16_t>(realModeAddress));
    setWordI(offset + 2, static_cast<uint16_t>(realModeAddress >> 16));
}

IoctlByteBlock::IoctlByteBlock(uint8_t commandCode, uint8_t value) : IoctlBlock(commandCode, 7)
{
    setExtraByte(value);
}

IoctlWordBlock::IoctlWordBlock(uint8_t commandCode, uint16_t value) : IoctlBlock(commandCode, 8)
{
    setExtraWord(value);
}

IoctlDwordBlock::IoctlDwordBlock(uint8_t commandCode, uint32_t value) : IoctlBlock(commandCode, 10)
{
    setExtraDword(value);
}

IoctlBlockSectorIo::IoctlBlockSectorIo(uint8_t commandCode, uint32_t sector, uint16_t count, uint32_t bufferAddress)
    : IoctlBlock(commandCode, 16)
{
    setDwordI(6, sector);
    setWordI(10, count);
    setAddress(12, bufferAddress);
}

IoctlBlockReadCapacity::IoctlBlockReadCapacity() : IoctlBlock(3, 24)
{
    if (getRealModeAddress() != 0)
        setAddress(12, getRealModeAddress() + 16);
}

IoctlBlockWriteHMark::IoctlBlockWriteHMark(uint8_t markType, uint8_t second, uint8_t third, uint16_t markNumber,
                                           uint8_t flag)
    : IoctlBlock(7, 16), request_(6, eConventionalMemory)
{
    request_.setByte(0, markType);
    request_.setByte(1, second);
    request_.setByte(2, third);
    request_.setWordI(3, markNumber);
    request_.setByte(5, flag != 0 ? 1 : 0);
    setAddress(12, request_.getRealModeAddress());
}

namespace {

uint8_t daysInMonth(uint8_t month)
{
    switch (month) {
    case 2:
        return 28;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
        return 31;
    default:
        return 0;
    }
}

}  // namespace

IoctlBlockSetTime::IoctlBlockSetTime(uint8_t century, uint8_t year, uint8_t month, uint8_t day, uint8_t hour,
                                     uint8_t minute, uint8_t second)
    : IoctlDwordBlock(13, 0), time_(8, eConventionalMemory)
{
    const uint8_t bytes[7] = {century, year, month, day, hour, minute, second};
    for (uint32_t i = 0; i < 7; ++i)
        time_.setByte(i, bytes[i]);
    time_.setByte(7, daysInMonth(month));
    setAddress(6, time_.getRealModeAddress());
}

IoctlBlockDriverStatus::IoctlBlockDriverStatus(uint16_t length, uint32_t statusAddress) : IoctlBlock(26, 12)
{
    setWordI(6, length);
    setAddress(8, statusAddress);
}

IoctlBlockSetupMount::IoctlBlockSetupMount(uint32_t first, uint16_t second, uint16_t third, uint16_t fourth,
                                           uint32_t fifth)
    : IoctlBlock(27, 20)
{
    setDwordI(6, first);
    setWordI(10, second);
    setWordI(12, third);
    setWordI(14, fourth);
    setDwordI(16, fifth);
}

IoctlBlockSwitchHMark::IoctlBlockSwitchHMark(uint32_t sector, uint32_t markAddress) : IoctlBlock(32, 14)
{
    setDwordI(6, sector);
    setAddress(10, markAddress);
}

IoctlBlockSetScsiFlags::IoctlBlockSetScsiFlags(uint8_t first, uint8_t second, uint8_t third) : IoctlBlock(35, 9)
{
    setByte(6, first);
    setByte(7, second);
    setByte(8, third);
}

IoctlBlockErrorLog::IoctlBlockErrorLog(uint8_t mode, uint8_t set) : IoctlBlock(37, 8)
{
    setByte(6, set);
    setByte(7, mode);
}

IoctlBlockChangeIdLun::IoctlBlockChangeIdLun(uint8_t id, uint8_t lun) : IoctlBlock(40, 8)
{
    setByte(6, id);
    setByte(7, lun);
}

IoctlBlockSetNewScsiAddress::IoctlBlockSetNewScsiAddress(uint8_t adapter, uint8_t id, uint8_t lun, uint8_t driveType)
    : IoctlBlock(40, 12)
{
    setByte(1, 2);
    setByte(6, id);
    setByte(7, lun);
    setByte(8, adapter);
    setByte(10, driveType);
}

IoctlBlock::~IoctlBlock() = default;
IoctlByteBlock::~IoctlByteBlock() = default;
IoctlWordBlock::~IoctlWordBlock() = default;
IoctlDwordBlock::~IoctlDwordBlock() = default;
IoctlBlockSectorIo::~IoctlBlockSectorIo() = default;
IoctlBlockReadPhysicalSectors::~IoctlBlockReadPhysicalSectors() = default;
IoctlBlockWritePhysicalSectors::~IoctlBlockWritePhysicalSectors() = default;
IoctlBlockReadLogicalSectors::~IoctlBlockReadLogicalSectors() = default;
IoctlBlockWriteLogicalSectors::~IoctlBlockWriteLogicalSectors() = default;
IoctlBlockReadCapacity::~IoctlBlockReadCapacity() = default;
IoctlBlockForceMount::~IoctlBlockForceMount() = default;
IoctlBlockDismount::~IoctlBlockDismount() = default;
IoctlBlockWriteHMark::~IoctlBlockWriteHMark() = default;
IoctlBlockMountNew::~IoctlBlockMountNew() = default;
IoctlBlockSetTime::~IoctlBlockSetTime() = default;
IoctlBlockGetLbaInfo::~IoctlBlockGetLbaInfo() = default;
IoctlBlockSetLbaInfo::~IoctlBlockSetLbaInfo() = default;
IoctlBlockSetUpdateTimer::~IoctlBlockSetUpdateTimer() = default;
IoctlBlockGetWriteProtection::~IoctlBlockGetWriteProtection() = default;
IoctlBlockSetWriteProtection::~IoctlBlockSetWriteProtection() = default;
IoctlBlockSetLockMode::~IoctlBlockSetLockMode() = default;
IoctlBlockDriverStatus::~IoctlBlockDriverStatus() = default;
IoctlBlockSetupMount::~IoctlBlockSetupMount() = default;
IoctlBlockAutoReset::~IoctlBlockAutoReset() = default;
IoctlBlockFlush::~IoctlBlockFlush() = default;
IoctlBlockSwitchHMark::~IoctlBlockSwitchHMark() = default;
IoctlBlockTestUnitReady::~IoctlBlockTestUnitReady() = default;
IoctlBlockSetScsiFlags::~IoctlBlockSetScsiFlags() = default;
IoctlBlockErrorLog::~IoctlBlockErrorLog() = default;
IoctlBlockGetErrorLogMode::~IoctlBlockGetErrorLogMode() = default;
IoctlBlockSetErrorLogMode::~IoctlBlockSetErrorLogMode() = default;
IoctlBlockGetCacheMode::~IoctlBlockGetCacheMode() = default;
IoctlBlockSetCacheMode::~IoctlBlockSetCacheMode() = default;
IoctlBlockChangeIdLun::~IoctlBlockChangeIdLun() = default;
IoctlBlockSetNewScsiAddress::~IoctlBlockSetNewScsiAddress() = default;
IoctlBlockSpinControl::~IoctlBlockSpinControl() = default;
IoctlBlockDriveConfigure::~IoctlBlockDriveConfigure() = default;
IoctlBlockGetEntryPoints::~IoctlBlockGetEntryPoints() = default;
IoctlBlockSetDosMode::~IoctlBlockSetDosMode() = default;
IoctlBlockAspiDirectNotify::~IoctlBlockAspiDirectNotify() = default;
