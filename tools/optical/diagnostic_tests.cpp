// The diagnostic tests of the optical drive: capacity, the drive's self test, seeks, reads
// of written sectors, and a write/read of one sector of a write-once cartridge.
#include <cstring>
#include <vector>

#include "platform/win/windows.h"
#include "tools/optical/app_tavik_drive.h"
#include "tools/optical/diagnostic_random.h"
#include "tools/self_test.h"

namespace {

constexpr uint8_t kIllegalRequest = 5;
constexpr uint8_t kBlankCheck = 8;
constexpr uint8_t kMediumError = 3;
constexpr uint8_t kRecoveredError = 1;

constexpr uint8_t kRewritableBit = 0x08;

// A 6-byte seek carries a 21-bit sector number, so sector 0x200000 and above must use the 10-byte
// form.
constexpr uint32_t kLongestSeek6 = 0x1FFFFF;
constexpr int kRandomSectors = 10;
// Tries per stride in findWrittenSector, and also the factor by which its second stride is longer
// than its first.
constexpr int kSearchTries = 20;
constexpr uint32_t kBackwardStart = 512;
constexpr uint32_t kLaterStart = 4096;

// Reasons of a failed write test.
constexpr uint32_t kRewritableMedia = 1;
constexpr uint32_t kWriteProtected = 2;
constexpr uint32_t kSectorZero = 3;
constexpr uint32_t kBeyondMaximum = 4;
constexpr uint32_t kBeyondLast = 5;
constexpr uint32_t kNotBlank = 6;
constexpr uint32_t kMiscompare = 7;

// The key is the low nibble of sense byte 2; the high bits are flags and would spoil a comparison
// if they were kept.
uint8_t senseKey(const ScsiSenseData& sense) { return sense.getByte(2) & 0x0F; }

bool isAny(uint8_t value, std::initializer_list<uint8_t> values)
{
    for (uint8_t v : values)
        if (v == value)
            return true;
    return false;
}

bool validSectorSize(uint32_t size) { return size == 512 || size == 1024 || size == 2048; }

// READ(10) of one block into `buffer`: the library hands read data back only into views of
// real-mode memory, so the command gets a view on the buffer's own bytes.
uint16_t readBlock(ScsiTavikDrive& drive, uint32_t sector, ScsiData& buffer, uint32_t length, ScsiSenseData& sense)
{
    // A view longer than the buffer would let the read run past its end. No command is sent here,
    // so the sense record keeps what it held before.
    if (length > buffer.getLength())
        return 0;
    ScsiReadCdb read(10, sector, 1, 0, 0, 0, drive.getScsiLun(), 0);
    ScsiData view(length, buffer.getRealModeAddress(), eConventionalMemory);
    return drive.scsiRead(read, sense, view);
}

}  // namespace

uint16_t AppTavikDrive::testCapacity(IoctlErr& err)
{
    uint32_t last = 0, size = 0;
    // A successful request still fails the test when the sector size is not 512, 1024 or 2048. The
    // error record then carries no failed command, which the results dialog takes as its cue for
    // the sector size text.
    if (drive->ioctlReadCapacity(last, size) == eScsiSuccess && validSectorSize(size))
        return 1;
    drive->getLastIoctlError(err);
    return 0;
}

uint16_t AppTavikDrive::testInternalDiagnostics(IoctlErr& err, ScsiSenseData& sense)
{
    TavikDriverStatus status;
    if (drive->ioctlDriverStatus(status) != eScsiSuccess) {
        drive->getLastIoctlError(err);
        return 0;
    }
    // These drive types pass without a self test being sent, and the sense record is left
    // untouched.
    if (isAny(status.getTavikDriveType(), {9, 10, 12, 14, 28}))
        return 1;
    const uint16_t result = sendSelfTest(*drive, sense);
    if (result == eScsiSuccess)
        return 1;
    drive->getLastIoctlError(err);
    return 0;
}

