/*
 * Builds the records of a backup tape in caller-supplied memory, parses them back, and does the
 * block counting and frame parity that go with them. Each record writer checks the block size
 * first, has zeroed the bytes that its fields leave open, and sets `used` only on success. The
 * shared helpers put the record header in front and then the fields, so records of one layout stay
 * readable by one parser. Readers copy fields into a MediaInfo, a FileRecordData or plain values,
 * and except for the drive record they check the type first. The parity state prepared by the
 * constructor serves both encoding and repair. Only probeEndOfData moves the tape.
 */
#include "backup/engine/tape_record_format.h"

#include <cstring>

#include "backup/engine/byte_fields.h"
#include "backup/engine/file_record.h"
#include "backup/engine/media_info.h"
#include "backup/engine/tape_date.h"
#include "backup/engine/tape_record_header.h"
#include "scsi.h"

namespace {

constexpr uint16_t kHeaderSize = TapeRecordHeader::kSize;

// Tape header, 0000h.
constexpr uint16_t kTapeHeaderLength = 366;
constexpr size_t kTapeNameOffset = 12;
constexpr size_t kTapeNameSize = 20;
constexpr size_t kTapeCommentOffset = 32;
constexpr size_t kTapeCommentSize = 256;
constexpr size_t kTapeLabelOffset = 288;
constexpr size_t kTapeLabelSize = 20;
constexpr size_t kTapeDateOffset = 308;
constexpr size_t kTapeVolumeOffset = 312;
constexpr size_t kTapeConstantOneOffset = 316;
constexpr size_t kTapeConstantTwoOffset = 318;
constexpr size_t kTapeEccOffset = 322;
// Last field of the tape header: 364 plus its two bytes gives the record length of 366.
constexpr size_t kTapeVersionOffset = 364;
// Stamped on every tape header built here. probeEndOfData tests for this same value 1 when it
// meets blank tape, so changing it changes how a tape's end is reported.
constexpr uint16_t kWrittenFormatVersion = 1;

// Set header 0500h and the records of its layout: 1100h, 1200h, 2010h, 2020h.
constexpr uint16_t kSetRecordLength = 471;
constexpr size_t kSetNameOffset = 14;
constexpr size_t kSetNameSize = 20;
constexpr size_t kSetCommentOffset = 34;
constexpr size_t kSetCommentSize = 256;
constexpr size_t kSetDateOffset = 290;
constexpr size_t kSetVolumeOffset = 294;
// A set header has a copy of the tape header here. Continuation records use the same offset for
// their position instead, so bytes from 316 on can be interpreted only once the record type is
// known.
constexpr size_t kSetTapeHeaderOffset = 316;

// Continuation 1100h and 1200h.
constexpr size_t kContinuationPositionOffset = 316;
constexpr size_t kContinuationNameOffset = 320;
// Fills the gap exactly: 320 + 141 = 461, where the date starts.
constexpr size_t kContinuationNameSize = 141;
constexpr size_t kContinuationDateOffset = 461;
constexpr size_t kContinuationAttributeOffset = 465;
// Last field of the layout: 467 + 4 = 471, the length that every record of the set header's layout
// announces, including those that leave the continuation fields empty.
constexpr size_t kContinuationSizeOffset = 467;

// Drive 2030h.
constexpr uint16_t kDriveRecordLength = 74;
constexpr size_t kDriveKindOffset = 12;
constexpr size_t kDriveNumberOffset = 13;
constexpr size_t kDriveLabelOffset = 14;
// Ends the record at 14 + 60 = 74. One byte is kept for the terminator, so a label has at most 59
// characters.
constexpr size_t kDriveLabelSize = 60;

// Directory 1500h.
constexpr uint16_t kDirectoryBaseLength = 58;
constexpr size_t kDirectoryPathLengthOffset = 56;
constexpr size_t kDirectoryPathOffset = 58;
// The longest path ends at 58 + 260 = 318, so the path fits the record's first block even with
// 512-byte blocks.
constexpr size_t kDirectoryPathMax = 260;
constexpr size_t kDirectoryMarkSize = 8;

// File 0200h and file end 2000h share their fields at different offsets.
constexpr uint16_t kFileBaseLength = 106;
struct FileLayout {
    TapeRecordType type;
    size_t attribute, size, date, dateCopies, nameLength, name;
};
// The values follow the member order of FileLayout. A file record repeats its date four times, at
// 38, 42, 46 and 50, and the reader takes the first; a file-end record holds it once.
constexpr FileLayout kFileLayout{eFileRecord, 12, 22, 38, 4, 86, 88};
constexpr FileLayout kFileEndLayout{eFileEndRecord, 12, 14, 18, 1, 22, 24};
constexpr size_t kFileConstantOffset = 58;
constexpr size_t kFileLayoutOffset = 66;
constexpr size_t kFileEndCopiedOffset = 284;

// Sense of a mark skip that ran into blank tape.
constexpr uint8_t kCheckCondition = 0x02;
constexpr uint8_t kSenseBlankCheck = 0x08;

// Names on tape are those of the file records, terminator excluded.
constexpr size_t kNameMax = FileRecordData::kNameSize - 1;

// DOS attribute bits and their tape form, in matching order.
struct AttributeBit {
    uint8_t dos;
    uint16_t tape;
};
constexpr AttributeBit kAttributeBits[] = {
    {0x01, 0x02},  // read-only
    {0x02, 0x04},  // hidden
    {0x04, 0x08},  // system
    {0x20, 0x10},  // archive
};

// Bits without a table entry are dropped, such as the DOS directory bit 0x10. Read-only plus
// archive, 0x21, becomes 0x02 | 0x10 = 0x12.
constexpr uint16_t tapeAttributes(uint8_t dos) {
    uint16_t tape = 0;
    for (const AttributeBit& bit : kAttributeBits)
        if ((dos & bit.dos) != 0) tape |= bit.tape;
    return tape;
}

// Inverse of tapeAttributes for the four mapped bits: 0x12 gives 0x21 again. Tape bits outside
// 0x1E are ignored.
constexpr uint8_t dosAttributes(uint16_t tape) {
    uint8_t dos = 0;
    for (const AttributeBit& bit : kAttributeBits)
        if ((tape & bit.tape) != 0) dos |= bit.dos;
    return dos;
}

// The fixed offsets of this file need a block of at least 512 bytes. Every record writer asks this
// before it touches the destination, so a refused size, zero included, leaves the buffer as it
// was.
bool isBlockSize(uint32_t size) {
    return size == 512 || size == 1024;
}

// A string of the descriptor into a zeroed field; false when it does not fit with its
// terminator, so nothing is cut.
bool putMediaText(uint8_t* record, size_t offset, size_t fieldSize, const MediaInfo& media,
                  MediaInfo::TextField field) {
    const char* text = media.text(field);
    const size_t length = text == nullptr ? 0 : std::strlen(text);
    // Equality is refused too, because the terminator needs a byte: a 20-byte field takes 19
    // characters. A null text counts as empty and leaves the field zero.
    if (length >= fieldSize) return false;
    if (length != 0) std::memcpy(record + offset, text, length);
    return true;
}

void takeMediaText(const uint8_t* record, size_t offset, size_t fieldSize, MediaInfo& media,
                   MediaInfo::TextField field) {
    const size_t length = textLengthAt(record, offset, fieldSize);
    media.setText(field, reinterpret_cast<const char*>(record + offset),
                  static_cast<uint16_t>(length));
}

// The 366-byte tape header record into a zeroed area.
bool buildTapeHeader(uint8_t* record, const MediaInfo& media) {
    TapeRecordHeader::put(record, kTapeHeaderLength, eTapeHeaderRecord);
    if (!putMediaText(record, kTapeNameOffset, kTapeNameSize, media, MediaInfo::eTapeName) ||
        !putMediaText(record, kTapeCommentOffset, kTapeCommentSize, media,
                      MediaInfo::eTapeComment) ||
        !putMediaText(record, kTapeLabelOffset, kTapeLabelSize, media, MediaInfo::eTapeLabel))
        return false;
    TapeDate{media.getTapeDate(), media.getTapeTime()}.putAt(record, kTapeDateOffset);
    putDwordAt(record, kTapeVolumeOffset, media.getVolumeNumber());
    putWordAt(record, kTapeConstantOneOffset, 1);
    putWordAt(record, kTapeConstantTwoOffset, 1);
    putWordAt(record, kTapeEccOffset, media.getEccFlag());
    putWordAt(record, kTapeVersionOffset, kWrittenFormatVersion);
    return true;
}

// Header, set name, set comment: what every record of the set header's layout begins with.
bool buildSetNames(uint8_t* record, TapeRecordType type, const MediaInfo& media) {
    TapeRecordHeader::put(record, kSetRecordLength, type);
    return putMediaText(record, kSetNameOffset, kSetNameSize, media, MediaInfo::eSetName) &&
           putMediaText(record, kSetCommentOffset, kSetCommentSize, media,
                        MediaInfo::eSetComment);
}

// The volume is a parameter because the callers differ: set header and set close pass the set's
// volume, continuations pass the volume number of the tape being written.
bool buildSetFields(uint8_t* record, TapeRecordType type, const MediaInfo& media,
                    uint16_t volume) {
    if (!buildSetNames(record, type, media)) return false;
    TapeDate{media.getSetDate(), media.getSetTime()}.putAt(record, kSetDateOffset);
    putWordAt(record, kSetVolumeOffset, volume);
    return true;
}

// A stored name of `length` bytes into the file record data; false when it cannot be one: too
// long, holding a zero, or, where only a name without its path belongs, holding a backslash.
bool takeName(const uint8_t* record, size_t offset, uint16_t length, bool withPath,
              FileRecordData& file) {
    // Must come before the copy: the length is a word read from tape, and a damaged one could
    // claim up to 65535 bytes and send the copy far beyond the block.
    if (length > kNameMax) return false;
    const std::string name(reinterpret_cast<const char*>(record + offset), length);
    // setName gets a C string, so a zero inside the stored bytes would silently shorten the name;
    // such a record is rejected instead.
    if (name.find('\0') != std::string::npos) return false;
    if (!withPath && name.find('\\') != std::string::npos) return false;
    return file.setName(name.c_str());
}

// The fields of a file or file-end record into a zeroed block; the name goes without its path.
void putFileFields(uint8_t* record, const FileLayout& layout, const FileRecordData& file) {
    const std::string fullName = file.getName();
    const size_t slash = fullName.find_last_of('\\');
    const std::string name = slash == std::string::npos ? fullName : fullName.substr(slash + 1);
    TapeRecordHeader::put(record, static_cast<uint16_t>(kFileBaseLength + name.size()), layout.type);
    putWordAt(record, layout.attribute, tapeAttributes(file.getAttribute()));
    putDwordAt(record, layout.size, file.getSize());
    for (size_t copy = 0; copy < layout.dateCopies; ++copy)
        TapeDate{file.getDate(), file.getTime()}.putAt(record, layout.date + 4 * copy);
    putWordAt(record, layout.nameLength, static_cast<uint16_t>(name.size()));
    std::memcpy(record + layout.name, name.data(), name.size());
}

// A wrong type leaves the caller's data untouched, but a refused name leaves it already reset.
// Callers must not go on using `file` after an error.
EngineErrorCode takeFileFields(const uint8_t* record, const FileLayout& layout,
                               FileRecordData& file) {
    if (TapeRecordHeader(record).getType() != layout.type) return eInvalidFileBlock;
    // Starts from an empty record so that nothing of a previously read file survives in fields
    // this layout does not carry.
    file = FileRecordData();
    if (!takeName(record, layout.name, getWordAt(record, layout.nameLength), false, file))
        return eInvalidFileBlock;
    file.setAttribute(dosAttributes(getWordAt(record, layout.attribute)));
    file.setSize(getDwordAt(record, layout.size));
    const TapeDate date = TapeDate::at(record, layout.date);
    file.setDate(date.dosDate);
    file.setTime(date.dosTime);
    return eEngineOk;
}

}  // namespace

