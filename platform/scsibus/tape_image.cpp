#include "platform/scsibus/tape_image.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/dos/le_bytes.h"

namespace scsibus {

namespace {

// Metadata words: the class in bits 28-31, the value below.
constexpr uint32_t kFilemarkWord = 0x00000000;
constexpr uint32_t kSetmarkWord = 0x70000001;         // a private marker
constexpr uint32_t kOldSetmarkWord = 0xE0000001;      // what the first images wrote for a setmark
constexpr uint32_t kBadNoDataWord = 0x80000000;       // a bad record of which nothing was recovered
constexpr uint32_t kHalfGapWord = 0xFFFEFFFF;         // an erase gap that starts half a word on
constexpr uint32_t kEndOfMediumWord = 0xFFFFFFFF;
constexpr uint32_t kHeaderClass = 0x1;                // a private data record
constexpr uint32_t kPrivateMarkerClass = 0x7;
constexpr uint32_t kBadClass = 0x8;
constexpr uint32_t kReservedMarkerClass = 0xF;        // erase gaps among them
constexpr uint32_t kHeaderLength = 16;
constexpr char kMagic[] = "TAVIKTAP";
constexpr uint8_t kVersion = 1;
constexpr uint64_t kWritebackPiece = 4 * 1024 * 1024;
// A forward read takes this much of the file at once.
constexpr uint32_t kHostPiece = 256 * 1024;
// Records are held until about this much is in hand and then go to the host in one write that
// ends on a page boundary: a host takes whole pages in large pieces at a fraction of the cost
// of the same bytes in record-sized writes that each leave a page half filled.
constexpr uint32_t kHeldPiece = 1024 * 1024;
constexpr uint64_t kHostPage = 4096;

uint32_t padded(uint32_t length)
{
    return length + (length & 1);
}

uint64_t markStart(uint64_t offset)
{
    return (offset + kTapeMarkLength - 1) / kTapeMarkLength * kTapeMarkLength;
}

void putHeaderRecord(const TapeCartridge& c, uint8_t* out)
{
    std::memset(out, 0, 8 + kHeaderLength);
    dos::putLeDword(out, kHeaderClass << 28 | kHeaderLength);
    std::memcpy(out + 4, kMagic, 8);
    out[12] = kVersion;
    out[13] = c.density;
    out[14] = c.writeProtected ? 0x01 : 0x00;
    dos::putLeDword(out + 16, c.capacityKib);
    dos::putLeDword(out + 4 + kHeaderLength, kHeaderClass << 28 | kHeaderLength);
}

bool isMarkKind(TapeObject kind)
{
    return kind == TapeObject::Filemark || kind == TapeObject::Setmark;
}

}  // namespace

bool TapeImage::create(const std::string& path, const TapeCartridge& cartridge, std::string& error)
{
    uint8_t header[8 + kHeaderLength];
    putHeaderRecord(cartridge, header);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = ::write(fd, header, sizeof header) == static_cast<ssize_t>(sizeof header) && ::fsync(fd) == 0;
    if (!written)
        error = path + ": " + std::strerror(errno);
    ::close(fd);
    if (!written)
        ::unlink(path.c_str());
    return written;
}

void TapeImage::close()
{
    if (!file_.isOpen())
        return;
    // Records a host fails to take now are lost, as a drive's are that fails to empty its buffer.
    putHeld(false);
    file_.close();
    if (!layoutOf_.empty())
        layoutAs_ = file_.closedAs();
}

bool TapeImage::open(const std::string& path, bool readOnly, std::string& error)
{
    close();
    lastRun_ = 0;
    aheadSize_ = 0;
    lastRead_ = 0;
    heldSize_ = 0;
    const bool known = path == layoutOf_ && layoutAs_.has_value();
    const std::optional<ImageFile::Identity> knownAs = layoutAs_;
    layoutOf_.clear();
    layoutAs_.reset();
    if (!file_.open(path, readOnly, error, ImageFile::Durability::onSync, ImageFile::Growth::atEnd))
        return false;
    // A drive lets go of its cartridge at the beginning of the tape: a file nobody changed
    // since keeps the layout it had.
    if (known && file_.identity() == knownAs) {
        layoutOf_ = path;
        return true;
    }
    runs_.clear();
    count_ = 0;
    auto fail = [&](const std::string& why) {
        error = path + ": " + why;
        file_.close();
        return false;
    };
    uint8_t header[8 + kHeaderLength];
    const uint64_t size = file_.size();
    cartridge_ = TapeCartridge{};
    if (size == 0) {
        // An empty file is a new blank cartridge of the default kind.
        putHeaderRecord(cartridge_, header);
        if (!file_.readOnly() && !file_.write(0, header, sizeof header))
            return fail("the cartridge header cannot be written");
        fileEnd_ = sizeof header;
        end_ = 0;
        layoutOf_ = path;
        return true;
    }
    // A tape without our header, as other programs write them, is a cartridge of the default kind.
    uint64_t at = 0;
    if (size >= sizeof header && file_.read(0, header, sizeof header) &&
        dos::leDword(header) == (kHeaderClass << 28 | kHeaderLength) && std::memcmp(header + 4, kMagic, 8) == 0 &&
        dos::leDword(header + 4 + kHeaderLength) == dos::leDword(header)) {
        if (header[12] != kVersion)
            return fail("tape image version " + std::to_string(header[12]) + " is not known");
        cartridge_.density = header[13];
        cartridge_.writeProtected = (header[14] & 0x01) != 0;
        cartridge_.capacityKib = dos::leDword(header + 16);
        at = sizeof header;
    }
    const uint64_t dataStart = at;

    // The recorded data ends at the end-of-medium word, the end of the file, or the last whole
    // entry before a torn one (a record cut off by a writer that stopped, or whose lengths differ).
    uint64_t tape = 0;
    bool endOfMedium = false;
    // A half-gap moves the next object two bytes into its own word, so writing on behind one
    // would cut that word; the data then ends where the trailing half-gaps begin.
    uint64_t trailingHalfGap = UINT64_MAX;
    while (at + 4 <= size) {
        uint8_t bytes[4];
        if (!file_.read(at, bytes, 4))
            return fail("cannot be read at byte " + std::to_string(at));
        const uint32_t word = dos::leDword(bytes);
        if (word == kEndOfMediumWord) {
            endOfMedium = true;
            break;
        }
        if (word == kHalfGapWord) {
            trailingHalfGap = std::min(trailingHalfGap, at);
            at += 2;
            continue;
        }
        if (word == kFilemarkWord || word == kSetmarkWord || word == kOldSetmarkWord) {
            const uint64_t start = markStart(tape);
            add(word == kFilemarkWord ? TapeObject::Filemark : TapeObject::Setmark, 0, at, start, 1);
            tape = start + kTapeMarkLength;
            at += 4;
            trailingHalfGap = UINT64_MAX;
            continue;
        }
        if (word == kBadNoDataWord) {
            add(TapeObject::BadRecord, 0, at, tape, 1);
            at += 4;
            trailingHalfGap = UINT64_MAX;
            continue;
        }
        const uint32_t kind = word >> 28;
        // Other markers (erase gaps, private and reserved ones) are passed over like a gap.
        if (kind == kPrivateMarkerClass || kind == kReservedMarkerClass) {
            at += 4;
            trailingHalfGap = UINT64_MAX;
            continue;
        }
        const uint32_t length = word & 0x0FFFFFFF;
        const uint64_t next = at + 8 + padded(length);
        if (next > size || !file_.read(next - 4, bytes, 4) || dos::leDword(bytes) != word)
            break;
        trailingHalfGap = UINT64_MAX;
        // Private, reserved and tape-description records carry nothing the drive reads.
        if (kind == 0 || kind == kBadClass) {
            add(kind == 0 ? TapeObject::Record : TapeObject::BadRecord, length, at, tape, 1);
            tape += length;
        }
        at = next;
    }
    // A file whose very first object is torn holds nothing of a tape.
    if (dataStart == 0 && at == 0 && !endOfMedium)
        return fail("not a tape image");
    fileEnd_ = std::min(at, trailingHalfGap);
    end_ = tape;
    layoutOf_ = path;
    return true;
}

void TapeImage::add(TapeObject kind, uint32_t length, uint64_t fileOffset, uint64_t tapeOffset, size_t count)
{
    const bool record = kind == TapeObject::Record || kind == TapeObject::BadRecord;
    if (!runs_.empty() && record && length != 0) {
        Run& last = runs_.back();
        if (last.kind == kind && last.length == length &&
            fileOffset == last.fileOffset + last.count * (8 + padded(length)) &&
            tapeOffset == last.tapeOffset + last.count * length) {
            last.count += count;
            count_ += count;
            return;
        }
    }
    if (record && length != 0) {
        runs_.push_back(Run{kind, length, count_, count, fileOffset, tapeOffset});
        count_ += count;
        return;
    }
    // Marks and empty records each stand alone.
    for (size_t i = 0; i < count; ++i)
        runs_.push_back(Run{kind, length, count_++, 1, fileOffset + i * 8, tapeOffset});
}

size_t TapeImage::runOf(size_t index) const
{
    // Passes go forward or backward through the runs: the last one found, or its neighbours.
    auto holds = [&](size_t r) {
        return r < runs_.size() && index >= runs_[r].first && index - runs_[r].first < runs_[r].count;
    };
    if (holds(lastRun_))
        return lastRun_;
    if (holds(lastRun_ + 1))
        return ++lastRun_;
    if (lastRun_ > 0 && holds(lastRun_ - 1))
        return --lastRun_;
    const auto at = std::upper_bound(runs_.begin(), runs_.end(), index,
                                     [](size_t i, const Run& r) { return i < r.first; });
    return lastRun_ = static_cast<size_t>(at - runs_.begin()) - 1;
}

size_t TapeImage::nextMark(size_t index) const
{
    if (index >= count_)
        return kNoMark;
    for (size_t r = runOf(index); r < runs_.size(); ++r)
        if (isMarkKind(runs_[r].kind))
            return runs_[r].first;
    return kNoMark;
}

size_t TapeImage::previousMark(size_t index) const
{
    if (index == 0 || count_ == 0)
        return kNoMark;
    for (size_t r = runOf(std::min(index, count_) - 1) + 1; r-- > 0;)
        if (isMarkKind(runs_[r].kind))
            return runs_[r].first;
    return kNoMark;
}

TapeEntry TapeImage::entry(size_t index) const
{
    const Run& r = runs_[runOf(index)];
    const uint64_t i = index - r.first;
    return TapeEntry{r.kind, r.length, r.fileOffset + i * (8 + padded(r.length)), r.tapeOffset + i * r.length};
}

size_t TapeImage::firstAtOrAfter(uint64_t offset) const
{
    // The first run whose last entry starts at `offset` or behind it holds the answer.
    const auto at = std::lower_bound(runs_.begin(), runs_.end(), offset, [](const Run& r, uint64_t o) {
        return r.tapeOffset + (r.count - 1) * uint64_t{r.length} < o;
    });
    if (at == runs_.end())
        return count_;
    if (offset <= at->tapeOffset)
        return at->first;
    return at->first + static_cast<size_t>((offset - at->tapeOffset + at->length - 1) / at->length);
}

bool TapeImage::readRecord(const TapeEntry& e, uint8_t* to, uint32_t count) const
{
    const uint64_t from = e.fileOffset + 4;
    if (heldSize_ != 0 && from + count > heldFrom_) {
        // Held bytes are read where they are; a record may have its head in the file already.
        const uint32_t inFile = from < heldFrom_ ? static_cast<uint32_t>(heldFrom_ - from) : 0;
        if (inFile != 0 && !file_.read(from, to, inFile))
            return false;
        std::memcpy(to + inFile, held_.get() + (from + inFile - heldFrom_), count - inFile);
        return true;
    }
    if (from >= aheadAt_ && from + count <= aheadAt_ + aheadSize_) {
        std::memcpy(to, ahead_.get() + (from - aheadAt_), count);
        return true;
    }
    // Backward passes and long records read only what they need.
    const bool backward = from < lastRead_;
    lastRead_ = from;
    if (count > kHostPiece || backward)
        return file_.read(from, to, count);
    if (!ahead_)
        ahead_ = std::make_unique<uint8_t[]>(kHostPiece);
    const uint64_t inFile = heldSize_ == 0 ? fileEnd_ : heldFrom_;
    const uint32_t span = static_cast<uint32_t>(std::min<uint64_t>(kHostPiece, inFile - from));
    aheadSize_ = 0;
    if (span < count || !file_.read(from, ahead_.get(), span))
        return file_.read(from, to, count);
    aheadAt_ = from;
    aheadSize_ = span;
    std::memcpy(to, ahead_.get(), count);
    return true;
}

void TapeImage::forget(size_t index)
{
    if (index >= count_)
        return;
    const TapeEntry e = entry(index);
    const size_t r = runOf(index);
    const size_t kept = index - runs_[r].first;
    runs_[r].count = kept;
    runs_.resize(kept == 0 ? r : r + 1);
    count_ = index;
    lastRun_ = 0;
    fileEnd_ = e.fileOffset;
    end_ = e.tapeOffset;
    heldSize_ = fileEnd_ > heldFrom_ ? std::min<uint64_t>(heldSize_, fileEnd_ - heldFrom_) : 0;
}

uint8_t* TapeImage::holdMore(uint32_t bytes)
{
    if (heldSize_ + bytes > heldRoom_) {
        const size_t room = std::max<size_t>(heldSize_ + bytes, kHeldPiece + kHostPage);
        std::unique_ptr<uint8_t[]> bigger(new uint8_t[room]);
        if (heldSize_ != 0)
            std::memcpy(bigger.get(), held_.get(), heldSize_);
        held_ = std::move(bigger);
        heldRoom_ = room;
    }
    uint8_t* at = held_.get() + heldSize_;
    heldSize_ += bytes;
    return at;
}

void TapeImage::dropFrom(size_t index)
{
    forget(index);
    heldSize_ = 0;
    if (!file_.truncate(fileEnd_))
        layoutOf_.clear();
}

bool TapeImage::putHeld(bool pagesOnly)
{
    if (heldSize_ == 0)
        return true;
    const uint64_t end = heldFrom_ + heldSize_;
    const uint64_t to = pagesOnly ? end / kHostPage * kHostPage : end;
    if (to <= heldFrom_)
        return true;
    const uint32_t count = static_cast<uint32_t>(to - heldFrom_);
    if (!file_.write(heldFrom_, held_.get(), count)) {
        // What the host did not take is gone from the tape, and the file ends where it does.
        dropFrom(firstNotWhole(heldFrom_));
        return false;
    }
    heldSize_ -= count;
    std::memmove(held_.get(), held_.get() + count, heldSize_);
    heldFrom_ = to;
    // The records stream on to storage while the drive goes on, so the next mark waits for little.
    if (to / kWritebackPiece != (to - count) / kWritebackPiece)
        file_.startWriteback();
    return true;
}

size_t TapeImage::firstNotWhole(uint64_t fileBytes) const
{
    for (size_t r = runs_.size(); r-- > 0;) {
        const Run& run = runs_[r];
        if (run.fileOffset < fileBytes) {
            // Only records are ever held, so a mark before them is whole in the file.
            if (run.kind != TapeObject::Record || run.length == 0)
                return run.first + run.count;
            const uint64_t whole = (fileBytes - run.fileOffset) / (8 + uint64_t{padded(run.length)});
            return run.first + static_cast<size_t>(std::min<uint64_t>(whole, run.count));
        }
    }
    return 0;
}

bool TapeImage::sync()
{
    return putHeld(false) && file_.sync();
}

bool TapeImage::truncate(size_t index)
{
    if (index >= count_)
        return file_.size() <= fileEnd_ || file_.truncate(fileEnd_);  // a trailing end-of-medium word
    const TapeEntry e = entry(index);
    aheadSize_ = 0;
    // Held records are cut where they are; the file is cut only below what it holds.
    if ((heldSize_ == 0 || e.fileOffset < heldFrom_) && !file_.truncate(e.fileOffset))
        return false;
    forget(index);
    return true;
}

bool TapeImage::appendRecords(const uint8_t* data, uint32_t count, uint32_t length)
{
    if (!truncate(count_))
        return false;
    const uint32_t each = 8 + padded(length);
    if (heldSize_ == 0)
        heldFrom_ = fileEnd_;
    const size_t first = count_;
    add(TapeObject::Record, length, fileEnd_, end_, count);
    aheadSize_ = 0;
    // The records are laid out as in the file and held; whole pages of them go to the host once
    // a piece is in hand. The WRITE's records stand or fall together: a host that refuses a
    // piece takes the tape back before them, and to the last record it has whole.
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* record = holdMore(each);
        dos::putLeDword(record, length);
        std::memcpy(record + 4, data + uint64_t{length} * i, length);
        if (length & 1)
            record[4 + length] = 0;
        dos::putLeDword(record + each - 4, length);
        if (heldSize_ >= kHeldPiece && !putHeld(true)) {
            dropFrom(std::min(first, count_));
            return false;
        }
    }
    fileEnd_ = heldFrom_ + heldSize_;
    end_ += uint64_t{length} * count;
    return true;
}

bool TapeImage::appendMark(TapeObject kind)
{
    uint8_t word[4];
    dos::putLeDword(word, kind == TapeObject::Setmark ? kSetmarkWord : kFilemarkWord);
    // A mark empties the drive's buffer: it and the records before it are on the medium.
    if (!truncate(count_) || !putHeld(false) || !file_.write(fileEnd_, word, sizeof word) || !file_.sync()) {
        layoutOf_.clear();
        return false;
    }
    const uint64_t start = markStart(end_);
    add(kind, 0, fileEnd_, start, 1);
    fileEnd_ += sizeof word;
    end_ = start + kTapeMarkLength;
    return true;
}

}  // namespace scsibus
