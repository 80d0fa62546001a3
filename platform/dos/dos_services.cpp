/*
 * Answers the INT 21h calls about drives and the DOS version, and the INT 11h equipment word. The
 * handlers take most facts from the drive table; the setters at the end store overrides in one
 * shared state, which the handlers read at each call. A handler returns true when it has answered,
 * even with a failure code, and false to leave the call to others.
 */
#include "platform/dos/dos_services.h"

#include <array>

#include "platform/dos/arena.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_version.h"
#include "platform/dos/interrupts.h"
#include "platform/dos/le_bytes.h"

namespace dos {

namespace {

// Settings that outlast a single call. Parameters are indexed by drive number, 0 for A:, and a
// zero FAT count or highest cluster means that function 32h works the value out. A negative floppy
// count means counting the mounted drives.
struct ServiceState {
    std::array<DriveParameters, 26> parameters{};
    int floppies = -1;
    uint64_t dpbArena = 0;   // the serial of the arena the block below lies in
    uint16_t dpbSegment = 0;
};

ServiceState& state()
{
    static ServiceState s;
    return s;
}

// The one block in conventional memory that function 32h points callers to, as DOS
// keeps its blocks in its own memory; made again when a test replaced the arena.
uint16_t dpbSegment()
{
    ServiceState& s = state();
    // A segment from a replaced arena means nothing in the new one, so the serial is compared as
    // well. After a failed allocation the segment is 0 and the next call tries again.
    if (s.dpbArena != arena().serial() || s.dpbSegment == 0) {
        s.dpbArena = arena().serial();
        s.dpbSegment = arena().allocate(kDpbSize);
    }
    return s.dpbSegment;
}

bool driveParameterBlock(Registers& r)
{
    // DL counts from 1 for A: and 0 means the current drive, while the drive table counts from 0:
    // DL = 3 becomes 2, which is C:.
    const int number = r.dx & 0xFF ? (r.dx & 0xFF) - 1 : drives().currentDrive();
    const Drive* d = drives().drive(number);
    DiskFree space;
    const uint16_t segment = dpbSegment();
    uint8_t* block = segment == 0 ? nullptr : arena().atRealMode(makeRealMode(segment, 0), kDpbSize);
    if (d == nullptr || block == nullptr || !drives().diskFree(number, space)) {
        r.setAl(0xFF);
        return true;
    }
    const DriveParameters& fixed = state().parameters[static_cast<size_t>(number)];
    for (uint32_t i = 0; i < kDpbSize; ++i)
        block[i] = 0;
    block[0] = static_cast<uint8_t>(number);
    putLeWord(block + 2, space.bytesPerSector);
    // The block stores the sectors per cluster less one: 8 becomes 7.
    block[4] = static_cast<uint8_t>(space.sectorsPerCluster - 1);
    block[kDpbFatCount] = fixed.fatCount != 0 ? fixed.fatCount : d->kind == DriveKind::ramDisk ? 1 : 2;
    // Clusters are numbered from 2, so 100 of them end at 101. On a RAM disk the value stops at
    // FFFh, which 4094 clusters reach exactly. A value that was set takes precedence over both.
    const uint16_t highest = fixed.highestCluster != 0 ? fixed.highestCluster
                             : d->kind == DriveKind::ramDisk && space.totalClusters >= 0xFFE
                                 ? uint16_t{0xFFF}
                                 : static_cast<uint16_t>(space.totalClusters + 1);
    putLeWord(block + kDpbHighestCluster, highest);
    r.setAl(0);
    // The caller gets the block's address in DS:BX. The block is shared, so the next call for
    // another drive overwrites it.
    r.ds = segment;
    r.bx = 0;
    return true;
}

bool diskFreeCall(Registers& r)
{
    const int number = r.dx & 0xFF ? (r.dx & 0xFF) - 1 : drives().currentDrive();
    DiskFree space;
    if (!drives().diskFree(number, space)) {
        // Only AX tells of the failure; the other registers keep the caller's values.
        r.ax = 0xFFFF;
        return true;
    }
    r.ax = space.sectorsPerCluster;
    r.bx = space.availableClusters;
    r.cx = space.bytesPerSector;
    r.dx = space.totalClusters;
    return true;
}

bool dosCall(Registers& r)
{
    switch (r.ah()) {
    case 0x0E:
        drives().setCurrentDrive(r.dx & 0xFF);
        // The answer is 26 drive letters, however many drives are mounted.
        r.setAl(26);
        return true;
    case 0x19:
        r.setAl(static_cast<uint8_t>(drives().currentDrive()));
        return true;
    case 0x30: {
        // AL the major version, AH the minor; no OEM number or serial.
        const SystemVersions& v = systemVersions();
        r.ax = static_cast<uint16_t>(v.dosMinor << 8 | v.dosMajor);
        r.bx = 0;
        r.cx = 0;
        return true;
    }
    case 0x32:
        return driveParameterBlock(r);
    case 0x33:
        // AL = 05h: the boot drive (1 = A) in DL; the PC boots from C: when it has one.
        if (r.al() != 0x05)
            return false;
        // Only DL changes; DH is kept. Drive 2 of the table is C:, reported as 3.
        r.dx = static_cast<uint16_t>((r.dx & 0xFF00u) | (drives().drive(2) != nullptr ? 3 : 1));
        return true;
    case 0x36:
        return diskFreeCall(r);
    default:
        return false;
    }
}

bool equipmentWord(Registers& r)
{
    int floppies = state().floppies;
    // Without an override, A: and B: are counted if mounted. Two drives give 0041h: bit 0, and 1
    // in bits 6-7.
    if (floppies < 0)
        floppies = (drives().drive(0) != nullptr ? 1 : 0) + (drives().drive(1) != nullptr ? 1 : 0);
    // Bit 0: floppy drives present; bits 6-7: their number less one.
    r.ax = floppies == 0 ? 0 : static_cast<uint16_t>(0x0001 | ((floppies - 1) & 3) << 6);
    return true;
}

}  // namespace

void installDosServices(InterruptVectors& vectors)
{
    vectors.hook(0x21, dosCall);
    vectors.hook(0x11, equipmentWord);
}

void setDriveParameters(int number, const DriveParameters& parameters)
{
    // A number outside A: to Z: is ignored, as it would index past the array.
    if (number >= 0 && number < 26)
        state().parameters[static_cast<size_t>(number)] = parameters;
}

void setEquipmentFloppies(int count) { state().floppies = count; }

// A drive that is not mounted gives 0. CD-ROM drives share 4 with network drives, and kinds
// without a case of their own, RAM disks among them, count as 3.
unsigned windowsDriveType(int number)
{
    const Drive* d = drives().drive(number);
    if (d == nullptr)
        return 0;
    switch (d->kind) {
    case DriveKind::removable:
        return 2;
    case DriveKind::network:
    case DriveKind::cdrom:
        return 4;
    default:
        return 3;
    }
}

}  // namespace dos
