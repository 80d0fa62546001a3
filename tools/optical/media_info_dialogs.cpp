/*
 * Fills dialogs with facts about the cartridge and the last driver error. Each initialize asks the
 * driver for its status and records, turns the values into text and writes them to controls by id;
 * WMediaInfoDlg runs the base version first and then adds the history-mark counts. The
 * constructors only bind the controls, so initialize must be called afterwards, and LastErrDlg has
 * no drive until then. Capacity and free space of the FAT volume come from DOS interrupt 21h
 * instead.
 */
#include "tools/optical/media_info_dialogs.h"

#include <cctype>

#include "platform/dlls/utilon/utilon.h"
#include "platform/dos/interrupts.h"
#include "tavikdvr.h"
#include "tools/app_strings.h"
#include "tools/devices/command_status_texts.h"
#include "tools/devices/field_texts.h"

namespace {

constexpr uint16_t kWormText = 13572;
constexpr uint16_t kEwormText = 13573;
constexpr uint16_t kRewritableText = 13574;
constexpr uint16_t kSoftwareText = 13575;
constexpr uint16_t kHardwareText = 13576;
constexpr uint16_t kFullText = 13577;
constexpr uint16_t kNoneText = 13578;
constexpr uint16_t kNotSpecifiedText = 13580;

constexpr uint8_t kRewritableBit = 0x08;
constexpr uint8_t kErasableBit = 0x40;
constexpr uint8_t kNotRemovableBit = 0x10;

constexpr uint16_t kBadDrive = 0xFFFF;

// DOS counts drives from 1 for A, so 'c' becomes 'C' and 0x43 - 0x40 gives 3. On success AX holds
// sectors per cluster, BX free clusters, CX bytes per sector and DX total clusters; an AX of
// 0xFFFF means an unknown drive.
bool diskFree(char driveLetter, dos::Registers& r)
{
    r.ax = 0x3600;
    r.dx = static_cast<uint16_t>(std::toupper(static_cast<unsigned char>(driveLetter)) - 0x40);
    return dos::interrupts().issue(0x21, r) && r.ax != kBadDrive;
}

// Needs bit 0x08 without bit 0x40; with both set, EMediaInfoDlg shows kEwormText instead.
bool rewritable(uint8_t parameters) { return (parameters & kRewritableBit) != 0 && (parameters & kErasableBit) == 0; }

}  // namespace

uint32_t getDosFreeSpace(char driveLetter)
{
    dos::Registers r;
    if (!diskFree(driveLetter, r))
        return 0;
    // The cast makes the product 32-bit: 4 sectors per cluster, 1000 free clusters and 512 bytes
    // per sector give 2048000.
    return static_cast<uint32_t>(r.ax) * r.bx * r.cx;
}

uint32_t getDosCapacity(char driveLetter)
{
    dos::Registers r;
    if (!diskFree(driveLetter, r))
        return 0;
    return static_cast<uint32_t>(r.ax) * r.dx * r.cx;
}

// Only size is used from the capacity call. A minimum of 1000, a maximum of 5000 and 512-byte
// blocks give 4000 * 512 = 2048000.
uint32_t getWormFreeSpace(ScsiTavikDrive* drive)
{
    uint32_t minimum = 0, maximum = 0, last = 0, size = 0;
    drive->ioctlGetLbaInfo(minimum, maximum);
    drive->ioctlReadCapacity(last, size);
    return (maximum - minimum) * size;
}

// The text is copied from the local buffer into the returned string before the buffer goes away.
std::string stampDateText(uint16_t day, uint16_t month, uint16_t year)
{
    char picture[128], text[128];
    INTERNATIONALLONGDATE(picture, 0, 0);
    return DMYTODATESTRING(text, picture, day, month, year, 1);
}

std::string stampTimeText(uint8_t hour, uint8_t minute, uint8_t second, int padded)
{
    char picture[128], text[128];
    INTERNATIONALTIME(picture, 0);
    return TIMETOTIMESTRING(text, picture, HMSTOTIME(hour, minute, second), padded);
}

EMediaInfoDlg::EMediaInfoDlg(zWindow* parent, zResId id, ScsiTavikDrive* drive) : OpticalDialog(parent, id, drive)
{
    // Fields 108, 110 and 111 are bound here, but only WMediaInfoDlg writes them.
    fields.add(this, {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119}, {100});
    centerDialog();
}

