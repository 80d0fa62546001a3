#pragma once
// What the user interface asks of a disk device's description beyond the engine's accessors:
// the free space read again from DOS, and the volume number in the set file's extension.
#include <cstdint>

class DiskDevice;

// The drive's free bytes now (INT 21h function 36h), capped to 32 bits; 0 when DOS cannot tell.
uint32_t refreshedFreeBytes(const DiskDevice& device);
// The number in the set file name's extension (0 when it has none).
uint32_t setFileVolume(const DiskDevice& device);
// Writes the number as three digits into the set file name's extension; false when the
// path has no three-character extension or the number needs more.
bool setSetFileVolume(DiskDevice& device, uint32_t volume);
