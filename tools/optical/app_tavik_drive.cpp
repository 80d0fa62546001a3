/*
 * Turns the menu operations on one drive letter into driver requests through a single
 * ScsiTavikDrive object. Little is remembered between calls: operations that depend on the
 * cartridge or driver read a new TavikDriverStatus first and decide from its bits. reinitDevice()
 * sets up icon, menu and name, both at construction and after an address change. Information
 * dialogs stay open modeless, while the address and mount dialogs are modal and their answers are
 * sent to the driver here.
 */
#include "tools/optical/app_tavik_drive.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "aspi.h"
#include "platform/zapp/menu.h"
#include "tools/app_strings.h"
#include "tools/devices/modeless.h"
#include "tools/optical/address_dialogs.h"
#include "tools/optical/drive_info_dialogs.h"
#include "tools/optical/media_info_dialogs.h"
#include "tools/status_text.h"

namespace {

constexpr uint16_t kDriveNameText = 13743;   // "Drive %c"
constexpr uint16_t kAddressChanged = 13553;
constexpr uint16_t kAddressChangeFailed = 13554;
constexpr uint16_t kAddressChangeCancelled = 13555;
constexpr uint16_t kNotReady = 13595;
constexpr uint16_t kMediaUnknown = 13603;
constexpr uint16_t kNoMedia = 13604;
constexpr uint16_t kNotWorm = 13819;
constexpr uint16_t kMountSet = 13820;
constexpr uint16_t kMountFailed = 13821;
constexpr uint16_t kMountCancelled = 13822;

constexpr uint16_t kIconWorm = 12004;
constexpr uint16_t kIconFixed = 12000;
constexpr uint16_t kIconRemovable = 12007;

// A position in the menu bar counted from 0, not a command id, so a popup inserted before it
// shifts the target.
constexpr UINT kHistoryPopup = 5;
constexpr UINT kLockItem = 10161;
constexpr UINT kUnlockItem = 10162;
constexpr UINT kMountItem = 10163;
constexpr UINT kDismountItem = 10164;
constexpr UINT kEjectItem = 10165;

// The first two masks test getDriveParameters(), the last two getDriveLockFlags(); they are not
// interchangeable.
constexpr uint8_t kRewritableBit = 0x08;
constexpr uint8_t kErasableBit = 0x40;
constexpr uint8_t kLockedBit = 0x01;
constexpr uint8_t kNoDoorLockBit = 0x04;

constexpr uint8_t kLockMode = 3;
constexpr uint8_t kUnlockMode = 0;
constexpr uint8_t kSpinDown = 2;
constexpr uint8_t kSpinEject = 6;

constexpr uint8_t kFirstAddressVersion3 = 3;

// Information dialogs open modeless; the application releases them once they are closed.
template <class Dialog, class... Args>
void openInformation(zWindow* parent, int templateId, Args&&... args)
{
    auto* dialog = new Dialog(parent, templateId, std::forward<Args>(args)...);
    dialog->initialize();
    showModeless(dialog);
}

}  // namespace

AppTavikDrive::AppTavikDrive(char driveLetter) : AppDevice(0, 0, 0)
{
    auto device = std::make_unique<ScsiTavikDrive>(driveLetter);
    // The plain pointer is taken before the move, which leaves the local unique_ptr null. It must
    // be set before reinitDevice(), which uses it.
    drive = device.get();
    setDevice(std::move(device));
    reinitDevice();
}

AppTavikDrive::~AppTavikDrive() = default;

void AppTavikDrive::reinitDevice()
{
    // The base runs first, so the values assigned below are the ones that stand. The configure
    // result is not examined: the entry gets its icon, menu and name even when that request fails.
    AppDevice::reinitDevice();
    drive->ioctlDriveConfigure();
    iconId = initIconId(getScsiDeviceType());
    menuId = eMenuTavikDrive;
    tavikDriverSupported = 1;
    biosSupported = 0;
    char name[eAppTextSize];
    // The loaded text is itself the format string, so it must keep exactly one conversion, and
    // that one must take a character.
    std::snprintf(name, sizeof name, appString(kDriveNameText).c_str(), drive->getDriveLetter());
    setScsiDeviceName(name);
}

