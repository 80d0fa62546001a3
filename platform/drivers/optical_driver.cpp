/*
 * Serves optical drive commands that DOS programs pass as a block in memory through INT 21h, AX =
 * 4405h. The hook calls execute(), which maps the block, takes the outcome from serve() or from a
 * planned failure, writes it into bytes 2 to 5 and rebuilds the driver's records. Those records
 * lie in DOS memory so that programs can follow the far pointers in them; refreshRecords() fills
 * them from the identity, the mode settings and the cartridge. A changed cartridge is noticed at
 * the start of a request by its generation number.
 */
#include "platform/drivers/optical_driver.h"

#include <cstring>
#include <vector>

#include "platform/dos/arena.h"
#include "platform/dos/clock.h"
#include "platform/scsibus/bus.h"
#include "platform/scsibus/optical_target.h"
#include "platform/scsibus/request.h"

namespace drivers {

namespace {

// The records share one allocation: status from 0, history mark from 112, parameters from 240,
// stamp and volume label from 320. Command 26 copies only the status part, whose pointers at 8, 12
// and 25 lead to the others, so a part that grows must not reach the next offset.
constexpr uint32_t kStatusLength = 103;
constexpr uint32_t kMarkOffset = 112;
constexpr uint32_t kParametersOffset = 240;
constexpr uint32_t kStampOffset = 320;
constexpr uint32_t kRecordsLength = 352;
constexpr uint32_t kMarkBufferLength = 512;

// DOS error codes of a failed IOCTL write.
constexpr uint16_t kInvalidData = 0x0D;
constexpr uint16_t kGeneralFailure = 0x1F;

// Sense of the driver's own answers.
constexpr uint8_t kNotReady = 0x02;
constexpr uint8_t kUnitAttention = 0x06;
constexpr uint8_t kMediumError = 0x03;
constexpr uint8_t kIllegalRequest = 0x05;
constexpr uint8_t kDataProtect = 0x07;
constexpr uint8_t kBlankCheck = 0x08;

// Spin control: 2 spins the cartridge down (nothing a program sees), 6 ejects it.
constexpr uint8_t kSpinEject = 6;

// Written byte by byte, since many fields lie at odd offsets, such as 47 and 51 in the status
// record.
void put16(uint8_t* p, uint16_t v) { p[0] = static_cast<uint8_t>(v); p[1] = static_cast<uint8_t>(v >> 8); }
void put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
// High byte first, as SCSI data is laid out: 512 becomes 00 00 02 00.
void put32m(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
// Keeps the last two decimal digits: 59 becomes 59h. A year is therefore passed as century and
// remainder.
uint8_t bcd(unsigned value) { return static_cast<uint8_t>((value / 10 % 10) << 4 | value % 10); }
uint8_t fromBcd(uint8_t value) { return static_cast<uint8_t>((value >> 4) * 10 + (value & 0x0F)); }

// Century, year, month, day, hour, minute and second, one BCD byte each.
constexpr uint32_t kStampBytes = 7;
constexpr uint32_t kVolumeIdLength = 11;
constexpr uint32_t kMarkStampOffset = 14;
// The FAT boot sector's extended record: its signature and the volume label.
constexpr uint32_t kExtendedSignatureOffset = 38;
constexpr uint8_t kExtendedSignature = 0x29;
constexpr uint32_t kVolumeLabelOffset = 43;
// The boot sector's count of sectors in one FAT, which the parameters record passes on.
constexpr uint32_t kSectorsPerFatOffset = 22;

uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t get32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// A block's length by command code: the driver reads no byte past it.
uint32_t blockLength(uint8_t command)
{
    // Commands not listed get the 6 bytes that execute() itself needs. A command that uses more of
    // its block must be listed here, or the arena check would not cover the bytes it touches.
    switch (command) {
    case 1: case 2: case 7: case 29: case 30: return 16;
    case 3: return 24;
    case 13: case 17: return 10;
    case 16: case 32: return 14;
    case 19: case 37: return 8;
    case 20: case 21: case 23: case 28: case 38: case 39: case 41: case 45: return 7;
    case 26: return 12;
    case 27: return 20;
    case 35: return 9;
    case 40: return 12;
    case 44: return 26;
    default: return 6;
    }
}

scsibus::OpticalCartridge* none = nullptr;

}  // namespace

OpticalDriver::OpticalDriver(char letter, std::shared_ptr<scsibus::OpticalCartridge> cartridge,
                             const OpticalDriverIdentity& identity)
    : letter_(letter), cartridge_(std::move(cartridge)), identity_(identity),
      seenGeneration_(cartridge_ ? cartridge_->generation() : 0)
{
    // Segment 0 means the allocation failed; the destructor then has nothing to release.
    recordsSegment_ = dos::arena().allocate(kRecordsLength);
    if (recordsSegment_ != 0) {
        records_ = dos::makeRealMode(recordsSegment_, 0);
        std::memset(dos::arena().atRealMode(records_, kRecordsLength), 0, kRecordsLength);
    }
    refreshRecords();
    // DOS numbers drives from 1 in BL here, so D: is 4. BL = 0, the default drive, matches no
    // letter.
    const uint16_t drive = static_cast<uint16_t>(letter_ - 'A' + 1);
    hook_ = dos::InterruptHook(0x21, [this, drive](dos::Registers& r) {
        if (r.ax != 0x4405 || r.bl() != drive)
            return false;
        uint16_t status = 0;
        // A block that can't be mapped gives 0Dh, as there is nowhere to write a result. A command
        // that ran and failed gives 1Fh, with the details in the block.
        if (!execute(dos::makeRealMode(r.ds, r.dx), status))
            r.fail(kInvalidData);
        else if (status != kOpticalOk)
            r.fail(kGeneralFailure);
        else
            r.setCarry(false);
        return true;
    });
}

OpticalDriver::~OpticalDriver()
{
    if (recordsSegment_ != 0)
        dos::arena().release(recordsSegment_);
}

void OpticalDriver::setCartridge(std::shared_ptr<scsibus::OpticalCartridge> cartridge)
{
    cartridge_ = std::move(cartridge);
    mounted_ = true;
    // Taken as already seen, so the next request raises no change attention for this cartridge.
    seenGeneration_ = cartridge_ ? cartridge_->generation() : 0;
    refreshRecords();
}

// A cartridge put in since the last request mounts itself; the next test-unit-ready tells of it.
void OpticalDriver::noteCartridgeChange()
{
    if (!cartridge_ || cartridge_->generation() == seenGeneration_)
        return;
    seenGeneration_ = cartridge_->generation();
    mounted_ = true;
    // If the change left the cartridge closed there is no new medium to announce, and an attention
    // still waiting is dropped.
    changePending_ = cartridge_->isOpen();
}

// Command 0 matches any command. A new plan replaces the one before, even if that had failures
// left.
void OpticalDriver::failNext(uint8_t command, uint16_t status, uint8_t key, uint8_t code, unsigned times)
{
    planned_ = {status, key, code};
    plannedCommand_ = command;
    plannedTimes_ = times;
}

unsigned OpticalDriver::requestCount(uint8_t command) const { return counts_[command]; }

bool OpticalDriver::execute(uint32_t blockAddress, uint16_t& status)
{
    const scsibus::MediaTurn turn;
    noteCartridgeChange();
    // The head is mapped first because the command code in it decides how long the whole block is.
    uint8_t* head = dos::arena().atRealMode(blockAddress, 6);
    if (head == nullptr)
        return false;
    const uint8_t command = head[0];
    uint8_t* block = dos::arena().atRealMode(blockAddress, blockLength(command));
    if (block == nullptr)
        return false;
    // Counted before the outcome is known, so planned and failed requests are included; blocks
    // that can't be mapped are not.
    ++counts_[command];
    Outcome outcome;
    // A planned failure takes the place of serve(), so the command has no effect on the cartridge
    // or the settings.
    if (plannedTimes_ > 0 && (plannedCommand_ == 0 || plannedCommand_ == command)) {
        --plannedTimes_;
        outcome = planned_;
    } else {
        outcome = serve(block, command);
    }
    put16(block + 2, outcome.status);
    block[4] = outcome.key;
    block[5] = outcome.code;
    status = outcome.status;
    // Done after the command, so that a program holding a pointer to the records sees its effect,
    // such as a new write-protect state.
    refreshRecords();
    return true;
}

// The PC's clock until a program sets the driver's time; from then on that time runs on.
void OpticalDriver::clockStamp(uint8_t* out) const
{
    // The offset is in seconds: if a program set 10:05:00 when the PC's clock showed 10:00:00, it
    // is 300, and at 10:10:00 the stamp says 10:15:00.
    const dos::DateTime now = dos::civilFromSeconds(dos::secondsFromCivil(dos::clock().now()) + clockOffset_);
    const uint8_t stamp[kStampBytes] = {bcd(now.year / 100u), bcd(now.year % 100u), bcd(now.month), bcd(now.day),
                                        bcd(now.hour),        bcd(now.minute),      bcd(now.second)};
    std::memcpy(out, stamp, sizeof stamp);
}

// Both are kept on the cartridge: the format's original checkpoint (the oldest history mark)
// carries its moment, and the boot sector's extended record the volume label. A cartridge
// without them has neither (zeros).
void OpticalDriver::cartridgeStamp(uint8_t* out) const
{
    // Both parts are cleared together, 7 + 11 = 18 bytes, so whichever is not found stays zero.
    std::memset(out, 0, kStampBytes + kVolumeIdLength);
    uint8_t mark[scsibus::kHistoryMarkLength];
    // Marks are stacked downward, so the oldest is one sector below the start of the mark area:
    // with a start of 1000 it is sector 999.
    cartridge_->markAt(cartridge_->initialHistoryMarkSector() - 1, mark);
    if (mark[0] != 0)
        std::memcpy(out, mark + kMarkStampOffset, kStampBytes);
    std::vector<uint8_t> boot(cartridge_->sectorSize());
    // The label is taken only if the sector can be read and carries the extended signature;
    // without it the bytes at 43 need not be a label.
    if (cartridge_->read(cartridge_->initialDataSector(), boot.data()) == scsibus::SectorResult::Ok &&
        boot[kExtendedSignatureOffset] == kExtendedSignature)
        std::memcpy(out + kStampBytes, boot.data() + kVolumeLabelOffset, kVolumeIdLength);
}

void OpticalDriver::refreshRecords()
{
    uint8_t* r = dos::arena().atRealMode(records_, kRecordsLength);
    if (r == nullptr)
        return;
    // Rebuilt from nothing each time, so no value of a removed cartridge stays behind.
    std::memset(r, 0, kRecordsLength);
    // A closed cartridge is treated like none at all.
    scsibus::OpticalCartridge* c = cartridge_ && cartridge_->isOpen() ? cartridge_.get() : none;
    // The records start at offset 0 of their segment, so adding to the address moves only its
    // offset: with segment 2000h the mark is at 2000:0070.
    put32(r + 8, records_ + kMarkOffset);
    put32(r + 12, records_ + kParametersOffset);
    put32(r + 25, records_ + kStampOffset);
    r[29] = static_cast<uint8_t>(identity_.type + identity_.major);
    r[30] = identity_.minor;
    r[31] = identity_.revision;
    r[32] = identity_.id;
    r[33] = identity_.lun;
    put32(r + 34, 65536);
    r[44] = mounted() ? 1 : 0;
    r[45] = r[44];
    r[46] = dosMode_;
    put16(r + 47, identity_.flushDelay);
    r[49] = identity_.dataBuffers;
    put16(r + 51, identity_.badSectorTolerance);
    put16(r + 57, identity_.flushCount);
    r[69] = identity_.systemBuffers;
    r[87] = identity_.maxPartitions;
    r[88] = 1;
    r[92] = static_cast<uint8_t>(letter_);
    put16(r + 95, identity_.timeout);
    r[50] = cacheMode_;
    r[61] = autoReset_;
    r[70] = identity_.driveType;
    r[101] = identity_.adapter;
    // Without a cartridge the mark, parameters and stamp areas stay zero. cartridgeStamp() uses
    // the cartridge unchecked, so it must come after this test.
    if (c == nullptr)
        return;
    cartridgeStamp(r + kStampOffset);
    r[16] = c->writeProtect();
    put32(r + 17, c->formatAreaBase());
    put32(r + 21, c->currentMarkSector());
    put32(r + 38, c->lastMarkSector());
    put16(r + 42, c->formatArea());
    put16(r + 53, c->sectorSize());
    r[60] = c->lockFlags();
    r[88] = static_cast<uint8_t>(c->partitions());
    // Bit 3 set: not plain WORM; with bit 6 as well: erasable WORM.
    r[81] = c->kind() == scsibus::CartridgeClass::Worm ? 0x00 : c->kind() == scsibus::CartridgeClass::ErasableWorm ? 0x48 : 0x08;
    put16(r + 98, c->sectorSize());
    // Sector 0 means no current mark, which leaves that area zero.
    if (c->currentMarkSector() != 0)
        c->markAt(c->currentMarkSector(), r + kMarkOffset);
    uint8_t* p = r + kParametersOffset;
    put16(p + 0, c->sectorSize());
    put16(p + 2, c->sectorSize());
    put32(p + 4, c->sectorCount());
    put32(p + 8, c->sectorCount());
    std::vector<uint8_t> boot(c->sectorSize());
    // On a blank or unreadable boot sector the FAT size stays 0.
    if (c->read(c->initialDataSector(), boot.data()) == scsibus::SectorResult::Ok)
        put16(p + 18, get16(boot.data() + kSectorsPerFatOffset));
    p[30] = 1;
    p[31] = 4;
    put32(p + 32, c->initialHistoryMarkSector());
    put32(p + 42, c->initialDataSector());
    // The highest sector address, one less than the count: 999 for 1000 sectors.
    put32(p + 46, c->sectorCount() - 1);
    put16(p + 58, c->partitions());
    const char* type = c->kind() == scsibus::CartridgeClass::Worm ? "WORM" :
                       c->kind() == scsibus::CartridgeClass::ErasableWorm ? "EWORM" : "NOWORM";
    // Copied without its end mark; the cleared record supplies the zero after it.
    std::memcpy(p + 60, type, std::strlen(type));
}

// Logical sectors are those of the DOS volume, which begins at the cartridge's initial data sector.
OpticalDriver::Outcome OpticalDriver::sectors(uint8_t* block, bool write, bool logical)
{
    // Sense 02h with code 3Ah is SCSI's "medium not present".
    if (!mounted())
        return {kOpticalFailed, kNotReady, 0x3A};
    // Logical sector 5 on a cartridge whose data begins at sector 32 is sector 37.
    const uint32_t first = get32(block + 6) + (logical ? cartridge_->initialDataSector() : 0);
    const uint16_t count = get16(block + 10);
    const uint32_t size = cartridge_->sectorSize();
    // The buffer is checked for the full transfer before any sector moves, so a bad address
    // changes nothing on the cartridge.
    uint8_t* buffer = dos::arena().atRealMode(get32(block + 12), static_cast<uint32_t>(count) * size);
    if (buffer == nullptr)
        return {kOpticalFailed, kIllegalRequest, 0x24};
    // Stops at the first sector that fails; those before it stay read or written, and the outcome
    // does not say how many.
    for (uint32_t i = 0; i < count; ++i) {
        scsibus::SectorResult result = write ? cartridge_->write(first + i, buffer + i * size)
                                             : cartridge_->read(first + i, buffer + i * size);
        switch (result) {
        case scsibus::SectorResult::Ok:
            break;
        case scsibus::SectorResult::Blank:
            return {kOpticalFailed, kBlankCheck, 0x00};
        case scsibus::SectorResult::OutOfRange:
            return {kOpticalFailed, kIllegalRequest, 0x21};
        case scsibus::SectorResult::WriteProtected:
            return {kOpticalFailed, kDataProtect, 0x27};
        case scsibus::SectorResult::AlreadyWritten:
            return {kOpticalFailed, kBlankCheck, 0x01};
        case scsibus::SectorResult::HostError:
            // 0Ch is a write error and 11h an unrecovered read error.
            return {kOpticalFailed, kMediumError, write ? uint8_t{0x0C} : uint8_t{0x11}};
        }
    }
    // On write-once media the next free sector only moves forward: if it is 500, writing 3 sectors
    // there makes it 503, while a write at 300 leaves it alone. Writes that start below the data
    // area don't count.
    if (write && cartridge_->isWorm() && first + count > cartridge_->nextAvailable() &&
        first >= cartridge_->initialDataSector())
        cartridge_->setNextAvailable(first + count);
    return {};
}

// The drive ejects (START STOP UNIT with LoEj), so the cartridge leaves the whole PC; a unit
// attention it holds is taken and the command sent again. A cartridge of the driver alone,
// with no drive of its own on the bus, is just closed.
OpticalDriver::Outcome OpticalDriver::ejectCartridge()
{
    if (!cartridge_ || !cartridge_->isOpen())
        return {kOpticalFailed, kNotReady, 0x3A};
    scsibus::HostAdapter* adapter = scsibus::bus().adapter(identity_.adapter);
    auto* drive = adapter ? dynamic_cast<scsibus::OpticalTarget*>(adapter->unit(identity_.id, identity_.lun)) : nullptr;
    // The drive at this address must hold the very same cartridge object, or the command would
    // eject another one.
    if (drive == nullptr || drive->cartridge() != cartridge_) {
        cartridge_->close();
        return {};
    }
    // Opcode 1Bh; 02h in byte 4 sets LoEj with Start clear, which means eject.
    static constexpr uint8_t kEject[6] = {0x1B, 0, 0, 0, 0x02, 0};
    Outcome outcome;
    // The second try is for a unit attention, which the first one uses up. Another error ends the
    // loop at once, and an attention met twice is returned.
    for (int attempt = 0; attempt < 2; ++attempt) {
        scsibus::Request request(kEject, sizeof kEject, nullptr, 0, scsibus::Direction::ByCommand);
        drive->execute(request);
        if (request.targetStatus() == 0)
            return {};
        outcome = {kOpticalFailed, request.sense().key, request.sense().asc};
        if (outcome.key != kUnitAttention)
            break;
    }
    return outcome;
}

OpticalDriver::Outcome OpticalDriver::serve(uint8_t* block, uint8_t command)
{
    const bool hasCartridge = cartridge_ && cartridge_->isOpen();
    // The family's CD-ROM driver answers the status request only, with its own type.
    if (identity_.type == kCdromDriverType && command != 26)
        return {kOpticalUnknownCommand, kIllegalRequest, 0x20};
    // Results go into the block in place or through the far pointer it holds; execute() adds the
    // status and sense afterwards.
    switch (command) {
    case 1:
        return sectors(block, false, false);
    case 2:
        return sectors(block, true, false);
    case 29:
        return sectors(block, false, true);
    case 30:
        return sectors(block, true, true);
    case 3: {
        if (!mounted())
            return {kOpticalFailed, kNotReady, 0x3A};
        uint8_t* results = dos::arena().atRealMode(get32(block + 12), 8);
        if (results == nullptr)
            return {kOpticalFailed, kIllegalRequest, 0x24};
        // Last sector address and sector size, high byte first, the layout of SCSI READ CAPACITY.
        put32m(results, cartridge_->sectorCount() - 1);
        put32m(results + 4, cartridge_->sectorSize());
        return {};
    }
    case 5:
    case 8:
        // These commands do the mounting, so they ask for a cartridge and not for a mounted one.
        if (!hasCartridge)
            return {kOpticalFailed, kNotReady, 0x3A};
        mounted_ = true;
        return {};
    case 6:
        // Only the flag falls; the cartridge stays in the drive, and command 5 or 8 or a cartridge
        // change mounts it again.
        mounted_ = false;
        return {};
    case 7: {
        if (!mounted())
            return {kOpticalFailed, kNotReady, 0x3A};
        const uint8_t* request = dos::arena().atRealMode(get32(block + 12), 6);
        if (request == nullptr)
            return {kOpticalFailed, kIllegalRequest, 0x24};
        scsibus::HistoryMarkInfo info;
        info.type = request[0];
        info.number = get16(request + 3);
        info.flag = request[5];
        info.version[0] = identity_.major;
        info.version[1] = identity_.minor;
        info.version[2] = identity_.revision;
        // Takes the driver's time, so a time set with command 13 ends up in the marks.
        clockStamp(info.stamp);
        if (cartridge_->writeHistoryMark(info) != scsibus::SectorResult::Ok)
            return {kOpticalFailed, kMediumError, 0x0C};
        return {};
    }
    case 13: {
        const uint8_t* time = dos::arena().atRealMode(get32(block + 6), 8);
        if (time == nullptr)
            return {kOpticalFailed, kIllegalRequest, 0x24};
        dos::DateTime set;
        // 19h and 96h give 19 * 100 + 96 = 1996.
        set.year = static_cast<uint16_t>(fromBcd(time[0]) * 100 + fromBcd(time[1]));
        set.month = fromBcd(time[2]);
        set.day = fromBcd(time[3]);
        set.hour = fromBcd(time[4]);
        set.minute = fromBcd(time[5]);
        set.second = fromBcd(time[6]);
        // Only the difference is kept: the PC's clock is not changed, and the driver's time runs
        // on with it.
        clockOffset_ = dos::secondsFromCivil(set) - dos::secondsFromCivil(dos::clock().now());
        return {};
    }
    case 16: {
        if (!mounted())
            return {kOpticalFailed, kNotReady, 0x3A};
        // The next writable data sector and the last one: data may grow up to the marks when
        // they lie at the end, else to the end of the cartridge.
        const bool marksAtEnd = cartridge_->initialHistoryMarkSector() > cartridge_->initialDataSector();
        put32(block + 6, cartridge_->nextAvailable());
        // With the newest mark at sector 995 and the marks at the end, the last data sector is
        // 994; otherwise it is the cartridge's last sector.
        put32(block + 10, (marksAtEnd ? cartridge_->lastMarkSector() : cartridge_->sectorCount()) - 1);
        return {};
    }
    case 17:
        if (!mounted() || !cartridge_->setNextAvailable(get32(block + 6)))
            return {kOpticalFailed, kIllegalRequest, 0x21};
        return {};
    case 20:
        block[6] = hasCartridge ? cartridge_->writeProtect() : 0;
        return {};
    case 21:
        if (!hasCartridge || !cartridge_->setWriteProtect(block[6]))
            return {kOpticalFailed, kNotReady, 0x3A};
        return {};
    case 23:
        if (!hasCartridge || !cartridge_->setLockFlags(block[6]))
            return {kOpticalFailed, kNotReady, 0x3A};
        return {};
    case 26: {
        const uint16_t length = get16(block + 6);
        uint8_t* status = dos::arena().atRealMode(get32(block + 8), length);
        if (status == nullptr)
            return {kOpticalFailed, kIllegalRequest, 0x24};
        // execute() refreshes only after the command, so a cartridge change noticed in this same
        // request would be missing from the copy.
        refreshRecords();
        // The shorter length counts: a 64-byte buffer gets 64 bytes, and of a 200-byte one the
        // first 103 are written.
        std::memcpy(status, dos::arena().atRealMode(records_, kStatusLength), length < kStatusLength ? length : kStatusLength);
        return {};
    }
    case 28:
        autoReset_ = block[6];
        return {};
    case 32: {
        if (!mounted())
            return {kOpticalFailed, kNotReady, 0x3A};
        uint8_t* mark = dos::arena().atRealMode(get32(block + 10), kMarkBufferLength);
        if (mark == nullptr)
            return {kOpticalFailed, kIllegalRequest, 0x24};
        // The mark is named by its distance from the newest one, 0 being the newest.
        const uint32_t sector = cartridge_->lastMarkSector() + get32(block + 6);
        // The first test catches a sum that wraps: a distance of FFFFFFFFh would land one sector
        // below the newest mark.
        if (sector < cartridge_->lastMarkSector() || !cartridge_->switchHistoryMark(sector))
            return {kOpticalFailed, kBlankCheck, 0x00};
        std::memset(mark, 0, kMarkBufferLength);
        cartridge_->markAt(sector, mark);
        return {};
    }
    case 33:
        if (!mounted())
            return {kOpticalFailed, kNotReady, 0x3A};
        // The attention is told once; the next test-unit-ready succeeds.
        if (changePending_) {
            changePending_ = false;
            return {kOpticalFailed, kUnitAttention, 0x28};
        }
        return {};
    case 37:
        // Byte 6 picks the direction: 0 returns the mode in byte 7, another value sets it from
        // there.
        if (block[6] == 0)
            block[7] = errorLogMode_;
        else
            errorLogMode_ = block[7];
        return {};
    case 38:
        block[6] = cacheMode_;
        return {};
    case 39:
        cacheMode_ = block[6];
        return {};
    case 40:
        // Byte 1 names the block layout, which must fit the driver's version: below 3 it gives id
        // and LUN, from 3 on the adapter as well. The new address shows in the records and is
        // where ejectCartridge() looks for the drive; the cartridge stays the same.
        if (block[1] == 0 && identity_.major < 3) {
            identity_.id = block[6];
            identity_.lun = block[7];
            return {};
        }
        if (block[1] == 2 && identity_.major >= 3) {
            identity_.id = block[6];
            identity_.lun = block[7];
            identity_.adapter = block[8];
            return {};
        }
        return {kOpticalUnknownCommand, kIllegalRequest, 0x20};
    case 42:
        if (!hasCartridge)
            return {kOpticalFailed, kNotReady, 0x3A};
        return {};
    case 44:
        // Fixed far pointers, the same whichever adapter the identity names.
        put32(block + 6, dos::makeRealMode(0xC800, 0x0010));
        put32(block + 10, dos::makeRealMode(0xC800, 0x0020));
        put32(block + 22, dos::makeRealMode(0xC800, 0x0008));
        return {};
    case 45:
        dosMode_ = block[6];
        return {};
    case 46:
        if (identity_.major < 3)
            return {kOpticalUnknownCommand, kIllegalRequest, 0x20};
        return {};
    case 27:
        // Shows at offset 51 of the status record once execute() has refreshed it.
        identity_.badSectorTolerance = get16(block + 14);
        return {};
    case 41:
        // Other spin codes succeed and change nothing.
        return block[6] == kSpinEject ? ejectCartridge() : Outcome{};
    // Accepted without effect, so a program that sends them carries on.
    case 19:
    case 31:
    case 35:
        return {};
    default:
        return {kOpticalUnknownCommand, kIllegalRequest, 0x20};
    }
}

}  // namespace drivers
