// History marks of a write-once cartridge: mounting an earlier state read-only, returning to
// the newest, activating an earlier state, blanking the cartridge back to its original
// checkpoint and writing a user mark. Switching and writing marks run in the critical section.
#include <cstdio>
#include <cstring>

#include "tools/app_strings.h"
#include "tools/optical/app_tavik_drive.h"
#include "tools/optical/cartridge_state.h"
#include "tools/optical/optical_messages.h"
#include "tools/optical/history_dialogs.h"
#include "tools/status_text.h"
#include "tools/system_helpers.h"

namespace {

// Moves a cartridge between its recorded states by switching the driver to a history mark, and
// writes new marks. The marks lie between two relative sectors of CartridgeState, the oldest just
// below initial and the newest at last, so older marks have higher addresses. The inner routines
// return 0 with a failure text in message and leave it alone on success, where the wrappers fill
// in their own text. Bit 0 of the write protection goes with an older state: selecting one sets
// it, returning to the newest or activating clears it.
constexpr uint16_t kIoctlFailed = 13582;
constexpr uint16_t kWarningCaption = 13766;
constexpr uint16_t kFormatAreaMounted = 13771;
constexpr uint16_t kUnreadableMark = 13772;
constexpr uint16_t kInvalidMark = 13773;
constexpr uint16_t kSwitchFailed = 13774;
constexpr uint16_t kProtected = 13775;
constexpr uint16_t kNoOriginal = 13776;
constexpr uint16_t kMountFailed = 13777;
constexpr uint16_t kOlderMounted = 13778;
constexpr uint16_t kLastDone = 13792;
constexpr uint16_t kBlanked = 13796;
constexpr uint16_t kWriteFailed = 13797;
constexpr uint16_t kNotMountedActivate = 13798;
constexpr uint16_t kAlreadyActive = 13799;
constexpr uint16_t kActivated = 13800;
constexpr uint16_t kNotMounted = 13805;
constexpr uint16_t kUserWritten = 13806;
constexpr uint16_t kUserAborted = 13807;
constexpr uint16_t kSelected = 13808;
constexpr uint16_t kSelectAborted = 13809;
constexpr uint16_t kBlankQuestion = 13812;
constexpr uint16_t kBlankAborted = 13813;
constexpr uint16_t kActivateQuestion = 13814;
constexpr uint16_t kActivateAborted = 13815;

constexpr uint8_t kOlderMarkMounted = 0x01;
// Bits that block a new mark. The activate mask lacks bit 0, because activating needs an older
// state mounted, and that state carries the bit: 0x01 & 0x82 is 0, while 0x01 & 0x83 is 1.
constexpr uint8_t kRefusedProtection = 0x83;
constexpr uint8_t kActivateProtection = 0x82;
constexpr uint8_t kUnusableMark = 9;
constexpr uint8_t kBlankMark = 0;
constexpr uint8_t kUserMark = 4;
constexpr uint8_t kActiveMark = 5;
constexpr uint32_t kEarlierAreaSector = 4;

bool isCheckpoint(const TavikHistoryMark& mark)
{
    // Nine characters and the terminating zero fill the ten bytes exactly; strcmp needs that zero.
    char id[10];
    mark.getHistoryMarkId(id);
    return std::strcmp(id, "Tavik/ckp") == 0;
}

}  // namespace

// Returns 1 or 0, not a SCSI status. The sense key is fetched right after the failed read, before
// another ioctl can replace the driver's last error, and is 0 after a good read.
uint16_t AppTavikDrive::readRelative(uint32_t sector, ScsiData& buffer, uint8_t& senseKey)
{
    uint16_t count = 1;
    senseKey = 0;
    if (drive->ioctlReadRelativeSectors(sector, count, buffer) == eScsiSuccess)
        return 1;
    IoctlErr err;
    drive->getLastIoctlError(err);
    senseKey = err.getSenseKey();
    return 0;
}

uint16_t AppTavikDrive::isRelativeSectorReadable(uint32_t sector, uint16_t sectorSize)
{
    ScsiData buffer(sectorSize, eConventionalMemory);
    uint8_t key = 0;
    return readRelative(sector, buffer, key);
}