uint8_t AppTavikDrive::getScsiDeviceType()
{
    TavikDriverStatus status;
    drive->ioctlDriverStatus(status);
    const uint8_t parameters = status.getDriveParameters();
    // Only a set 0x08 with a clear 0x40 asks the drive for its type. Parameters of 0x08 do so;
    // 0x00, 0x40 and 0x48 all give eWriteOnceDevice.
    if ((parameters & kRewritableBit) != 0 && (parameters & kErasableBit) == 0)
        return drive->getScsiDeviceType();
    return eWriteOnceDevice;
}

// Fits the menu to the state the driver reports now and sets the icon again, since the cartridge
// may have changed since reinitDevice(). With a null menu, the icon is not touched here either.
void AppTavikDrive::modifyMenu(zMenu* menu)
{
    AppDevice::modifyMenu(menu);
    TavikDriverStatus status;
    drive->ioctlDriverStatus(status);
    if (menu == nullptr)
        return;
    const HMENU bar = menu->handle();
    if (status.isMediaWorm()) {
        EnableMenuItem(bar, kHistoryPopup, MF_BYPOSITION | MF_ENABLED);
        iconId = kIconWorm;
    } else {
        EnableMenuItem(bar, kHistoryPopup, MF_BYPOSITION | MF_DISABLED | MF_GRAYED);
        iconId = fixedMedia != 0 ? kIconFixed : kIconRemovable;
    }
    const uint8_t lock = status.getDriveLockFlags();
    // The no-door-lock bit outranks the locked bit: flags 0x05 disable both items, 0x01 leaves
    // only Unlock enabled and 0x00 only Lock.
    if ((lock & kNoDoorLockBit) != 0) {
        menu->enable(kLockItem, false);
        menu->enable(kUnlockItem, false);
    } else {
        const bool locked = (lock & kLockedBit) != 0;
        menu->enable(kLockItem, !locked);
        menu->enable(kUnlockItem, locked);
    }
    // Mount and Dismount take opposite states from the same flag, so just one of them can be
    // chosen.
    menu->enable(kMountItem, !status.isCartridgeMounted());
    menu->enable(kDismountItem, status.isCartridgeMounted());
    menu->enable(kEjectItem, false);
}

// The new lock state is not stored here; modifyMenu() learns it from the driver's status.
uint16_t AppTavikDrive::lockDevice() { return drive->ioctlSetLockMode(kLockMode); }

uint16_t AppTavikDrive::unlockDevice() { return drive->ioctlSetLockMode(kUnlockMode); }

uint16_t AppTavikDrive::mount() { return drive->ioctlForceCartridgeMount(); }

uint16_t AppTavikDrive::dismount()
{
    const uint16_t result = drive->ioctlDismountCartridge();
    // The spindle is stopped only after the driver has let go of the cartridge. If the dismount
    // fails, its code is returned and no spin request is sent; ejectMedia() follows the same rule.
    return result == eScsiSuccess ? drive->ioctlSpinControl(kSpinDown) : result;
}

uint16_t AppTavikDrive::ejectMedia()
{
    const uint16_t result = drive->ioctlDismountCartridge();
    return result == eScsiSuccess ? drive->ioctlSpinControl(kSpinEject) : result;
}

uint16_t AppTavikDrive::eraseMedia() { return eScsiSuccess; }

uint16_t AppTavikDrive::flushBuffers() { return drive->ioctlFlushDriverBuffers(); }

void AppTavikDrive::getDeviceInfo(zWindow* parent)
{
    openInformation<TavikDriveInfoDlg>(parent, eDriveInfoTemplate, drive);
}

void AppTavikDrive::getDriverInfo(zWindow* parent)
{
    openInformation<UniDriverInfoDlg>(parent, eDriverInfoTemplate, drive);
}

void AppTavikDrive::getCacheInfo(zWindow* parent)
{
    openInformation<UniCacheInfoDlg>(parent, eCacheInfoTemplate, drive);
}

void AppTavikDrive::getConstraintInfo(zWindow* parent)
{
    openInformation<UniConstraintDlg>(parent, eConstraintTemplate, drive);
}

void AppTavikDrive::getLastError(zWindow* parent)
{
    auto* dialog = new LastErrDlg(parent, eLastErrorTemplate);
    // This dialog gets the drive in initialize() instead of its constructor, so openInformation()
    // cannot build it.
    dialog->initialize(*drive);
    showModeless(dialog);
}

