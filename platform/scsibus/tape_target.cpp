/*
 * Answers the SCSI commands of a tape drive out of a TapeImage. The state the commands share is
 * `position_`, an entry index that may equal the image's count, which is the end of the data.
 * `beginCommand` opens the image and announces a new cartridge, a handler checks readiness, moves
 * data or the position and reports trouble as sense data, and `endCommand` corrects the position
 * and may close the image again. Reads, verifies and reverse reads share `transfer`, while writes,
 * marks and erase cut the tape at the position first. Addresses the host sees are converted to and
 * from entry indexes by `blockAddress` and `positionOf`.
 */
#include "platform/scsibus/tape_target.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/dos/clock.h"

namespace scsibus {

namespace {

namespace tape_opcode {
constexpr uint8_t kRewind = 0x01;
constexpr uint8_t kRequestBlockAddress = 0x02;
constexpr uint8_t kReadBlockLimits = 0x05;
constexpr uint8_t kSeekBlock = 0x0C;
constexpr uint8_t kReadReverse = 0x0F;
constexpr uint8_t kWriteFilemarks = 0x10;
constexpr uint8_t kSpace = 0x11;
constexpr uint8_t kVerify = 0x13;
constexpr uint8_t kRecoverBufferedData = 0x14;
constexpr uint8_t kModeSelect6 = 0x15;
constexpr uint8_t kErase = 0x19;
constexpr uint8_t kModeSense6 = 0x1A;
constexpr uint8_t kLoadUnload = 0x1B;
constexpr uint8_t kPreventAllowRemoval = 0x1E;
constexpr uint8_t kReadPosition = 0x34;
constexpr uint8_t kVendorEject = 0xDF;
}  // namespace tape_opcode

// 262144 bytes: the ceiling for a variable-length transfer and for the block length MODE SELECT
// may set, and the maximum that READ BLOCK LIMITS reports.
constexpr uint32_t kMaxBlockLength = 0x040000;
constexpr uint32_t kPhysicalBlock = 1024;
constexpr uint32_t kFrameBlocks = 16;
constexpr uint32_t kFrameDataBlocks = 14;

constexpr Sense kBecomingReady{sense_key::kNotReady, 0x04, 0x01};
constexpr Sense kLoadRequired{sense_key::kNotReady, 0x04, 0x02};
constexpr Sense kParameterLengthError{sense_key::kIllegalRequest, 0x1A, 0x00};
constexpr Sense kSavingNotSupported{sense_key::kIllegalRequest, 0x39, 0x00};
constexpr Sense kMiscompare{0x0E, 0x1D, 0x00};

// The tape conditions that end a transfer or a space early, with the residue that was not done.
Sense residue(Sense s, int64_t left)
{
    s.informationValid = true;
    // Going through int32_t keeps a negative residue in two's complement, so -3 reaches the host
    // as FFFFFFFDh.
    s.information = static_cast<uint32_t>(static_cast<int32_t>(left));
    return s;
}

Sense markMet(TapeObject mark, int64_t left)
{
    // The filemark bit is set for both kinds of mark; the host tells a setmark from a filemark by
    // the qualifier, 03h against 01h.
    Sense s{sense_key::kNoSense, 0x00, static_cast<uint8_t>(mark == TapeObject::Setmark ? 0x03 : 0x01)};
    s.filemark = true;
    return residue(s, left);
}

Sense endOfData(int64_t left)
{
    // The end of the recorded data is a BLANK CHECK, whereas a mark or the beginning of the medium
    // comes with NO SENSE and a flag.
    return residue(Sense{sense_key::kBlankCheck, 0x00, 0x05}, left);
}

Sense beginningOfMedium(int64_t left)
{
    Sense s{sense_key::kNoSense, 0x00, 0x04};
    s.endOfMedium = true;
    return residue(s, left);
}

// Shares its 00h/02h code with `volumeOverflow`; the sense key is what tells the host whether its
// data was written (NO SENSE) or some of it did not fit (VOLUME OVERFLOW).
Sense earlyWarning(int64_t left)
{
    Sense s{sense_key::kNoSense, 0x00, 0x02};
    s.endOfMedium = true;
    return residue(s, left);
}

Sense volumeOverflow(int64_t left)
{
    Sense s{sense_key::kVolumeOverflow, 0x00, 0x02};
    s.endOfMedium = true;
    return residue(s, left);
}

Sense incorrectLength(int64_t left)
{
    // The additional code stays 00h/00h, so the incorrect-length bit is all that marks this
    // condition.
    Sense s{sense_key::kNoSense, 0x00, 0x00};
    s.incorrectLength = true;
    return residue(s, left);
}

bool isMark(TapeObject kind)
{
    // A BadRecord does not count as a mark: `transfer` has to report it as a read error.
    return kind == TapeObject::Filemark || kind == TapeObject::Setmark;
}

int32_t signed24(uint32_t value)
{
    // Shifting the 24-bit sign into bit 31 and back down extends it: FFFFFEh becomes FFFFFE00h and
    // then -2.
    return static_cast<int32_t>(value << 8) >> 8;
}

uint32_t put3(uint8_t* out, uint32_t value)
{
    // SCSI fields are big-endian; bits above the 24th are dropped, so callers limit the value
    // where that matters.
    out[0] = static_cast<uint8_t>(value >> 16);
    out[1] = static_cast<uint8_t>(value >> 8);
    out[2] = static_cast<uint8_t>(value);
    return value;
}

}  // namespace

TapeTarget::TapeTarget(const pc::TargetProfile& profile) : Target(profile), blockLength_(profile.blockSize)
{
    handle(tape_opcode::kRewind, &TapeTarget::rewind);
    handle(tape_opcode::kRequestBlockAddress, &TapeTarget::requestBlockAddress);
    handle(tape_opcode::kReadBlockLimits, &TapeTarget::readBlockLimits);
    handle(opcode::kRead6, &TapeTarget::read);
    handle(opcode::kWrite6, &TapeTarget::write);
    handle(tape_opcode::kSeekBlock, &TapeTarget::seekBlock);
    handle(tape_opcode::kReadReverse, &TapeTarget::readReverse);
    handle(tape_opcode::kWriteFilemarks, &TapeTarget::writeFilemarks);
    handle(tape_opcode::kSpace, &TapeTarget::space);
    handle(tape_opcode::kVerify, &TapeTarget::verify);
    handle(tape_opcode::kRecoverBufferedData, &TapeTarget::recoverBufferedData);
    handle(tape_opcode::kModeSelect6, &TapeTarget::modeSelect);
    handle(tape_opcode::kErase, &TapeTarget::erase);
    handle(tape_opcode::kModeSense6, &TapeTarget::modeSense);
    handle(tape_opcode::kLoadUnload, &TapeTarget::loadUnload);
    handle(tape_opcode::kPreventAllowRemoval, &TapeTarget::preventAllowRemoval);
    handle(tape_opcode::kReadPosition, &TapeTarget::readPosition);
    if (profile.ejectCommand)
        handle(tape_opcode::kVendorEject, &TapeTarget::vendorEject);
    // A cartridge that cannot be opened is noted as a problem and does not stop the drive from
    // being built; `cartridgePath_` stays set, so `beginCommand` tries the image again with each
    // command.
    std::string error;
    if (!profile.image.empty() && !changeCartridge(profile.image, error))
        setProblem(error);
    // Power on with the cartridge in: the first command hears of the reset alone.
    changePending_ = false;
    reset();
}

// Resets the drive's view of the tape before trying the new image, so a failed open leaves the new
// path in place with the position at the beginning. `removalPrevented_` is cleared but not
// consulted: a prevention binds the host's own commands, not this call. The block length set by
// MODE SELECT survives the change.
bool TapeTarget::changeCartridge(const std::string& path, std::string& error)
{
    // The old image is closed while its entries still match; the close also puts its held records
    // on the host's storage.
    image_.close();
    cartridgePath_ = path;
    loaded_ = !path.empty();
    removalPrevented_ = false;
    position_ = 0;
    changePending_ = loaded_;
    readyTick_ = dos::clock().tickCount();
    if (path.empty())
        return true;
    if (!hold(error))
        return false;
    // The open above served to prove the image usable; with the position at 0 this lets go of it
    // again until a command needs it.
    endCommand();
    return true;
}

// Leaves an already open image alone, so the position stays meaningful between commands. With no
// cartridge it returns false without filling in `error`.
bool TapeTarget::hold(std::string& error)
{
    if (image_.isOpen() || cartridgePath_.empty())
        return image_.isOpen();
    return image_.open(cartridgePath_, profile().readOnly, error);
}

void TapeTarget::beginCommand()
{
    std::string error;
    // The change stays pending while the image cannot be opened, the tape is unloaded or the load
    // time still runs, so the host hears of it once, at the first command that could use the
    // cartridge.
    if (hold(error) && changePending_ && loaded_ && !loading()) {
        changePending_ = false;
        raiseUnitAttention(kMediumChanged);
    }
}

void TapeTarget::endCommand()
{
    // Records the host failed to take are gone from the tape, and the position with them.
    if (image_.isOpen())
        position_ = std::min(position_, image_.count());
    // At the beginning of the tape nothing of the cartridge is kept but its records, and
    // those are on the host's storage once the image is closed.
    if (image_.isOpen() && (position_ == 0 || !loaded_))
        image_.close();
}

bool TapeTarget::loading() const
{
    // `readyTick_` holds the moment of insertion, not that of readiness: inserted at tick 1000
    // with a load time of 5000, the drive is loading up to tick 5999 and ready from 6000.
    return dos::clock().tickCount() - readyTick_ < profile().loadMilliseconds;
}

// The order decides which reason the host gets. An image that could not be opened looks like an
// empty drive, even though `cartridgePath_` names a cartridge.
bool TapeTarget::ready(Sense& why) const
{
    if (!image_.isOpen()) {
        why = kMediumNotPresent;
        return false;
    }
    if (!loaded_) {
        why = kLoadRequired;
        return false;
    }
    if (loading()) {
        why = kBecomingReady;
        return false;
    }
    return true;
}

bool TapeTarget::framed() const
{
    const uint8_t density = image_.cartridge().density;
    return density == 0x11 || density == 0x15;
}

// Turns an entry index into the address the host sees. Without frames that is the index itself.
// With frames it is the physical block the entry starts in, plus two parity blocks for each full
// frame before it: data block 30 lies behind two frames of 14, so its address is 30 + 2 * 2 = 34.
uint32_t TapeTarget::blockAddress(size_t position) const
{
    if (!framed())
        return static_cast<uint32_t>(position);
    // The division rounds down, so entries that start within the same physical block share one
    // address.
    const uint64_t data = image_.tapeOffset(position) / kPhysicalBlock;
    return static_cast<uint32_t>(data + (kFrameBlocks - kFrameDataBlocks) * (data / kFrameDataBlocks));
}

// The inverse of `blockAddress`, except that an address need not match an entry: unframed
// addresses stop at the end of data, and framed ones find the first entry starting at or behind
// that block.
size_t TapeTarget::positionOf(uint32_t address) const
{
    if (!framed())
        return std::min<size_t>(address, image_.count());
    // Address 34 is block 2 of frame 2, hence data block 2 * 14 + 2 = 30. Address 14 is parity in
    // frame 0 and becomes data block 14, the first of frame 1, whose own address is 16.
    const uint32_t inFrame = address % kFrameBlocks;
    // A parity block's address means the frame after it.
    const uint64_t data = inFrame >= kFrameDataBlocks ? (address / kFrameBlocks + 1) * uint64_t{kFrameDataBlocks}
                                                      : address / kFrameBlocks * uint64_t{kFrameDataBlocks} + inFrame;
    return image_.firstAtOrAfter(data * kPhysicalBlock);
}

bool TapeTarget::nearEnd() const
{
    const uint64_t capacity = image_.capacityBytes();
    // The warning zone is the last sixteenth of the capacity: on a 65536 KiB cartridge it starts
    // at 61440 KiB.
    return image_.tapeOffset(position_) >= capacity - capacity / 16;
}

// The gate for commands that change the tape; readiness is tested first, since the write-protect
// tab is known only from an open image.
bool TapeTarget::writable(Request& request) const
{
    if (!requireReady(request))
        return false;
    if (image_.writeProtected()) {
        request.checkCondition(kWriteProtected);
        return false;
    }
    return true;
}

void TapeTarget::rewind(Request& request)
{
    if (!requireReady(request))
        return;
    // Buffered records are written out before the tape moves.
    if (!image_.sync()) {
        // After a failed sync the position is not set to 0; `endCommand` then limits it to what is
        // left on the tape.
        request.checkCondition(kWriteError);
        return;
    }
    position_ = 0;
}

void TapeTarget::requestBlockAddress(Request& request)
{
    if (!requireReady(request))
        return;
    uint8_t reply[3];
    put3(reply, blockAddress(position_));
    const uint8_t allocation = request.cdbByte(4);
    // An allocation length of 0 still returns the three address bytes, and larger values are cut
    // to three.
    request.sendData(reply, std::min<uint32_t>(allocation == 0 ? 3u : allocation, 3));
}

// Needs no cartridge, as the limits belong to the drive. Bytes 1 to 3 hold the maximum and bytes 4
// and 5 the minimum of one byte.
void TapeTarget::readBlockLimits(Request& request)
{
    uint8_t reply[6] = {};
    put3(reply + 1, kMaxBlockLength);
    reply[5] = 1;
    request.sendData(reply, sizeof reply);
}

// Walks the tape one entry at a time and stops at the first condition. The position moves over an
// entry before the entry is examined, so after a mark, an unreadable record, a miscompare or a
// wrong length the tape stands beyond the offending entry. Only the check for the beginning or end
// of the tape leaves the position where it was.
void TapeTarget::transfer(Request& request, Pass pass, uint32_t count, bool fixed, bool sili, uint8_t* to,
                          const uint8_t* compare)
{
    const bool reverse = pass == Pass::Reverse;
    const uint32_t blocks = fixed ? count : 1;
    const uint32_t length = fixed ? blockLength_ : count;
    std::vector<uint8_t> record;
    for (uint32_t i = 0; i < blocks; ++i) {
        // In fixed mode the residue includes the block being tried: with 10 blocks asked for and a
        // mark met at i = 3, it is 7. In variable mode it is the full byte count.
        const int64_t left = fixed ? int64_t{blocks} - i : count;
        // Must precede `entry`: index count() is no entry, and going back from 0 would wrap the
        // index.
        if (reverse ? position_ == 0 : position_ == image_.count()) {
            request.checkCondition(reverse ? beginningOfMedium(left) : endOfData(left));
            return;
        }
        const size_t at = reverse ? position_ - 1 : position_;
        const TapeEntry e = image_.entry(at);
        // A mark is passed: the tape stands behind it in the direction of travel.
        position_ = reverse ? position_ - 1 : position_ + 1;
        if (isMark(e.kind)) {
            request.checkCondition(markMet(e.kind, left));
            return;
        }
        // Of a longer record only the first `length` bytes move; a shorter one leaves the rest of
        // its slot untouched.
        const uint32_t moved = std::min(e.length, length);
        const uint64_t slot = uint64_t{i} * length;
        // A forward read takes the record's head straight into the host's buffer.
        const bool direct = pass == Pass::Read && to != nullptr;
        // Reverse and verify passes read the whole record into a scratch buffer: the first bytes a
        // reverse read delivers are the record's last ones.
        if (!direct)
            record.resize(e.length);
        if (e.kind == TapeObject::BadRecord ||
            !(direct ? image_.readRecord(e, to + slot, moved) : image_.readRecord(e, record.data(), e.length))) {
            request.checkCondition(residue(kUnrecoveredReadError, left));
            return;
        }
        // The whole record is turned round before it is cut to size, so reading the bytes 1 to 6
        // with a length of 4 delivers 6, 5, 4, 3.
        if (reverse)
            std::reverse(record.begin(), record.end());
        if (to && !direct)
            std::memcpy(to + slot, record.data(), moved);
        // Only the part both sides have is compared; a difference in length is left to the check
        // below.
        if (compare && std::memcmp(compare + slot, record.data(), moved) != 0) {
            request.checkCondition(residue(kMiscompare, left));
            return;
        }
        // `sili` excuses only a record shorter than asked for in variable mode; a longer one is
        // reported regardless. The variable residue is signed: asking for 512 bytes of a 1024-byte
        // record gives -512. The data has already been moved by then.
        if (e.length != length && (fixed || e.length > length || !sili)) {
            // Fixed: the blocks asked for less those read before this one (SCSI-2 READ).
            request.checkCondition(incorrectLength(fixed ? left : int64_t{length} - e.length));
            return;
        }
    }
}

// Serves READ and READ REVERSE, which share a command layout; the opcode picks the direction at
// the end.
void TapeTarget::read(Request& request)
{
    const bool fixed = request.cdbByte(1) & 0x01;
    const bool sili = request.cdbByte(1) & 0x02;
    const uint32_t count = request.cdbDword(1) & 0x00FFFFFF;
    if (!requireReady(request))
        return;
    // SCSI-2 does not allow length suppression together with fixed blocks, and fixed mode needs a
    // block length other than 0.
    if ((fixed && (sili || blockLength_ == 0)) || (!fixed && count > kMaxBlockLength)) {
        request.checkCondition(kInvalidFieldInCdb);
        return;
    }
    if (count == 0)
        return;
    const uint64_t bytes = fixed ? uint64_t{count} * blockLength_ : count;
    uint32_t granted = 0;
    uint8_t* to = request.dataIn(static_cast<uint32_t>(std::min<uint64_t>(bytes, UINT32_MAX)), granted);
    // The tape does not move unless the host takes the whole transfer. A size beyond 32 bits ends
    // here too, since the grant asked for was capped below it.
    if (granted < bytes)
        return;
    transfer(request, request.opcode() == tape_opcode::kReadReverse ? Pass::Reverse : Pass::Read, count, fixed,
             sili, to, nullptr);
}

void TapeTarget::readReverse(Request& request)
{
    read(request);
}

// Without the byte compare nothing is taken from the host: the records are read just for errors,
// marks and lengths. Lengths are not suppressed, so a short record is reported.
void TapeTarget::verify(Request& request)
{
    const bool fixed = request.cdbByte(1) & 0x01;
    const bool byteCompare = request.cdbByte(1) & 0x02;
    const uint32_t count = request.cdbDword(1) & 0x00FFFFFF;
    if (!requireReady(request))
        return;
    if ((fixed && blockLength_ == 0) || (!fixed && count > kMaxBlockLength)) {
        request.checkCondition(kInvalidFieldInCdb);
        return;
    }
    if (count == 0)
        return;
    const uint8_t* compare = nullptr;
    if (byteCompare) {
        const uint64_t bytes = fixed ? uint64_t{count} * blockLength_ : count;
        compare = request.dataOut(static_cast<uint32_t>(std::min<uint64_t>(bytes, UINT32_MAX)));
        if (!compare)
            return;
    }
    transfer(request, Pass::Verify, count, fixed, false, nullptr, compare);
}

void TapeTarget::recoverBufferedData(Request& request)
{
    const uint32_t count = request.cdbDword(1) & 0x00FFFFFF;
    if (!requireReady(request) || count == 0)
        return;
    // Every write is on the medium when it is acknowledged: the buffer is always empty.
    request.checkCondition(earlyWarning(count));
}

// Writes as many whole blocks as the capacity allows and reports the rest as overflow. The data is
// fetched before the tape is touched, so a failed fetch leaves the old recording alone.
void TapeTarget::write(Request& request)
{
    const bool fixed = request.cdbByte(1) & 0x01;
    const uint32_t count = request.cdbDword(1) & 0x00FFFFFF;
    if (!writable(request))
        return;
    if ((fixed && blockLength_ == 0) || (!fixed && count > kMaxBlockLength)) {
        request.checkCondition(kInvalidFieldInCdb);
        return;
    }
    if (count == 0)
        return;
    const uint32_t blocks = fixed ? count : 1;
    const uint32_t length = fixed ? blockLength_ : count;
    const uint8_t* from = request.dataOut(static_cast<uint32_t>(std::min<uint64_t>(uint64_t{blocks} * length, UINT32_MAX)));
    if (!from)
        return;
    const uint64_t at = image_.tapeOffset(position_);
    // The comparison guards the unsigned subtraction, which would wrap to a huge room if the
    // position lay past the capacity.
    const uint64_t room = at < image_.capacityBytes() ? image_.capacityBytes() - at : 0;
    // With room for 1300 bytes and four blocks of 512, two fit and two are reported as unwritten.
    // `length` cannot be 0 here: a zero count and a zero block length were both turned away above.
    const uint32_t fit = static_cast<uint32_t>(std::min<uint64_t>(blocks, room / length));
    const int64_t unwritten = fixed ? int64_t{blocks} - fit : count;
    // A tape has no data behind a fresh write, so everything from the position on is cut first,
    // even if nothing new fits. The blocks are appended as one group, so an error reports the
    // entire count as not written.
    if (!image_.truncate(position_) || (fit != 0 && !image_.appendRecords(from, fit, length))) {
        request.checkCondition(residue(kWriteError, fixed ? blocks : count));
        return;
    }
    position_ += fit;
    if (fit < blocks) {
        request.checkCondition(volumeOverflow(unwritten));
        return;
    }
    // Early warning is raised after a complete write, hence a residue of 0: the host should not
    // send these blocks again.
    if (nearEnd())
        request.checkCondition(earlyWarning(0));
}

void TapeTarget::writeFilemarks(Request& request)
{
    const bool setmark = request.cdbByte(1) & 0x02;
    const uint32_t count = request.cdbDword(1) & 0x00FFFFFF;
    if (!writable(request))
        return;
    if (setmark && !profile().setmarks) {
        request.checkCondition(kInvalidFieldInCdb);
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        // Capacity is tested for each mark, so those already written stay: if 5 are asked for and
        // the third does not fit, the residue is 3.
        if (image_.tapeOffset(position_) + kTapeMarkLength > image_.capacityBytes()) {
            request.checkCondition(volumeOverflow(int64_t{count} - i));
            return;
        }
        // In the first round the cut may remove old data; afterwards the position is already at
        // the end of data.
        if (!image_.truncate(position_) || !image_.appendMark(setmark ? TapeObject::Setmark : TapeObject::Filemark)) {
            request.checkCondition(residue(kWriteError, int64_t{count} - i));
            return;
        }
        ++position_;
    }
    if (count != 0 && nearEnd())
        request.checkCondition(earlyWarning(0));
}

void TapeTarget::seekBlock(Request& request)
{
    if (!requireReady(request))
        return;
    const uint32_t address = request.cdbDword(1) & 0x00FFFFFF;
    position_ = positionOf(address);
    // The tape moves even if the address is beyond the recording. On an unframed tape of 100
    // entries, address 100 is the end of data and succeeds, while 120 stops at 100 with a
    // condition.
    if (position_ == image_.count() && blockAddress(position_) < address)
        request.checkCondition(endOfData(0));
}

// Computes the destination from the nearest mark instead of stepping through records. Forward from
// 10 with a mark at 15, spacing 8 passes 5 records, stops at 16 and reports 3. Backwards from 10
// with a mark at 4, spacing 8 passes 5 records, stops at 4 and reports -3.
void TapeTarget::spaceBlocks(Request& request, int32_t count)
{
    // The tape runs on to the next mark in the direction of travel, passing the records between.
    const int64_t wanted = count < 0 ? -int64_t{count} : count;
    const size_t from = position_;
    if (count >= 0) {
        const size_t mark = image_.nextMark(from);
        const size_t stop = mark == TapeImage::kNoMark ? image_.count() : mark;
        // Reaching the mark exactly is a full success: the tape stops in front of it without
        // passing it.
        if (int64_t(stop - from) >= wanted) {
            position_ = from + static_cast<size_t>(wanted);
            return;
        }
        if (mark == TapeImage::kNoMark) {
            position_ = stop;
            request.checkCondition(endOfData(wanted - int64_t(stop - from)));
            return;
        }
        position_ = mark + 1;
        request.checkCondition(markMet(image_.entry(mark).kind, wanted - int64_t(mark - from)));
        return;
    }
    const size_t mark = image_.previousMark(from);
    // The mark itself is not counted as a record; as it lies before `from`, the subtraction cannot
    // go below 0.
    const size_t records = mark == TapeImage::kNoMark ? from : from - 1 - mark;
    if (int64_t(records) >= wanted) {
        position_ = from - static_cast<size_t>(wanted);
        return;
    }
    if (mark == TapeImage::kNoMark) {
        position_ = 0;
        request.checkCondition(beginningOfMedium(-(wanted - int64_t(records))));
        return;
    }
    // Spacing backwards leaves the tape on the near side of the mark.
    position_ = mark;
    request.checkCondition(markMet(image_.entry(mark).kind, -(wanted - int64_t(records))));
}

// Jumps from mark to mark until enough of the wanted kind are behind it. Marks of the other kind
// are passed without being counted, and each round crosses one mark, so the loop ends at the count
// or at an end of the tape.
void TapeTarget::spaceMarks(Request& request, int32_t count, TapeObject mark)
{
    const int64_t wanted = count < 0 ? -int64_t{count} : count;
    const int64_t sign = count < 0 ? -1 : 1;
    for (int64_t passed = 0; passed < wanted;) {
        const size_t at = count < 0 ? image_.previousMark(position_) : image_.nextMark(position_);
        if (at == TapeImage::kNoMark) {
            position_ = count < 0 ? 0 : image_.count();
            request.checkCondition(count < 0 ? beginningOfMedium(sign * (wanted - passed)) : endOfData(wanted - passed));
            return;
        }
        // Going forward the tape stops behind the mark; going backwards it stops in front of it,
        // so the next read forward meets that mark again.
        position_ = count < 0 ? at : at + 1;
        if (image_.entry(at).kind == mark)
            ++passed;
    }
}

void TapeTarget::space(Request& request)
{
    const uint8_t code = request.cdbByte(1) & 0x07;
    const int32_t count = signed24(request.cdbDword(1) & 0x00FFFFFF);
    if (!requireReady(request))
        return;
    switch (code) {
    case 0:
        spaceBlocks(request, count);
        return;
    case 1:
        spaceMarks(request, count, TapeObject::Filemark);
        return;
    case 3:
        // Spacing to the end of data ignores the count and raises no condition.
        position_ = image_.count();
        return;
    case 4:
        if (profile().setmarks) {
            spaceMarks(request, count, TapeObject::Setmark);
            return;
        }
        // Setmark spacing on a model without setmarks ends as an invalid field, like an unknown
        // code.
        break;
    default:
        break;
    }
    request.checkCondition(kInvalidFieldInCdb);
}

void TapeTarget::modeSense(Request& request)
{
    const bool noDescriptor = request.cdbByte(1) & 0x08;
    const uint8_t pageControl = request.cdbByte(2) >> 6;
    const uint8_t page = request.cdbByte(2) & 0x3F;
    if (!requireReady(request))
        return;
    if (pageControl == 3) {
        request.checkCondition(kSavingNotSupported);
        return;
    }
    // Page 00h and the request for all pages are both answered with just the header and, unless
    // declined, the block descriptor.
    if (page != 0x00 && page != 0x3F) {
        request.checkCondition(kInvalidFieldInCdb);
        return;
    }
    uint8_t reply[12] = {};
    const uint32_t length = noDescriptor ? 4 : 12;
    // The mode data length does not count its own byte: 11 with the descriptor, 3 without.
    reply[0] = static_cast<uint8_t>(length - 1);
    reply[2] = static_cast<uint8_t>((image_.writeProtected() ? 0x80 : 0x00) | 0x10);  // buffered mode 1
    if (!noDescriptor) {
        reply[3] = 8;
        // For changeable values the reply is a mask of what MODE SELECT can alter, which here is
        // only the block length.
        const bool changeable = pageControl == 1;
        reply[4] = changeable ? 0x00 : image_.cartridge().density;
        // Variable-length mode has no fixed number of blocks and reports 0; otherwise the number
        // is capped to its three bytes.
        const uint64_t blocks = blockLength_ == 0 ? 0 : image_.capacityBytes() / blockLength_;
        put3(reply + 5, changeable ? 0 : static_cast<uint32_t>(std::min<uint64_t>(blocks, 0xFFFFFF)));
        put3(reply + 9, changeable ? 0xFFFFFF : blockLength_);
    }
    request.sendData(reply, std::min<uint32_t>(request.cdbByte(4), length));
}

void TapeTarget::modeSelect(Request& request)
{
    const uint32_t length = request.cdbByte(4);
    if (!requireReady(request))
        return;
    // A request to save the parameters is refused, in keeping with MODE SENSE, which has no saved
    // values to return.
    if (request.cdbByte(1) & 0x01) {
        request.checkCondition(kInvalidFieldInCdb);
        return;
    }
    if (length == 0)
        return;
    const uint8_t* list = request.dataOut(length);
    if (!list)
        return;
    // The tests run left to right, so `list[3]` is read only once four bytes are known to be
    // there; the last one makes sure the announced descriptor arrived in full.
    if (length < 4 || (list[3] != 0 && list[3] != 8) || length < 4u + list[3]) {
        request.checkCondition(kParameterLengthError);
        return;
    }
    // The device has no mode pages of its own beyond the block descriptor.
    if (length > 4u + list[3]) {
        request.checkCondition(kInvalidFieldInParameterList);
        return;
    }
    if (list[3] == 0)
        return;
    const uint8_t density = list[4];
    const uint32_t block = static_cast<uint32_t>(list[9]) << 16 | static_cast<uint32_t>(list[10]) << 8 | list[11];
    // Density 0 stands for the current one; any other must match the cartridge, since the density
    // belongs to the image. A block length of 0 passes and selects variable-length records.
    if ((density != 0 && density != image_.cartridge().density) || block > kMaxBlockLength) {
        request.checkCondition(kInvalidFieldInParameterList);
        return;
    }
    blockLength_ = block;
}

void TapeTarget::erase(Request& request)
{
    if (!writable(request))
        return;
    // Short or long, the tape behind the position is gone: the end of data stands here.
    if (!image_.truncate(position_))
        request.checkCondition(kWriteError);
}

// Checks only for an open image instead of full readiness, because an unloaded tape must still
// accept the load that makes it ready.
void TapeTarget::loadUnload(Request& request)
{
    const uint8_t how = request.cdbByte(4);
    if (!image_.isOpen()) {
        request.checkCondition(kMediumNotPresent);
        return;
    }
    // Prevention blocks the unload alone; loading stays possible.
    if (!(how & 0x01) && removalPrevented_) {
        request.checkCondition(kRemovalPrevented);
        return;
    }
    if (!image_.sync()) {
        request.checkCondition(kWriteError);
        return;
    }
    if (!(how & 0x01) && profile().unloadEjects) {
        putOut();
        return;
    }
    // Retension winds the tape to its end and back; either way it ends at the beginning.
    position_ = 0;
    // Clearing `loaded_` makes `endCommand` close the image. `readyTick_` is not restarted, so a
    // later load does not repeat the load time.
    loaded_ = how & 0x01;
}

void TapeTarget::preventAllowRemoval(Request& request)
{
    // Kept until the host changes it or the cartridge is changed; it is consulted by the unload
    // and the vendor eject.
    removalPrevented_ = request.cdbByte(4) & 0x01;
}

void TapeTarget::readPosition(Request& request)
{
    if (!requireReady(request))
        return;
    uint8_t reply[20] = {};
    // Bit 7 tells the host that the tape is at its beginning, bit 6 that it is in the
    // early-warning zone.
    reply[0] = static_cast<uint8_t>((position_ == 0 ? 0x80 : 0x00) | (nearEnd() ? 0x40 : 0x00));
    const uint32_t address = blockAddress(position_);
    for (int i = 0; i < 4; ++i) {
        reply[4 + i] = static_cast<uint8_t>(address >> (24 - 8 * i));
        // The first and last block locations are given the same address.
        reply[8 + i] = reply[4 + i];
    }
    request.sendData(reply, sizeof reply);
}

void TapeTarget::vendorEject(Request& request)
{
    if (!image_.isOpen()) {
        request.checkCondition(kMediumNotPresent);
        return;
    }
    if (removalPrevented_) {
        request.checkCondition(kRemovalPrevented);
        return;
    }
    putOut();
}

void TapeTarget::putOut()
{
    std::string none;
    // An empty path makes `changeCartridge` return before it opens anything, so `none` stays
    // unused.
    changeCartridge("", none);
}

}  // namespace scsibus
