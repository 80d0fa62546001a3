// WORM repair: a cartridge whose current history mark names a next available data sector
// that is already written gets a repair mark naming the first really blank sector after it,
// found sector by sector (slow) or by bisection toward the current mark (quick).
#include <cctype>
#include <cstdio>

#include "platform/zapp/app.h"
#include "platform/zapp/window.h"
#include "tools/app_strings.h"
#include "tools/optical/app_tavik_drive.h"
#include "tools/optical/optical_messages.h"
#include "tools/status_text.h"
#include "tools/system_helpers.h"

namespace {

constexpr uint16_t kMediaMountFailed = 13552;
constexpr uint16_t kIoctlFailed = 13582;
constexpr uint16_t kNotRequired = 13583;
constexpr uint16_t kFull = 13586;
constexpr uint16_t kNotCorrected = 13588;
constexpr uint16_t kRepaired = 13589;
constexpr uint16_t kNotReady = 13595;
constexpr uint16_t kUnexpectedMark = 13750;
constexpr uint16_t kMarkAreaError = 13751;
constexpr uint16_t kOwnDrive = 13752;
constexpr uint16_t kUnidentified = 13753;
constexpr uint16_t kUnmountable = 13754;
constexpr uint16_t kRewritable = 13755;
constexpr uint16_t kUnlockable = 13756;
constexpr uint16_t kSecondary = 13757;
constexpr uint16_t kUnflushable = 13758;
constexpr uint16_t kSoftwareProtected = 13759;
constexpr uint16_t kHardwareProtected = 13760;
constexpr uint16_t kMediaFull = 13761;
constexpr uint16_t kAlmostFullQuestion = 13762;
constexpr uint16_t kAborted = 13763;
constexpr uint16_t kNoSpace = 13764;
constexpr uint16_t kMarkNotWritten = 13765;
constexpr uint16_t kWarningCaption = 13766;
constexpr uint16_t kFixQuestion = 13767;
constexpr uint16_t kAbortQuestion = 13768;
constexpr uint16_t kRunning = 13769;

// Counts below this limit also fit the 16-bit count of repairOperation.
constexpr uint32_t kLongestSearch = 30720;
constexpr uint32_t kLeastRoom = 16;
// The SCSI sense key BLANK CHECK: the read failed because the sector is unwritten.
constexpr uint8_t kBlankCheck = 8;
constexpr uint8_t kRewritableBit = 0x08;
constexpr uint8_t kLockMode = 3;
constexpr uint8_t kRepairMark = 6;
constexpr uint8_t kFullProtection = 4;
// Below this many copies of the FAT's need, the room left counts as nearly full.
constexpr uint64_t kComfortableFatCopies = 2;

}  // namespace

// Keeps a repair from running off the cartridge it is to change: repairPreamble passes the drive
// letter of the program's own path.
uint16_t AppTavikDrive::destinationOnSource(char driveLetter)
{
    TavikDriverStatus status;
    drive->ioctlDriverStatus(status);
    const int8_t start = static_cast<int8_t>(status.getStartingDriveLetter());
    const int8_t end = static_cast<int8_t>(status.getStartingDriveLetter() + status.getMaxPartitionsAllowed());
    const int8_t letter = static_cast<int8_t>(std::toupper(static_cast<unsigned char>(driveLetter)));
    return start <= letter && letter <= end ? 1 : 0;
}

uint16_t AppTavikDrive::repairQueryAbort(zWindow* parent)
{
    return queryAbort(parent, appString(kWarningCaption).c_str(), appString(kAbortQuestion).c_str());
}

