#include "backup/engine/tape_device.h"

#include <cstdio>
#include <cstring>

#include "backup/engine/byte_fields.h"
#include "backup/engine/catalog_file.h"
#include "backup/engine/media_info.h"
#include "backup/engine/set_records.h"
#include "backup/engine/tape_format.h"

namespace {

constexpr uint8_t kSenseKeyMask = 0x0F;
constexpr uint8_t kUnitAttention = 0x06;
constexpr uint8_t kBlankCheck = 0x08;
constexpr uint8_t kMediumError = 0x03;
constexpr uint8_t kHardwareError = 0x04;
constexpr uint8_t kNoMedium = 0x3A;

constexpr EngineErrorCode eUnsupportedFramedDrive = 10;
constexpr EngineErrorCode eOutOfMemory = 34;
constexpr EngineErrorCode eMediaReadError = 47;
constexpr EngineErrorCode eHardwareReadError = 48;
constexpr EngineErrorCode eDriveNotReady = 175;
constexpr EngineErrorCode eRewindFailed = 180;
constexpr EngineErrorCode eUnsupportedDrive = 206;

uint8_t senseKey(const ScsiSenseData& sense)
{
    return sense.getByte(2) & kSenseKeyMask;
}

bool usableBlockSize(uint32_t size)
{
    return size == 512 || size == 1024;
}

}  // namespace

std::unique_ptr<ScsiData> TapeDevice::transferBuffer_;
bool TapeDevice::unitAttention_ = false;
TapeDevice::BusyCallback TapeDevice::busyCallback_ = nullptr;
std::string TapeDevice::driveTablePath_ = "TAPEDRV.DAT";
uint32_t TapeDevice::loopCount_ = 0;
uint16_t TapeDevice::sytos_ = 0;
uint16_t TapeDevice::sytos132_ = 0;

TapeDevice::TapeDevice()
{
    setType(SetInfoRecord::kDeviceTape);
}

TapeDevice::TapeDevice(uint16_t adapter, uint16_t target, uint16_t lun) : TapeDevice()
{
    adapter_ = adapter & 0xFF;
    target_ = target & 0xFF;
    lun_ = lun & 0xFF;
}

TapeDevice::TapeDevice(uint16_t adapter, uint16_t target, uint16_t lun, const char* name)
    : TapeDevice(adapter, target, lun)
{
    setName(name != nullptr ? name : "");
}

TapeDevice::TapeDevice(const uint8_t* description, std::unique_ptr<TapeFormat> format,
                       std::unique_ptr<MediaInfo> media)
    : TapeDevice(getWordAt(description, 0), getWordAt(description, 2), getWordAt(description, 4))
{
    tableMask_ = static_cast<int32_t>(getDwordAt(description, 6));
    setName(textAt(description, 18, kNameSize).c_str());
    format_ = std::move(format);
    if (media)
        mediaInfo_ = std::move(media);
}

TapeDevice::TapeDevice(CatalogFile* catalog) : TapeDevice()
{
    CatalogSetHeader header;
    HeaderBlock block;
    if (catalog == nullptr || catalog->readHeader(&header, &block) != eEngineOk)
        return;
    const DeviceIdentity identity = block.getIdentity();
    adapter_ = static_cast<uint16_t>(identity.getHostAdapter()) & 0xFF;
    target_ = static_cast<uint16_t>(identity.getTargetId()) & 0xFF;
    lun_ = static_cast<uint16_t>(identity.getLun()) & 0xFF;
    media().loadFromCatalog(header, block);
}

TapeDevice::~TapeDevice() = default;

void TapeDevice::setSettings(uint32_t loopCount, uint16_t sytos, uint16_t sytos132)
{
    loopCount_ = loopCount;
    sytos_ = sytos;
    sytos132_ = sytos132;
}

EngineErrorCode TapeDevice::allocTransferBuffer()
{
    if (transferBuffer_)
        return eEngineOk;
    auto buffer = std::make_unique<ScsiData>(kTransferSize, eConventionalMemory);
    if (buffer->getDataPointer() == nullptr || buffer->getRealModeAddress() == 0)
        return eOutOfMemory;
    transferBuffer_ = std::move(buffer);
    return eEngineOk;
}

void TapeDevice::freeTransferBuffer()
{
    transferBuffer_.reset();
}

void TapeDevice::setFormat(std::unique_ptr<TapeFormat> format)
{
    format_ = std::move(format);
}

EngineErrorCode TapeDevice::getIdentity(DeviceIdentity* identity)
{
    *identity = DeviceIdentity();
    identity->setDeviceType(SetInfoRecord::kDeviceTape);
    identity->setHostAdapter(static_cast<int16_t>(adapter_));
    identity->setTargetId(static_cast<int16_t>(target_));
    identity->setLun(static_cast<int16_t>(lun_));
    return eEngineOk;
}

