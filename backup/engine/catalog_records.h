/*
 * Declares the records as thin wrappers around byte arrays of their exact disk size. CatalogFile
 * writes them out through bytes() and rebuilds them from the bytes it read, so an object and its
 * disk image are the same thing. The first byte of a typed record tells its kind and thereby its
 * length, which is how a reader finds the next one. New objects start zeroed, apart from the type
 * and, in the trailer, the length.
 */
#pragma once
// The records of a catalog file: its 320-byte set header, and the typed records that
// follow the header block in 40-byte units (drive 5, directory 6, file 7, continuation
// 9, trailer 8). Little-endian at fixed offsets.
#include <cstddef>
#include <cstdint>
#include <string>

#include "backup/engine/count_pair.h"

// The set header stands at offset 0 of the catalog and carries no unit type byte; its type and
// length are 16-bit words.
class CatalogSetHeader {
public:
    // Eight units of 40 bytes. CatalogFile derives the offsets of the header block and of the
    // first record from this size.
    static constexpr size_t kSize = 320;
    static constexpr uint16_t kType = 3;
    static constexpr uint16_t kVersion = 0x0101;
    static constexpr size_t kNameSize = 20;
    static constexpr size_t kCommentSize = 256;
    static constexpr size_t kLabelSize = 20;

    CatalogSetHeader() = default;
    explicit CatalogSetHeader(const uint8_t* bytes);

    uint8_t* bytes() { return bytes_; }
    const uint8_t* bytes() const { return bytes_; }

    uint16_t getType() const;
    uint16_t getLength() const;
    // The version is not tested, so a header of another version still counts as valid;
    // CatalogFile::getVersion reports the difference.
    bool isValid() const { return getType() == kType && getLength() == kSize; }
    // Type 3, length 320, version 0101h.
    void setFixedFields();
    // A date and time that are both 0 mean not yet stamped: writeHeader then fills in the current
    // ones.
    uint16_t getCreationDate() const;
    uint16_t getCreationTime() const;
    void setCreationDateTime(uint16_t date, uint16_t time);
    std::string getSetName() const;
    bool setSetName(const char* name);
    std::string getSetComment() const;
    bool setSetComment(const char* comment);
    std::string getSetLabel() const;
    bool setSetLabel(const char* label);
    uint16_t getVersion() const;
    uint16_t getSetVolume() const;
    void setSetVolume(uint16_t volume);

private:
    // The zero initializer matters: without it a new header would have a random date and
    // writeHeader would not stamp it.
    uint8_t bytes_[kSize] = {};
};

// The step in which records are read. A record must be a whole number of units long, or the reader
// would take the middle of one for the type byte of the next.
constexpr size_t kCatalogUnit = 40;
// The order of the values counts: readDirectory treats a type up to this one as the end of its
// search, so a new type that it should skip needs a higher number.
constexpr uint8_t kCatalogDriveType = 5;
constexpr uint8_t kCatalogDirectoryType = 6;
constexpr uint8_t kCatalogFileType = 7;
constexpr uint8_t kCatalogTrailerType = 8;
// Continuation records are passed over by the drive, directory and file readers.
constexpr uint8_t kCatalogContinuationType = 9;

// Takes two units. A reader that meets type 5 must fetch the second 40 bytes before it builds the
// record.
class CatalogDriveRecord {
public:
    static constexpr size_t kSize = 80;
    static constexpr size_t kLabelSize = 16;
    static constexpr size_t kDisplaySize = 45;

    CatalogDriveRecord();
    explicit CatalogDriveRecord(const uint8_t* bytes);

    // Gives write access to the type byte too; CatalogFile sets it this way, as there is no
    // setType here.
    uint8_t* bytes() { return bytes_; }
    const uint8_t* bytes() const { return bytes_; }

    uint8_t getType() const { return bytes_[0]; }
    std::string getLabel() const;
    bool setLabel(const char* label);
    std::string getDisplayText() const;
    bool setDisplayText(const char* text);
    uint32_t getVolumeNumber() const;
    void setVolumeNumber(uint32_t volume);
    uint16_t getSetVolume() const;
    void setSetVolume(uint16_t volume);
    uint16_t getDriveKind() const;
    void setDriveKind(uint16_t kind);
    uint16_t getDriveNumber() const;   // 0 for A:
    void setDriveNumber(uint16_t number);
    uint32_t getMediumPosition() const;
    void setMediumPosition(uint32_t position);

private:
    uint8_t bytes_[kSize] = {};
};

// Directory (6), file (7) and continuation (9) records share one 40-byte layout.
class CatalogEntryRecord {
public:
    static constexpr size_t kSize = 40;
    // Room for the 12 characters of an 8.3 name and one byte more.
    static constexpr size_t kNameSize = 13;

    explicit CatalogEntryRecord(uint8_t type = kCatalogFileType);
    explicit CatalogEntryRecord(const uint8_t* bytes);

    uint8_t* bytes() { return bytes_; }
    const uint8_t* bytes() const { return bytes_; }

    uint8_t getType() const { return bytes_[0]; }
    // Since the layout is shared, changing this byte alone turns a record into another kind; the
    // CatalogFile writers use that to set the type that fits the call.
    void setType(uint8_t type) { bytes_[0] = type; }
    std::string getName() const;
    bool setName(const char* name);
    uint8_t getAttributes() const { return bytes_[14]; }
    void setAttributes(uint8_t attributes) { bytes_[14] = attributes; }
    uint8_t getDepth() const { return bytes_[15]; }       // directories
    void setDepth(uint8_t depth) { bytes_[15] = depth; }
    uint16_t getTime() const;
    void setTime(uint16_t time);
    uint16_t getDate() const;
    void setDate(uint16_t date);
    uint32_t getSize() const;                             // files
    void setSize(uint32_t size);
    uint32_t getMediumPosition() const;
    void setMediumPosition(uint32_t position);
    uint32_t getBytesWritten() const;                     // files
    void setBytesWritten(uint32_t bytes);
    uint32_t getVolumeNumber() const;
    void setVolumeNumber(uint32_t volume);
    uint16_t getSetVolume() const;
    void setSetVolume(uint16_t volume);
    uint16_t getStatus() const;                           // files: 0, 301h .. 305h
    void setStatus(uint16_t status);

private:
    uint8_t bytes_[kSize] = {};
};

// Closes the catalog in its last two units. CatalogFile::readTrailer checks its type byte but not
// its length field.
class CatalogTrailer {
public:
    static constexpr size_t kSize = 80;

    CatalogTrailer();
    explicit CatalogTrailer(const uint8_t* bytes);

    uint8_t* bytes() { return bytes_; }
    const uint8_t* bytes() const { return bytes_; }

    uint8_t getType() const { return bytes_[0]; }
    // Counts the volumes the set spans, the first one included, so a set on a single volume has 1.
    uint16_t getVolumeCount() const;
    void setVolumeCount(uint16_t volumes);
    // 0 processed, 1 completed, 2 failed, 3 busy.
    CountPair getCounter(int which) const;
    void setCounter(int which, const CountPair& counter);

private:
    uint8_t bytes_[kSize] = {};
};
