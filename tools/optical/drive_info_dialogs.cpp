/*
 * Fills four read-only views of the drive and its driver. They share one pattern: the constructor
 * registers the control numbers and centers the dialog, and initialize then asks the drive and
 * writes the answers into those controls. Registration has to come first, and a new control must
 * be added to the constructor's list as well as filled. The values are a snapshot taken by
 * initialize, with no later refresh here.
 */
#include "tools/optical/drive_info_dialogs.h"

#include <cstdio>

#include "tavikdvr.h"
#include "tools/app_strings.h"
#include "tools/device_texts.h"
#include "tools/devices/field_texts.h"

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
constexpr uint16_t kSectorsText = 13748;

// Converts the flush delay from ticks to milliseconds: 18 ticks are shown as 990.
constexpr uint16_t kTickMilliseconds = 55;

}  // namespace

TavikDriveInfoDlg::TavikDriveInfoDlg(zWindow* parent, zResId id, ScsiTavikDrive* drive) : OpticalDialog(parent, id, drive)
{
    // The first list holds the text fields and the second the check boxes; a number in the wrong
    // list would not match the setText and setCheck calls of initialize.
    fields.add(this, {100, 101, 102, 103, 104, 105, 110, 111, 112, 113}, {106, 107, 108, 109});
    centerDialog();
}

void TavikDriveInfoDlg::initialize()
{
    fields.setText(110, numberText(drive->getAspiHostAdapterNumber()));
    fields.setText(111, numberText(drive->getScsiId()));
    fields.setText(112, numberText(drive->getScsiLun()));

    ScsiInquiryCdb cdb;
    ScsiSenseData sense;
    ScsiInquiryData inquiry;
    drive->scsiInquiry(cdb, sense, inquiry);
    // One buffer serves the inquiry texts in turn, so each is handed to its field before the next
    // call reuses the space.
    char text[64];
    fields.setText(100, inquiry.getProductId(text));
    fields.setText(101, inquiry.getVendorId(text));
    fields.setText(102, inquiry.getRevisionLevel(text));
    // The low five bits of inquiry byte 0 are the device type; the upper three are a separate
    // qualifier and are masked off.
    fields.setText(103, getPeripheralTypeText(inquiry.getByte(0) & 0x1F, text, sizeof text));
    const uint8_t version = inquiry.getByte(2) & 0x07;
    // Versions 1 and 2 have a text; other values leave the field blank.
    fields.setText(113, version == 1 ? appString(kScsi1Text) : version == 2 ? appString(kScsi2Text) : std::string());

    uint32_t last = 0, size = 0;
    drive->ioctlReadCapacity(last, size);
    // The drive reports the number of its last sector, counted from 0, so one is added for the
    // count: last 999 with 512-byte sectors gives 512000 bytes.
    fields.setText(104, byteCountText((last + 1) * size));

    TavikDriverStatus status;
    drive->ioctlDriverStatus(status);
    fields.setText(105, numberText(status.getTavikDriveType()));
    const uint8_t parameters = status.getDriveParameters();
    fields.setCheck(107, (parameters & 0x04) != 0);
    fields.setCheck(108, (parameters & 0x01) != 0);
    fields.setCheck(106, (status.getVerifyModeFlags() & 0x01) != 0);
    // This bit works the other way round from the three above: the box is checked when it is
    // clear.
    fields.setCheck(109, (status.getDriveLockFlags() & 0x04) == 0);
}

UniDriverInfoDlg::UniDriverInfoDlg(zWindow* parent, zResId id, ScsiTavikDrive* drive) : OpticalDialog(parent, id, drive)
{
    fields.add(this, {100, 101, 111, 112, 113, 114, 115});
    centerDialog();
}

void UniDriverInfoDlg::initialize()
{
    TavikDriverStatus status;
    drive->ioctlDriverStatus(status);
    uint8_t major = 0, minor = 0, revision = 0, type = 0;
    status.getDriverVersion(major, minor, revision, type);
    char text[32];
    // The minor number is padded to two digits and the revision is printed as a character: 2, 5
    // and 'a' give 2.05a.
    std::snprintf(text, sizeof text, "%u.%02u%c", major, minor, revision);
    fields.setText(100, text);
    fields.setText(101, status.getDosTypeConfiguration() != 0 ? "DOS4" : "DOS3");
    // A set bit 0x02 turns this feature off, so the test is for zero.
    fields.setText(111, appString((status.getVerifyModeFlags() & 0x02) == 0 ? kEnabled : kDisabled));
    fields.setText(112, appString(status.isAutoResetEnabled() ? kEnabled : kDisabled));
    fields.setText(113, appString(status.getOptimizeMode() == 0 ? kSpeed : kSpace));
    fields.setText(114, appString((status.getDriveLockFlags() & 0x02) != 0 ? kManual : kAuto));
    fields.setText(115, appString(status.isSectorPackingEnabled() ? kEnabled : kDisabled));
}

UniConstraintDlg::UniConstraintDlg(zWindow* parent, zResId id, ScsiTavikDrive* drive) : OpticalDialog(parent, id, drive)
{
    fields.add(this, {102, 103, 104, 105, 116, 117, 118, 119});
    centerDialog();
}

void UniConstraintDlg::initialize()
{
    TavikDriverStatus status;
    drive->ioctlDriverStatus(status);
    fields.setText(102, appFormat(kMilliseconds, static_cast<unsigned>(static_cast<uint16_t>(status.getFlushWriteTimeDelay() *
                                                                                        kTickMilliseconds))));
    fields.setText(103, appFormat(kWrites, static_cast<unsigned>(status.getFlushMaxWriteCount())));
    fields.setText(104, withSeparators(status.getHistoryMarkBadSectorTolerance()) + appString(kSectorsText));
    fields.setText(105, appFormat(kSeconds, static_cast<unsigned>(status.getDriverTimeoutValue())));
    // The two sector sizes and the transfer size go through byteCountText, while the partition
    // limit is a plain count.
    fields.setText(116, byteCountText(status.getMaxLogicalSectorSize()));
    fields.setText(117, byteCountText(status.getMaxPhysicalSectorSize()));
    fields.setText(118, numberText(status.getMaxPartitionsAllowed()));
    fields.setText(119, byteCountText(status.getMaxScsiTransferSize()));
}

UniCacheInfoDlg::UniCacheInfoDlg(zWindow* parent, zResId id, ScsiTavikDrive* drive) : OpticalDialog(parent, id, drive)
{
    fields.add(this, {106, 107, 108, 109, 110}, {120, 121});
    centerDialog();
}

void UniCacheInfoDlg::initialize()
{
    TavikDriverStatus status;
    drive->ioctlDriverStatus(status);
    // Buffer memory is worked out with the largest logical sector size, so 32 buffers of 2048
    // bytes are shown as 65536 bytes.
    const uint32_t sectorSize = status.getMaxLogicalSectorSize();
    const uint8_t mode = status.getCachingModeFlags();
    fields.setText(106, appString((mode & 0x02) != 0 ? kWriteThrough : kNormalCaching));
    // This box does not depend on the driver status; it is checked for every drive.
    fields.setCheck(120, true);
    // Bit 0x01 switches this kind of caching off, so a clear bit checks the box.
    fields.setCheck(121, (mode & 0x01) == 0);
    fields.setText(107, numberText(status.getNumberOfDataBuffers()));
    fields.setText(109, byteCountText(status.getNumberOfDataBuffers() * sectorSize));
    fields.setText(108, numberText(status.getNumberOfSystemBuffers()));
    fields.setText(110, byteCountText(status.getNumberOfSystemBuffers() * sectorSize));
}