// Runs the checks that need no search and ends with the drive locked and flushed. lockFlags and
// writeProtect are filled only near the end, so they mean nothing after an earlier refusal.
uint16_t AppTavikDrive::repairPreamble(char* message, uint8_t& lockFlags, uint8_t& writeProtect)
{
    char path[260] = {};
    GetModuleFileName(zApp::resourceInstance(), path, sizeof path);
    if (destinationOnSource(path[0]) != 0)
        return failWith(message, kOwnDrive);
    if (drive->isDriveReady() != eScsiSuccess)
        return failWith(message, kNotReady);
    if (drive->ioctlDriveConfigure() != eScsiSuccess)
        return failWith(message, kUnidentified);
    if (drive->ioctlConditionalCartridgeMount() != eScsiSuccess)
        return failWith(message, kUnmountable);
    TavikDriverStatus status;
    if (drive->ioctlDriverStatus(status) != eScsiSuccess)
        return failWith(message, kIoctlFailed);
    // This bit alone decides here, so media with both 0x08 and 0x40 set are refused too.
    if ((status.getDriveParameters() & kRewritableBit) != 0)
        return failWith(message, kRewritable);
    if (status.getNumberOfPartitionsOnCartridge() > 1 &&
        static_cast<uint8_t>(drive->getDriveLetter()) != status.getStartingDriveLetter())
        return failWith(message, kSecondary);
    // Read before the lock mode changes, so that repairWorm can put the old state back.
    lockFlags = status.getDriveLockFlags();
    writeProtect = status.getWriteProtectFlags();
    if (drive->ioctlSetLockMode(kLockMode) != eScsiSuccess)
        return failWith(message, kUnlockable);
    if (drive->ioctlFlushDriverBuffers() != eScsiSuccess)
        return failWith(message, kUnflushable);
    return 1;
}

uint16_t AppTavikDrive::repairCheckWriteProtection(zWindow* parent, char* message, uint8_t writeProtect)
{
    if ((writeProtect & 0x80) != 0)
        return failWith(message, kHardwareProtected);
    if ((writeProtect & 0x01) != 0)
        return failWith(message, kSoftwareProtected);
    return repairVerifyRoomForFat(parent, message);
}

// Makes sure the free sectors can take a FAT plus a fifth. With the mark at 10000 and next at
// 9001, 1000 sectors of 1024 bytes are free. A FAT of 200 sectors of 512 bytes needs 102400 +
// 20480 = 122880 bytes, and the user is asked only when less than twice that, 245760, is free.
uint16_t AppTavikDrive::repairVerifyRoomForFat(zWindow* parent, char* message)
{
    TavikDriverStatus status;
    TavikHistoryMark mark;
    TavikParametersRecord parameters;
    if (drive->ioctlDriverStatus(status) != eScsiSuccess || !status.getCurrentHistoryMark(mark) ||
        drive->ioctlGetCurrentParametersRecord(parameters) != eScsiSuccess)
        return failWith(message, kIoctlFailed);
    const uint64_t markSector = status.getCurrentHistoryMarkSector();
    const uint64_t next = mark.getNextAvailableDataSector();
    // Tested before the subtraction below, which would wrap for unsigned values.
    if (markSector < next)
        return failWith(message, kMediaFull);
    const uint64_t freeBytes = (markSector - (next - 1)) * parameters.getPhysicalSectorSize();
    const uint64_t fatBytes = uint64_t{parameters.getLogicalSectorsInFat()} * parameters.getLogicalSectorSize();
    const uint64_t need = fatBytes + fatBytes / 5;
    if (freeBytes < need)
        return failWith(message, kMediaFull);
    if (freeBytes >= kComfortableFatCopies * need)
        return 1;
    const std::string question = appFormat(kAlmostFullQuestion, static_cast<unsigned long>(freeBytes));
    showWaitCursor(false);
    if (MessageBox(parent != nullptr ? parent->hwnd() : 0, question.c_str(), appString(kWarningCaption).c_str(),
                   MB_YESNO | MB_ICONQUESTION) != IDYES)
        return failWith(message, kAborted);
    // Set only on the way to success, so a refusal leaves the protection unchanged and repairWorm
    // then restores just the lock.
    drive->ioctlSetWriteProtection(kFullProtection);
    return 1;
}