// Three checks come before a dialog opens, each with its own status text: drive ready, configure
// accepted, format found. A later check is not tried once one has failed.
void AppTavikDrive::getMediaInfo(zWindow* parent, StatusLine* statusLine)
{
    if (drive->isDriveReady() != eScsiSuccess) {
        setStatusString(statusLine, kNotReady);
        return;
    }
    if (drive->ioctlDriveConfigure() != eScsiSuccess) {
        setStatusString(statusLine, kMediaUnknown);
        return;
    }
    TavikMediaFormat format = 0;
    // Here 0 is the failure answer, unlike the calls above, which are compared with eScsiSuccess.
    if (drive->getMediaFormat(format) == 0) {
        setStatusString(statusLine, kNoMedia);
        return;
    }
    // Formats 1 and 2 open the WORM dialog, 3 and 4 the rewritable one; another value opens
    // nothing and sets no text.
    if (format == 1 || format == 2)
        openInformation<WMediaInfoDlg>(parent, eWormMediaTemplate, drive);
    else if (format == 3 || format == 4)
        openInformation<EMediaInfoDlg>(parent, eRewritableMediaTemplate, drive);
}

// `message` must hold eOpticalMessageSize bytes. It gets the success text first, which a cancel or
// a failed request then overwrites.
uint16_t AppTavikDrive::chgScsiAddress(zWindow* parent, char* message)
{
    TavikDriverStatus status;
    drive->ioctlDriverStatus(status);
    const uint8_t driveType = status.getTavikDriveType();
    uint8_t host = 0, id = 0, lun = 0;
    status.getScsiAddress(host, id, lun);
    std::snprintf(message, eOpticalMessageSize, "%s", appString(kAddressChanged).c_str());

    // The status byte holds the driver type in its tens: the version is what remains.
    uint8_t major = 0, minor = 0, revision = 0, type = 0;
    status.getDriverVersion(major, minor, revision, type);
    // Major version 2 asks for id and LUN alone and leaves the host as it is; version 3 also asks
    // for the host.
    const bool byIdAndLun = major < kFirstAddressVersion3;
    std::unique_ptr<ChgDevDialog> dialog;
    if (byIdAndLun)
        dialog = std::make_unique<ChgDevDialog>(parent, eChangeIdLunTemplate, id, lun);
    else
        dialog = std::make_unique<ChgScsiDialog>(parent, eChangeAddressTemplate, host, id, lun,
                                                 AspiManager::_numberOfHostAdapters);
    // The call is virtual, so through the base pointer it also fills the host list of a
    // ChgScsiDialog.
    dialog->initialize();
    dialog->modal();
    if (parent != nullptr)
        UpdateWindow(parent->hwnd());
    uint16_t result = 0;
    if (dialog->isAccepted() == 0) {
        std::snprintf(message, eOpticalMessageSize, "%s", appString(kAddressChangeCancelled).c_str());
        return 0;
    }
    if (byIdAndLun)
        result = drive->ioctlChangeIdLun(dialog->getTargetId(), dialog->getLun());
    else
        result = drive->ioctlSetNewScsiAddress(dialog->getHostAdapter(), dialog->getTargetId(), dialog->getLun(),
                                               driveType);
    if (result != eScsiSuccess) {
        std::snprintf(message, eOpticalMessageSize, "%s", appString(kAddressChangeFailed).c_str());
        return result;
    }
    // Reached only when the driver took the new address, so a cancel or failure leaves the entry
    // as it was.
    reinitDevice();
    return result;
}

void AppTavikDrive::mountParameters(zWindow* parent, StatusLine* statusLine)
{
    drive->ioctlDriveConfigure();
    TavikDriverStatus status;
    drive->ioctlDriverStatus(status);
    // A rewritable cartridge is turned away before the dialog opens, so no mount request is set up
    // for it.
    if ((status.getDriveParameters() & kRewritableBit) != 0) {
        setStatusString(statusLine, kNotWorm);
        return;
    }
    MountDlg dialog(parent, eMountTemplate, status.getFormatAreaBaseSector(), status.getCurrentFormatArea(),
                    status.getHistoryMarkBadSectorTolerance());
    dialog.modal();
    if (parent != nullptr)
        UpdateWindow(parent->hwnd());
    if (dialog.isCancelled() != 0) {
        setStatusString(statusLine, kMountCancelled);
        return;
    }
    // Only the dialog's three values vary; the second and last arguments are fixed at 0.
    const uint16_t result = drive->ioctlSetupNextMount(dialog.getStartingSector(), 0, dialog.getFormatArea(),
                                                       dialog.getTolerance(), 0);
    setStatusString(statusLine, result == eScsiSuccess ? kMountSet : kMountFailed);
}
