/*
 * Answers the CD-ROM commands by translating command blocks into calls on a CdromUnit and its
 * CdImage. The constructor ties each opcode to a handler; handlers that need a disc call
 * requireReady first and stop when it fails. Variants of a command decode their own fields and
 * meet in read or play. Disc, lock, head and audio state live in the unit, which its other users
 * can change between commands, so the target asks for them anew each time and keeps only the
 * disc's path.
 */
#include "platform/scsibus/cdrom_target.h"

#include <algorithm>
#include <vector>

namespace scsibus {

namespace {

namespace cd_opcode {
constexpr uint8_t kStartStopUnit = 0x1B;
constexpr uint8_t kPreventAllowRemoval = 0x1E;
constexpr uint8_t kSeek10 = 0x2B;
constexpr uint8_t kReadSubChannel = 0x42;
constexpr uint8_t kReadToc = 0x43;
constexpr uint8_t kPlayAudio10 = 0x45;
constexpr uint8_t kPlayAudioMsf = 0x47;
constexpr uint8_t kPauseResume = 0x4B;
}  // namespace cd_opcode

constexpr Sense kIllegalModeForTrack{sense_key::kIllegalRequest, 0x64, 0x00};
constexpr Sense kCommandSequenceError{sense_key::kIllegalRequest, 0x2C, 0x00};
constexpr uint8_t kLeadOutTrack = 0xAA;

void putBig32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

// An address as READ TOC and READ SUB-CHANNEL give it: a logical block, or 0, M, S, F.
void putAddress(std::vector<uint8_t>& out, uint32_t sector, bool msf)
{
    if (!msf) {
        putBig32(out, sector);
        return;
    }
    uint8_t m = 0, s = 0, f = 0;
    cdMsfOf(sector, m, s, f);
    out.insert(out.end(), {0, m, s, f});
}

// A distance rather than a place on the disc, so it is split directly and not by cdMsfOf: 4575
// sectors give 1, 1, 0.
void putRelative(std::vector<uint8_t>& out, uint32_t sectors, bool msf)
{
    if (!msf)
        putBig32(out, sectors);
    else
        out.insert(out.end(), {0, static_cast<uint8_t>(sectors / 4500), static_cast<uint8_t>(sectors / 75 % 60),
                               static_cast<uint8_t>(sectors % 75)});
}

void sendAllocated(Request& request, std::vector<uint8_t>& data, uint32_t allocation)
{
    request.sendData(data.data(), std::min<uint32_t>(static_cast<uint32_t>(data.size()), allocation));
}

}  // namespace

CdromTarget::CdromTarget(const pc::TargetProfile& profile)
    : Target(profile), unit_(std::make_shared<CdromUnit>()), discPath_(profile.image)
{
    // The disc goes in before the listener is set, so the one present at the start raises no unit
    // attention. When it cannot be read, the path stays in discPath_.
    if (!profile.image.empty()) {
        std::string error;
        if (!unit_->insert(profile.image, error))
            setProblem(error);
    }
    unit_->onDiscChange([this] {
        if (!unit_->hasDisc())
            discPath_.clear();
        raiseUnitAttention(kMediumChanged);
    });
    handle(opcode::kRead6, &CdromTarget::read6);
    handle(opcode::kRead10, &CdromTarget::read10);
    handle(opcode::kReadCapacity, &CdromTarget::readCapacity);
    handle(cd_opcode::kReadToc, &CdromTarget::readToc);
    handle(cd_opcode::kReadSubChannel, &CdromTarget::readSubChannel);
    handle(cd_opcode::kPlayAudio10, &CdromTarget::playAudio10);
    handle(cd_opcode::kPlayAudioMsf, &CdromTarget::playAudioMsf);
    handle(cd_opcode::kPauseResume, &CdromTarget::pauseResume);
    handle(cd_opcode::kStartStopUnit, &CdromTarget::startStopUnit);
    handle(cd_opcode::kPreventAllowRemoval, &CdromTarget::preventAllowRemoval);
    handle(cd_opcode::kSeek10, &CdromTarget::seek10);
}

// The driver may keep the unit beyond the bus; it must not call back into a target that is gone.
CdromTarget::~CdromTarget() { unit_->onDiscChange(nullptr); }

bool CdromTarget::changeMedium(const std::string& path, std::string& error)
{
    // A person changed the disc: a door a program locked does not keep the old one in.
    const bool locked = unit_->locked();
    unit_->setLocked(false);
    unit_->eject();
    const bool inserted = path.empty() || unit_->insert(path, error);
    unit_->setLocked(locked);
    // Set last, because the eject above clears it through the listener. It keeps the new path even
    // when the image was refused.
    discPath_ = path;
    return inserted;
}

bool CdromTarget::ready(Sense& why) const
{
    if (unit_->hasDisc())
        return true;
    why = kMediumNotPresent;
    return false;
}

void CdromTarget::read6(Request& request)
{
    // A zero count means 256 blocks here; in READ(10) it means none. The address is 21 bits, five
    // of them in byte 1.
    uint32_t count = request.cdbByte(4) == 0 ? 256u : request.cdbByte(4);
    read(request, static_cast<uint32_t>(request.cdbByte(1) & 0x1F) << 16 | request.cdbWord(2), count);
}

void CdromTarget::read10(Request& request)
{
    read(request, request.cdbDword(2), request.cdbWord(7));
}

void CdromTarget::read(Request& request, uint32_t block, uint32_t count)
{
    if (!requireReady(request))
        return;
    CdImage& disc = *unit_->disc();
    // Written without adding, so a huge count cannot wrap around. With a lead-out at 1000, block
    // 990 takes 10 blocks but not 11.
    if (block > disc.leadOut() || count > disc.leadOut() - block) {
        Sense s = kLbaOutOfRange;
        s.informationValid = true;
        s.information = block;
        request.checkCondition(s);
        return;
    }
    if (count == 0)
        return;
    uint32_t granted = 0;
    uint8_t* to = request.dataIn(count * kCdCookedSectorSize, granted);
    for (uint32_t i = 0; i < granted / kCdCookedSectorSize; ++i) {
        // A sector that cannot be read as user data ends the transfer. The sense data names that
        // sector, and the head and any audio play stay as they were, since the seek is skipped.
        if (!disc.readCooked(block + i, to + i * kCdCookedSectorSize)) {
            Sense s = kIllegalModeForTrack;
            s.informationValid = true;
            s.information = block + i;
            request.checkCondition(s);
            return;
        }
    }
    // Leaves the head behind the last block; seek also ends an audio play.
    unit_->seek(block + count);
}

void CdromTarget::readCapacity(Request& request)
{
    if (!requireReady(request))
        return;
    std::vector<uint8_t> data;
    putBig32(data, unit_->disc()->leadOut() - 1);
    putBig32(data, kCdCookedSectorSize);
    request.sendData(data.data(), static_cast<uint32_t>(data.size()));
}

void CdromTarget::readToc(Request& request)
{
    if (!requireReady(request))
        return;
    CdImage& disc = *unit_->disc();
    bool msf = (request.cdbByte(1) & 0x02) != 0;
    uint8_t from = request.cdbByte(6);
    // Track 0 and the first track both list everything; AAh asks for the lead-out alone.
    if (from > disc.lastTrack() && from != kLeadOutTrack) {
        request.checkCondition(kInvalidFieldInCdb);
        return;
    }
    std::vector<uint8_t> data = {0, 0, disc.firstTrack(), disc.lastTrack()};
    auto descriptor = [&](uint8_t number, uint8_t control, uint32_t start) {
        data.insert(data.end(), {0, static_cast<uint8_t>(0x10 | control >> 4), number, 0});
        putAddress(data, start, msf);
    };
    for (const CdTrack& t : disc.tracks())
        if (t.number >= from)
            descriptor(t.number, t.control, t.start);
    descriptor(kLeadOutTrack, disc.tracks().back().control, disc.leadOut());
    // Counts what follows the length field, before any cut to the allocation, so a short reply
    // still tells the full size: two tracks and the lead-out make 4 + 3 * 8 = 28 bytes, length 26.
    uint16_t length = static_cast<uint16_t>(data.size() - 2);
    data[0] = static_cast<uint8_t>(length >> 8);
    data[1] = static_cast<uint8_t>(length);
    sendAllocated(request, data, request.cdbWord(7));
}

void CdromTarget::readSubChannel(Request& request)
{
    if (!requireReady(request))
        return;
    bool msf = (request.cdbByte(1) & 0x02) != 0;
    bool subQ = (request.cdbByte(2) & 0x40) != 0;
    uint8_t format = request.cdbByte(3);
    if (subQ && format != 1) {
        request.checkCondition(kInvalidFieldInCdb);
        return;
    }
    AudioState state = unit_->audioState();
    uint8_t audio = state == AudioState::Playing ? 0x11 : state == AudioState::Paused ? 0x12 : 0x15;
    std::vector<uint8_t> data = {0, audio, 0, 0};
    if (subQ) {
        CdImage& disc = *unit_->disc();
        uint32_t head = unit_->headLocation();
        // A finished play leaves the head at its end, which may be the lead-out, behind the last
        // track. The last sector then serves for the track lookup, while the address sent stays
        // the true one.
        const CdTrack* t = disc.leadOut() == 0 ? nullptr : disc.trackAt(std::min(head, disc.leadOut() - 1));
        if (t == nullptr) {
            request.checkCondition(kLbaOutOfRange);
            return;
        }
        data.insert(data.end(), {1, static_cast<uint8_t>(0x10 | t->control >> 4), t->number, 1});
        putAddress(data, head, msf);
        putRelative(data, head - t->start, msf);
        data[3] = static_cast<uint8_t>(data.size() - 4);
    }
    sendAllocated(request, data, request.cdbWord(7));
}

void CdromTarget::playAudio10(Request& request)
{
    play(request, request.cdbDword(2), request.cdbWord(7));
}

void CdromTarget::playAudioMsf(Request& request)
{
    uint32_t start = cdSectorOf(request.cdbByte(3), request.cdbByte(4), request.cdbByte(5));
    // The end address is exclusive, and equal addresses become a count of zero.
    uint32_t end = cdSectorOf(request.cdbByte(6), request.cdbByte(7), request.cdbByte(8));
    if (end < start) {
        request.checkCondition(kInvalidFieldInCdb);
        return;
    }
    play(request, start, end - start);
}

void CdromTarget::play(Request& request, uint32_t start, uint32_t count)
{
    if (!requireReady(request))
        return;
    const CdTrack* t = unit_->disc()->trackAt(start);
    // Only the track at the start is tested. A start outside the tracks falls through to the
    // unit's range check, and a zero count skips the test since nothing would sound.
    if (count != 0 && t != nullptr && !t->isAudio()) {
        request.checkCondition(kIllegalModeForTrack);
        return;
    }
    if (!unit_->play(start, count))
        request.checkCondition(kLbaOutOfRange);
}

void CdromTarget::pauseResume(Request& request)
{
    if (!requireReady(request))
        return;
    bool resume = (request.cdbByte(8) & 0x01) != 0;
    AudioState state = unit_->audioState();
    // Pausing twice must not reach the unit, whose stop would turn the pause into a full stop that
    // resume can no longer continue.
    if (resume ? state != AudioState::Paused : state != AudioState::Playing) {
        request.checkCondition(kCommandSequenceError);
        return;
    }
    if (resume)
        unit_->resume();
    else
        unit_->stop();
}

void CdromTarget::startStopUnit(Request& request)
{
    uint8_t flags = request.cdbByte(4);
    // Without the load/eject bit the command succeeds and changes nothing; a play goes on.
    if ((flags & 0x02) == 0)
        return;
    if (flags & 0x01) {
        unit_->closeTray();
    } else if (!unit_->eject()) {
        request.checkCondition(kRemovalPrevented);
    } else {
        discPath_.clear();   // also a disc the drive could not read
    }
}

void CdromTarget::preventAllowRemoval(Request& request)
{
    unit_->setLocked((request.cdbByte(4) & 0x01) != 0);
}

void CdromTarget::seek10(Request& request)
{
    if (!requireReady(request))
        return;
    uint32_t block = request.cdbDword(2);
    // A seek needs a real block, so the lead-out itself is refused, where read accepts it with a
    // count of zero.
    if (block >= unit_->disc()->leadOut()) {
        request.checkCondition(kLbaOutOfRange);
        return;
    }
    unit_->seek(block);
}

}  // namespace scsibus
