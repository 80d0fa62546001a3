/*
 * Carries out CD-ROM driver requests that lie in simulated real-mode memory. execute maps the
 * request, dispatches on its command byte to control calls, reads, seeks or audio, and writes a
 * status word back into it. Disc changes are found by comparing the unit's disc generation with
 * the last one seen, which raises a pending flag that completed reads and some control calls
 * clear. Each outcome passes through record, whose last error and counts per sense key the
 * extended status call reports; that call therefore sees the state before its own outcome is
 * recorded.
 */
#include "platform/drivers/cdrom_driver.h"

#include <algorithm>
#include <cstring>

#include "platform/dos/arena.h"
#include "platform/dos/cd_addresses.h"
#include "platform/dos/le_bytes.h"
#include "platform/scsibus/bus.h"

namespace drivers {

namespace {

constexpr uint32_t kHeaderLength = 13;

namespace command {
constexpr uint8_t kIoctlInput = 3;
constexpr uint8_t kIoctlOutput = 12;
constexpr uint8_t kReadLong = 128;
constexpr uint8_t kSeek = 131;
constexpr uint8_t kPlay = 132;
constexpr uint8_t kStop = 133;
constexpr uint8_t kResume = 136;
}  // namespace command

// The sense key a failed request counts under in the driver's summary.
uint8_t senseKeyOf(uint8_t error)
{
    // The results are SCSI sense keys: 2 not ready, 3 medium error, 4 hardware error, 6 unit
    // attention, and 5, illegal request, for the rest, such as a sector out of range or an unknown
    // command.
    switch (error) {
    case cd_error::kNotReady:
        return 0x2;
    case cd_error::kReadFault:
        return 0x3;
    case cd_error::kInvalidDiskChange:
        return 0x6;
    case cd_error::kGeneralFailure:
        return 0x4;
    default:
        return 0x5;
    }
}

}  // namespace

// The fields of one request, read at their offsets inside the length its first byte gives.
struct CdromDeviceDriver::Fields {
    const uint8_t* bytes;
    uint32_t length;
    // The readers below do no check of their own, so a handler asks here first for what lies past
    // the 13-byte header. For example, has(20, 7) needs a request of at least 27 bytes.
    bool has(uint32_t offset, uint32_t count) const { return offset + count <= length; }
    uint8_t byte(uint32_t o) const { return bytes[o]; }
    uint16_t word(uint32_t o) const { return dos::leWord(bytes + o); }
    uint32_t dword(uint32_t o) const { return dos::leDword(bytes + o); }
};

// Taking the generation now means that noteDiscChange does not count the disc already in the unit
// as a change.
CdromDeviceDriver::CdromDeviceDriver(std::shared_ptr<scsibus::CdromUnit> unit, const CdromDriverIdentity& identity)
    : unit_(std::move(unit)), identity_(identity), seenGeneration_(unit_->discGeneration())
{
}

// Several disc changes between two calls collapse into one, since only the latest generation is
// compared. Clearing changeReported_ makes the next media-change query (control code 9) answer
// "changed" once.
void CdromDeviceDriver::noteDiscChange()
{
    if (unit_->discGeneration() == seenGeneration_)
        return;
    seenGeneration_ = unit_->discGeneration();
    changePending_ = true;
    changeReported_ = false;
}

// The change is noted before the flag is cleared; otherwise the next request would still find a
// new generation and raise the flag again for a disc already read. With no disc in the unit the
// flag stays as it is.
void CdromDeviceDriver::discRead()
{
    noteDiscChange();
    if (unit_->hasDisc())
        changePending_ = false;
}

// A negative controlCode adds up all entries of the command. Commands other than the two control
// calls are stored under -1, so they are found only with a negative code.
unsigned CdromDeviceDriver::requestCount(uint8_t command, int controlCode) const
{
    unsigned n = 0;
    for (const auto& [key, count] : counts_)
        if (key.first == command && (controlCode < 0 || key.second == controlCode))
            n += count;
    return n;
}

// The next `times` requests end with this error without reaching the unit, though they are still
// counted and recorded like real failures. A new call replaces whatever was left of the previous
// one.
void CdromDeviceDriver::failNext(uint8_t error, unsigned times)
{
    injectedError_ = error;
    injectedTimes_ = times;
}

// The current fields describe just the latest request and are cleared by a success; the last-error
// fields and the counts outlive it, so a caller can still ask about a failure after other requests
// succeeded.
void CdromDeviceDriver::record(uint8_t error)
{
    currentSenseKey_ = 0;
    currentStatus_ = 0;
    if (error == 0)
        return;
    uint8_t key = senseKeyOf(error);
    currentStatus_ = error;
    currentSenseKey_ = key;
    ++senseKeyCounts_[key];
    lastErrorStatus_ = error;
    lastSenseKey_ = key;
    // These are SCSI additional sense codes: 0x28 for a medium that may have changed, 0x3A for no
    // medium present; other errors carry none.
    lastSenseCode_ = error == cd_error::kInvalidDiskChange ? 0x28 : error == cd_error::kNotReady ? 0x3A : 0;
    lastDosStatus_ = static_cast<uint16_t>(kCdStatusError | error);
}

// Returns false only when the header itself cannot be mapped, as there is then nowhere to write a
// status. Every other failure returns true and is reported in the status word.
bool CdromDeviceDriver::execute(uint32_t requestAddress)
{
    const scsibus::MediaTurn turn;
    uint8_t* header = dos::arena().atRealMode(requestAddress, kHeaderLength);
    if (header == nullptr)
        return false;
    // A first byte below 13 is raised to 13, so the command and status fields are always inside
    // the mapped range.
    uint32_t length = std::max<uint32_t>(header[0], kHeaderLength);
    uint8_t* bytes = dos::arena().atRealMode(requestAddress, length);
    // When the stated length cannot be mapped, the request shrinks to its header: a command that
    // needs more fields then fails its length test, and the status can still be stored.
    if (bytes == nullptr) {
        length = kHeaderLength;
        bytes = header;
    }
    Fields request{bytes, length};
    uint8_t cmd = request.byte(2);
    noteDiscChange();

    uint8_t* control = nullptr;
    uint32_t controlLength = 0;
    bool ioctl = cmd == command::kIoctlInput || cmd == command::kIoctlOutput;
    // The control block's address is at offset 14 and its size at 18. A request too short for
    // them, a size of zero or an unmappable block leaves `control` null, which ends as a general
    // failure below.
    if (ioctl && request.has(14, 6)) {
        controlLength = request.word(18);
        if (controlLength != 0)
            control = dos::arena().atRealMode(request.dword(14), controlLength);
    }
    // Counting comes before the injected error and the dispatch, so failed requests are counted
    // too. A control call without a usable block goes under -1.
    ++counts_[{cmd, ioctl ? (control != nullptr ? control[0] : -1) : -1}];

    uint8_t error = 0;
    if (injectedTimes_ > 0) {
        --injectedTimes_;
        error = injectedError_;
    } else if (ioctl && control == nullptr) {
        error = cd_error::kGeneralFailure;
    } else {
        switch (cmd) {
        case command::kIoctlInput:
            error = ioctlInput(control, controlLength);
            break;
        case command::kIoctlOutput:
            error = ioctlOutput(control, controlLength);
            break;
        case command::kReadLong:
            error = readLong(request);
            break;
        case command::kSeek:
            error = seek(request);
            break;
        case command::kPlay:
            error = play(request);
            break;
        case command::kStop:
            unit_->stop();
            break;
        case command::kResume:
            error = unit_->resume() ? 0 : cd_error::kGeneralFailure;
            break;
        default:
            error = cd_error::kUnknownCommand;
            break;
        }
    }
    record(error);
    // Done, or error with its code; busy whenever audio is playing.
    uint16_t status = error != 0 ? static_cast<uint16_t>(kCdStatusError | error) : kCdStatusDone;
    // The audio state is read after the command has run, so a play that has just started is
    // already reported as busy, and busy can accompany an error.
    if (unit_->audioState() == scsibus::AudioState::Playing)
        status |= kCdStatusBusy;
    dos::putLeWord(bytes + 3, status);
    return true;
}

// The block's first byte is the code and the answer is written over the bytes after it. Codes from
// 26 up go to extension; for the others the length is tested before any answer byte is stored.
uint8_t CdromDeviceDriver::ioctlInput(uint8_t* c, uint32_t length)
{
    auto need = [&](uint32_t n) { return length >= n; };
    scsibus::CdromUnit& u = *unit_;
    scsibus::CdImage* disc = u.disc();
    uint8_t code = c[0];
    if (code >= 26)
        return extension(c, length);
    // The cases listed here use `disc` without a null test of their own, so a new case that reads
    // the disc must be added to this list.
    bool needsDisc = code == 1 || code == 8 || code == 10 || code == 11 || code == 12 || code == 14;
    if (needsDisc && disc == nullptr)
        return cd_error::kNotReady;
    switch (code) {
    case 1: {
        if (!need(6))
            return cd_error::kGeneralFailure;
        uint32_t head = u.headLocation();
        if (c[1] > 1)
            return cd_error::kGeneralFailure;
        dos::putLeDword(c + 2, c[1] == 1 ? dos::cdPackedOf(head) : head);
        return 0;
    }
    case 4:
        if (!need(9))
            return cd_error::kGeneralFailure;
        for (unsigned n = 0; n < 4; ++n) {
            c[1 + 2 * n] = u.channels()[n].input;
            c[2 + 2 * n] = u.channels()[n].volume;
        }
        return 0;
    case 6: {
        if (!need(5))
            return cd_error::kGeneralFailure;
        // State bits are added to the fixed ones: an open, unlocked and empty drive adds 0x0001,
        // 0x0002 and 0x0800, together 0x0803.
        uint32_t parameters = kCdDeviceParameters;
        if (u.trayOpen())
            parameters |= 0x0001;
        if (!u.locked())
            parameters |= 0x0002;
        if (disc == nullptr)
            parameters |= 0x0800;
        dos::putLeDword(c + 1, parameters);
        return 0;
    }
    case 7:
        if (!need(4) || c[1] > 1)
            return cd_error::kGeneralFailure;
        dos::putLeWord(c + 2, static_cast<uint16_t>(c[1] == 1 ? scsibus::kCdRawSectorSize
                                                               : scsibus::kCdCookedSectorSize));
        return 0;
    case 8:
        if (!need(5))
            return cd_error::kGeneralFailure;
        dos::putLeDword(c + 1, disc->leadOut());
        return 0;
    case 9:
        if (!need(2))
            return cd_error::kGeneralFailure;
        // 0xFF means changed and 1 unchanged. The first query after a change gets 0xFF and later
        // ones 1, while changePending_ is left alone: asking about a change does not count as
        // having read the new disc.
        c[1] = changeReported_ ? 1 : 0xFF;
        changeReported_ = true;
        return 0;
    case 10:
        if (!need(7))
            return cd_error::kGeneralFailure;
        c[1] = disc->firstTrack();
        c[2] = disc->lastTrack();
        dos::putLeDword(c + 3, dos::cdPackedOf(disc->leadOut()));
        // Reading the track range counts as learning the new disc, as reading one track's entry
        // does below.
        changePending_ = false;
        return 0;
    case 11: {
        if (!need(7))
            return cd_error::kGeneralFailure;
        const scsibus::CdTrack* t = disc->track(c[1]);
        if (t == nullptr)
            return cd_error::kSectorNotFound;
        dos::putLeDword(c + 2, dos::cdPackedOf(t->start));
        c[6] = t->control;
        changePending_ = false;
        return 0;
    }
    case 12: {
        if (!need(11))
            return cd_error::kGeneralFailure;
        uint32_t head = u.headLocation();
        // The head can rest on the lead-out after a read up to the end, so the lookup is held to
        // the last sector and still finds a track. An empty disc is tested first because 0 - 1
        // would wrap to a huge sector number.
        const scsibus::CdTrack* t = disc->leadOut() == 0 ? nullptr : disc->trackAt(std::min(head, disc->leadOut() - 1));
        if (t == nullptr)
            return cd_error::kSectorNotFound;
        uint32_t inTrack = head - t->start;
        c[1] = static_cast<uint8_t>(t->control | 0x01);
        c[2] = scsibus::cdBcd(t->number);
        c[3] = scsibus::cdBcd(1);
        // There are 75 sectors to a second and 4500 to a minute. Sector 10000 of a track gives 2
        // minutes, 133 % 60 = 13 seconds and 25 frames.
        c[4] = static_cast<uint8_t>(inTrack / 4500);
        c[5] = static_cast<uint8_t>(inTrack / 75 % 60);
        c[6] = static_cast<uint8_t>(inTrack % 75);
        c[7] = 0;
        scsibus::cdMsfOf(head, c[8], c[9], c[10]);
        return 0;
    }
    case 14: {
        if (!need(11))
            return cd_error::kGeneralFailure;
        const std::string& upc = disc->upc();
        if (upc.empty())
            return cd_error::kSectorNotFound;
        c[1] = 0x02;
        scsibus::cdUpcBytes(upc, c + 2);
        c[9] = c[10] = 0;
        return 0;
    }
    case 15: {
        if (!need(11))
            return cd_error::kGeneralFailure;
        bool paused = u.audioState() == scsibus::AudioState::Paused;
        dos::putLeWord(c + 1, paused ? 1 : 0);
        dos::putLeDword(c + 3, dos::cdPackedOf(u.playStart()));
        dos::putLeDword(c + 7, dos::cdPackedOf(u.playEnd()));
        return 0;
    }
    default:
        return cd_error::kUnknownCommand;
    }
}

// Of the codes, 0, 1, 2, 3 and 5 are served. The reset is answered before the disc-change test, so
// it works whatever that test says; the remaining ones are refused until discKnown() holds.
uint8_t CdromDeviceDriver::ioctlOutput(uint8_t* c, uint32_t length)
{
    scsibus::CdromUnit& u = *unit_;
    uint8_t code = c[0];
    if (code > 5 || code == 4)
        return cd_error::kUnknownCommand;
    if (code == 2) {
        // Reset drive: the play ends and the head returns to the start.
        u.seek(0);
        return 0;
    }
    if (!discKnown())
        return cd_error::kInvalidDiskChange;
    switch (code) {
    case 0:
        return u.eject() ? 0 : cd_error::kGeneralFailure;
    case 1:
        if (length < 2)
            return cd_error::kGeneralFailure;
        u.setLocked(c[1] != 0);
        return 0;
    case 3: {
        if (length < 9)
            return cd_error::kGeneralFailure;
        std::array<scsibus::CdromUnit::Channel, 4> channels{};
        // Input and volume alternate from offset 1, so the fourth pair fills bytes 7 and 8 and the
        // block needs 9.
        for (unsigned n = 0; n < 4; ++n)
            channels[n] = {c[1 + 2 * n], c[2 + 2 * n]};
        u.setChannels(channels);
        return 0;
    }
    // Only code 5 arrives here, since the others were served or refused above.
    default:
        u.closeTray();
        return 0;
    }
}

// The data starts at offset 6, behind the code, a parameter byte, a result word, a sense key and a
// zero byte. A case that finds the block too short returns at once and leaves the result bytes
// untouched; a failure found later breaks out of the switch, so it is written into the block as
// well as returned.
uint8_t CdromDeviceDriver::extension(uint8_t* c, uint32_t length)
{
    constexpr uint32_t kData = 6;
    uint8_t code = c[0];
    auto need = [&](uint32_t dataBytes) { return length >= kData + dataBytes; };
    uint8_t* data = c + kData;
    uint8_t error = 0;
    switch (code) {
    case 26: {
        if (!need(6))
            return cd_error::kGeneralFailure;
        // The caller's size is capped at the full record, and a smaller one gets just the leading
        // bytes. The record is built in a local buffer first so that a short destination is never
        // overrun.
        uint32_t count = std::min<uint32_t>(dos::leWord(data), kCdExtendedStatusLength);
        uint8_t* out = dos::arena().atRealMode(dos::leDword(data + 2), count);
        if (out == nullptr || count == 0) {
            error = cd_error::kGeneralFailure;
            break;
        }
        uint8_t status[kCdExtendedStatusLength];
        fillExtendedStatus(status);
        std::memcpy(out, status, count);
        break;
    }
    case 27:
        noteDiscChange();
        changePending_ = false;
        break;
    case 40:
        if (!need(6))
            return cd_error::kGeneralFailure;
        // The id and lun are taken on every call, the adapter and drive type only when the
        // parameter byte is 2. A drive type of 0 keeps the present one, and the type in force is
        // handed back in the last data byte.
        identity_.id = data[0];
        identity_.lun = data[1];
        if (c[1] == 2) {
            identity_.adapter = data[2];
            if (data[4] != 0)
                identity_.driveType = data[4];
        }
        data[5] = identity_.driveType;
        break;
    case 46:
        // A direct SCSI command follows; the unit is shared with the SCSI target, so nothing goes stale.
        break;
    case 66: {
        // With oldLayout() the word sits one byte later, at offset 7 of the block instead of 6, so
        // the block needs 9 bytes instead of 8.
        uint32_t at = oldLayout() ? 1 : 0;
        if (!need(at + 2))
            return cd_error::kGeneralFailure;
        dos::putLeWord(data + at, kCdDriveCapabilities);
        break;
    }
    case 67: {
        if (!need(2))
            return cd_error::kGeneralFailure;
        scsibus::AudioState state = unit_->audioState();
        dos::putLeWord(data, state == scsibus::AudioState::Playing ? 1 : state == scsibus::AudioState::Paused ? 2 : 0);
        break;
    }
    case 68: {
        if (!need(4))
            return cd_error::kGeneralFailure;
        uint8_t* out = dos::arena().atRealMode(dos::leDword(data), 2 * senseKeyCounts_.size());
        if (out == nullptr) {
            error = cd_error::kGeneralFailure;
            break;
        }
        for (size_t key = 0; key < senseKeyCounts_.size(); ++key)
            dos::putLeWord(out + 2 * key, senseKeyCounts_[key]);
        break;
    }
    default:
        return cd_error::kUnknownCommand;
    }
    dos::putLeWord(c + 2, error);
    c[4] = error != 0 ? senseKeyOf(error) : 0;
    c[5] = 0;
    return error;
}

void CdromDeviceDriver::fillExtendedStatus(uint8_t* s)
{
    // Bytes not set below must read as zero, for example the catalogue number of a disc that has
    // none.
    std::memset(s, 0, kCdExtendedStatusLength);
    scsibus::CdromUnit& u = *unit_;
    scsibus::AudioState state = u.audioState();
    dos::putLeWord(s + 2, lastDosStatus_);
    dos::putLeWord(s + 4, lastErrorStatus_);
    s[6] = lastSenseKey_;
    s[7] = lastSenseCode_;
    dos::putLeWord(s + 8, static_cast<uint16_t>(scsibus::kCdCookedSectorSize));
    s[10] = identity_.driveType;
    s[11] = changePending_ ? 1 : 0;
    s[12] = state == scsibus::AudioState::Playing ? 1 : 0;
    s[13] = state == scsibus::AudioState::Paused ? 1 : 0;
    // These are plain sector numbers, whereas control code 15 returns the same two positions
    // packed.
    dos::putLeDword(s + 14, u.playStart());
    dos::putLeDword(s + 18, u.playEnd());
    // record runs after this call, so the current fields still describe the request before this
    // one.
    dos::putLeWord(s + 22, currentStatus_);
    s[24] = currentSenseKey_;
    s[27] = u.channels()[0].volume;
    s[28] = u.channels()[1].volume;
    s[29] = static_cast<uint8_t>(30 + identity_.major);
    s[30] = identity_.minor;
    s[31] = identity_.revision;
    s[32] = identity_.id;
    s[33] = identity_.lun;
    // Each count takes two bytes from offset 34 and the catalogue number starts at 66, so there is
    // room for 16 keys at most.
    for (size_t key = 0; key < senseKeyCounts_.size(); ++key)
        dos::putLeWord(s + 34 + 2 * key, senseKeyCounts_[key]);
    if (u.disc() != nullptr && !u.disc()->upc().empty()) {
        const std::string& upc = u.disc()->upc();
        s[66] = 0x02;
        scsibus::cdUpcBytes(upc, s + 67);
    }
    dos::putLeWord(s + 97, kCdDriveCapabilities);
    s[105] = identity_.adapter;
}

uint8_t CdromDeviceDriver::readLong(const Fields& r)
{
    if (!r.has(20, 7))
        return cd_error::kGeneralFailure;
    scsibus::CdImage* disc = unit_->disc();
    if (disc == nullptr)
        return cd_error::kNotReady;
    // Byte 13 gives the address form: 1 is a packed address that must be converted, and other
    // values are taken as a plain sector number.
    uint32_t start = r.byte(13) == 1 ? dos::cdSectorOfPacked(r.dword(20)) : r.dword(20);
    uint16_t count = r.word(18);
    bool raw = r.byte(24) == 1;
    uint32_t size = raw ? scsibus::kCdRawSectorSize : scsibus::kCdCookedSectorSize;
    // Testing start first keeps the subtraction from wrapping. With a lead-out of 1000, a start of
    // 990 allows 10 sectors but not 11, and a start of 1000 allows only a count of 0.
    if (start > disc->leadOut() || count > disc->leadOut() - start)
        return cd_error::kSectorNotFound;
    uint8_t* out = dos::arena().atRealMode(r.dword(14), static_cast<uint32_t>(count) * size);
    if (out == nullptr && count != 0)
        return cd_error::kGeneralFailure;
    for (uint32_t i = 0; i < count; ++i) {
        bool ok = raw ? disc->readRaw(start + i, out + i * size) : disc->readCooked(start + i, out + i * size);
        // A failure partway leaves the sectors already copied in the caller's buffer, and the head
        // and the change flag as they were.
        if (!ok)
            return cd_error::kReadFault;
    }
    // The head ends on the sector after the last one read, which may be the lead-out itself.
    unit_->seek(start + count);
    // A read is not held back by discKnown() as seek and play are; completing one is a way to
    // acknowledge a new disc.
    discRead();
    return 0;
}

uint8_t CdromDeviceDriver::seek(const Fields& r)
{
    if (!r.has(20, 4))
        return cd_error::kGeneralFailure;
    scsibus::CdImage* disc = unit_->disc();
    if (disc == nullptr)
        return cd_error::kNotReady;
    if (!discKnown())
        return cd_error::kInvalidDiskChange;
    uint32_t sector = r.byte(13) == 1 ? dos::cdSectorOfPacked(r.dword(20)) : r.dword(20);
    // A seek needs a real sector to land on, so the lead-out is refused here although an empty
    // read may start there.
    if (sector >= disc->leadOut())
        return cd_error::kSectorNotFound;
    unit_->seek(sector);
    return 0;
}

// This request has no transfer address, so the start is at offset 14 and the sector count at 18,
// not at 20 as in a read or seek. The range is left to the unit, and its refusal is reported as a
// sector not found.
uint8_t CdromDeviceDriver::play(const Fields& r)
{
    if (!r.has(14, 8))
        return cd_error::kGeneralFailure;
    if (unit_->disc() == nullptr)
        return cd_error::kNotReady;
    if (!discKnown())
        return cd_error::kInvalidDiskChange;
    uint32_t start = r.byte(13) == 1 ? dos::cdSectorOfPacked(r.dword(14)) : r.dword(14);
    return unit_->play(start, r.dword(18)) ? 0 : cd_error::kSectorNotFound;
}

}  // namespace drivers