// Parity is prepared once with a fixed geometry, which is why eccEncode and readTapeHeader can
// ignore the block size they are given.
TapeRecordFormat::TapeRecordFormat() {
    parity_.eccInit(kParityBlockSize, kParityDataBlocks, kParitySearchLimit);
}

// Fills kTapeHeaderBlocks whole blocks, and the destination must have room for them all. The
// blocks before the last hold identical copies of the header, and the last one is the end mark.
// The header is built before the destination is cleared, so a text that does not fit leaves the
// destination unchanged.
EngineErrorCode TapeRecordFormat::writeTapeHeader(uint8_t* destination, uint32_t& used,
                                                  const MediaInfo& media, uint32_t blockSize) {
    if (!isBlockSize(blockSize)) return eInvalidBlockSize;
    uint8_t header[kTapeHeaderLength] = {};
    if (!buildTapeHeader(header, media)) return eInvalidArgument;
    std::memset(destination, 0, kTapeHeaderBlocks * blockSize);
    for (uint32_t copy = 0; copy + 1 < kTapeHeaderBlocks; ++copy)
        std::memcpy(destination + copy * blockSize, header, sizeof header);
    // The end mark is the header with its own record header in front.
    TapeRecordHeader::put(header, kHeaderSize, eTapeHeaderEndRecord);
    std::memcpy(destination + (kTapeHeaderBlocks - 1) * blockSize, header, sizeof header);
    used = kTapeHeaderBlocks * blockSize;
    return eEngineOk;
}

