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
constexpr uint32_t kSetmarkWord = 0xE0000001;   // a private marker
constexpr uint32_t kEraseGapWord = 0xFFFFFFFE;
constexpr uint32_t kEndOfMediumWord = 0xFFFFFFFF;
constexpr uint32_t kHeaderClass = 0x1;          // a private data record
constexpr uint32_t kBadClass = 0x8;
constexpr uint32_t kHeaderLength = 16;
constexpr char kMagic[] = "TAVIKTAP";
constexpr uint8_t kVersion = 1;
constexpr uint64_t kWritebackPiece = 4 * 1024 * 1024;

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

bool TapeImage::open(const std::string& path, bool readOnly, std::string& error)
{
    entries_.clear();
    if (!file_.open(path, readOnly, error, ImageFile::Durability::onSync))
        return false;
    auto fail = [&](const std::string& why) {
        error = path + ": " + why;
        file_.close();
        return false;
    };
    uint8_t header[8 + kHeaderLength];
    if (file_.size() == 0) {
        // An empty file is a new blank cartridge of the default kind.
        cartridge_ = TapeCartridge{};
        putHeaderRecord(cartridge_, header);
        if (!file_.readOnly() && !file_.write(0, header, sizeof header))
            return fail("the cartridge header cannot be written");
        fileEnd_ = sizeof header;
        end_ = 0;
        return true;
    }
    if (!file_.read(0, header, sizeof header) || dos::leDword(header) != (kHeaderClass << 28 | kHeaderLength) ||
        std::memcmp(header + 4, kMagic, 8) != 0 || dos::leDword(header + 4 + kHeaderLength) != dos::leDword(header))
        return fail("not a tape image (no cartridge header)");
    if (header[12] != kVersion)
        return fail("tape image version " + std::to_string(header[12]) + " is not known");
    cartridge_.density = header[13];
    cartridge_.writeProtected = (header[14] & 0x01) != 0;
    cartridge_.capacityKib = dos::leDword(header + 16);

    uint64_t at = sizeof header;
    uint64_t tape = 0;
    const uint64_t size = file_.size();
    while (at < size) {
        uint8_t bytes[4];
        if (at + 4 > size || !file_.read(at, bytes, 4))
            return fail("cut off at byte " + std::to_string(at));
        const uint32_t word = dos::leDword(bytes);
        if (word == kEndOfMediumWord)
            break;
        TapeEntry e;
        e.fileOffset = at;
        if (word == kEraseGapWord) {
            at += 4;
            continue;
        }
        if (word == kFilemarkWord || word == kSetmarkWord) {
            e.kind = word == kFilemarkWord ? TapeObject::Filemark : TapeObject::Setmark;
            e.tapeOffset = markStart(tape);
            tape = e.tapeOffset + kTapeMarkLength;
            at += 4;
            entries_.push_back(e);
            continue;
        }
        const uint32_t kind = word >> 28;
        if (kind != 0 && kind != kBadClass)
            return fail("unknown metadata " + std::to_string(word) + " at byte " + std::to_string(at));
        e.kind = kind == 0 ? TapeObject::Record : TapeObject::BadRecord;
        e.length = word & 0x0FFFFFFF;
        e.tapeOffset = tape;
        const uint64_t next = at + 8 + padded(e.length);
        if (next > size || !file_.read(next - 4, bytes, 4) || dos::leDword(bytes) != word)
            return fail("record at byte " + std::to_string(at) + " has no matching trailing length");
        tape += e.length;
        at = next;
        entries_.push_back(e);
    }
    fileEnd_ = at;
    end_ = tape;
    return true;
}

size_t TapeImage::firstAtOrAfter(uint64_t offset) const
{
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), offset,
                                     [](const TapeEntry& e, uint64_t o) { return e.tapeOffset < o; });
    return static_cast<size_t>(at - entries_.begin());
}

bool TapeImage::readRecord(size_t index, uint8_t* to, uint32_t count) const
{
    return file_.read(entries_[index].fileOffset + 4, to, count);
}

bool TapeImage::truncate(size_t index)
{
    if (index >= entries_.size())
        return file_.size() <= fileEnd_ || file_.truncate(fileEnd_);  // a trailing end-of-medium word
    const uint64_t fileAt = entries_[index].fileOffset;
    const uint64_t tapeAt = entries_[index].tapeOffset;
    if (!file_.truncate(fileAt))
        return false;
    entries_.resize(index);
    fileEnd_ = fileAt;
    end_ = tapeAt;
    return true;
}

bool TapeImage::appendRecords(const uint8_t* data, uint32_t count, uint32_t length)
{
    const uint64_t each = 8 + padded(length);
    std::vector<uint8_t> bytes(each * count, 0);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* record = bytes.data() + each * i;
        dos::putLeDword(record, length);
        std::memcpy(record + 4, data + uint64_t{length} * i, length);
        dos::putLeDword(record + each - 4, length);
    }
    if (!truncate(entries_.size()) || !file_.write(fileEnd_, bytes.data(), static_cast<uint32_t>(bytes.size())))
        return false;
    // The records stream on to storage while the drive goes on, in pieces of a few MiB, so the
    // next mark waits for little.
    if ((fileEnd_ + bytes.size()) / kWritebackPiece != fileEnd_ / kWritebackPiece)
        file_.startWriteback();
    for (uint32_t i = 0; i < count; ++i) {
        TapeEntry e;
        e.length = length;
        e.fileOffset = fileEnd_;
        e.tapeOffset = end_;
        entries_.push_back(e);
        fileEnd_ += each;
        end_ += length;
    }
    return true;
}

bool TapeImage::appendMark(TapeObject kind)
{
    uint8_t word[4];
    dos::putLeDword(word, kind == TapeObject::Setmark ? kSetmarkWord : kFilemarkWord);
    // A mark empties the drive's buffer: it and the records before it are on the medium.
    if (!truncate(entries_.size()) || !file_.write(fileEnd_, word, sizeof word) || !file_.sync())
        return false;
    TapeEntry e;
    e.kind = kind;
    e.fileOffset = fileEnd_;
    e.tapeOffset = markStart(end_);
    entries_.push_back(e);
    fileEnd_ += sizeof word;
    end_ = e.tapeOffset + kTapeMarkLength;
    return true;
}

}  // namespace scsibus