void EMediaInfoDlg::initialize()
{
    TavikDriverStatus status;
    drive->ioctlDriverStatus(status);
    const uint8_t parameters = status.getDriveParameters();
    fields.setCheck(100, (parameters & kNotRemovableBit) == 0);
    fields.setText(112, appString((parameters & kRewritableBit) == 0 ? kWormText
                            : (parameters & kErasableBit) != 0 ? kEwormText
                                                                : kRewritableText));
    const uint8_t protect = status.getWriteProtectFlags();
    // Several bits may be set and the first match wins: 0x81 shows the software text, although a
    // repair tests the hardware bit first.
    fields.setText(113, appString((protect & 0x01) != 0 ? kSoftwareText
                            : (protect & 0x02) != 0 ? kFullText
                            : (protect & 0x80) != 0 ? kHardwareText
                                                    : kNoneText));

    TavikTimeStamp stamp;
    drive->ioctlGetCurrentTimeStamp(stamp);
    fields.setText(106, stampDateText(stamp.getDay(), stamp.getMonth(), stamp.getYear()));
    fields.setText(107, stampTimeText(stamp.getHour(), stamp.getMinute(), stamp.getSeconds(), 0));
    char text[128];
    stamp.getVolumeId(text);
    fields.setText(104, text);
    fields.setText(105, GETVOLUMELABEL(text, drive->getDriveLetter()));
    fields.setText(117, byteCountText(getDosCapacity(drive->getDriveLetter())));
    fields.setText(109, byteCountText(getDosFreeSpace(drive->getDriveLetter())));

    TavikParametersRecord record;
    drive->ioctlGetCurrentParametersRecord(record);
    const uint32_t logicalSize = record.getLogicalSectorSize();
    // Also the divisor for field 103, which counts whole clusters only: 2050 logical sectors at 4
    // per cluster give 512.
    const uint32_t perCluster = record.getLogicalSectorsPerCluster();
    fields.setText(114, byteCountText(record.getPhysicalSectorSize()));
    fields.setText(115, byteCountText(logicalSize));
    fields.setText(116, byteCountText(perCluster * logicalSize));
    fields.setText(101, numberText(record.getTotalPhysicalSectors()));
    fields.setText(102, numberText(record.getTotalLogicalSectors()));
    // A record without a cluster size has no clusters rather than a division by zero.
    fields.setText(103, numberText(perCluster == 0 ? 0 : record.getTotalLogicalSectors() / perCluster));

    // Sized for the largest logical sector the driver reports, so the boot sector fits in any
    // partition's layout.
    BootSector boot(status.getMaxLogicalSectorSize(), eConventionalMemory);
    drive->ioctlGetBootSector(boot);
    // Only an extended boot record carries a file system id to show.
    if (boot.isExtendedBootRecord()) {
        boot.getFileSystemId(text);
        fields.setText(119, text);
    } else {
        fields.setText(119, appString(kNotSpecifiedText));
    }
    fields.setText(118, numberText(boot.getNumberOfFats()));
}

WMediaInfoDlg::WMediaInfoDlg(zWindow* parent, zResId id, ScsiTavikDrive* drive) : EMediaInfoDlg(parent, id, drive) {}

void WMediaInfoDlg::initialize()
{
    EMediaInfoDlg::initialize();
    TavikDriverStatus status;
    // The status is fetched again, since the base version keeps its own in a local variable.
    drive->ioctlDriverStatus(status);
    TavikHistoryMark mark;
    status.getCurrentHistoryMark(mark);
    fields.setText(110, numberText(mark.getNumberOfWriteErrors()));
    fields.setText(111, numberText(mark.getNumberOfSectorsLost()));
    fields.setText(108, byteCountText(getWormFreeSpace(drive)));
}

LastErrDlg::LastErrDlg(zWindow* parent, zResId id) : OpticalDialog(parent, id)
{
    fields.add(this, {100, 101, 102, 103, 104, 105, 106, 107, 108, 109});
    centerDialog();
}

// The constructor leaves the drive null, so it is set before the first request. Only its address
// is kept, so the drive must live as long as the dialog uses it.
void LastErrDlg::initialize(ScsiTavikDrive& tavikDrive)
{
    drive = &tavikDrive;
    TavikDriverStatus status;
    drive->ioctlDriverStatus(status);
    uint16_t command = 0;
    uint8_t key = 0, code = 0;
    status.getLastScsiError(command, key, code);
    fields.setText(103, hexByteText(command));
    fields.setText(104, hexByteText(key));
    fields.setText(105, hexByteText(code));
    fields.setText(100, appString(commandStatusTextId(command)));
    // The sense key is the low four bits: 0x28 looks up the text for key 8, while field 104 shows
    // the whole byte.
    fields.setText(101, appString(senseKeyTextId(key & 0x0F)));
    fields.setText(102, "");

    TavikTimeStamp stamp;
    status.getLastErrorTimeStamp(stamp);
    fields.setText(106, stampDateText(stamp.getDay(), stamp.getMonth(), stamp.getYear()));
    fields.setText(107, stampTimeText(stamp.getHour(), stamp.getMinute(), stamp.getSeconds(), 1));
    // Rewritable media get 0 in both fields without a history mark being asked for.
    if (rewritable(status.getDriveParameters())) {
        fields.setText(108, "0");
        fields.setText(109, "0");
        return;
    }
    TavikHistoryMark mark;
    status.getCurrentHistoryMark(mark);
    fields.setText(108, withSeparators(mark.getNumberOfWriteErrors()));
    fields.setText(109, withSeparators(mark.getNumberOfSectorsLost()));
}