// The set's own fields come first and the tape header is embedded at 316. The destination is
// cleared before the texts are checked, so after eInvalidArgument its former content is gone.
EngineErrorCode TapeRecordFormat::writeSetHeader(uint8_t* destination, uint32_t& used,
                                                 const MediaInfo& media, uint32_t blockSize) {
    if (!isBlockSize(blockSize)) return eInvalidBlockSize;
    uint8_t header[kTapeHeaderLength] = {};
    std::memset(destination, 0, blockSize);
    if (!buildTapeHeader(header, media) ||
        !buildSetFields(destination, eSetHeaderRecord, media, media.getSetVolume()))
        return eInvalidArgument;
    // With 512-byte blocks 512 - 316 = 196 bytes are left, so the embedded tape header is cut
    // inside its comment, and its date and volume are missing. With 1024-byte blocks there is room
    // for 708 and all 366 bytes fit.
    const uint32_t room = blockSize - kSetTapeHeaderOffset;
    std::memcpy(destination + kSetTapeHeaderOffset, header,
                room < sizeof header ? room : sizeof header);
    used = blockSize;
    return eEngineOk;
}

EngineErrorCode TapeRecordFormat::writeDriveRecord(uint8_t* destination, uint32_t& used,
                                                   const DriveRecordData& drive, uint32_t size) {
    if (!isBlockSize(size)) return eInvalidBlockSize;
    // Kind and drive number are 16 bits wide in memory but one byte on tape; larger values are
    // refused rather than truncated.
    if (drive.kind > 0xFF || drive.driveNumber > 0xFF || drive.label.size() >= kDriveLabelSize)
        return eInvalidArgument;
    std::memset(destination, 0, size);
    TapeRecordHeader::put(destination, kDriveRecordLength, eDriveRecord);
    destination[kDriveKindOffset] = static_cast<uint8_t>(drive.kind);
    destination[kDriveNumberOffset] = static_cast<uint8_t>(drive.driveNumber);
    std::memcpy(destination + kDriveLabelOffset, drive.label.data(), drive.label.size());
    used = size;
    return eEngineOk;
}

