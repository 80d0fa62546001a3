/*
 * Answers INT 2Fh calls with AH = 15h from the table of drives that addDrive() fills. Codes 15E0h
 * to 15E3h go from answer() to familyCall(), the rest are served in its switch, and the calls that
 * name a drive look it up by the number in CX. The volume descriptor call and absolute reads take
 * sectors straight from the unit's disc image, tell the device driver that the disc was read, and
 * feed the counters that familyCall() reports. Caller buffers are resolved through the DOS arena
 * before they are written.
 */
#include "platform/drivers/cdrom_extensions.h"

#include <algorithm>
#include <cstring>

#include "platform/dos/arena.h"
#include "platform/dos/le_bytes.h"

namespace drivers {

namespace {

constexpr uint32_t kNameBuffer = 38;
constexpr uint32_t kVolumeDescriptorSector = 16;
// Index into the three-entry cache arrays. Both callers of countRead() pass it, so the path-table
// and directory caches report zero hits and misses.
constexpr unsigned kDataCache = 2;

uint8_t* at(uint16_t segment, uint16_t offset, uint32_t length)
{
    return dos::arena().atRealMode(dos::makeRealMode(segment, offset), length);
}

}  // namespace

CdromExtensions::CdromExtensions(const CdromExtensionsConfig& config) : config_(config) {}

void CdromExtensions::addDrive(char letter, std::shared_ptr<CdromDeviceDriver> driver)
{
    // The letter must be upper case: 'D' becomes 3, the number programs pass in CX for D:, while
    // 'd' would become 35.
    drives_.push_back(Drive{static_cast<uint8_t>(letter - 'A'), std::move(driver)});
}

CdromDeviceDriver* CdromExtensions::driver(char letter) const
{
    for (const Drive& d : drives_)
        if (d.number == static_cast<uint8_t>(letter - 'A'))
            return d.driver.get();
    return nullptr;
}

void CdromExtensions::install()
{
    // The handler captures this, so the object must stay where it is while hooked. hook_ is the
    // last member and is destroyed first, before the drives it needs.
    hook_ = dos::InterruptHook(0x2F, [this](dos::Registers& r) { return answer(r); });
}

// The pointer leads into drives_, so it holds only until the next addDrive().
CdromExtensions::Drive* CdromExtensions::drive(uint16_t number)
{
    for (Drive& d : drives_)
        if (d.number == number)
            return &d;
    return nullptr;
}

bool CdromExtensions::answer(dos::Registers& r)
{
    if (r.ah() != 0x15)
        return false;
    // With the family calls switched off these codes count as unanswered, not as failed: the
    // registers stay as the caller set them.
    if (r.ax >= cdx_function::kFamilyCheck && r.ax <= cdx_function::kFileInfo)
        return config_.family && familyCall(r);
    // Cleared up front, so a case touches carry only to report an error.
    r.setCarry(false);
    switch (r.al()) {
    case 0x00:
        r.bx = static_cast<uint16_t>(drives_.size());
        r.cx = drives_.empty() ? 0 : drives_.front().number;
        return true;
    case 0x01: {
        // An entry is 5 bytes, a subunit number and a far pointer to the device header, so three
        // drives need 15 bytes.
        uint8_t* out = at(r.es, r.bx, static_cast<uint32_t>(5 * drives_.size()));
        if (out == nullptr)
            return r.fail(cdx_error::kInvalidFunction), true;
        // Every drive is the first subunit of a device header outside the arena.
        std::memset(out, 0, 5 * drives_.size());
        return true;
    }
    case 0x02:
    case 0x03:
    case 0x04:
        return copyName(r, r.al() - 2);
    case 0x05:
        return volumeDescriptor(r);
    case 0x08:
        return absoluteRead(r);
    case 0x09:
        return r.fail(drive(r.cx) ? cdx_error::kAccessDenied : cdx_error::kInvalidDrive), true;
    case 0x0B:
        // BX tells that the extensions are present even when AX = 0 says the drive is not one of
        // theirs.
        r.ax = drive(r.cx) != nullptr ? 0x5AD4 : 0;
        r.bx = 0xADAD;
        return true;
    case 0x0C:
        r.bx = config_.version;
        return true;
    case 0x0D: {
        uint8_t* out = at(r.es, r.bx, static_cast<uint32_t>(drives_.size()));
        if (out == nullptr)
            return r.fail(cdx_error::kInvalidFunction), true;
        for (size_t i = 0; i < drives_.size(); ++i)
            out[i] = drives_[i].number;
        return true;
    }
    case 0x0E:
        // BX = 0 reads the preference and 1 sets it. CX is not looked at, so one value serves all
        // drives.
        if (r.bx == 0)
            r.dx = descriptorPreference_;
        else if (r.bx == 1)
            descriptorPreference_ = r.dx;
        else
            r.fail(cdx_error::kInvalidFunction);
        return true;
    case 0x10:
        return deviceRequest(r);
    default:
        r.fail(cdx_error::kInvalidFunction);
        return true;
    }
}

scsibus::CdImage* CdromExtensions::discIn(dos::Registers& r, Drive*& d)
{
    d = drive(r.cx);
    if (d == nullptr) {
        r.fail(cdx_error::kInvalidDrive);
        return nullptr;
    }
    // From here on d is set even when null is returned for an empty drive.
    scsibus::CdImage* disc = d->driver->unit().disc();
    if (disc == nullptr)
        r.fail(cdx_error::kNotReady);
    return disc;
}

bool CdromExtensions::copyName(dos::Registers& r, int which)
{
    Drive* d = nullptr;
    scsibus::CdImage* disc = discIn(r, d);
    if (disc == nullptr)
        return true;
    uint8_t* out = at(r.es, r.bx, kNameBuffer);
    if (out == nullptr)
        return r.fail(cdx_error::kInvalidFunction), true;
    const scsibus::CdVolumeNames& n = disc->volumeNames();
    const std::string& name = which == 0 ? n.copyrightFile : which == 1 ? n.abstractFile : n.bibliographicFile;
    std::memset(out, 0, kNameBuffer);
    // At most 37 characters are copied, so the cleared 38-byte buffer keeps a closing zero.
    std::memcpy(out, name.data(), std::min<size_t>(name.size(), kNameBuffer - 1));
    return true;
}

bool CdromExtensions::volumeDescriptor(dos::Registers& r)
{
    Drive* d = nullptr;
    scsibus::CdImage* disc = discIn(r, d);
    if (disc == nullptr)
        return true;
    const auto& tracks = disc->tracks();
    auto data = std::find_if(tracks.begin(), tracks.end(), [](const scsibus::CdTrack& t) { return !t.isAudio(); });
    uint8_t* out = at(r.es, r.bx, scsibus::kCdCookedSectorSize);
    if (out == nullptr)
        return r.fail(cdx_error::kInvalidFunction), true;
    // Descriptors are counted from the first data track: with a track start of 1000, DX = 1 reads
    // sector 1017. The 0 is a placeholder, as without a data track the next test fails before
    // reading.
    uint32_t sector = data == tracks.end() ? 0 : data->start + kVolumeDescriptorSector + r.dx;
    if (data == tracks.end() || !disc->readCooked(sector, out))
        return r.fail(cdx_error::kNotReady), true;
    d->driver->discRead();
    countRead(kDataCache, sector, 1);
    // AX tells a standard descriptor (1) from the terminator (FFh); other types give 0.
    r.ax = out[0] == 0x01 ? 1 : out[0] == 0xFF ? 0xFF : 0;
    return true;
}

bool CdromExtensions::absoluteRead(dos::Registers& r)
{
    Drive* d = nullptr;
    scsibus::CdImage* disc = discIn(r, d);
    if (disc == nullptr)
        return true;
    // SI is the high word: SI = 1, DI = 2 reads from sector 65538.
    uint32_t start = static_cast<uint32_t>(r.si) << 16 | r.di;
    uint8_t* out = at(r.es, r.bx, static_cast<uint32_t>(r.dx) * scsibus::kCdCookedSectorSize);
    if (out == nullptr)
        return r.fail(cdx_error::kInvalidFunction), true;
    // A failure midway leaves the sectors already copied in the buffer, but the read is neither
    // counted nor reported to the driver.
    for (uint32_t i = 0; i < r.dx; ++i)
        if (!disc->readCooked(start + i, out + i * scsibus::kCdCookedSectorSize))
            return r.fail(cdx_error::kNotReady), true;
    d->driver->discRead();
    countRead(kDataCache, start, r.dx);
    return true;
}

bool CdromExtensions::deviceRequest(dos::Registers& r)
{
    Drive* d = drive(r.cx);
    if (d == nullptr)
        return r.fail(cdx_error::kInvalidDrive), true;
    uint32_t request = dos::makeRealMode(r.es, r.bx);
    // Byte 1 of the request is the subunit. It is set to 0 because CX has already picked the
    // drive, whose driver serves that one unit.
    uint8_t* subunit = dos::arena().atRealMode(request + 1, 1);
    if (subunit == nullptr)
        return r.fail(cdx_error::kInvalidFunction), true;
    *subunit = 0;
    // The request's own outcome goes into its status word, so carry stays clear here.
    d->driver->execute(request);
    return true;
}

void CdromExtensions::countRead(unsigned cache, uint32_t sector, uint32_t count)
{
    // Without this, sector 0 with count 0 would make the last sector wrap to FFFFFFFFh and the
    // loop run over a huge range of blocks.
    if (count == 0)
        return;
    readRequests_ = static_cast<uint16_t>(readRequests_ + 1);
    uint16_t sectors = static_cast<uint16_t>(std::min<uint32_t>(count, 0xFFFF));
    largestRead_ = std::max(largestRead_, sectors);
    // Zero means no read yet; it can't be a real size, since empty reads have returned above.
    smallestRead_ = smallestRead_ == 0 ? sectors : std::min(smallestRead_, sectors);
    Cache& c = caches_[cache];
    uint32_t perBlock = std::max<uint32_t>(config_.sectorsPerBlock[cache], 1);
    // Models a least-recently-used cache by block numbers alone; no data is held. With 4 sectors
    // per block, 3 sectors from sector 6 touch blocks 1 (6 / 4) and 2 (8 / 4), which makes two
    // lookups.
    for (uint32_t block = sector / perBlock; block <= (sector + count - 1) / perBlock; ++block) {
        auto found = std::find(c.blocks.begin(), c.blocks.end(), block);
        if (found != c.blocks.end()) {
            // Taken out here and pushed at the back below, which makes it the most recently used.
            c.blocks.erase(found);
            c.hits = static_cast<uint16_t>(c.hits + 1);
        } else {
            c.misses = static_cast<uint16_t>(c.misses + 1);
            // The front is the block unused for longest. With a capacity of 0 the list stays empty
            // and each lookup is a miss.
            if (!c.blocks.empty() && c.blocks.size() >= config_.blocks[cache])
                c.blocks.erase(c.blocks.begin());
        }
        if (config_.blocks[cache] != 0)
            c.blocks.push_back(block);
    }
}

bool CdromExtensions::familyCall(dos::Registers& r)
{
    r.setCarry(false);
    switch (r.ax) {
    case cdx_function::kFamilyCheck:
        r.ax = config_.familyVersion;
        r.bx = cdx_function::kFamilySignature;
        return true;
    case cdx_function::kMemoryUsage: {
        uint8_t* out = at(r.es, r.bx, 6);
        if (out == nullptr)
            return r.fail(cdx_error::kInvalidFunction), true;
        std::copy(config_.memory.begin(), config_.memory.end(), out);
        return true;
    }
    case cdx_function::kCacheInfo: {
        uint8_t* out = at(r.es, r.bx, 9);
        // CX is checked before it indexes the caches and the configuration.
        if (r.cx >= caches_.size() || out == nullptr)
            return r.fail(cdx_error::kInvalidFunction), true;
        const Cache& c = caches_[r.cx];
        out[0] = static_cast<uint8_t>(r.cx);
        out[1] = config_.memory[3];
        out[2] = config_.sectorsPerBlock[r.cx];
        dos::putLeWord(out + 3, config_.blocks[r.cx]);
        dos::putLeWord(out + 5, c.hits);
        dos::putLeWord(out + 7, c.misses);
        return true;
    }
    // answer() lets only 15E0h to 15E3h through, so this is the file record, 15E3h.
    default: {
        uint8_t* out = at(r.es, r.bx, 14);
        if (out == nullptr)
            return r.fail(cdx_error::kInvalidFunction), true;
        std::memset(out, 0, 14);
        // Files are opened through DOS, which reads the disc by absolute reads; those are what is counted.
        dos::putLeWord(out + 0, config_.maxFiles);
        dos::putLeWord(out + 8, readRequests_);
        dos::putLeWord(out + 10, largestRead_);
        dos::putLeWord(out + 12, smallestRead_);
        return true;
    }
    }
}

}  // namespace drivers
