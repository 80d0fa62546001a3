/*
 * Formats optical cartridges with one or more FAT volumes and tells callers beforehand which
 * layouts fit. The exported calls find the cartridge through the drive letter in the parameter
 * block, then ask planVolume() for a layout. KFORMAT plans and checks every volume before it
 * writes the first one, because sectors of a write-once cartridge cannot be taken back. Rewritable
 * and write-once cartridges then take separate paths, and the latter end with a history mark that
 * blocks a second format. KFINFO runs the same planning without writing and returns a static
 * table.
 */
#include "platform/dlls/kalmex/kalmex.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/dos/clock.h"
#include "platform/dos/dos_time.h"
#include "platform/drivers/optical_system.h"
#include "platform/scsibus/fat_volume.h"

namespace {

constexpr uint16_t kRootEntries = 512;
constexpr uint16_t kFamilyReserved = 20;
constexpr uint16_t kDosReserved = 1;
// A volume needs room for its system area and this many clusters at least.
constexpr uint32_t kMinimumClusters = 16;

void put16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
// 59 becomes 0x59; hundreds are dropped, so a year is passed in two halves.
uint8_t bcd(unsigned value) { return static_cast<uint8_t>((value / 10 % 10) << 4 | value % 10); }

// Returns null exactly when `error` is set, so callers may test either. The shared pointer keeps
// the cartridge object alive while the caller works on it.
std::shared_ptr<scsibus::OpticalCartridge> cartridgeOf(const KFormParams& block, uint16_t& error)
{
    drivers::OpticalDriver* driver = drivers::opticalSystem().driver(block.getDriveLetter());
    if (driver == nullptr) {
        error = kKalmexNoDrive;
        return nullptr;
    }
    std::shared_ptr<scsibus::OpticalCartridge> cartridge = driver->cartridge();
    if (!cartridge || !cartridge->isOpen()) {
        error = kKalmexNoCartridge;
        return nullptr;
    }
    error = 0;
    return cartridge;
}

// The size in bytes of one FAT; 0 marks an unknown code, which planVolume() and KFORMAT refuse.
uint32_t fatBytes(uint16_t code)
{
    switch (code) {
    case 3: return 65536;
    case 5: return 131072;
    case 6: return 4096;
    default: return 0;
    }
}

// One volume of a format: where it lies and how its FAT file system is laid out.
struct Volume {
    uint32_t start = 0;
    scsibus::FatLayout fat;
};

// False when the volume cannot hold its system area and a few clusters.
bool planVolume(const scsibus::OpticalCartridge& c, const KFormParams& block, uint32_t volumeSectors, Volume& v)
{
    const uint16_t size = c.sectorSize();
    const uint32_t fat = fatBytes(block.getFatSizeCode());
    if (fat == 0 || fat / size == 0)
        return false;
    scsibus::FatLayout& f = v.fat;
    f.sectorSize = size;
    f.sectors = volumeSectors;
    f.reserved = block.getDosMediaFormat() == 1 ? kDosReserved : kFamilyReserved;
    f.fats = block.getTwoFats() == 1 ? 2 : 1;
    f.sectorsPerFat = static_cast<uint16_t>(fat / size);
    f.rootEntries = kRootEntries;
    f.oem = block.getDosMediaFormat() == 1 ? "MSDOS5.0" : "IBM TVK6";
    if (f.systemSectors() >= volumeSectors)
        return false;
    // The first two FAT entries stand for no cluster, so a 4096-byte FAT with 2-byte entries
    // serves 2046 clusters and one of 65536 bytes serves 32766.
    const uint32_t entries = std::min(fat / 2 - 2, scsibus::kMaxFat16Clusters);
    f.sectorsPerCluster = 1;
    // Clusters double in size until the FAT can number them all. With about 120000 data sectors
    // and a limit of 32766, the count falls from 120000 to 60000 to 30000 and stops at 4 sectors
    // per cluster. 128 is the largest power of two that fits the byte.
    while (f.clusters() > entries && f.sectorsPerCluster < 128)
        f.sectorsPerCluster = static_cast<uint8_t>(f.sectorsPerCluster * 2);
    return f.clusters() >= kMinimumClusters && f.clusters() <= entries;
}

// The data run from the initial data sector to the end, or to the marks when they lie at the end.
uint32_t dataSectors(const scsibus::OpticalCartridge& c)
{
    const bool marksAtEnd = c.initialHistoryMarkSector() > c.initialDataSector();
    return (marksAtEnd ? c.lastMarkSector() : c.sectorCount()) - c.initialDataSector();
}

// The volume's own parts of its layout: its place, serial number and label.
void nameVolume(const scsibus::OpticalCartridge& c, const KFormParams& block, uint16_t index, Volume& v)
{
    const dos::DateTime now = dos::clock().now();
    // Counted from the initial data sector, not from the start of the cartridge, so the first
    // volume has 0.
    v.fat.hiddenSectors = v.start - c.initialDataSector();
    // Year, month, day and index occupy separate bits: volume 1 formatted on 15 March 1996 gets
    // 0x07CC3781. The index keeps the volumes of one format apart.
    v.fat.serial = static_cast<uint32_t>(now.year) << 16 | static_cast<uint32_t>(now.month) << 12 |
                   static_cast<uint32_t>(now.day) << 7 | static_cast<uint32_t>(index);
    char label[KFormParams::kLabelLength];
    block.getVolumeLabel(index, label);
    v.fat.label = label;
}

// The date goes in the high word and the time in the low word.
uint32_t dosStamp()
{
    const dos::DateTime now = dos::clock().now();
    return static_cast<uint32_t>(dos::packDate(now.year, now.month, now.day)) << 16 |
           dos::packTime(now.hour, now.minute, now.second);
}

uint16_t sectorError(scsibus::SectorResult result)
{
    switch (result) {
    case scsibus::SectorResult::Ok: return 0;
    case scsibus::SectorResult::WriteProtected: return kKalmexWriteProtected;
    default: return kKalmexWriteFailed;
    }
}

// A rewritable volume: zeroed when asked, then boot sector, empty FATs and root directory.
uint16_t formatRewritable(scsibus::OpticalCartridge& c, const KFormParams& block, const Volume& v)
{
    uint16_t error = 0;
    if (block.getZeroMedia() == 1 && (error = sectorError(c.zero(v.start, v.fat.sectors))) != 0)
        return error;
    // Runs even when zeroing was not asked for, so that no old FAT or directory entries survive.
    // The volume's first sector is left out because the boot sector is written there next.
    if ((error = sectorError(c.zero(v.start + 1, v.fat.systemSectors() - 1))) != 0)
        return error;
    return sectorError(scsibus::writeFatVolume(c, v.start, v.fat, dosStamp()));
}

// What stands at the first data sector where it can never be written again: nothing, the boot
// sector of one volume over the data run (blank WORM cartridges were once made with one), or
// something no format can build on.
enum class HeldBoot { None, OneVolume, Unusable };

HeldBoot heldBootSector(scsibus::OpticalCartridge& c, scsibus::FatLayout& layout)
{
    const uint32_t start = c.initialDataSector();
    // A first sector that can still be written puts no limit on the format, so its contents are
    // not looked at.
    if (c.isWritable(start))
        return HeldBoot::None;
    std::vector<uint8_t> boot(c.sectorSize());
    if (c.read(start, boot.data()) != scsibus::SectorResult::Ok ||
        !scsibus::readFatBootSector(boot.data(), c.sectorSize(), layout))
        return HeldBoot::Unusable;
    // The stored layout is checked before it is used for writing: it must end within the data run,
    // and its FAT must have an entry for every cluster plus the two reserved ones. A volume
    // smaller than the data run is accepted.
    const bool fits = layout.sectors <= dataSectors(c) && layout.clusters() <= scsibus::kMaxFat16Clusters &&
                      layout.fatEntries() >= layout.clusters() + 2;
    return fits ? HeldBoot::OneVolume : HeldBoot::Unusable;
}

// Every sector of the volume's system area from `first` on can take what the format puts there,
// so that nothing is written unless every volume can be.
bool systemAreaWritable(const scsibus::OpticalCartridge& c, const Volume& v, uint32_t first)
{
    // `first` is 1 when the boot sector is already held, as that sector can no longer be written
    // and is not going to be.
    for (uint32_t s = first; s < v.fat.systemSectors(); ++s)
        if (!c.isWritable(v.start + s))
            return false;
    return true;
}

// A write-once volume is formatted once: its boot sector unless the cartridge holds it already,
// then the first FAT and root sectors, and data goes on past the system area, so that the
// driver's next writes and the original checkpoint find it blank.
uint16_t formatWriteOnce(scsibus::OpticalCartridge& c, const Volume& v, bool bootHeld)
{
    uint16_t error = sectorError(bootHeld ? scsibus::writeFatTables(c, v.start, v.fat, dosStamp())
                                          : scsibus::writeFatVolume(c, v.start, v.fat, dosStamp()));
    const uint32_t dataStart = v.start + v.fat.systemSectors();
    // The position moves forward but not back. KFORMAT handles volumes in rising order, so after
    // several of them it lies past the last one's system area.
    if (error == 0 && dataStart > c.nextAvailable() && !c.setNextAvailable(dataStart))
        error = kKalmexWriteFailed;
    return error;
}

uint16_t writeCheckpoint(scsibus::OpticalCartridge& c, const drivers::OpticalDriverIdentity& identity)
{
    scsibus::HistoryMarkInfo info;
    info.version[0] = identity.major;
    info.version[1] = identity.minor;
    info.version[2] = identity.revision;
    const dos::DateTime now = dos::clock().now();
    // Seven BCD bytes from century to second: 1996 gives 0x19, 0x96.
    const uint8_t stamp[7] = {bcd(now.year / 100u), bcd(now.year % 100u), bcd(now.month), bcd(now.day),
                              bcd(now.hour),        bcd(now.minute),      bcd(now.second)};
    std::memcpy(info.stamp, stamp, sizeof stamp);
    return sectorError(c.writeHistoryMark(info));
}

// KFINFO hands out a pointer to this one buffer, so its next call overwrites what an earlier
// caller still holds.
uint8_t gTable[KFormVolumeTable::kLength];

// Entry `index` of the table: index + 1 volumes laid out as `layout`.
void putTableEntry(uint16_t index, const scsibus::FatLayout& layout)
{
    put16(gTable + 2 * index, static_cast<uint16_t>(index + 1));
    put32(gTable + 32 + 4 * index, layout.sectors);
    put16(gTable + 96 + 2 * index, 1);
    put16(gTable + 128 + 2 * index, layout.sectorsPerCluster);
}

}  // namespace