// Takes two blocks, so the destination needs twice the block size. The first holds the header and
// path, the second only eight FFh bytes at its start.
EngineErrorCode TapeRecordFormat::writeDirectoryRecord(uint8_t* destination, uint32_t& used,
                                                       const char* path, uint32_t blockSize) {
    if (!isBlockSize(blockSize)) return eInvalidBlockSize;
    size_t length = path == nullptr ? 0 : std::strlen(path);
    // One trailing backslash is dropped, so `\DOS\` and `\DOS` are stored alike and a lone `\`
    // becomes an empty path. This happens before the length check, so a path of 260 characters
    // plus its backslash is still accepted.
    if (length != 0 && path[length - 1] == '\\') --length;
    if (length > kDirectoryPathMax) return eInvalidArgument;
    std::memset(destination, 0, 2 * blockSize);
    TapeRecordHeader::put(destination, static_cast<uint16_t>(kDirectoryBaseLength + length), eDirectoryRecord);
    putWordAt(destination, kDirectoryPathLengthOffset, static_cast<uint16_t>(length));
    if (length != 0) std::memcpy(destination + kDirectoryPathOffset, path, length);
    std::memset(destination + blockSize, 0xFF, kDirectoryMarkSize);
    used = 2 * blockSize;
    return eEngineOk;
}