// Seeks to the sector and then reads it, since the read shows whether the drive really reaches the
// place. An unwritten target is acceptable, so some error keys count as success depending on the
// drive type.
uint16_t AppTavikDrive::verifySeek(uint32_t sector, ScsiData& buffer, uint32_t length, ScsiSenseData& sense,
                                   IoctlErr& err)
{
    TavikDriverStatus status;
    if (drive->ioctlDriverStatus(status) != eScsiSuccess) {
        drive->getLastIoctlError(err);
        return 0;
    }
    const uint8_t type = status.getTavikDriveType();
    // Types 6, 16 and 20 get no seek command; the read alone decides for them.
    const bool seekless = isAny(type, {6, 16, 20});
    bool accepted = seekless;
    uint8_t seekKey = 0;
    if (!seekless) {
        ScsiSeekCdb cdb(sector <= kLongestSeek6 ? 6 : 10, sector, drive->getScsiLun(), 0);
        uint16_t result = drive->scsiSeek(cdb, sense);
        // A drive may reject the 6-byte form as an illegal request, so the same sector is tried
        // once more with the 10-byte form. Larger sectors went out in that form already and are
        // not repeated.
        if (result != eScsiSuccess && senseKey(sense) == kIllegalRequest && sector <= kLongestSeek6) {
            ScsiSeekCdb longer(10, sector, drive->getScsiLun(), 0);
            result = drive->scsiSeek(longer, sense);
        }
        // Zero stands for a successful seek, because the type 18 rule below compares this key with
        // that of the read.
        seekKey = result == eScsiSuccess ? 0 : senseKey(sense);
        if (type == 15)
            accepted = result == eScsiSuccess || seekKey == kBlankCheck;
        else if (type == 18)
            accepted = result == eScsiSuccess || seekKey == kBlankCheck || seekKey == kMediumError;
        else
            accepted = result == eScsiSuccess;
    }
    uint16_t readAccepted = 0;
    if (accepted) {
        const uint16_t result = readBlock(*drive, sector, buffer, length, sense);
        const uint8_t key = result == eScsiSuccess ? 0 : senseKey(sense);
        if (result == eScsiSuccess)
            readAccepted = 1;
        else if (seekless)
            readAccepted = key == kBlankCheck || key == kMediumError;
        else if (type == 18)
            readAccepted = key == seekKey;
        else
            readAccepted = key == kBlankCheck;
    }
    Yield();
    return readAccepted;
}

uint16_t AppTavikDrive::testSeeks(IoctlErr& err, ScsiSenseData& sense, uint32_t& sector)
{
    uint32_t last = 0, size = 0;
    if (drive->ioctlReadCapacity(last, size) != eScsiSuccess) {
        drive->getLastIoctlError(err);
        return 0;
    }
    uint32_t table[kRandomSectors];
    for (uint32_t& t : table) {
        const uint32_t r = static_cast<uint32_t>(diagnosticRandom());
        // The random number is scaled to the capacity without leaving 32 bits. Above 32767 the
        // division comes first: last 100000 gives a factor of 3 and targets up to 98301. For
        // smaller values it would yield 0 or 1, so the product is formed first: last 1000 and r
        // 16384 give 500.
        t = last > 32767 ? r * (last / 32767) : r * last / 32767;
    }
    ScsiData buffer(size, eConventionalMemory);
    // The first, last and middle sectors come before the ten random ones. The loop stops at the
    // first failure, so the caller's sector then names the target that failed.
    std::vector<uint32_t> order = {0, last, last / 2};
    order.insert(order.end(), table, table + kRandomSectors);
    uint16_t result = 1;
    for (uint32_t s : order) {
        sector = s;
        result = verifySeek(s, buffer, size, sense, err);
        if (result == 0)
            break;
    }
    if (result == 0)
        drive->getLastIoctlError(err);
    return result;
}

// Every read error counts as not written, whether the sector is blank or damaged. The sense record
// keeps the cause, and testWrite looks at it to tell the two apart.
uint16_t AppTavikDrive::isSectorWritten(uint32_t sector, ScsiData& buffer, uint32_t length, ScsiSenseData& sense)
{
    return readBlock(*drive, sector, buffer, length, sense) == eScsiSuccess ? 1 : 0;
}

uint16_t AppTavikDrive::findWrittenSector(uint32_t start, int32_t step, uint32_t& found, ScsiData& buffer,
                                          uint32_t length, ScsiSenseData& sense)
{
    // A dense search comes first, then a wide one from the same start. With start 0 and step 1 it
    // reads 0 to 19, then 0, 20, 40 up to 380; with start 512 and step -1 it reads 512 down to
    // 493, then 512, 492 down to 132.
    for (int32_t stride : {step, step * kSearchTries})
        for (int i = 0; i < kSearchTries; ++i) {
            // A negative offset becomes a large unsigned number, and the wrapping addition then
            // moves the sector backwards.
            const uint32_t sector = start + static_cast<uint32_t>(static_cast<int64_t>(stride) * i);
            if (isSectorWritten(sector, buffer, length, sense) != 0) {
                found = sector;
                return 1;
            }
        }
    return 0;
}

