/*
 * Answers SCSI commands for an optical drive by working on a shared cartridge object. The
 * constructor opens the profile's image and registers a handler per opcode; the read and write
 * handlers decode their address and count and meet in `transfer`, which turns each cartridge
 * result into sense data. Changing the medium goes through `insert`, where an empty path means
 * taking the cartridge out. With no cartridge open, `ready` reports the medium as not present.
 */
#include "platform/scsibus/optical_target.h"

namespace scsibus {

namespace {

// Both carry the blank check key; only the last byte tells reading a blank sector from writing a
// written one.
constexpr Sense kBlankSector{sense_key::kBlankCheck, 0x00, 0x00};
constexpr Sense kOverwrite{sense_key::kBlankCheck, 0x00, 0x01};
constexpr uint8_t kSeek6 = 0x0B;
constexpr uint8_t kSeek10 = 0x2B;
constexpr uint8_t kStartStopUnit = 0x1B;

}  // namespace

OpticalTarget::OpticalTarget(const pc::TargetProfile& profile)
    : Target(profile), cartridge_(std::make_shared<OpticalCartridge>()), imagePath_(profile.image)
{
    std::string error;
    if (!profile.image.empty() && !cartridge_->open(profile.image, error, blankFormat()))
        setProblem(error);
    handle(opcode::kRead6, &OpticalTarget::read6);
    handle(opcode::kRead10, &OpticalTarget::read10);
    handle(opcode::kWrite6, &OpticalTarget::write6);
    handle(opcode::kWrite10, &OpticalTarget::write10);
    handle(opcode::kReadCapacity, &OpticalTarget::readCapacity);
    handle(kSeek6, &OpticalTarget::seek6);
    handle(kSeek10, &OpticalTarget::seek10);
    handle(kStartStopUnit, &OpticalTarget::startStopUnit);
}

OpticalTarget::~OpticalTarget() = default;

bool OpticalTarget::insert(const std::string& path, std::string& error)
{
    // The cartridge object keeps its lock flags after closing, so `isOpen` is tested too: an empty
    // drive is never held locked.
    if (cartridge_->lockFlags() != 0 && cartridge_->isOpen()) {
        error = "the cartridge is locked in the drive";
        return false;
    }
    cartridge_->close();
    imagePath_ = path;
    if (path.empty() || cartridge_->open(path, error, blankFormat())) {
        raiseUnitAttention(kMediumChanged);
        return true;
    }
    return false;
}

void OpticalTarget::eject()
{
    std::string error;
    insert("", error);
}

// Spinning up or down changes nothing the host sees; only an eject takes the cartridge out.
void OpticalTarget::startStopUnit(Request& request)
{
    const uint8_t flags = request.cdbByte(4);
    // Bit 0 is start and bit 1 load or eject, so only 0x02, stop with eject, acts; 0x03, a load,
    // does nothing.
    if ((flags & 0x03) != 0x02)
        return;
    std::string error;
    if (!insert("", error))
        request.checkCondition(kRemovalPrevented);
}

BlankFormat OpticalTarget::blankFormat() const
{
    BlankFormat blank;
    blank.kind = profile().kind == pc::DeviceKind::Worm ? CartridgeClass::Worm : CartridgeClass::Rewritable;
    // Applies only when an empty image is formatted; a formatted one keeps the size in its header.
    // A block size of 2048 is taken, 256 becomes 512.
    blank.sectorSize = static_cast<uint16_t>(profile().blockSize >= 512 && profile().blockSize <= 4096 ? profile().blockSize : 512);
    return blank;
}

bool OpticalTarget::ready(Sense& why) const
{
    if (!cartridge_->isOpen()) {
        why = kMediumNotPresent;
        return false;
    }
    return true;
}

void OpticalTarget::read6(Request& request)
{
    // The address has 21 bits: bytes 01 23 45 give sector 0x12345. A count of 0 means 256 here,
    // while in the 10-byte commands it moves nothing.
    const uint32_t sector = static_cast<uint32_t>(request.cdbByte(1) & 0x1F) << 16 | request.cdbWord(2);
    transfer(request, sector, request.cdbByte(4) == 0 ? 256u : request.cdbByte(4), false);
}

void OpticalTarget::read10(Request& request) { transfer(request, request.cdbDword(2), request.cdbWord(7), false); }

void OpticalTarget::write6(Request& request)
{
    const uint32_t sector = static_cast<uint32_t>(request.cdbByte(1) & 0x1F) << 16 | request.cdbWord(2);
    transfer(request, sector, request.cdbByte(4) == 0 ? 256u : request.cdbByte(4), true);
}

void OpticalTarget::write10(Request& request) { transfer(request, request.cdbDword(2), request.cdbWord(7), true); }

void OpticalTarget::transfer(Request& request, uint32_t sector, uint32_t count, bool write)
{
    if (!requireReady(request) || count == 0)
        return;
    const uint32_t size = cartridge_->sectorSize();
    // Added in 64 bits, so an address near the 32-bit limit cannot wrap around into range.
    if (static_cast<uint64_t>(sector) + count > cartridge_->sectorCount()) {
        request.checkCondition(kLbaOutOfRange);
        return;
    }
    uint8_t* to = nullptr;
    const uint8_t* from = nullptr;
    if (write) {
        from = request.dataOut(count * size);
        if (from == nullptr)
            return;
    } else {
        uint32_t granted = 0;
        to = request.dataIn(count * size, granted);
        if (granted < count * size)
            return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const SectorResult result =
            write ? cartridge_->write(sector + i, from + i * size) : cartridge_->read(sector + i, to + i * size);
        Sense s;
        switch (result) {
        case SectorResult::Ok:
            continue;
        case SectorResult::Blank:
            s = kBlankSector;
            break;
        case SectorResult::AlreadyWritten:
            s = kOverwrite;
            break;
        case SectorResult::WriteProtected:
            s = kWriteProtected;
            break;
        case SectorResult::OutOfRange:
            s = kLbaOutOfRange;
            break;
        case SectorResult::HostError:
            s = write ? kWriteError : kUnrecoveredReadError;
            break;
        }
        // The transfer stops at the first sector that fails and names it: a write of 4 sectors
        // from 100 that fails on the third reports 102, with 100 and 101 already written.
        s.informationValid = true;
        s.information = sector + i;
        request.checkCondition(s);
        return;
    }
}

void OpticalTarget::seek6(Request& request)
{
    seek(request, static_cast<uint32_t>(request.cdbByte(1) & 0x1F) << 16 | request.cdbWord(2));
}

void OpticalTarget::seek10(Request& request) { seek(request, request.cdbDword(2)); }

// Nothing moves; a seek only checks that a cartridge is in and the sector exists.
void OpticalTarget::seek(Request& request, uint32_t sector)
{
    if (requireReady(request) && sector >= cartridge_->sectorCount())
        request.checkCondition(kLbaOutOfRange);
}

// Only the self test without a parameter list is known; it always passes.
void OpticalTarget::readCapacity(Request& request)
{
    if (!requireReady(request))
        return;
    // The reply gives the last address, not the count, high byte first: 65536 sectors of 512 bytes
    // are sent as 00 00 FF FF 00 00 02 00.
    const uint32_t last = cartridge_->sectorCount() - 1;
    const uint32_t size = cartridge_->sectorSize();
    const uint8_t data[8] = {static_cast<uint8_t>(last >> 24), static_cast<uint8_t>(last >> 16),
                             static_cast<uint8_t>(last >> 8),  static_cast<uint8_t>(last),
                             static_cast<uint8_t>(size >> 24), static_cast<uint8_t>(size >> 16),
                             static_cast<uint8_t>(size >> 8),  static_cast<uint8_t>(size)};
    request.sendData(data, sizeof data);
}

}  // namespace scsibus