EngineErrorCode TapeRecordFormat::writeFileRecord(uint8_t* destination, uint32_t& used,
                                                  const FileRecordData& file, uint32_t blockSize) {
    if (!isBlockSize(blockSize)) return eInvalidBlockSize;
    std::memset(destination, 0, blockSize);
    putFileFields(destination, kFileLayout, file);
    putWordAt(destination, kFileConstantOffset, 1);
    putWordAt(destination, kFileLayoutOffset, blockSize == 512 ? 122 : 228);
    used = blockSize;
    return eEngineOk;
}

// Carries the set's names without date or volume. readSetHeader does not accept this type, so a
// reader has to recognise it with recordType.
EngineErrorCode TapeRecordFormat::writeSetEndRecord(uint8_t* destination, uint32_t& used,
                                                    const MediaInfo& media, uint32_t size) {
    if (!isBlockSize(size)) return eInvalidBlockSize;
    std::memset(destination, 0, size);
    if (!buildSetNames(destination, eSetEndRecord, media)) return eInvalidArgument;
    used = size;
    return eEngineOk;
}

EngineErrorCode TapeRecordFormat::writeFileEndRecord(uint8_t* destination, uint32_t& used,
                                                     const FileRecordData& file,
                                                     uint32_t bytesCopied, uint32_t size) {
    if (!isBlockSize(size)) return eInvalidBlockSize;
    std::memset(destination, 0, size);
    putFileFields(destination, kFileEndLayout, file);
    // Stored beside the full size, so a file cut short can be told from a complete one: for 2048
    // bytes copied out of 5000, the size field holds 5000 and this one 2048.
    putDwordAt(destination, kFileEndCopiedOffset, bytesCopied);
    used = size;
    return eEngineOk;
}

// Describes the file that a volume change splits. The same layout serves both sides of the change;
// `endOfVolume` selects type 1100h for the full volume or 1200h for the next one.
EngineErrorCode TapeRecordFormat::writeContinuationRecord(uint8_t* destination, uint32_t& used,
                                                          uint32_t blockSize,
                                                          const MediaInfo& media,
                                                          uint32_t position,
                                                          const FileRecordData& file,
                                                          bool endOfVolume) {
    if (!isBlockSize(blockSize)) return eInvalidBlockSize;
    std::memset(destination, 0, blockSize);
    const TapeRecordType type = endOfVolume ? eVolumeEndRecord : eVolumeStartRecord;
    if (!buildSetFields(destination, type, media,
                        static_cast<uint16_t>(media.getVolumeNumber())))
        return eInvalidArgument;
    putDwordAt(destination, kContinuationPositionOffset, position);
    // Unlike in a file record, the name keeps its path, and readContinuationRecord therefore
    // allows backslashes.
    const std::string name = file.getName();
    std::memcpy(destination + kContinuationNameOffset, name.data(), name.size());
    TapeDate{file.getDate(), file.getTime()}.putAt(destination, kContinuationDateOffset);
    // The plain DOS attribute byte goes here, without tapeAttributes. The reader takes it back
    // unconverted, so the two sides can only be changed together.
    putWordAt(destination, kContinuationAttributeOffset, file.getAttribute());
    putDwordAt(destination, kContinuationSizeOffset, file.getSize());
    used = blockSize;
    return eEngineOk;
}

// Despite its name this produces a padding record, type 0400h: a bare record header in an
// otherwise zero block.
EngineErrorCode TapeRecordFormat::writeMarkRecord(uint8_t* destination, uint32_t& used,
                                                  uint32_t size) {
    if (!isBlockSize(size)) return eInvalidBlockSize;
    std::memset(destination, 0, size);
    TapeRecordHeader::put(destination, kHeaderSize, ePaddingRecord);
    used = size;
    return eEngineOk;
}

// Repeats the set header's names, date and volume, but without an embedded tape header.
// readSetHeader can parse it and answers with its type.
EngineErrorCode TapeRecordFormat::writeSetCloseRecord(uint8_t* destination, uint32_t& used,
                                                      const MediaInfo& media, uint32_t size) {
    if (!isBlockSize(size)) return eInvalidBlockSize;
    std::memset(destination, 0, size);
    if (!buildSetFields(destination, eSetCloseRecord, media, media.getSetVolume()))
        return eInvalidArgument;
    used = size;
    return eEngineOk;
}

