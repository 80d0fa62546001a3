// Formatting a cartridge: the optional low-level format and the high-level format through
// Kalmex, with the parameter block filled from the preferences, the drive and the dialogs,
// and a question before every step that cannot be undone.
#include <cstdio>

#include "platform/dlls/kalmex/kalmex.h"
#include "tools/app_state.h"
#include "tools/app_strings.h"
#include "tools/optical/app_tavik_drive.h"
#include "tools/optical/format_dialogs.h"
#include "tools/status_text.h"

namespace {

// Runs a complete cartridge format as one sequence of checks, questions and Kalmex calls. One
// KFormParams block carries the settings the whole way: formatDevice fills it from preferences and
// drive status, the settings dialog edits it, and the Kalmex calls work from it. Format keeps that
// block with the drive, parent window and status line for its helpers. A low-level format can run
// at two points, before and after the settings dialog, and the drive is queried again in between.
constexpr uint16_t kNotReady = 13595;
constexpr uint16_t kWriteProtected = 13596;
constexpr uint16_t kFormatDone = 13599;
constexpr uint16_t kFormatFailed = 13600;
constexpr uint16_t kHighLevelRunning = 13602;
constexpr uint16_t kWarningCaption = 13766;
constexpr uint16_t kChecking = 13785;
constexpr uint16_t kLowLevelRunning = 13786;
constexpr uint16_t kLowLevelDone = 13787;
constexpr uint16_t kLowLevelFailed = 13788;
constexpr uint16_t kAborted = 13789;
constexpr uint16_t kUndetermined = 13793;
constexpr uint16_t kLowLevelNotNeeded = 13794;
constexpr uint16_t kLowLevelQuestion = 13795;
constexpr uint16_t kNoRoom = 13823;
constexpr uint16_t kIncompatible = 13824;
constexpr uint16_t kTooLarge = 13825;
constexpr uint16_t kErrorCaption = 13889;
constexpr uint16_t kFixedQuestion = 13890;

constexpr uint16_t kModePreference = 0;
constexpr uint16_t kCartridgeFormatPreference = 240;
constexpr uint16_t kFatsPreference = 242;
constexpr uint16_t kFatSizePreference = 244;

constexpr uint8_t kRewritableBit = 0x08;
constexpr uint8_t kSmallFatDrive = 1;
constexpr uint8_t kSpecialDrive = 31;
constexpr uint32_t kSmallMediumSectors = 3000;
constexpr uint16_t kSmallFatCode = 3;
constexpr uint16_t kLargeFatCode = 5;
constexpr uint16_t kSpecialFatCode = 6;
constexpr uint8_t kDataProtect = 7;

// One format run: the block on the stack of formatDevice and the texts it shows.
class Format {
public:
    Format(ScsiTavikDrive& drive, zWindow* parent, StatusLine* status) : drive_(drive), parent_(parent), status_(status) {}

    void say(uint16_t id) const { setStatusString(status_, id); }
    HWND owner() const { return parent_ != nullptr ? parent_->hwnd() : 0; }
    int ask(uint16_t question) const
    {
        return MessageBox(owner(), appString(question).c_str(), appString(kWarningCaption).c_str(),
                          MB_YESNO | MB_ICONQUESTION);
    }
    void kalmexError(uint16_t code) const
    {
        char text[256];
        KFERRMSG(code, text, sizeof text);
        MessageBox(owner(), text, appString(kErrorCaption).c_str(), MB_OK | MB_ICONHAND);
    }
    bool ready() const
    {
        if (drive_.isDriveReady() == eScsiSuccess)
            return true;
        say(kNotReady);
        return false;
    }
    void repaint() const
    {
        if (parent_ != nullptr)
            UpdateWindow(parent_->hwnd());
    }
    // The low-level format after its question; false ends the operation.
    bool lowLevel(bool checkReady)
    {
        if (ask(kLowLevelQuestion) != IDYES) {
            say(kAborted);
            return false;
        }
        // The first call, right after the Kalmex check, skips this test; the one after the
        // settings dialog asks for it, since the cartridge may have been taken out meanwhile.
        if (checkReady && !ready())
            return false;
        say(kLowLevelRunning);
        showWaitCursor(true);
        const uint16_t result = KFDOLOWFORMAT(owner(), &block);
        showWaitCursor(false);
        if (result != 0) {
            say(kLowLevelFailed);
            kalmexError(result);
            return false;
        }
        say(kLowLevelDone);
        // The flag is cleared once the work is done, so the second test of it in formatDevice
        // starts another low-level format only if the settings dialog has set it again.
        block.setLowLevelFormat(0);
        return true;
    }

    KFormParams block;
    ScsiTavikDrive& drive_;
    zWindow* parent_;
    StatusLine* status_;
};

}  // namespace

