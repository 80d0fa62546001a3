#pragma once
// The FAT file system an optical volume starts with: its boot sector, the first sector of each
// FAT and the root directory's volume label, as DOS and other FAT tools read them.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/scsibus/optical_cartridge.h"

namespace scsibus {

struct FatLayout {
    uint16_t sectorSize = 512;
    uint32_t sectors = 0;            // of the volume
    uint16_t reserved = 1;
    uint8_t fats = 1;
    uint16_t sectorsPerFat = 0;
    uint16_t rootEntries = 512;
    uint8_t sectorsPerCluster = 1;
    uint32_t hiddenSectors = 0;      // the volume's start on the cartridge's data area
    uint32_t serial = 0;
    std::string oem;                 // 8 characters
    std::string label;               // up to 11 characters; empty or NO NAME for none

    uint32_t rootSectors() const { return (rootEntries * 32u + sectorSize - 1) / sectorSize; }
    uint32_t systemSectors() const { return reserved + uint32_t{fats} * sectorsPerFat + rootSectors(); }
    uint32_t clusters() const
    {
        return sectors > systemSectors() ? (sectors - systemSectors()) / sectorsPerCluster : 0;
    }
    // FAT tools tell 12-bit from 16-bit FATs by the cluster count alone.
    uint8_t fatBits() const { return clusters() < 4085 ? 12 : 16; }
    // Entries the FAT has room for, the two reserved ones included.
    uint32_t fatEntries() const { return uint32_t{sectorsPerFat} * sectorSize * 8 / fatBits(); }
};

// FAT16 ends below this many clusters; more would be read as FAT32.
constexpr uint32_t kMaxFat16Clusters = 65524;

// The fewest FAT sectors that map every cluster of `layout` (its sectorsPerFat is ignored).
uint16_t fatSectorsNeeded(const FatLayout& layout);

std::vector<uint8_t> fatBootSector(const FatLayout& layout);

// The layout a boot sector of `sectorSize` bytes describes; false when it is no FAT boot
// sector of that sector size.
bool readFatBootSector(const uint8_t* boot, uint16_t sectorSize, FatLayout& layout);

// Writes the boot sector at `start`, then the tables of writeFatTables.
SectorResult writeFatVolume(OpticalCartridge& cartridge, uint32_t start, const FatLayout& layout, uint32_t stamp);

// Writes the first sector of each FAT of the volume at `start`, and the root directory's first
// sector with the volume label where there is one. `stamp` is the label's DOS date (high word)
// and time. Sectors between them are left as they are.
SectorResult writeFatTables(OpticalCartridge& cartridge, uint32_t start, const FatLayout& layout, uint32_t stamp);

}  // namespace scsibus