// Parity is laid out for 512-byte blocks whatever the tape's block size: P1 and P2 fill the
// last 1024 bytes of the frame.
EngineErrorCode TapeRecordFormat::eccEncode(uint32_t, uint8_t* parity, const uint8_t* frame) {
    // The parity code answers 1 for success, not 0. P2 has to follow P1 directly, because eccCheck
    // looks for the two blocks in that order.
    return parity_.eccEncode(frame, parity, parity + kParityBlockSize) == 1 ? eEngineOk
                                                                            : eParitySetup;
}

// The correction is set up with the format, so a header with the ECC flag has nothing left to
// prepare, whatever the block size and density.
EngineErrorCode TapeRecordFormat::readTapeHeader(const uint8_t* record, MediaInfo& media,
                                                 uint32_t, uint8_t) {
    if (TapeRecordHeader(record).getType() != eTapeHeaderRecord) return eInvalidTape;
    takeMediaText(record, kTapeNameOffset, kTapeNameSize, media, MediaInfo::eTapeName);
    takeMediaText(record, kTapeCommentOffset, kTapeCommentSize, media, MediaInfo::eTapeComment);
    const TapeDate date = TapeDate::at(record, kTapeDateOffset);
    media.setTapeDateTime(date.dosDate, date.dosTime);
    media.setVolumeNumber(getDwordAt(record, kTapeVolumeOffset));
    media.setFormatVersion(getWordAt(record, kTapeVersionOffset));
    media.setEccFlag(getWordAt(record, kTapeEccOffset));
    return eEngineOk;
}

// A nonzero result is not always a failure: for types 1100h, 1200h and 2020h the descriptor has
// been filled in and the type itself is returned. Only eInvalidTape means that nothing was taken.
EngineErrorCode TapeRecordFormat::readSetHeader(const uint8_t* record, MediaInfo& media) {
    const uint16_t type = TapeRecordHeader(record).getType();
    if (type != eSetHeaderRecord && type != eVolumeEndRecord && type != eVolumeStartRecord &&
        type != eSetCloseRecord)
        return eInvalidTape;
    takeMediaText(record, kSetNameOffset, kSetNameSize, media, MediaInfo::eSetName);
    takeMediaText(record, kSetCommentOffset, kSetCommentSize, media, MediaInfo::eSetComment);
    const TapeDate date = TapeDate::at(record, kSetDateOffset);
    media.setSetDateTime(date.dosDate, date.dosTime);
    media.setSetVolume(getWordAt(record, kSetVolumeOffset));
    return type == eSetHeaderRecord ? eEngineOk : type;
}

// Does not check the record type, so the caller has to establish it first, for example with
// recordType.
EngineErrorCode TapeRecordFormat::readDriveRecord(const uint8_t* record, DriveRecordData& drive) {
    drive.kind = record[kDriveKindOffset];
    drive.driveNumber = record[kDriveNumberOffset];
    drive.label.assign(reinterpret_cast<const char*>(record + kDriveLabelOffset),
                       textLengthAt(record, kDriveLabelOffset, kDriveLabelSize));
    return eEngineOk;
}

EngineErrorCode TapeRecordFormat::readDirectoryRecord(const uint8_t* record, std::string& path) {
    if (TapeRecordHeader(record).getType() != eDirectoryRecord) return eInvalidDirBlock;
    const uint16_t length = getWordAt(record, kDirectoryPathLengthOffset);
    // The length is checked before the copy, so a damaged length word cannot make it read past the
    // path area.
    if (length > kDirectoryPathMax) return eInvalidDirBlock;
    path.assign(reinterpret_cast<const char*>(record + kDirectoryPathOffset), length);
    return eEngineOk;
}

EngineErrorCode TapeRecordFormat::readFileRecord(const uint8_t* record, FileRecordData& file) {
    return takeFileFields(record, kFileLayout, file);
}

EngineErrorCode TapeRecordFormat::readFileEndRecord(const uint8_t* record, FileRecordData& file,
                                                    uint32_t& bytesCopied) {
    const EngineErrorCode result = takeFileFields(record, kFileEndLayout, file);
    // `bytesCopied` keeps the caller's value when the record is refused.
    if (result == eEngineOk) bytesCopied = getDwordAt(record, kFileEndCopiedOffset);
    return result;
}

