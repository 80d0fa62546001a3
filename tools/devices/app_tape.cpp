/*
 * Runs a tape drive's entry through one TapeDrive, which the base owns and `tape` points to. The
 * `locked` flag remembers the last lock or unlock that succeeded; it steers the menu and holds
 * back an eject. Construction and reinitDevice both read the drive, load the stored name and then
 * try to lock the drive, so a drive that accepts the lock must be unlocked before it can be
 * ejected. Names are kept through Panora, keyed by address and device type.
 */
#include "tools/devices/app_tape.h"

#include <cstring>
#include <memory>

#include "platform/dlls/panora/panora.h"
#include "platform/zapp/menu.h"
#include "scsi.h"
#include "tools/app_state.h"
#include "tools/app_strings.h"
#include "tools/devices/modeless.h"
#include "tools/devices/tape_dialogs.h"
#include "tools/status_text.h"

namespace {

constexpr char kDriveTable[] = "tapedrv.dat";
constexpr UINT kLockItem = 10161;
constexpr UINT kUnlockItem = 10162;
constexpr UINT kEjectItem = 10165;
constexpr UINT kRetensionItem = 10170;
constexpr int kDriveInfoTemplate = 9014;
constexpr int kMediaInfoTemplate = 9015;
constexpr uint16_t kNameErrorFormat = 13829;
constexpr uint16_t kStoredNameSize = 256;
constexpr uint16_t kEditedNameSize = 60;

// Enabled, grayed, or (for a command the drive lacks) disabled and grayed.
void setItem(zMenu* menu, UINT id, bool withheld, bool grayed)
{
    // A command the drive lacks stays withheld whatever the lock state says.
    const UINT state = withheld ? MF_DISABLED | MF_GRAYED : grayed ? MF_GRAYED : MF_ENABLED;
    EnableMenuItem(menu->handle(), id, MF_BYCOMMAND | state);
}

}  // namespace

AppTape::AppTape(unsigned char host, unsigned char id, unsigned char lun) : AppDevice(host, id, lun)
{
    auto drive = std::make_unique<TapeDrive>(host, id, lun, "", kDriveTable);
    // The pointer is taken before the move empties `drive`. The steps after setDevice need the new
    // object in place, because the name and the lock go through it.
    tape = drive.get();
    setDevice(std::move(drive));
    tape->reinitialize();
    loadStoredName();
    menuId = eMenuTape;
    lockDevice();
}

AppTape::~AppTape() = default;

void AppTape::loadStoredName()
{
    char name[kStoredNameSize] = {};
    // The buffer starts with the drive's current name, which therefore stands if the lookup writes
    // nothing.
    getScsiDeviceName(name);
    GETDEVICENAME(getScsiId(), getScsiLun(), getAspiHostAdapterNumber(), getScsiDeviceType(), name, sizeof name);
    setScsiDeviceName(name);
}

void AppTape::modifyMenu(zMenu* menu)
{
    AppDevice::modifyMenu(menu);
    if (menu == nullptr)
        return;
    // Set bits in the mask mean a missing ability. With mask 0 and `locked` 1, eject and lock are
    // grayed and unlock is enabled; with `locked` 0 it is the other way round.
    const int32_t mask = tape->getDriveMask();
    setItem(menu, kEjectItem, (mask & eTapeNoEject) != 0, locked != 0);
    const bool noLock = (mask & eTapeNoLock) != 0;
    setItem(menu, kLockItem, noLock, locked != 0);
    setItem(menu, kUnlockItem, noLock, locked == 0);
    setItem(menu, kRetensionItem, (mask & eTapeNoRetension) != 0, false);
}

void AppTape::reinitDevice()
{
    // Unlike the constructor, this keeps the device object, so `tape` and pointers handed to
    // dialogs stay valid.
    tape->reinitialize();
    loadStoredName();
    lockDevice();
}

uint16_t AppTape::ejectMedia()
{
    // While locked, nothing is sent and 0 is returned, which callers take as failure.
    return locked != 0 ? 0 : tape->tapeEject();
}

uint16_t AppTape::eraseMedia()
{
    // A tape erase starts at the current position, so the tape is rewound first; if that fails,
    // nothing is erased and the rewind's result is returned.
    const uint16_t rewound = tape->tapeRewind();
    if (rewound != eScsiSuccess)
        return rewound;
    return tape->tapeErase(gAppPreferences.getLongErase() != 0 ? 1 : 0, 0);
}

uint16_t AppTape::lockDevice()
{
    const uint16_t result = tape->tapeLock();
    // A refused lock leaves the flag as it was, so it keeps matching the last change the drive
    // accepted.
    if (result == eScsiSuccess)
        locked = 1;
    return result;
}

uint16_t AppTape::rewindMedia() { return tape->tapeRewind(0); }

uint16_t AppTape::retensionMedia() { return tape->tapeRetension(0); }

uint16_t AppTape::unlockDevice()
{
    const uint16_t result = tape->tapeUnlock();
    if (result == eScsiSuccess)
        locked = 0;
    return result;
}

void AppTape::getDeviceInfo(zWindow* parent)
{
    auto* dialog = new TapeDriveInfoDlg(parent, kDriveInfoTemplate, tape);
    dialog->initialize();
    showModeless(dialog);
}

void AppTape::getMediaInfo(zWindow* parent, StatusLine*)
{
    auto* dialog = new TapeMediaInfoDlg(parent, kMediaInfoTemplate, tape);
    dialog->initialize();
    showModeless(dialog);
}

void AppTape::nameDevice(zWindow* parent, StatusLine* statusLine)
{
    ScsiInquiryData inquiry;
    tape->tapeInquiry(inquiry);
    char product[29];
    inquiry.getScsiProductData(product);
    char name[kEditedNameSize] = {};
    // The zero-filled array and the copy of at most 59 characters keep the name terminated.
    std::strncpy(name, product, sizeof name - 1);
    const int result = SETDEVICENAME(parent ? parent->hwnd() : 0, getScsiId(), getScsiLun(),
                                     getAspiHostAdapterNumber(), getScsiDeviceType(), product, name, sizeof name);
    // On an error the entry keeps its old name and the status line shows the result number.
    if (result != 0) {
        setStatusText(statusLine, appFormat(kNameErrorFormat, result).c_str());
        return;
    }
    setScsiDeviceName(name);
}
