#include "tools/optical/drive_info_dialogs.h"

#include <cstdio>

#include "tavikdvr.h"
#include "tools/app_strings.h"
#include "tools/device_texts.h"

namespace {

constexpr uint16_t kScsi1Text = 11015;
constexpr uint16_t kScsi2Text = 11016;
constexpr uint16_t kMilliseconds = 13560;
constexpr uint16_t kSeconds = 13561;
constexpr uint16_t kWrites = 13562;
constexpr uint16_t kNormalCaching = 13563;
constexpr uint16_t kWriteThrough = 13564;
constexpr uint16_t kManual = 13566;
constexpr uint16_t kAuto = 13567;
constexpr uint16_t kSpeed = 13568;
constexpr uint16_t kSpace = 13569;
constexpr uint16_t kEnabled = 13570;
constexpr uint16_t kDisabled = 13571;

constexpr uint16_t kTickMilliseconds = 55;

std::string number(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u", value);
    return text;
}

}  // namespace

TavikDriveInfoDlg::TavikDriveInfoDlg(zWindow* parent, zResId id, ScsiTavikDrive* drive) : OpticalDialog(parent, id, drive)
{
    bindValues({100, 101, 102, 103, 104, 105, 110, 111, 112, 113});
    bindChecks({106, 107, 108, 109});
    centerDialog();
}

void TavikDriveInfoDlg::initialize()
{
    setValue(110, number(drive->getAspiHostAdapterNumber()));
    setValue(111, number(drive->getScsiId()));
    setValue(112, number(drive->getScsiLun()));

    ScsiInquiryCdb cdb;
    ScsiSenseData sense;
    ScsiInquiryData inquiry;
    drive->scsiInquiry(cdb, sense, inquiry);
    char text[64];
    setValue(100, inquiry.getProductId(text));
    setValue(101, inquiry.getVendorId(text));
    setValue(102, inquiry.getRevisionLevel(text));
    setValue(103, getPeripheralTypeText(inquiry.getByte(0) & 0x1F, text, sizeof text));
    const uint8_t version = inquiry.getByte(2) & 0x07;
    setValue(113, version == 1 ? appString(kScsi1Text) : version == 2 ? appString(kScsi2Text) : std::string());

    uint32_t last = 0, size = 0;
    drive->ioctlReadCapacity(last, size);
    setValue(104, bytesText((last + 1) * size));

    TavikDriverStatus status;
    drive->ioctlDriverStatus(status);
    setValue(105, number(status.getTavikDriveType()));
    const uint8_t parameters = status.getDriveParameters();
    setCheck(107, (parameters & 0x04) != 0);
    setCheck(108, (parameters & 0x01) != 0);
    setCheck(106, (status.getVerifyModeFlags() & 0x01) != 0);
    setCheck(109, (status.getDriveLockFlags() & 0x04) == 0);
}

UniDriverInfoDlg::UniDriverInfoDlg(zWindow* parent, zResId id, ScsiTavikDrive* drive) : OpticalDialog(parent, id, drive)
{
    bindValues({100, 101, 111, 112, 113, 114, 115});
    centerDialog();
}

void UniDriverInfoDlg::initialize()
{
    TavikDriverStatus status;
    drive->ioctlDriverStatus(status);
    uint8_t major = 0, minor = 0, revision = 0, type = 0;
    status.getDriverVersion(major, minor, revision, type);
    char text[32];
    std::snprintf(text, sizeof text, "%u.%02u%c", major, minor, revision);
    setValue(100, text);
    setValue(101, status.getDosTypeConfiguration() != 0 ? "DOS4" : "DOS3");
    setValue(111, appString((status.getVerifyModeFlags() & 0x02) == 0 ? kEnabled : kDisabled));
    setValue(112, appString(status.isAutoResetEnabled() ? kEnabled : kDisabled));
    setValue(113, appString(status.getOptimizeMode() == 0 ? kSpeed : kSpace));
    setValue(114, appString((status.getDriveLockFlags() & 0x02) != 0 ? kManual : kAuto));
    setValue(115, appString(status.isSectorPackingEnabled() ? kEnabled : kDisabled));
}

UniConstraintDlg::UniConstraintDlg(zWindow* parent, zResId id, ScsiTavikDrive* drive) : OpticalDialog(parent, id, drive)
{
    bindValues({102, 103, 104, 105, 116, 117, 118, 119});
    centerDialog();
}

void UniConstraintDlg::initialize()
{
    TavikDriverStatus status;
    drive->ioctlDriverStatus(status);
    setValue(102, appFormat(kMilliseconds, static_cast<unsigned>(static_cast<uint16_t>(status.getFlushWriteTimeDelay() *
                                                                                        kTickMilliseconds))));
    setValue(103, appFormat(kWrites, static_cast<unsigned>(status.getFlushMaxWriteCount())));
    setValue(104, sectorsText(status.getHistoryMarkBadSectorTolerance()));
    setValue(105, appFormat(kSeconds, static_cast<unsigned>(status.getDriverTimeoutValue())));
    setValue(116, bytesText(status.getMaxLogicalSectorSize()));
    setValue(117, bytesText(status.getMaxPhysicalSectorSize()));
    setValue(118, number(status.getMaxPartitionsAllowed()));
    setValue(119, bytesText(status.getMaxScsiTransferSize()));
}

UniCacheInfoDlg::UniCacheInfoDlg(zWindow* parent, zResId id, ScsiTavikDrive* drive) : OpticalDialog(parent, id, drive)
{
    bindValues({106, 107, 108, 109, 110});
    bindChecks({120, 121});
    centerDialog();
}

void UniCacheInfoDlg::initialize()
{
    TavikDriverStatus status;
    drive->ioctlDriverStatus(status);
    const uint32_t sectorSize = status.getMaxLogicalSectorSize();
    const uint8_t mode = status.getCachingModeFlags();
    setValue(106, appString((mode & 0x02) != 0 ? kWriteThrough : kNormalCaching));
    setCheck(120, true);
    setCheck(121, (mode & 0x01) == 0);
    setValue(107, number(status.getNumberOfDataBuffers()));
    setValue(109, bytesText(status.getNumberOfDataBuffers() * sectorSize));
    setValue(108, number(status.getNumberOfSystemBuffers()));
    setValue(110, bytesText(status.getNumberOfSystemBuffers() * sectorSize));
}
