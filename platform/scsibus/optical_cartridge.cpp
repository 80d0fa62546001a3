/*
 * Keeps an optical cartridge in one image file: a 512-byte header, a map with one written flag per
 * sector, then the sectors. `open` loads header and map into members, after `format` has laid them
 * down if the file was empty; reads and writes then go by the map in memory. Each setter changes
 * its members and saves the whole header. History marks fill sectors downward, and the current one
 * can limit what `read` shows on a write-once cartridge. The cartridge has to be open before its
 * sectors are used, as `open` sizes the map.
 */
#include "platform/scsibus/optical_cartridge.h"

#include <algorithm>
#include <cstring>

#include "platform/pc/machine_profile.h"
#include "platform/scsibus/fat_volume.h"

namespace scsibus {

namespace {

constexpr char kMagic[8] = {'T', 'V', 'K', 'C', 'A', 'R', 'T', '1'};
// The history-mark area: the sectors below the initial mark sector, down to sector 1.
constexpr uint32_t kInitialMarkSector = 64;
constexpr uint32_t kInitialDataSector = 65;
constexpr uint32_t kBootSectorFatReserved = 20;
constexpr uint8_t kHardwareProtection = 0x02;
constexpr uint8_t kMarkProtection = 0x80 | kHardwareProtection;   // full and hardware write protection

uint32_t roundUp(uint32_t value, uint32_t unit) { return (value + unit - 1) / unit * unit; }

void put16(uint8_t* p, uint16_t v) { p[0] = static_cast<uint8_t>(v); p[1] = static_cast<uint8_t>(v >> 8); }
void put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t get32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

bool OpticalCartridge::create(const std::string& path, CartridgeClass kind, uint32_t sectors, uint16_t sectorSize,
                              std::string& error)
{
    return create(path, BlankFormat{kind, sectors, sectorSize}, error);
}

// Makes an empty file and lets `open` format it, so a new image and an empty one follow the same
// path. The smallest cartridge has 67 sectors, which leaves one data sector, 65, when the initial
// mark sector is the last one, 66.
bool OpticalCartridge::create(const std::string& path, const BlankFormat& blank, std::string& error)
{
    if (blank.sectors <= kInitialDataSector + 1 || blank.sectors > kMaxCartridgeSectors || blank.sectorSize < 512) {
        error = path + ": a cartridge needs more than " + std::to_string(kInitialDataSector + 1) +
                " sectors of at least 512 bytes";
        return false;
    }
    if (!pc::createBlankImage(path, 0, error))
        return false;
    OpticalCartridge cartridge;
    return cartridge.open(path, error, blank);
}

bool OpticalCartridge::format(const BlankFormat& blank, std::string& error)
{
    kind_ = blank.kind;
    sectorSize_ = blank.sectorSize;
    sectors_ = blank.sectors;
    // With 65536 sectors this is 65535 or 64. The choice itself is not saved: `marksAtEnd()` tells
    // it from the initial mark sector lying above the initial data sector.
    initialMark_ = blank.marksAtEnd ? sectors_ - 1 : kInitialMarkSector;
    initialData_ = kInitialDataSector;
    nextAvailable_ = kInitialDataSector;
    lastMark_ = initialMark_;
    written_.assign(sectors_, 0);
    // The file spans every sector, so that other tools find each volume whole; never-written
    // sectors stay holes.
    if (!saveHeader() || !image_.write(mapOffset(), written_.data(), sectors_) || !image_.truncate(sectorOffset(sectors_))) {
        error = "the blank cartridge cannot be written";
        return false;
    }
    // A write-once cartridge stays blank: a boot sector written now could never give way to
    // the one the high-level format lays out for the volumes it is asked for.
    if (isWorm())
        return true;
    // The boot sector of a FAT volume over the data area in the family's own layout: one FAT,
    // 20 reserved sectors. The rest of the file system is the high-level format's.
    FatLayout v;
    v.sectorSize = sectorSize_;
    // The volume stops before the initial mark sector when the marks are at the end; otherwise it
    // runs to the last sector, 65536 - 65 = 65471 sectors by default.
    v.sectors = (marksAtEnd() ? initialMark_ : sectors_) - kInitialDataSector;
    v.reserved = kBootSectorFatReserved;
    v.sectorsPerCluster = 4;
    v.serial = 0x19941024;
    v.oem = "IBM TVK6";
    // Bigger clusters are fewer and need a shorter FAT, so its length is worked out again after
    // each doubling, until the cluster count fits FAT16.
    for (v.sectorsPerFat = fatSectorsNeeded(v); v.clusters() > kMaxFat16Clusters; v.sectorsPerFat = fatSectorsNeeded(v))
        v.sectorsPerCluster = static_cast<uint8_t>(v.sectorsPerCluster * 2);
    if (write(kInitialDataSector, fatBootSector(v).data()) != SectorResult::Ok ||
        !setNextAvailable(kInitialDataSector + 1)) {
        error = "the boot sector cannot be written";
        return false;
    }
    return true;
}

bool OpticalCartridge::open(const std::string& path, std::string& error, const BlankFormat& blank)
{
    // Raised before the file is tried, so a failed open counts as a change too; the failures below
    // close only the image and do not count twice.
    ++generation_;
    if (!image_.open(path, false, error))
        return false;
    if (image_.size() == 0 && !image_.readOnly()) {
        if (format(blank, error))
            return true;
        error = path + ": " + error;
        image_.close();
        return false;
    }
    uint8_t header[kCartridgeHeaderLength];
    if (!image_.read(0, header, sizeof header) || std::memcmp(header, kMagic, sizeof kMagic) != 0 ||
        header[8] < 1 || header[8] > 3) {
        error = path + ": not an optical cartridge image";
        image_.close();
        return false;
    }
    kind_ = static_cast<CartridgeClass>(header[8]);
    writeProtect_ = header[9];
    // A file the host will not let us write is a cartridge with its hardware tab set.
    if (image_.readOnly())
        writeProtect_ |= kHardwareProtection;
    lockFlags_ = header[10];
    sectorSize_ = get16(header + 12);
    sectors_ = get32(header + 16);
    nextAvailable_ = get32(header + 20);
    initialMark_ = get32(header + 24);
    initialData_ = get32(header + 28);
    currentMark_ = get32(header + 32);
    formatBase_ = get32(header + 36);
    formatArea_ = get16(header + 40);
    lastMark_ = get32(header + 44);
    partitions_ = get16(header + 48) == 0 ? 1 : get16(header + 48);
    // Every sector the header names is one the cartridge itself could have written there.
    if (sectorSize_ < 512 || sectors_ == 0 || sectors_ > kMaxCartridgeSectors || initialMark_ >= sectors_ ||
        initialData_ >= sectors_ || nextAvailable_ >= sectors_ || currentMark_ >= sectors_ ||
        formatBase_ >= sectors_ || lastMark_ == 0 || lastMark_ > initialMark_ ||
        image_.size() < kCartridgeHeaderLength + sectors_) {
        error = path + ": the cartridge image is damaged";
        image_.close();
        return false;
    }
    written_.assign(sectors_, 0);
    if (!image_.read(mapOffset(), written_.data(), sectors_)) {
        error = path + ": the cartridge image is damaged";
        image_.close();
        return false;
    }
    return true;
}

// Writes the fields at the offsets `open` reads them from, so the two have to change together.
// Bytes without a field are written as zero.
bool OpticalCartridge::saveHeader()
{
    uint8_t header[kCartridgeHeaderLength] = {};
    std::memcpy(header, kMagic, sizeof kMagic);
    header[8] = static_cast<uint8_t>(kind_);
    header[9] = writeProtect_;
    header[10] = lockFlags_;
    put16(header + 12, sectorSize_);
    put32(header + 16, sectors_);
    put32(header + 20, nextAvailable_);
    put32(header + 24, initialMark_);
    put32(header + 28, initialData_);
    put32(header + 32, currentMark_);
    put32(header + 36, formatBase_);
    put16(header + 40, formatArea_);
    put32(header + 44, lastMark_);
    put16(header + 48, partitions_);
    return image_.write(0, header, sizeof header);
}

// The sectors follow the header and the map, which is padded to a multiple of 512 bytes. With
// 65536 sectors of 512 bytes they start at 66048, and sector 65 lies at 66048 + 65 * 512 = 99328.
// The product is 64-bit because a cartridge can exceed 4 GiB.
uint64_t OpticalCartridge::sectorOffset(uint32_t sector) const
{
    return kCartridgeHeaderLength + roundUp(sectors_, 512) + static_cast<uint64_t>(sector) * sectorSize_;
}

bool OpticalCartridge::readable(uint32_t sector) const
{
    if (!isWritten(sector))
        return false;
    // Only an older mark than the newest hides what was written after it; marks and the
    // sectors before the data are never hidden.
    if (!isWorm() || currentMark_ == 0 || currentMark_ == lastMark_)
        return true;
    if (sector < initialData_ || (marksAtEnd() && sector >= lastMark_))
        return true;
    // Byte 10 of a mark holds the next available sector of its time. If that was 200, sector 199
    // can be read and 200 is blank. A mark that cannot be read comes back as zeros, which hides
    // all the data.
    uint8_t mark[kHistoryMarkLength];
    const_cast<OpticalCartridge*>(this)->markAt(currentMark_, mark);
    return sector < get32(mark + 10);
}

SectorResult OpticalCartridge::read(uint32_t sector, uint8_t* to)
{
    if (sector >= sectors_)
        return SectorResult::OutOfRange;
    if (!readable(sector))
        return SectorResult::Blank;
    return image_.read(sectorOffset(sector), to, sectorSize_) ? SectorResult::Ok : SectorResult::HostError;
}

SectorResult OpticalCartridge::write(uint32_t sector, const uint8_t* from)
{
    if (sector >= sectors_)
        return SectorResult::OutOfRange;
    if (writeProtect_ != 0)
        return SectorResult::WriteProtected;
    return store(sector, from);
}

// The data reaches the image before the sector counts as written.
SectorResult OpticalCartridge::store(uint32_t sector, const uint8_t* from)
{
    if (sector >= sectors_)
        return SectorResult::OutOfRange;
    if (!isWritable(sector))
        return SectorResult::AlreadyWritten;
    if (!image_.write(sectorOffset(sector), from, sectorSize_))
        return SectorResult::HostError;
    // The flag in memory is set only once this byte is written, so after a failure a write-once
    // sector can be tried again.
    const uint8_t one = 1;
    if (!image_.write(mapOffset() + sector, &one, 1))
        return SectorResult::HostError;
    written_[sector] = 1;
    return SectorResult::Ok;
}

SectorResult OpticalCartridge::zero(uint32_t first, uint32_t count)
{
    // Compared by subtraction, since `first + count` could wrap around in 32 bits.
    if (first >= sectors_ || count > sectors_ - first)
        return SectorResult::OutOfRange;
    if (writeProtect_ != 0)
        return SectorResult::WriteProtected;
    if (kind_ != CartridgeClass::Rewritable)
        return SectorResult::AlreadyWritten;
    constexpr uint32_t kRun = 64;
    const std::vector<uint8_t> zeros(static_cast<size_t>(kRun) * sectorSize_, 0);
    // Goes in runs of at most 64 sectors: 100 sectors take one of 64 and one of 36. The flags are
    // set after the last run, so a failure midway leaves the map as it was.
    for (uint32_t done = 0; done < count;) {
        const uint32_t n = count - done < kRun ? count - done : kRun;
        if (!image_.write(sectorOffset(first + done), zeros.data(), n * sectorSize_))
            return SectorResult::HostError;
        done += n;
    }
    std::fill(written_.begin() + first, written_.begin() + first + count, uint8_t{1});
    return image_.write(mapOffset() + first, written_.data() + first, count) ? SectorResult::Ok : SectorResult::HostError;
}

// Refuses a sector beyond the cartridge, because `open` would reject a header that names one.
bool OpticalCartridge::setNextAvailable(uint32_t sector)
{
    if (sector >= sectors_)
        return false;
    nextAvailable_ = sector;
    return saveHeader();
}

bool OpticalCartridge::setWriteProtect(uint8_t flags)
{
    writeProtect_ = flags;
    return saveHeader();
}

bool OpticalCartridge::setLockFlags(uint8_t flags)
{
    lockFlags_ = flags;
    return saveHeader();
}

bool OpticalCartridge::setFormatArea(uint16_t area, uint32_t base)
{
    if (base >= sectors_)
        return false;
    formatArea_ = area;
    formatBase_ = base;
    return saveHeader();
}

bool OpticalCartridge::setPartitions(uint16_t count)
{
    if (count == 0)
        return false;
    partitions_ = count;
    return saveHeader();
}

// Rewrites only the header and the map: the old data stays in the file, but reads as blank once
// its flags are clear. The lock flags are kept.
bool OpticalCartridge::erase()
{
    if (kind_ != CartridgeClass::Rewritable || writeProtect_ != 0)
        return false;
    written_.assign(sectors_, 0);
    nextAvailable_ = initialData_;
    lastMark_ = initialMark_;
    currentMark_ = 0;
    formatBase_ = 0;
    formatArea_ = 0;
    partitions_ = 1;
    return saveHeader() && image_.write(mapOffset(), written_.data(), sectors_);
}

SectorResult OpticalCartridge::writeHistoryMark(const HistoryMarkInfo& info)
{
    if (lastMark_ <= 1)
        return SectorResult::OutOfRange;
    // Marks go down from the initial mark sector: with that at 64 the first mark lands in 63, and
    // sector 1 is the last that can be used.
    const uint32_t sector = lastMark_ - 1;
    std::vector<uint8_t> bytes(sectorSize_, 0);
    std::memcpy(bytes.data(), kHistoryMarkId, sizeof kHistoryMarkId);
    // `readable` later takes this as the limit of the mark, so data the mark is to cover has to be
    // counted in `nextAvailable_` before the mark is written.
    put32(bytes.data() + 10, nextAvailable_);
    std::memcpy(bytes.data() + 14, info.stamp, 7);
    bytes[26] = info.type;
    bytes[27] = info.flag;
    put16(bytes.data() + 29, info.number);
    std::memcpy(bytes.data() + 43, info.version, 3);
    // Software protection (bit 0, an older mark mounted) keeps data out, not the driver's marks.
    if ((writeProtect_ & kMarkProtection) != 0)
        return SectorResult::WriteProtected;
    SectorResult result = store(sector, bytes.data());
    if (result != SectorResult::Ok)
        return result;
    // The new mark is both newest and current, so it lifts any limit an older mark had put on
    // reading.
    lastMark_ = sector;
    currentMark_ = sector;
    return saveHeader() ? SectorResult::Ok : SectorResult::HostError;
}

// `to` needs room for 116 bytes. It is cleared first, so a blank sector, one at or above the
// initial mark sector, a failed read or a wrong id all leave zeros.
void OpticalCartridge::markAt(uint32_t sector, uint8_t* to)
{
    std::memset(to, 0, kHistoryMarkLength);
    if (!isWritten(sector) || sector == 0 || sector >= initialMark_)
        return;
    std::vector<uint8_t> bytes(sectorSize_);
    if (image_.read(sectorOffset(sector), bytes.data(), sectorSize_) &&
        std::memcmp(bytes.data(), kHistoryMarkId, sizeof kHistoryMarkId) == 0)
        std::memcpy(to, bytes.data(), kHistoryMarkLength);
}

bool OpticalCartridge::switchHistoryMark(uint32_t sector)
{
    uint8_t mark[kHistoryMarkLength];
    markAt(sector, mark);
    // A mark begins with the first letter of its id, so a zero byte means none was found.
    // Switching to the newest mark makes all written data readable again.
    if (mark[0] == 0)
        return false;
    currentMark_ = sector;
    return saveHeader();
}

}  // namespace scsibus