// Returns 0 also when there is nothing to repair, which is the case when the next sector reads as
// blank. After a 1, next names a sector that is not blank, the starting point both searches rely
// on.
uint16_t AppTavikDrive::repairIsRequired(char* message, uint32_t& next, uint16_t& sectorSize)
{
    TavikHistoryMark mark;
    TavikParametersRecord parameters;
    if (drive->ioctlGetCurrentHistoryMark(mark) != eScsiSuccess ||
        drive->ioctlGetCurrentParametersRecord(parameters) != eScsiSuccess)
        return failWith(message, kIoctlFailed);
    next = mark.getNextAvailableDataSector();
    sectorSize = parameters.getPhysicalSectorSize();
    ScsiData buffer(sectorSize, eConventionalMemory);
    uint8_t key = 0;
    if (readRelative(next, buffer, key) == 0 && key == kBlankCheck)
        return failWith(message, kNotRequired);
    return 1;
}

// Steps up from next, which is already known not to be blank. From 5000 with the first blank at
// 5003 it ends with count 3 and next 5003. A read that fails for another reason counts as written.
// A count of 30720 is refused even if that last sector is blank.
uint16_t AppTavikDrive::repairLinearSearch(zWindow* parent, char* message, uint16_t sectorSize, uint32_t& count,
                                           uint32_t& next)
{
    ScsiData buffer(sectorSize, eConventionalMemory);
    count = 0;
    bool written = true;
    while (written && count < kLongestSearch) {
        if (repairQueryAbort(parent) != 0)
            return failWith(message, kAborted);
        ++count;
        ++next;
        uint8_t key = 0;
        written = readRelative(next, buffer, key) != 0 || key != kBlankCheck;
    }
    if (count >= kLongestSearch)
        return failWith(message, kNotCorrected);
    return 1;
}

// Bisects between lo, a written sector, and hi, a blank one just below the current mark. With lo
// 100, hi 108 and the first blank at 103 it tries 104, 102 and 103, then stops because the middle
// equals lo. The result is the first blank only if the written sectors form one unbroken run from
// lo.
uint16_t AppTavikDrive::repairBinarySearch(zWindow* parent, char* message, uint16_t sectorSize, uint32_t& count,
                                           uint32_t& next)
{
    TavikDriverStatus status;
    if (drive->ioctlDriverStatus(status) != eScsiSuccess)
        return failWith(message, kIoctlFailed);
    ScsiData buffer(sectorSize, eConventionalMemory);
    uint32_t lo = next;
    uint32_t hi = status.getCurrentHistoryMarkSector() - 1;
    uint8_t key = 0;
    // The bisection needs a blank upper end. A readable sector here and one that fails for another
    // reason get different messages.
    if (readRelative(hi, buffer, key) != 0)
        return failWith(message, kUnexpectedMark);
    if (key != kBlankCheck)
        return failWith(message, kMarkAreaError);
    for (;;) {
        // The 64-bit sum cannot overflow before it is halved.
        next = static_cast<uint32_t>((static_cast<uint64_t>(lo) + hi) / 2);
        if (next == lo || next == hi)
            break;
        if (repairQueryAbort(parent) != 0)
            return failWith(message, kAborted);
        const bool written = readRelative(next, buffer, key) != 0 || key != kBlankCheck;
        (written ? lo : hi) = next;
    }
    // hi starts below lo when next is the mark's own sector; the scan that follows needs them in
    // rising order.
    if (lo > hi)
        std::swap(lo, hi);
    next = lo;
    bool blank = false;
    // Settles the exact sector after the bisection. Readable sectors are passed over; the first
    // that fails must fail as blank, otherwise the cartridge is reported full.
    for (; next <= hi + 1; ++next)
        if (readRelative(next, buffer, key) == 0) {
            blank = key == kBlankCheck;
            break;
        }
    if (!blank)
        return failWith(message, kFull);
    TavikHistoryMark mark;
    status.getCurrentHistoryMark(mark);
    count = next - mark.getNextAvailableDataSector();
    return 1;
}