void TapeDevice::getLabel(std::string* label)
{
    char address[32];
    std::snprintf(address, sizeof address, "[%d:%d:%d] ", adapter_, target_, lun_);
    *label = address + getName();
}

void TapeDevice::keepSense()
{
    if (drive_)
        senseData_ = drive_->getLastError();
}

void TapeDevice::takeBlockSize()
{
    if ((drive_->getDriveMask() & eTapeNeedsDensity) == 0)
        drive_->tapeSetBlockSize(1024);
    blockSize_ = drive_->getBlockSize();
    drive_->initDriveInfo(driveTablePath_.c_str());
}

uint16_t TapeDevice::testUnitReadyFiveTimes()
{
    uint16_t result = eScsiFailed;
    for (int sent = 0; sent < 5; ++sent) {
        result = drive_->tapeTestUnitReady();
        if (result != eScsiSuccess && senseKey(drive_->getLastError()) == kUnitAttention)
            unitAttention_ = true;
    }
    return result;
}

EngineErrorCode TapeDevice::probeTape()
{
    ScsiData block(drive_->getBlockSize(), eConventionalMemory);
    if (drive_->tapeRead(block, 1, 0) == eScsiSuccess)
        return eEngineOk;
    uint8_t key = senseKey(drive_->getLastError());
    if (key == kBlankCheck) {
        ScsiData zero(drive_->getBlockSize(), eConventionalMemory);
        drive_->tapeWrite(zero, 1);
        drive_->tapeRewind();
        if (drive_->tapeRead(block, 1, 0) == eScsiSuccess)
            return eEngineOk;
        key = senseKey(drive_->getLastError());
    }
    keepSense();
    if (key == kMediumError)
        return eMediaReadError;
    if (key == kHardwareError)
        return eHardwareReadError;
    return eEngineOk;
}

EngineErrorCode TapeDevice::checkReady()
{
    if (!drive_) {
        drive_ = std::make_unique<TapeDrive>(static_cast<uint8_t>(adapter_), static_cast<uint8_t>(target_),
                                             static_cast<uint8_t>(lun_), "", driveTablePath_.c_str());
        takeBlockSize();
    }
    if (testUnitReadyFiveTimes() != eScsiSuccess) {
        keepSense();
        return drive_->getLastError().getByte(12) == kNoMedium ? eNoMediaPresent : eDriveNotReady;
    }
    if (unitAttention_) {
        // A tape was inserted. The table is read by its full path again: a name relative to
        // the current directory would list a drive as unknown after any change of directory.
        unitAttention_ = false;
        drive_->initDriveInfo(driveTablePath_.c_str());
        if (drive_->getDriveMask() == eTapeUnlisted)
            if (const EngineErrorCode probed = probeTape())
                return probed;
        takeBlockSize();
    }
    EngineErrorCode result = eEngineOk;
    if (!drive_->isValid()) {
        result = eDriveNotReady;
        if (drive_->getBlockSize() != 0) {
            if (const EngineErrorCode probed = probeTape())
                return probed;
            drive_->initDriveInfo(driveTablePath_.c_str());
            blockSize_ = drive_->getBlockSize();
            const uint8_t density = drive_->getDensityCode();
            const bool unlisted = drive_->getDriveMask() == eTapeUnlisted;
            if (drive_->isValid())
                result = eEngineOk;
            else if (unlisted && (density == 0x11 || density == 0x15))
                result = eUnsupportedFramedDrive;
            else if (unlisted)
                result = eUnsupportedDrive;
        }
    }
    // A wrong block size matters only on a drive that is otherwise ready: a drive that is
    // not ready keeps the reason.
    if (result == eEngineOk && !usableBlockSize(blockSize_))
        return eInvalidTape;
    return result;
}

EngineErrorCode TapeDevice::rewind(int check)
{
    if (check != 0) {
        if (!drive_ || drive_->isDriveReady() != eScsiSuccess)
            return eDriveNotReady;
    } else if (const EngineErrorCode ready = checkReady()) {
        return ready;
    }
    if (busyCallback_ != nullptr)
        busyCallback_(this, 1);
    const uint16_t result = drive_->tapeRewind();
    if (busyCallback_ != nullptr)
        busyCallback_(this, 0);
    if (result != eScsiSuccess) {
        keepSense();
        return eRewindFailed;
    }
    return eEngineOk;
}

int TapeDevice::isWriteProtected()
{
    if (!drive_)
        checkReady();
    uint16_t flag = 0;
    return drive_->tapeWriteProtected(flag) == eScsiSuccess && flag != 0 ? 1 : 0;
}
