#pragma once
// The DOS and BIOS services that answer from the drive registry: INT 21h select and
// get the current drive (0Eh, 19h), get the DOS version (30h), get drive parameter block
// (32h) and get free space (36h); INT 11h, the BIOS equipment word. They are hooked into every fresh set
// of vectors, below anything a resident program hooks later.
#include <cstdint>

namespace dos {

class InterruptVectors;

void installDosServices(InterruptVectors& vectors);

// Fields of the drive parameter block that callers look at.
constexpr uint32_t kDpbFatCount = 0x08;          // byte
constexpr uint32_t kDpbHighestCluster = 0x0D;    // word: clusters + 1
constexpr uint32_t kDpbSize = 0x21;

// What a drive's parameter block reports: a RAM disk keeps one FAT, every other kind
// two; the cluster count follows from its size unless a test fixed it here.
struct DriveParameters {
    uint8_t fatCount = 0;          // 0: by the drive's kind
    uint16_t highestCluster = 0;   // 0: from the drive's size
};
void setDriveParameters(int number, const DriveParameters& parameters);

// Floppy drives the equipment word reports; -1 (the default) counts the mounted A: and B:.
void setEquipmentFloppies(int count);

// What Windows' drive-type query reports for a drive (0 for A:): 0 absent, 2 removable,
// 3 fixed, 4 remote (network and CD-ROM drives).
unsigned windowsDriveType(int number);

}  // namespace dos