uint16_t AppTavikDrive::repairOperation(char* message, uint16_t count, uint32_t next)
{
    if (count >= kLongestSearch)
        return failWith(message, kNotCorrected);
    TavikDriverStatus status;
    if (drive->ioctlDriverStatus(status) != eScsiSuccess)
        return failWith(message, kIoctlFailed);
    const uint32_t below = status.getCurrentHistoryMarkSector() - 1;
    // The first test keeps the unsigned subtraction from wrapping. With below at 9999, a next of
    // 9983 leaves 16 and passes, while 9984 leaves 15 and is refused.
    if (below < next || below - next < kLeastRoom)
        return failWith(message, kNoSpace);
    {
        // The new address and the mark that records it belong together, so no other task may run
        // in between. Leaving the scope ends the section on the failing returns as well.
        CriticalSection section;
        // next is relative, and the call takes it with the format area's base added: 5003 and a
        // base of 64 give 5067.
        if (drive->ioctlSetNextAvailableDataSector(next + status.getFormatAreaBaseSector()) != eScsiSuccess)
            return failWith(message, kIoctlFailed);
        if (drive->ioctlWriteHistoryMark(kRepairMark, 0, 0, 0, 0) != eScsiSuccess)
            return failWith(message, kMarkNotWritten);
    }
    // A failure here is reported as such although the repair mark is already written.
    if (drive->ioctlForceCartridgeMount() != eScsiSuccess)
        return failWith(message, kMediaMountFailed);
    sayMessage(message, kRepaired);
    return 1;
}

// Runs the checks, the search, the question and the write in that order, so no repair mark is
// written before the user agrees. Once the preamble has succeeded, each way out puts the old lock
// mode back.
void AppTavikDrive::repairWorm(zWindow* parent, StatusLine* statusLine, unsigned short quick)
{
    setStatusString(statusLine, kRunning);
    char message[eOpticalMessageSize];
    uint8_t lock = 0, wp = 0;
    const auto refuse = [&] {
        setStatusText(statusLine, message);
        MessageBeep(MB_ICONASTERISK);
    };
    if (repairPreamble(message, lock, wp) == 0) {
        refuse();
        return;
    }
    const auto restore = [&] {
        drive->ioctlSetLockMode(lock);
        drive->ioctlSetWriteProtection(wp);
    };
    if (repairCheckWriteProtection(parent, message, wp) == 0) {
        drive->ioctlSetLockMode(lock);
        refuse();
        return;
    }
    uint32_t next = 0, count = 0;
    uint16_t sectorSize = 0;
    if (repairIsRequired(message, next, sectorSize) == 0) {
        restore();
        refuse();
        return;
    }
    showWaitCursor(true);
    const uint16_t found = quick != 0 ? repairBinarySearch(parent, message, sectorSize, count, next)
                                      : repairLinearSearch(parent, message, sectorSize, count, next);
    showWaitCursor(false);
    if (found == 0) {
        restore();
        refuse();
        return;
    }
    // A count of 3 with sectors of 1024 bytes asks about 3072 bytes.
    const std::string question = appFormat(kFixQuestion, static_cast<unsigned long>(count * sectorSize));
    if (MessageBox(parent != nullptr ? parent->hwnd() : 0, question.c_str(), appString(kWarningCaption).c_str(),
                   MB_YESNO | MB_ICONQUESTION) != IDYES) {
        restore();
        setStatusString(statusLine, kAborted);
        return;
    }
    showWaitCursor(true);
    // A discrepancy too long for the repair is refused before its count is cut to 16 bits.
    const uint16_t repaired = count >= kLongestSearch ? failWith(message, kNotCorrected)
                                                      : repairOperation(message, static_cast<uint16_t>(count), next);
    if (repaired == 0)
        MessageBeep(MB_ICONASTERISK);
    showWaitCursor(false);
    restore();
    // message is filled on success and on failure, so one call serves both.
    setStatusText(statusLine, message);
}
