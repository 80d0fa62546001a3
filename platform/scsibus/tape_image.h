#pragma once
// A tape cartridge as an image file (format in README.md, "Tape images"): the records and marks
// of a SIMH-style .tap file behind one header record that holds the cartridge's density code,
// capacity and write-protect tab. The drive writes in buffered mode: records are held and reach
// the image file a piece at a time, and all of them reach the host's storage with the next mark,
// `sync` (rewind, unload) or the close, as a buffered drive's records reach the medium; marks and
// cuts are on it when they return.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/scsibus/image_file.h"

namespace scsibus {

enum class TapeObject : uint8_t { Record, Filemark, Setmark, BadRecord };

struct TapeEntry {
    TapeObject kind = TapeObject::Record;
    uint32_t length = 0;      // record bytes; 0 for marks
    uint64_t fileOffset = 0;  // of its first length word
    uint64_t tapeOffset = 0;  // tape it starts at, in bytes from the beginning of the medium
};

struct TapeCartridge {
    uint8_t density = 0x13;
    uint32_t capacityKib = 65536;
    bool writeProtected = false;
};

// A mark takes one physical block of tape, starting on a physical block boundary.
constexpr uint32_t kTapeMarkLength = 1024;
constexpr uint32_t kMaxTapeRecord = 0x00FFFFFF;

class TapeImage {
public:
    TapeImage() = default;
    ~TapeImage() { close(); }
    TapeImage(const TapeImage&) = delete;
    TapeImage& operator=(const TapeImage&) = delete;

    // Writes a blank cartridge; never replaces an existing file.
    static bool create(const std::string& path, const TapeCartridge& cartridge, std::string& error);

    // Opens, locks and reads the whole layout, or keeps the one it had when this image closed
    // the same file and nobody changed it since; false with the reason when the file is no tape.
    bool open(const std::string& path, bool readOnly, std::string& error);
    void close();
    // Puts every record written so far on the host's storage.
    bool sync();
    bool isOpen() const { return file_.isOpen(); }

    const TapeCartridge& cartridge() const { return cartridge_; }
    // The tab, or a file the host does not let us write.
    bool writeProtected() const { return cartridge_.writeProtected || file_.readOnly(); }

    // Entries in tape order; index count() is the end of the recorded data.
    size_t count() const { return count_; }
    TapeEntry entry(size_t index) const;
    // Tape used before entry `index` (the end of data for index count()).
    uint64_t tapeOffset(size_t index) const { return index < count_ ? entry(index).tapeOffset : end_; }
    // The first entry that starts at `offset` or behind it (count() when none does).
    size_t firstAtOrAfter(uint64_t offset) const;
    // The first mark at entry `index` or behind it, and the last one before `index`;
    // kNoMark when there is none.
    static constexpr size_t kNoMark = SIZE_MAX;
    size_t nextMark(size_t index) const;
    size_t previousMark(size_t index) const;
    uint64_t capacityBytes() const { return static_cast<uint64_t>(cartridge_.capacityKib) * 1024; }

    // The first `count` bytes of the record `e` (an entry of this image).
    bool readRecord(const TapeEntry& e, uint8_t* to, uint32_t count) const;
    // Everything from entry `index` on is gone; then the new entry follows the rest.
    bool truncate(size_t index);
    // `count` records of `length` bytes each. They stand or fall together: after a failure
    // the tape ends before them, or where the file ends when held records before them were lost.
    bool appendRecords(const uint8_t* data, uint32_t count, uint32_t length);
    bool appendMark(TapeObject kind);

private:
    // Records of one kind and length that follow each other on tape and in the file, or a mark
    // on its own: the layout of a long tape in a few entries.
    struct Run {
        TapeObject kind = TapeObject::Record;
        uint32_t length = 0;
        size_t first = 0;
        size_t count = 0;
        uint64_t fileOffset = 0;
        uint64_t tapeOffset = 0;
    };

    void add(TapeObject kind, uint32_t length, uint64_t fileOffset, uint64_t tapeOffset, size_t count);
    size_t runOf(size_t index) const;
    // Drops the entries from `index` on from the layout and from the held bytes (the file is
    // the caller's).
    void forget(size_t index);
    // Room for `bytes` more held bytes, uninitialised.
    uint8_t* holdMore(uint32_t bytes);
    // Drops the entries from `index` on, held or not, and cuts the file behind the rest.
    void dropFrom(size_t index);
    // Hands the held bytes to the file: those up to the last whole page, or all of them. After
    // a failure the tape ends at the first record the file does not hold whole.
    bool putHeld(bool pagesOnly);
    // The first entry the file's first `fileBytes` do not hold whole.
    size_t firstNotWhole(uint64_t fileBytes) const;

    ImageFile file_;
    // The file the layout below was read from, and its state when this image last closed it.
    std::string layoutOf_;
    std::optional<ImageFile::Identity> layoutAs_;
    TapeCartridge cartridge_;
    std::vector<Run> runs_;
    size_t count_ = 0;
    mutable size_t lastRun_ = 0;
    uint64_t fileEnd_ = 0;
    uint64_t end_ = 0;
    // The file's bytes from `heldFrom_` on (to `fileEnd_`), not yet handed to the host.
    std::unique_ptr<uint8_t[]> held_;
    size_t heldSize_ = 0;
    size_t heldRoom_ = 0;
    uint64_t heldFrom_ = 0;
    // The file's bytes from `aheadAt_` on, read ahead of a forward pass.
    mutable std::unique_ptr<uint8_t[]> ahead_;
    mutable uint64_t aheadAt_ = 0;
    mutable uint32_t aheadSize_ = 0;
    mutable uint64_t lastRead_ = 0;
};

}  // namespace scsibus