// `out` must take kLabelLength bytes. An index out of range gives an empty string, and a label
// filling its whole slot is cut so that the zero fits.
void KFormParams::getVolumeLabel(uint16_t index, char* out) const
{
    out[0] = 0;
    if (index >= kLabels)
        return;
    std::memcpy(out, bytes_ + 15 + index * kLabelLength, kLabelLength - 1);
    out[kLabelLength - 1] = 0;
}

void KFormParams::setVolumeLabel(uint16_t index, const char* label)
{
    if (index >= kLabels)
        return;
    uint8_t* at = bytes_ + 15 + index * kLabelLength;
    // Clearing the slot first removes the tail of a longer earlier label and supplies the closing
    // zero; text beyond kLabelLength - 1 characters is dropped.
    std::memset(at, 0, kLabelLength);
    const size_t n = std::strlen(label);
    std::memcpy(at, label, n < kLabelLength - 1 ? n : kLabelLength - 1);
}

uint32_t KFormVolumeTable::getVolumeSectors(uint16_t entry) const
{
    if (table_ == nullptr || entry >= kEntries)
        return 0;
    // Assembled byte by byte, the reverse of put32(), so neither alignment nor the machine's byte
    // order matters.
    const uint8_t* p = table_ + 32 + 4u * entry;
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

int KFormVolumeTable::find(uint16_t volumes) const
{
    // A count of 0 ends the table, which is why KFINFO has to fill it from the front without gaps.
    for (uint16_t i = 0; i < kEntries && getVolumeCount(i) != 0; ++i)
        if (getVolumeCount(i) == volumes)
            return i;
    return -1;
}

uint16_t KFCHECKLOWFORMAT(KFormParams* block)
{
    uint16_t error = 0;
    std::shared_ptr<scsibus::OpticalCartridge> c = cartridgeOf(*block, error);
    if (error == kKalmexNoDrive)
        return kKalmexIncompatible;
    // A missing drive has returned above, so here the drive is served but holds no open cartridge.
    if (!c)
        return kKalmexNeedsLowLevel;
    // The product needs 64 bits: 2097152 sectors of 2048 bytes are 4294967296, which 32 bits would
    // wrap to 0 and let through.
    if (static_cast<uint64_t>(c->sectorCount()) * c->sectorSize() > 0xFFFFFFFFull)
        return kKalmexTooLarge;
    // Equal mark positions mean that no history mark has been written yet, so the cartridge can
    // still be formatted.
    if (c->isWorm())
        return c->lastMarkSector() == c->initialHistoryMarkSector() ? 0 : kKalmexNoRoom;
    return c->isWritten(c->initialDataSector()) ? 0 : kKalmexNeedsLowLevel;
}

uint16_t KFDOLOWFORMAT(HWND, KFormParams* block)
{
    uint16_t error = 0;
    std::shared_ptr<scsibus::OpticalCartridge> c = cartridgeOf(*block, error);
    if (!c)
        return error;
    // Tested before the write-once case, so a protected write-once cartridge is reported as
    // protected.
    if (c->writeProtect() != 0)
        return kKalmexWriteProtected;
    if (c->isWorm())
        return kKalmexWriteOnce;
    return c->erase() ? 0 : kKalmexWriteFailed;
}

// Works in two passes. The first lays out every volume and checks that its system area can be
// written, and it returns an error while the cartridge is still unchanged. The second writes the
// volumes, then the partition count, and on a write-once cartridge the history mark. That order
// matters, as the mark makes a later call return kKalmexAlreadyFormatted.
uint16_t KFORMAT(HWND, KFormParams* block)
{
    uint16_t error = 0;
    std::shared_ptr<scsibus::OpticalCartridge> c = cartridgeOf(*block, error);
    if (!c)
        return error;
    const uint16_t volumes = block->getNumberOfVolumes();
    if (volumes == 0 || volumes > KFormParams::kLabels || fatBytes(block->getFatSizeCode()) == 0)
        return kKalmexBadBlock;
    if (c->writeProtect() != 0)
        return kKalmexWriteProtected;
    if (c->isWorm() && c->lastMarkSector() != c->initialHistoryMarkSector())
        return kKalmexAlreadyFormatted;
    // A boot sector that stands describes the only volume, label included, as the root
    // directory must agree with it.
    scsibus::FatLayout held;
    const HeldBoot boot = heldBootSector(*c, held);
    if (boot == HeldBoot::Unusable)
        return kKalmexAlreadyFormatted;
    const bool bootHeld = boot == HeldBoot::OneVolume;
    if (bootHeld && volumes > 1)
        return kKalmexOneVolume;
    // The division drops the remainder: 100001 sectors in three volumes give 33333 each, and the
    // last 2 belong to none.
    const uint32_t each = dataSectors(*c) / volumes;
    std::vector<Volume> plan(volumes);
    for (uint16_t i = 0; i < volumes; ++i) {
        plan[i].start = c->initialDataSector() + i * each;
        // A held boot sector replaces planning altogether: the FAT size and label in the parameter
        // block are not used.
        if (bootHeld)
            plan[i].fat = held;
        else if (!planVolume(*c, *block, each, plan[i]))
            return kKalmexTooSmall;
        else
            nameVolume(*c, *block, i, plan[i]);
        if (!systemAreaWritable(*c, plan[i], bootHeld ? 1 : 0))
            return kKalmexAlreadyFormatted;
    }
    // An error ends the format at once; volumes already written stay, and the partition count is
    // not set.
    for (uint16_t i = 0; i < volumes; ++i) {
        error = c->isWorm() ? formatWriteOnce(*c, plan[i], bootHeld) : formatRewritable(*c, *block, plan[i]);
        if (error != 0)
            return error;
    }
    if (!c->setPartitions(volumes))
        return kKalmexWriteFailed;
    if (c->isWorm())
        return writeCheckpoint(*c, drivers::opticalSystem().driver(block->getDriveLetter())->identity());
    return 0;
}

// The table is cleared before anything can fail, so without a cartridge the caller gets one whose
// first count is 0. Entry i describes a split into i + 1 equal volumes, using the division KFORMAT
// uses.
const uint8_t* KFINFO(KFormParams* block)
{
    std::memset(gTable, 0, sizeof gTable);
    uint16_t error = 0;
    std::shared_ptr<scsibus::OpticalCartridge> c = cartridgeOf(*block, error);
    if (!c)
        return gTable;
    // A boot sector that stands is the one volume the cartridge can take.
    scsibus::FatLayout held;
    if (heldBootSector(*c, held) == HeldBoot::OneVolume) {
        putTableEntry(0, held);
        return gTable;
    }
    for (uint16_t i = 0; i < KFormVolumeTable::kEntries; ++i) {
        Volume v;
        // The first split that cannot be laid out ends the table, leaving the zero count at which
        // find() stops.
        if (!planVolume(*c, *block, dataSectors(*c) / (i + 1u), v))
            break;
        putTableEntry(i, v.fat);
    }
    return gTable;
}

// Text longer than `size` is cut and still ends in a zero. A code without a message of its own is
// shown as its number.
void KFERRMSG(uint16_t code, char* text, uint16_t size)
{
    if (text == nullptr || size == 0)
        return;
    const char* message = nullptr;
    switch (code) {
    case 0: message = "No error."; break;
    case kKalmexNoDrive: message = "The drive is not served by the optical-drive driver."; break;
    case kKalmexNoCartridge: message = "There is no cartridge in the drive."; break;
    case kKalmexWriteProtected: message = "The cartridge is write protected."; break;
    case kKalmexWriteOnce: message = "A write-once cartridge cannot be low-level formatted."; break;
    case kKalmexAlreadyFormatted: message = "The write-once cartridge has already been formatted."; break;
    case kKalmexTooSmall: message = "The volumes are too small for their file allocation tables."; break;
    case kKalmexBadBlock: message = "Invalid format parameters."; break;
    case kKalmexWriteFailed: message = "A sector of the cartridge could not be written."; break;
    case kKalmexOneVolume:
        message = "The write-once cartridge already holds a boot sector, so it takes one volume only.";
        break;
    case kKalmexIncompatible: message = "Incompatible media."; break;
    case kKalmexNeedsLowLevel: message = "The cartridge needs a low-level format."; break;
    case kKalmexNoRoom: message = "Not enough space on the cartridge for a format."; break;
    case kKalmexTooLarge: message = "The cartridge's capacity is too large."; break;
    default: break;
    }
    if (message != nullptr)
        std::snprintf(text, size, "%s", message);
    else
        std::snprintf(text, size, "Format error %u.", static_cast<unsigned>(code));
}