uint16_t AppTavikDrive::testReads(IoctlErr& err, ScsiSenseData& sense, uint16_t& noWrittenSector)
{
    uint32_t last = 0, size = 0;
    if (drive->ioctlReadCapacity(last, size) != eScsiSuccess) {
        drive->getLastIoctlError(err);
        return 0;
    }
    // The first three buffers keep the data found by the searches, one each; the fourth takes the
    // second reading for the comparison.
    ScsiData a(size, eConventionalMemory), b(size, eConventionalMemory), c(size, eConventionalMemory),
        d(size, eConventionalMemory);
    noWrittenSector = 0;
    struct Search {
        uint32_t start;
        int32_t step;
        ScsiData* buffer;
        uint16_t found = 0;
        uint32_t sector = 0;
    };
    Search searches[] = {{0, 1, &a}, {last, -1, &b}, {kBackwardStart, -1, &c}};
    for (Search& s : searches)
        s.found = findWrittenSector(s.start, s.step, s.sector, *s.buffer, size, sense);
    const auto anyFound = [&] { return searches[0].found || searches[1].found || searches[2].found; };
    // The fallback reuses the first search's slot and buffer, so the comparison below needs no
    // special case for it.
    for (int again = 0; again < 2 && !anyFound(); ++again)
        searches[0].found = findWrittenSector(kLaterStart, 1, searches[0].sector, a, size, sense);
    if (!anyFound()) {
        // Tells the caller that there was nothing to compare, as opposed to a sector that failed
        // its second reading.
        noWrittenSector = 1;
        drive->getLastIoctlError(err);
        return 0;
    }
    for (const Search& s : searches) {
        if (!s.found)
            continue;
        // A found sector must be readable again and return identical bytes. One mismatch fails the
        // test even if the other sectors agree.
        if (isSectorWritten(s.sector, d, size, sense) == 0 || std::memcmp(d.getDataPointer(), s.buffer->getDataPointer(), size) != 0) {
            drive->getLastIoctlError(err);
            return 0;
        }
    }
    return 1;
}

uint16_t AppTavikDrive::testWrite(IoctlErr& err, ScsiSenseData& sense, uint32_t& reason)
{
    reason = 0;
    // Reason 0 means that a command failed and that the error or sense record has the details; the
    // other reasons are refusals or a miscompare found by this test itself.
    const auto fail = [&](uint32_t why) {
        reason = why;
        drive->getLastIoctlError(err);
        return uint16_t{0};
    };
    uint32_t last = 0, size = 0;
    if (drive->ioctlReadCapacity(last, size) != eScsiSuccess)
        return fail(0);
    ScsiData buffer(size, eConventionalMemory);
    drive->ioctlForceCartridgeMount();
    TavikDriverStatus status;
    if (drive->ioctlDriverStatus(status) != eScsiSuccess)
        return fail(0);
    if ((status.getDriveParameters() & kRewritableBit) != 0)
        return fail(kRewritableMedia);
    // Flag 0x04 alone does not stop the test: 0x04 passes, while 0x01 or 0x05 is refused.
    if ((status.getWriteProtectFlags() & ~0x04) != 0)
        return fail(kWriteProtected);
    uint32_t next = 0, maximum = 0;
    if (drive->ioctlGetLbaInfo(next, maximum) != eScsiSuccess)
        return fail(0);
    if (next == 0)
        return fail(kSectorZero);
    // Equality is refused too, so the test does not write to the last sector of the cartridge.
    if (next >= last)
        return fail(kBeyondMaximum);
    if (next >= maximum)
        return fail(kBeyondLast);
    // The target has to be blank because a write-once sector cannot be written again; a successful
    // read therefore means failure here.
    if (isSectorWritten(next, buffer, size, sense) != 0)
        return fail(kNotBlank);
    // This is the sense of the read just above, so no other command may come between them. Types
    // 6, 16 and 20 are also taken as blank when they report a medium error.
    const uint8_t key = senseKey(sense);
    const bool blank = key == kBlankCheck || (key == kMediumError && isAny(status.getTavikDriveType(), {6, 16, 20}));
    if (!blank)
        return fail(kNotBlank);
    for (uint32_t i = 0; i < size; ++i)
        buffer.setByte(i, (i & 1) == 0 ? 0x55 : 0xAA);
    ScsiWriteCdb write(10, next, 1, 0, 0, 0, 0, drive->getScsiLun(), 0);
    const uint16_t written = drive->scsiWrite(write, sense, buffer);
    // A recovered error means that the drive completed the write after correcting a problem, so
    // the test goes on to read the data back.
    if (written != eScsiSuccess && senseKey(sense) != kRecoveredError)
        return fail(0);
    // Clears the pattern, so that a match below can only come from data the drive returned.
    std::memset(buffer.getDataPointer(), 0, size);
    if (isSectorWritten(next, buffer, size, sense) == 0) {
        // The sector has been used up even though it cannot be read back, so the next available
        // sector moves past it. The test has failed already, so these two results do not change
        // the outcome.
        drive->ioctlSetNextAvailableDataSector(next + 1);
        drive->ioctlFlushDriverBuffers();
        return fail(0);
    }
    for (uint32_t i = 0; i < size; ++i)
        if (buffer.getByte(i) != ((i & 1) == 0 ? 0x55 : 0xAA))
            return fail(kMiscompare);
    // The data matched, but the pass also needs the driver to record the sector as used and to
    // flush its buffers.
    if (drive->ioctlSetNextAvailableDataSector(next + 1) != eScsiSuccess || drive->ioctlFlushDriverBuffers() != eScsiSuccess)
        return fail(0);
    return 1;
}
