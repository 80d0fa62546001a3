/*
 * Builds, sizes and parses FAT12 and FAT16 boot sectors and writes a volume's first tables to a
 * cartridge. Everything is placed from one FatLayout, whose sectorsPerFat must be set before
 * writing, because the cluster count, the FAT width and the root directory's position follow from
 * it. Writing goes from boot sector to FATs to label and stops at the first result that is not Ok.
 */
#include "platform/scsibus/fat_volume.h"

#include <algorithm>
#include <cstring>

#include "platform/dos/le_bytes.h"

namespace scsibus {

namespace {

constexpr uint8_t kMediaByte = 0xF0;
// Geometry the boot sector reports; the drive addresses sectors by number alone.
constexpr uint16_t kSectorsPerTrack = 32;
constexpr uint16_t kHeads = 64;
constexpr uint8_t kVolumeLabelAttribute = 0x08;

// "NO NAME" is what the boot sector carries for an unlabelled volume, so a layout read back from
// one still counts as having no label.
bool hasLabel(const std::string& label)
{
    return !label.empty() && label != "NO NAME";
}

}  // namespace

std::vector<uint8_t> fatBootSector(const FatLayout& v)
{
    std::vector<uint8_t> boot(v.sectorSize, 0);
    // The jump lands at 2 + 3Ch = 62, the first byte after the type string at 54.
    boot[0] = 0xEB;
    boot[1] = 0x3C;
    boot[2] = 0x90;
    std::memset(boot.data() + 3, ' ', 8);
    std::memcpy(boot.data() + 3, v.oem.data(), std::min<size_t>(v.oem.size(), 8));
    dos::putLeWord(boot.data() + 11, v.sectorSize);
    boot[13] = v.sectorsPerCluster;
    dos::putLeWord(boot.data() + 14, v.reserved);
    boot[16] = v.fats;
    dos::putLeWord(boot.data() + 17, v.rootEntries);
    // Exactly one of the two sector counts is filled: 65535 goes in this word, while 65536 leaves
    // it 0 and goes in the dword at 32.
    dos::putLeWord(boot.data() + 19, v.sectors < 0x10000 ? static_cast<uint16_t>(v.sectors) : 0);
    boot[21] = kMediaByte;
    dos::putLeWord(boot.data() + 22, v.sectorsPerFat);
    dos::putLeWord(boot.data() + 24, kSectorsPerTrack);
    dos::putLeWord(boot.data() + 26, kHeads);
    dos::putLeDword(boot.data() + 28, v.hiddenSectors);
    dos::putLeDword(boot.data() + 32, v.sectors < 0x10000 ? 0 : v.sectors);
    boot[36] = 0x80;
    boot[38] = 0x29;
    dos::putLeDword(boot.data() + 39, v.serial);
    std::memset(boot.data() + 43, ' ', 11);
    const std::string label = hasLabel(v.label) ? v.label : "NO NAME";
    std::memcpy(boot.data() + 43, label.data(), std::min<size_t>(label.size(), 11));
    std::memcpy(boot.data() + 54, v.fatBits() == 12 ? "FAT12   " : "FAT16   ", 8);
    boot[v.sectorSize - 2] = 0x55;
    boot[v.sectorSize - 1] = 0xAA;
    return boot;
}

uint16_t fatSectorsNeeded(const FatLayout& layout)
{
    FatLayout v = layout;
    v.sectorsPerFat = 1;
    // A larger FAT leaves fewer clusters, so the test is repeated with the new size. With 512-byte
    // sectors, 1000 clusters need 1002 entries of 12 bits, which round up to 3 sectors with room
    // for 1024.
    while (v.fatEntries() < v.clusters() + 2)
        v.sectorsPerFat = static_cast<uint16_t>((uint64_t{v.clusters() + 2} * v.fatBits() + 8u * v.sectorSize - 1) /
                                                (8u * v.sectorSize));
    return v.sectorsPerFat;
}

bool readFatBootSector(const uint8_t* boot, uint16_t sectorSize, FatLayout& v)
{
    if (dos::leWord(boot + 11) != sectorSize || boot[sectorSize - 2] != 0x55 || boot[sectorSize - 1] != 0xAA)
        return false;
    v.sectorSize = sectorSize;
    v.sectorsPerCluster = boot[13];
    v.reserved = dos::leWord(boot + 14);
    v.fats = boot[16];
    v.rootEntries = dos::leWord(boot + 17);
    v.sectors = dos::leWord(boot + 19) != 0 ? dos::leWord(boot + 19) : dos::leDword(boot + 32);
    v.sectorsPerFat = dos::leWord(boot + 22);
    v.hiddenSectors = dos::leDword(boot + 28);
    v.oem.assign(reinterpret_cast<const char*>(boot + 3), 8);
    // Without this mark the serial and label fields are not present, and the caller's values stay.
    if (boot[38] == 0x29) {
        v.serial = dos::leDword(boot + 39);
        v.label.assign(reinterpret_cast<const char*>(boot + 43), 11);
        // For an all-blank label the search gives npos, and npos + 1 is 0, so the whole string is
        // erased.
        v.label.erase(v.label.find_last_not_of(' ') + 1);
    }
    // sectorsPerCluster must be tested before clusters(), which divides by it.
    return v.sectorsPerCluster != 0 && v.reserved != 0 && v.fats != 0 && v.sectorsPerFat != 0 && v.clusters() != 0;
}

SectorResult writeFatVolume(OpticalCartridge& cartridge, uint32_t start, const FatLayout& v, uint32_t stamp)
{
    const SectorResult result = cartridge.write(start, fatBootSector(v).data());
    return result == SectorResult::Ok ? writeFatTables(cartridge, start, v, stamp) : result;
}

SectorResult writeFatTables(OpticalCartridge& cartridge, uint32_t start, const FatLayout& v, uint32_t stamp)
{
    SectorResult result = SectorResult::Ok;
    std::vector<uint8_t> sector(v.sectorSize, 0);
    // These bytes fill the two reserved entries: F0 FF FF is FF0h and FFFh in 12 bits, and the
    // fourth byte completes FFF0h and FFFFh in 16.
    sector[0] = kMediaByte;
    sector[1] = 0xFF;
    sector[2] = 0xFF;
    sector[3] = v.fatBits() == 16 ? 0xFF : 0x00;
    for (uint8_t f = 0; f < v.fats && result == SectorResult::Ok; ++f)
        result = cartridge.write(start + v.reserved + uint32_t{f} * v.sectorsPerFat, sector.data());
    if (result != SectorResult::Ok || !hasLabel(v.label))
        return result;
    std::memset(sector.data(), 0, sector.size());
    std::memset(sector.data(), ' ', 11);
    std::memcpy(sector.data(), v.label.data(), std::min<size_t>(v.label.size(), 11));
    sector[11] = kVolumeLabelAttribute;
    dos::putLeWord(sector.data() + 22, static_cast<uint16_t>(stamp));
    dos::putLeWord(sector.data() + 24, static_cast<uint16_t>(stamp >> 16));
    // The root directory follows the last FAT: 1 reserved sector and 2 FATs of 3 sectors put it at
    // start + 7.
    return cartridge.write(start + v.reserved + uint32_t{v.fats} * v.sectorsPerFat, sector.data());
}

}  // namespace scsibus