uint16_t AppTavikDrive::historySelectCheckpoint(char* message, uint32_t markNumber)
{
    uint8_t wp = 0;
    if (drive->ioctlGetWriteProtection(wp) != eScsiSuccess)
        return failWith(message, kIoctlFailed);
    if (markNumber == 0)
        return failWith(message, kInvalidMark);
    CartridgeState state;
    if (!state.read(*drive))
        return failWith(message, kIoctlFailed);
    // Marks are numbered from the oldest, starting at 1. With initial 1000 and last 990, mark 3 is
    // sector 997, and the switch below gets 7, its distance from the newest. Number 0 would name
    // sector 1000, outside the marks, and is refused above.
    const uint32_t sector = state.initial - markNumber;
    TavikHistoryMark mark(state.sectorSize, eConventionalMemory);
    uint8_t key = 0;
    if (readRelative(sector, mark, key) == 0)
        return failWith(message, kUnreadableMark);
    if (!isCheckpoint(mark) || mark.getHistoryMarkFlag() == kUnusableMark)
        return failWith(message, kInvalidMark);
    CriticalSection section;
    if (drive->ioctlSwitchHistoryMark(sector - state.last, mark) != eScsiSuccess)
        return failWith(message, kSwitchFailed);
    // The critical section lasts until the return, so it covers both the switch and this
    // protection. Once bit 0 is set, historyNew and historyWriteUser refuse to write.
    if (drive->ioctlSetWriteProtection(wp | kOlderMarkMounted) != eScsiSuccess)
        return failWith(message, kIoctlFailed);
    return 1;
}

// Finds the earliest blank checkpoint, switches to it and leaves its contents in mark, which
// historyNew then alters and switches to again. The caller holds the critical section and supplies
// a buffer of one sector.
uint16_t AppTavikDrive::historySelectNewCheckpoint(char* message, TavikHistoryMark& mark)
{
    CartridgeState state;
    if (!state.read(*drive))
        return failWith(message, kIoctlFailed);
    uint8_t key = 0;
    // The walk starts at the oldest mark and goes down to the newest, so the first match is the
    // earliest. With initial 1000 and last 990 it reads 999 to 990. If initial is 0, s wraps to
    // the largest value and the second test ends the loop at once.
    for (uint32_t s = state.initial - 1; s >= state.last && s < state.initial; --s) {
        if (readRelative(s, mark, key) == 0)
            return failWith(message, kUnreadableMark);
        if (isCheckpoint(mark) && mark.getHistoryMarkFlag() == kBlankMark) {
            uint8_t major = 0, minor = 0, revision = 0;
            mark.getDriverVersion(major, minor, revision);
            uint32_t chosen = s;
            // Drivers 3.0A and 3.0B wrote the original checkpoint one sector lower.
            if (major == 3 && minor == 0 && (revision == 'A' || revision == 'B')) {
                // For a match at sector 999 the switch takes 998. The read replaces the contents
                // of mark, which the caller goes on to use, so the identifier has to be checked
                // again.
                chosen = s - 1;
                if (readRelative(chosen, mark, key) == 0)
                    return failWith(message, kUnreadableMark);
                if (!isCheckpoint(mark))
                    return failWith(message, kInvalidMark);
            }
            if (drive->ioctlSwitchHistoryMark(chosen - state.last, mark) != eScsiSuccess)
                return failWith(message, kSwitchFailed);
            return 1;
        }
        if (s == 0)
            break;
    }
    return failWith(message, kNoOriginal);
}

uint16_t AppTavikDrive::historyLast(char* message)
{
    uint8_t wp = 0;
    if (drive->ioctlGetWriteProtection(wp) != eScsiSuccess)
        return failWith(message, kIoctlFailed);
    CartridgeState state;
    if (!state.read(*drive))
        return failWith(message, kIoctlFailed);
    // The newest state is already mounted, so only a leftover bit 0 is cleared, and if it is not
    // set the protection is left alone.
    if (state.current == state.last) {
        if ((wp & kOlderMarkMounted) != 0 && drive->ioctlSetWriteProtection(wp & ~kOlderMarkMounted) != eScsiSuccess)
            return failWith(message, kIoctlFailed);
        return 1;
    }
    if (isRelativeSectorReadable(kEarlierAreaSector, state.sectorSize) != 0)
        return failWith(message, kFormatAreaMounted);
    TavikHistoryMark mark(state.sectorSize, eConventionalMemory);
    uint8_t key = 0;
    if (readRelative(state.last, mark, key) == 0)
        return failWith(message, kUnreadableMark);
    {
        CriticalSection section;
        if (drive->ioctlSwitchHistoryMark(0, mark) != eScsiSuccess)
            return failWith(message, kSwitchFailed);
    }
    // The cartridge is mounted again on the newest mark before bit 0 goes, so a failed switch or
    // mount leaves the protection as it was. The other bits come from the value read at the start.
    if (drive->ioctlConditionalCartridgeMount() != eScsiSuccess)
        return failWith(message, kMountFailed);
    drive->ioctlSetWriteProtection(wp & ~kOlderMarkMounted);
    return 1;
}