int TapeRecordFormat::recordType(const uint8_t* record) {
    switch (TapeRecordHeader(record).getType()) {
    case eTapeHeaderRecord:
    case eUnwrittenRecord:
    case eFileRecord:
    case ePaddingRecord:
    case eSetHeaderRecord:
    case eTapeHeaderEndRecord:
    case eVolumeEndRecord:
    case eVolumeStartRecord:
    case eDirectoryRecord:
    case eFileEndRecord:
    case eSetEndRecord:
    case eDriveRecord:
        return TapeRecordHeader(record).getType();
    default:
        return -1;
    }
}

// Reads the split file's data from either continuation type. The set fields of the same record are
// left to readSetHeader, so a caller that wants both has to call both.
EngineErrorCode TapeRecordFormat::readContinuationRecord(const uint8_t* record,
                                                         uint32_t& position,
                                                         FileRecordData& file) {
    const uint16_t type = TapeRecordHeader(record).getType();
    if (type != eVolumeEndRecord && type != eVolumeStartRecord) return eInvalidTape;
    file = FileRecordData();
    const size_t length = textLengthAt(record, kContinuationNameOffset, kContinuationNameSize);
    if (!takeName(record, kContinuationNameOffset, static_cast<uint16_t>(length), true, file))
        return eInvalidTape;
    position = getDwordAt(record, kContinuationPositionOffset);
    const TapeDate date = TapeDate::at(record, kContinuationDateOffset);
    file.setDate(date.dosDate);
    file.setTime(date.dosTime);
    file.setAttribute(static_cast<uint8_t>(getWordAt(record, kContinuationAttributeOffset)));
    file.setSize(getDwordAt(record, kContinuationSizeOffset));
    return eEngineOk;
}

// Adds to `position` instead of setting it. Example with 512-byte blocks, 15360 data bytes per
// frame, a fill of 14336 and 20000 bytes: they round up to 20480, of which 1024 finish the current
// frame (2 blocks) and 19456 remain (38 blocks). Two frames are completed, each with 2 parity
// blocks, so the position advances by 2 + 38 + 2 + 2 = 44.
void TapeRecordFormat::countBlocks(uint32_t bytes, uint32_t blockSize, uint32_t& position,
                                   bool parityFrames, uint32_t frameFill) {
    if (blockSize == 0) return;
    const int64_t b = blockSize;
    // The sum is done in 64 bits because rounding up a count close to 4 GB would wrap in 32.
    const int64_t n = (int64_t{bytes} + b - 1) / b * b;
    const int64_t f = frameFill;
    const int64_t data = kFrameDataSize;
    int64_t blocks = n / b;
    // Equality counts as well: a frame filled exactly to its end is written with its parity. With
    // a fill of 14336, 1024 more bytes advance the position by 2 data and 2 parity blocks.
    if (parityFrames && f + n >= data) {
        const int64_t d = f + n - data;
        blocks = (data - f) / b + d / b + (d % b != 0 ? 1 : 0) + kParitySize / b +
                 (d / data) * kParitySize / b;
    }
    position += static_cast<uint32_t>(blocks);
}

// Needs the whole frame in memory, data followed by P1 and P2. Correction is tried only when the
// check fails, and it works on the caller's buffer directly.
EngineErrorCode TapeRecordFormat::eccCheck(uint8_t* frame) {
    if (parity_.eccCheck(frame) == 1) return eEngineOk;
    const int corrected = parity_.eccCorrect(frame, frame + kFrameDataSize,
                                             frame + kFrameDataSize + kParityBlockSize);
    return corrected == 1 ? eEngineOk : eEccCorrectionFailure;
}

// Sense bytes count only when the drive reported them with CHECK CONDITION.
EngineErrorCode TapeRecordFormat::probeEndOfData(const MediaInfo& media, TapeDrive& drive) {
    uint32_t skipped = 0;
    // On success the drive stands behind the mark, so callers have to allow for the changed
    // position.
    if (drive.tapeSkip(1, skipped, eSkipMarks) == 0) return eEngineOk;
    const ScsiSenseData& sense = drive.getLastError();
    // The low four bits of sense byte 2 are the sense key. The mask removes the flag bits above
    // it, so a blank check reported with end-of-medium, 48h, is still recognised.
    if (sense.getTargetStatus() == kCheckCondition && (sense.getByte(2) & 0x0F) == kSenseBlankCheck)
        return media.getFormatVersion() == 1 ? eProbableCarryOver : eBlankBehindMark;
    return eSkippingMarks;
}