void AppTavikDrive::formatDevice(zWindow* parent, StatusLine* statusLine)
{
    Format run(*drive, parent, statusLine);
    KFormParams& block = run.block;
    showWaitCursor(true);
    drive->ioctlDriveConfigure();
    showWaitCursor(false);
    TavikDriverStatus status;
    drive->ioctlDriverStatus(status);

    block.setDriveLetter(drive->getDriveLetter());
    uint16_t fatCode = gAppPreferences.getWord(kFatSizePreference) != 0 ? kLargeFatCode : kSmallFatCode;
    if (status.getTavikDriveType() == kSmallFatDrive)
        fatCode = kSmallFatCode;
    block.setFatSizeCode(fatCode);
    // For now this is the drive's upper limit, not a choice: the volume dialog lists counts up to
    // it, and the selected count replaces it later.
    block.setNumberOfVolumes(status.getMaxPartitionsAllowed());
    block.setDosMediaFormat(gAppPreferences.getWord(kCartridgeFormatPreference) == 1 ? 1 : 0);
    block.setTwoFats(gAppPreferences.getWord(kFatsPreference) == 2 ? 1 : 0);
    for (uint16_t i = 0; i < KFormParams::kLabels; ++i) {
        char label[KFormParams::kLabelLength];
        // The first label is VOLUME_0001 for i = 0: eleven characters, the length of a FAT volume
        // label, and still eleven up to i = 98.
        std::snprintf(label, sizeof label, "VOLUME_00%02u", i + 1u);
        block.setVolumeLabel(i, label);
    }

    if (fixedMedia != 0 &&
        MessageBox(run.owner(), appString(kFixedQuestion).c_str(), appString(kWarningCaption).c_str(),
                   MB_YESNO | MB_ICONQUESTION) != IDYES) {
        run.say(kAborted);
        return;
    }

    run.say(kChecking);
    showWaitCursor(true);
    // Zero means no low-level format is needed, and the three named codes end the run. Any other
    // result requests one, which lowLevel still puts to the user before it starts.
    const uint16_t check = KFCHECKLOWFORMAT(&block);
    showWaitCursor(false);
    switch (check) {
    case 0: run.say(kLowLevelNotNeeded); break;
    case kKalmexIncompatible: run.say(kIncompatible); return;
    case kKalmexNoRoom: run.say(kNoRoom); return;
    case kKalmexTooLarge: run.say(kTooLarge); return;
    default:
        run.say(kUndetermined);
        block.setLowLevelFormat(1);
        break;
    }
    if (block.getLowLevelFormat() != 0 && !run.lowLevel(false))
        return;

    showWaitCursor(true);
    // Configuring again and rereading the status replaces what was read before the low-level
    // format; the media tests below must see the cartridge as it is now.
    const uint16_t configured = drive->ioctlDriveConfigure();
    showWaitCursor(false);
    if (configured != eScsiSuccess) {
        run.say(kNotReady);
        return;
    }
    drive->ioctlDriverStatus(status);
    const bool writeOnce = (status.getDriveParameters() & kRewritableBit) == 0;
    const bool special = status.getTavikDriveType() == kSpecialDrive;
    // These drives take a fixed layout in place of the preferences. last is the highest sector
    // address, so 2999, a medium of 3000 sectors, still counts as small and 3000 does not.
    if (special) {
        uint32_t last = 0, size = 0;
        drive->ioctlReadCapacity(last, size);
        block.setFatSizeCode(kSpecialFatCode);
        block.setNumberOfVolumes(1);
        block.setDosMediaFormat(1);
        block.setTwoFats(1);
        block.setSmallMedium(last < kSmallMediumSectors ? 1 : 0);
    }
    // This has to follow the special case: a write-once cartridge in such a drive loses the DOS
    // format and second FAT just set, but keeps the single volume and FAT code 6.
    if (writeOnce) {
        block.setDosMediaFormat(0);
        block.setTwoFats(0);
        block.setSmallMedium(0);
        block.setZeroMedia(0);
    }
    if (!writeOnce && !special && gAppPreferences.getWord(kModePreference) != 0) {
        FormatSelectDlg select(parent, eFormatSelectTemplate, &block);
        select.initialize();
        select.modal();
        run.repaint();
    }
    // A DOS format gets one volume, so a limit of 4 becomes 1 here, which also skips the volume
    // dialog. The test has to wait for the settings dialog, which can still change the format.
    if (block.getNumberOfVolumes() > 1 && block.getDosMediaFormat() != 0)
        block.setNumberOfVolumes(1);
    if (block.getLowLevelFormat() != 0 && !run.lowLevel(true))
        return;

    if (!special && block.getNumberOfVolumes() != 1 && block.getDosMediaFormat() == 0) {
        if (!run.ready())
            return;
        FormatVolumeDlg volumes(parent, eFormatVolumeTemplate, &block);
        volumes.initialize();
        volumes.modal();
        run.repaint();
        if (volumes.isCancelled() != 0) {
            run.say(kAborted);
            return;
        }
        // The count is at least 1 here, because the dialog turns a selection of 0 into a cancel.
        block.setNumberOfVolumes(volumes.getSelection());
    }

    if (!run.ready())
        return;
    {
        FormatConfirmDlg confirm(parent, eFormatConfirmTemplate, &block, drive);
        confirm.initialize();
        confirm.modal();
        run.repaint();
        if (confirm.isCancelled() != 0) {
            run.say(kAborted);
            return;
        }
    }

    // This is the last stop before data is lost: the cartridge could have been removed while the
    // confirmation was open.
    if (!run.ready())
        return;
    run.say(kHighLevelRunning);
    showWaitCursor(true);
    const uint16_t result = KFORMAT(run.owner(), &block);
    showWaitCursor(false);
    if (result == 0) {
        run.say(kFormatDone);
        return;
    }
    // The status supplies the last SCSI error. Sense key 7, data protect, gets its own text; other
    // keys are shown with command and code.
    drive->ioctlDriverStatus(status);
    uint16_t command = 0;
    uint8_t key = 0, code = 0;
    status.getLastScsiError(command, key, code);
    if (key == kDataProtect)
        run.say(kWriteProtected);
    else
        setStatusText(statusLine, appFormat(kFormatFailed, command, key, code).c_str());
    run.kalmexError(result);
}