// Blanks the cartridge without erasing: it looks up the original checkpoint, gives it the newest
// mark's next free data sector and has a new mark written from there.
uint16_t AppTavikDrive::historyNew(zWindow* parent, char* message)
{
    if (drive->ioctlConditionalCartridgeMount() != eScsiSuccess)
        return failWith(message, kMountFailed);
    uint8_t wp = 0;
    if (drive->ioctlGetWriteProtection(wp) != eScsiSuccess)
        return failWith(message, kIoctlFailed);
    if ((wp & kRefusedProtection) != 0)
        return failWith(message, kProtected);
    CartridgeState state;
    if (!state.read(*drive))
        return failWith(message, kIoctlFailed);
    if (state.current != state.last)
        return failWith(message, kOlderMounted);
    if (isRelativeSectorReadable(kEarlierAreaSector, state.sectorSize) != 0)
        return failWith(message, kFormatAreaMounted);
    TavikHistoryMark current;
    if (drive->ioctlGetCurrentHistoryMark(current) != eScsiSuccess)
        return failWith(message, kIoctlFailed);
    // Taken from the current mark before the switch, since the original checkpoint still holds the
    // position of its own time. Sectors of write-once media cannot be written again, so new data
    // must continue from here.
    const uint32_t next = current.getNextAvailableDataSector();
    if (MessageBox(parent != nullptr ? parent->hwnd() : 0, appString(kBlankQuestion).c_str(),
                   appString(kWarningCaption).c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return failWith(message, kBlankAborted);
    TavikHistoryMark mark(state.sectorSize, eConventionalMemory);
    {
        CriticalSection section;
        if (historySelectNewCheckpoint(message, mark) == 0)
            return failWith(message, kNoOriginal);
        // Bit 0 is set while the old checkpoint is switched in and cleared after the final mount;
        // a failure in between leaves the cartridge protected.
        if (drive->ioctlSetWriteProtection(wp | kOlderMarkMounted) != eScsiSuccess)
            return failWith(message, kIoctlFailed);
        mark.setNextAvailableDataSector(next);
        if (drive->ioctlSwitchHistoryMark(0, mark) != eScsiSuccess)
            return failWith(message, kSwitchFailed);
        if (drive->ioctlWriteHistoryMark(kBlankMark, 0, 0, 0, 0) != eScsiSuccess)
            return failWith(message, kWriteFailed);
    }
    if (drive->ioctlConditionalCartridgeMount() != eScsiSuccess)
        return failWith(message, kMountFailed);
    drive->ioctlSetWriteProtection(wp & ~kOlderMarkMounted);
    return 1;
}

// Shared entry check for activating and for writing a user mark. notMounted and refused carry what
// differs between the callers; on success wp and state hold the values the caller goes on with,
// and on failure message is already set.
uint16_t AppTavikDrive::writableState(char* message, uint16_t notMounted, uint8_t refused, uint8_t& wp,
                                      CartridgeState& state)
{
    TavikDriverStatus status;
    if (drive->ioctlDriverStatus(status) != eScsiSuccess)
        return failWith(message, kIoctlFailed);
    if (!status.isCartridgeMounted())
        return failWith(message, notMounted);
    if (drive->ioctlGetWriteProtection(wp) != eScsiSuccess)
        return failWith(message, kIoctlFailed);
    if ((wp & refused) != 0)
        return failWith(message, kProtected);
    if (!state.read(*drive))
        return failWith(message, kIoctlFailed);
    if (isRelativeSectorReadable(kEarlierAreaSector, state.sectorSize) != 0)
        return failWith(message, kFormatAreaMounted);
    return 1;
}

uint16_t AppTavikDrive::historyActivate(zWindow* parent, char* message)
{
    uint8_t wp = 0;
    CartridgeState state;
    if (writableState(message, kNotMountedActivate, kActivateProtection, wp, state) == 0)
        return 0;
    if (state.current == state.last)
        return failWith(message, kAlreadyActive);
    TavikHistoryMark newest(state.sectorSize, eConventionalMemory), mark(state.sectorSize, eConventionalMemory);
    uint8_t key = 0;
    // Both marks are needed: the mounted one supplies the state to restore, the newest one the
    // next free data sector. If the old mark says 5000 and the newest 8000, the activated state
    // continues at 8000, past the data written since.
    if (readRelative(state.last, newest, key) == 0 || readRelative(state.current, mark, key) == 0)
        return failWith(message, kUnreadableMark);
    mark.setNextAvailableDataSector(newest.getNextAvailableDataSector());
    if (MessageBox(parent != nullptr ? parent->hwnd() : 0, appString(kActivateQuestion).c_str(),
                   appString(kWarningCaption).c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return failWith(message, kActivateAborted);
    {
        CriticalSection section;
        if (drive->ioctlSwitchHistoryMark(0, mark) != eScsiSuccess)
            return failWith(message, kSwitchFailed);
        if (drive->ioctlWriteHistoryMark(kActiveMark, 0, 0, 0, 0) != eScsiSuccess)
            return failWith(message, kWriteFailed);
    }
    drive->ioctlSetWriteProtection(wp & ~kOlderMarkMounted);
    return 1;
}

uint16_t AppTavikDrive::historyWriteUser(char* message, uint16_t userType)
{
    uint8_t wp = 0;
    CartridgeState state;
    if (writableState(message, kNotMounted, kRefusedProtection, wp, state) == 0)
        return 0;
    // A user mark belongs to the newest state only; with an older one mounted it is refused even
    // if bit 0 is clear.
    if (state.current != state.last)
        return failWith(message, kOlderMounted);
    {
        CriticalSection section;
        if (drive->ioctlWriteHistoryMark(kUserMark, 0, 0, userType, 0) != eScsiSuccess)
            return failWith(message, kWriteFailed);
    }
    drive->ioctlSetWriteProtection(wp & ~kOlderMarkMounted);
    return 1;
}

void AppTavikDrive::historySelect(zWindow* parent, StatusLine* statusLine)
{
    HistoryDlg dialog(parent, eHistoryTemplate, drive);
    dialog.modal();
    if (parent != nullptr)
        UpdateWindow(parent->hwnd());
    if (dialog.isCancelled() != 0) {
        setStatusString(statusLine, kSelectAborted);
        return;
    }
    char message[eOpticalMessageSize];
    // On a 0 result message already holds the failure text; otherwise the success text goes in, so
    // it is filled on both paths before it is shown.
    if (historySelectCheckpoint(message, dialog.getSelectedHistoryMark()) != 0)
        sayMessage(message, kSelected);
    else
        MessageBeep(MB_ICONHAND);
    setStatusText(statusLine, message);
}

uint16_t AppTavikDrive::historyLastHMark(StatusLine* statusLine)
{
    char message[eOpticalMessageSize];
    if (historyLast(message) != 0)
        sayMessage(message, kLastDone);
    setStatusText(statusLine, message);
    return 1;
}

uint16_t AppTavikDrive::historyWriteNewHMark(zWindow* parent, StatusLine* statusLine)
{
    char message[eOpticalMessageSize];
    if (historyNew(parent, message) != 0)
        sayMessage(message, kBlanked);
    setStatusText(statusLine, message);
    return 1;
}

uint16_t AppTavikDrive::historyActivateHMark(zWindow* parent, StatusLine* statusLine)
{
    char message[eOpticalMessageSize];
    showWaitCursor(true);
    const uint16_t result = historyActivate(parent, message);
    showWaitCursor(false);
    if (result != 0)
        sayMessage(message, kActivated);
    else
        MessageBeep(MB_ICONHAND);
    setStatusText(statusLine, message);
    return 1;
}

uint16_t AppTavikDrive::historyWriteUserHMark(zWindow* parent, StatusLine* statusLine)
{
    HistoryUserDlg dialog(parent, eHistoryUserTemplate);
    dialog.modal();
    if (parent != nullptr)
        UpdateWindow(parent->hwnd());
    if (dialog.dialogCancelled() != 0) {
        setStatusString(statusLine, kUserAborted);
        return 1;
    }
    char message[eOpticalMessageSize];
    showWaitCursor(true);
    // The dialog object outlives its modal run, so the chosen type can still be read here;
    // historyWriteUser passes it on to the mark write.
    const uint16_t result = historyWriteUser(message, dialog.getUserType());
    showWaitCursor(false);
    if (result != 0)
        sayMessage(message, kUserWritten);
    else
        MessageBeep(MB_ICONHAND);
    setStatusText(statusLine, message);
    return 1;
}
