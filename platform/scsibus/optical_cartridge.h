#pragma once
// An optical cartridge on an image file (format in README.md, "The simulated PC"): WORM,
// erasable WORM or rewritable sectors with a written flag each, the next available data
// sector the cartridge claims, a history-mark area growing down from its initial sector,
// format areas, write protection and lock flags. The optical-drive driver and the SCSI
// target both work on the same cartridge.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/scsibus/image_file.h"

namespace scsibus {

enum class CartridgeClass : uint8_t { Worm = 1, ErasableWorm = 2, Rewritable = 3 };

// Why a sector transfer failed.
enum class SectorResult : uint8_t { Ok, Blank, OutOfRange, WriteProtected, AlreadyWritten, HostError };

constexpr uint32_t kCartridgeHeaderLength = 512;
constexpr uint32_t kHistoryMarkLength = 116;
constexpr char kHistoryMarkId[] = "Tavik/ckp";

struct HistoryMarkInfo {
    uint8_t type = 0;
    uint16_t number = 0;
    uint8_t flag = 0;
    uint8_t version[3] = {};
    uint8_t stamp[7] = {};   // BCD century, year, month, day, hour, minute, second
};

constexpr uint32_t kMaxCartridgeSectors = 4194304;

// What an empty image file becomes when it is opened.
struct BlankFormat {
    CartridgeClass kind = CartridgeClass::Worm;
    uint32_t sectors = 65536;
    uint16_t sectorSize = 512;
    // The history-mark area at the end of the cartridge, growing down from its last sector
    // toward the data, instead of below sector 64.
    bool marksAtEnd = false;
};

class OpticalCartridge {
public:
    // A blank cartridge image of `sectors` sectors of `sectorSize` bytes; a rewritable one has
    // its boot sector (a FAT parameter block) written at the first data sector, a write-once
    // one no written sector at all. False with the reason.
    static bool create(const std::string& path, CartridgeClass kind, uint32_t sectors, uint16_t sectorSize,
                       std::string& error);
    static bool create(const std::string& path, const BlankFormat& blank, std::string& error);

    // Opens and locks the image; an empty file is formatted as `blank` first.
    bool open(const std::string& path, std::string& error, const BlankFormat& blank = {});
    void close()
    {
        image_.close();
        ++generation_;
    }
    bool isOpen() const { return image_.isOpen(); }
    // Counts every open and close, so that a driver sharing the cartridge sees it changed.
    uint32_t generation() const { return generation_; }

    CartridgeClass kind() const { return kind_; }
    bool isWorm() const { return kind_ != CartridgeClass::Rewritable; }
    uint16_t sectorSize() const { return sectorSize_; }
    uint32_t sectorCount() const { return sectors_; }
    uint32_t initialHistoryMarkSector() const { return initialMark_; }
    uint32_t initialDataSector() const { return initialData_; }
    uint32_t nextAvailable() const { return nextAvailable_; }
    uint32_t currentMarkSector() const { return currentMark_; }
    uint32_t lastMarkSector() const { return lastMark_; }
    uint32_t formatAreaBase() const { return formatBase_; }
    uint16_t formatArea() const { return formatArea_; }
    uint8_t writeProtect() const { return writeProtect_; }
    uint8_t lockFlags() const { return lockFlags_; }
    // Volumes (partitions) of the last format; 1 for a cartridge never formatted in volumes.
    uint16_t partitions() const { return partitions_; }

    bool isWritten(uint32_t sector) const { return sector < sectors_ && written_[sector] != 0; }
    // False for a written sector of a WORM cartridge, which is never written again.
    bool isWritable(uint32_t sector) const { return kind_ != CartridgeClass::Worm || !isWritten(sector); }
    // While an older mark than the newest is current, a written sector past that mark's next
    // available sector reads blank on a WORM cartridge: the mark decides what is readable.
    SectorResult read(uint32_t sector, uint8_t* to);
    SectorResult write(uint32_t sector, const uint8_t* from);
    // Writes zeros into `count` sectors from `first` of a rewritable cartridge in one pass.
    SectorResult zero(uint32_t first, uint32_t count);

    bool setNextAvailable(uint32_t sector);
    bool setWriteProtect(uint8_t flags);
    bool setLockFlags(uint8_t flags);
    bool setFormatArea(uint16_t area, uint32_t base);
    bool setPartitions(uint16_t count);
    // A low-level format of a rewritable cartridge: every sector blank again, no history
    // marks, one volume. Refused (false) for write-once cartridges and protected ones.
    bool erase();

    // Writes a history mark in the next free sector below the last one; false when the area
    // is full, the cartridge is protected or the host fails.
    SectorResult writeHistoryMark(const HistoryMarkInfo& info);
    // Makes the mark at `sector` current; false when the sector holds no mark.
    bool switchHistoryMark(uint32_t sector);
    // The 116 bytes of the mark at `sector` (zeros when none).
    void markAt(uint32_t sector, uint8_t* to);

private:
    bool format(const BlankFormat& blank, std::string& error);
    bool saveHeader();
    uint64_t sectorOffset(uint32_t sector) const;
    uint64_t mapOffset() const { return kCartridgeHeaderLength; }
    bool readable(uint32_t sector) const;
    bool marksAtEnd() const { return initialMark_ > initialData_; }
    SectorResult store(uint32_t sector, const uint8_t* from);

    ImageFile image_;
    uint32_t generation_ = 0;
    CartridgeClass kind_ = CartridgeClass::Worm;
    uint16_t sectorSize_ = 512;
    uint32_t sectors_ = 0;
    uint32_t initialMark_ = 0;
    uint32_t initialData_ = 0;
    uint32_t nextAvailable_ = 0;
    uint32_t currentMark_ = 0;
    uint32_t lastMark_ = 0;
    uint32_t formatBase_ = 0;
    uint16_t formatArea_ = 0;
    uint8_t writeProtect_ = 0;
    uint8_t lockFlags_ = 0;
    uint16_t partitions_ = 1;
    std::vector<uint8_t> written_;
};

}  // namespace scsibus
