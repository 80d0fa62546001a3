/*
 * Serves a CD-ROM drive's entry by passing its commands to one ScsiCdromDrive. The base owns that
 * object and `drive` is a second pointer to it, so the inherited operations and the ones here
 * reach the same drive. The constructor and reinitDevice both end in initCdromEntry, which puts
 * the CD-ROM values over the base's. Lock, unlock and eject return the driver call's result
 * unchanged, and the information commands open modeless dialogs through one template.
 */
#include "tools/devices/app_cdrom_drive.h"

#include <cctype>
#include <memory>

#include "cdioctl.h"
#include "platform/zapp/menu.h"
#include "tools/app_strings.h"
#include "tools/devices/cdrom_info_dialogs.h"
#include "tools/devices/cdx_statistics_dialogs.h"
#include "tools/devices/modeless.h"

namespace {

constexpr uint16_t kDriveNameFormat = 13743;
constexpr UINT kMediaInfoItem = 10136;
constexpr UINT kDiagnosticsItem = 10148;
constexpr UINT kLockItem = 10161;
constexpr UINT kUnlockItem = 10162;
constexpr UINT kEjectItem = 10165;

// Device status bits and drive capability bits of the device driver.
constexpr uint32_t kDoorUnlockedBit = 1u << 1;
constexpr uint32_t kNoDiscBit = 1u << 11;
constexpr uint16_t kTrayLockingCap = 1u << 1;
constexpr uint16_t kEjectCap = 1u << 2;

void setItem(zMenu* menu, UINT id, bool enabled)
{
    EnableMenuItem(menu->handle(), id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_DISABLED | MF_GRAYED));
}

template <class Dialog>
void openDialog(zWindow* parent, int templateId, ScsiCdromDrive* drive)
{
    // Allocated on the heap because a modeless dialog stays open after this function returns; it
    // is initialized before it is shown.
    auto* dialog = new Dialog(parent, templateId, drive);
    dialog->initialize();
    showModeless(dialog);
}

}  // namespace

AppCdromDrive::AppCdromDrive(char driveLetter, unsigned char host, unsigned char id, unsigned char lun)
    : AppDevice(host, id, lun)
{
    auto cdrom = std::make_unique<ScsiCdromDrive>(driveLetter, host, id, lun);
    // The pointer is taken before the move, which leaves `cdrom` empty. setDevice then releases
    // the object the base constructor made, and initCdromEntry has to come last because it reads
    // the drive letter through `drive`.
    drive = cdrom.get();
    setDevice(std::move(cdrom));
    initCdromEntry();
}

AppCdromDrive::~AppCdromDrive() = default;

void AppCdromDrive::reinitDevice()
{
    // The base runs first so that the CD-ROM menu, icon and name are the values left standing.
    AppDevice::reinitDevice();
    initCdromEntry();
}

void AppCdromDrive::initCdromEntry()
{
    iconId = initIconId(getScsiDeviceType());
    menuId = eMenuCdrom;
    tavikDriverSupported = 0;
    biosSupported = 0;
    // The cast keeps a negative char away from toupper, which is undefined for such values.
    const int letter = std::toupper(static_cast<unsigned char>(drive->getDriveLetter()));
    setScsiDeviceName(appFormat(kDriveNameFormat, letter).c_str());
}

void AppCdromDrive::modifyMenu(zMenu* menu)
{
    AppDevice::modifyMenu(menu);
    if (menu == nullptr)
        return;
    // Failed requests leave 0: no capabilities, and a status that reads as a disc with the door locked.
    uint32_t status = 0;
    uint16_t caps = 0;
    drive->ioctlDeviceStatus(status);
    drive->ioctlTavikDriveCapabilities(caps);
    const bool disc = (status & kNoDiscBit) == 0;
    const bool doorLocked = (status & kDoorUnlockedBit) == 0;
    const bool trayLocking = (caps & kTrayLockingCap) != 0;
    // With a disc in and both capability bits set (caps 6), a locked door grays eject and lock and
    // enables unlock, and an unlocked door does the reverse. Without tray locking the door bit
    // does not matter, and eject follows its own capability bit alone.
    setItem(menu, kEjectItem, (caps & kEjectCap) != 0 && !(trayLocking && doorLocked));
    const bool lockable = disc && trayLocking;
    setItem(menu, kLockItem, lockable && !doorLocked);
    setItem(menu, kUnlockItem, lockable && doorLocked);
    // After failed requests, caps 0 grays the three items above, while status 0 leaves these two
    // enabled.
    setItem(menu, kDiagnosticsItem, disc);
    setItem(menu, kMediaInfoItem, disc);
}

uint16_t AppCdromDrive::ejectMedia() { return drive->ioctlEject(); }

uint16_t AppCdromDrive::lockDevice() { return drive->ioctlLock(); }

uint16_t AppCdromDrive::unlockDevice() { return drive->ioctlUnlock(); }

void AppCdromDrive::getTavikCdxMemInfo(zWindow* parent) { openDialog<TavikCdxMemoryInfoDlg>(parent, 9033, drive); }

void AppCdromDrive::getTavikCdxFileInfo(zWindow* parent) { openDialog<TavikCdxFileInfoDlg>(parent, 9032, drive); }

void AppCdromDrive::getTavikCdxCacheInfo(zWindow* parent) { openDialog<TavikCdxCacheInfoDlg>(parent, 9031, drive); }

void AppCdromDrive::getDeviceInfo(zWindow* parent) { openDialog<CdromDriveInfoDlg>(parent, 9037, drive); }

void AppCdromDrive::getDriverInfo(zWindow* parent) { openDialog<CdromDriverInfoDlg>(parent, 9029, drive); }

void AppCdromDrive::getLastError(zWindow* parent) { openDialog<CdromErrorInfoDlg>(parent, 9036, drive); }

void AppCdromDrive::getMediaInfo(zWindow* parent, StatusLine*) { openDialog<CdromMediaInfoDlg>(parent, 9028, drive); }

void AppCdromDrive::getSenseKeySummary(zWindow* parent) { openDialog<CdromKeySummaryDlg>(parent, 9034, drive); }

void AppCdromDrive::getSupportInfo(zWindow* parent) { openDialog<CdromSupportInfoDlg>(parent, 9030, drive); }
