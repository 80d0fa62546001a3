/*
 * Checks the byte layout of tape records by having a `TapeRecordFormat` build them into
 * caller-owned buffers, comparing fixed offsets, and then passing the same bytes to the matching
 * reader. File and media descriptors go in through small fixture helpers and come back in fresh
 * objects, so a field the reader fails to fill cannot pass on old contents. Bad sizes, overlong
 * texts and wrong record types are expected to come back as error codes. The later tests cover
 * block counting, the byte counter and parity repair over a 16384-byte frame, and end with a
 * simulated tape drive whose position carries over from one probe to the next.
 */
#include "backup/engine/tape_record_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "backup/engine/byte_fields.h"
#include "backup/engine/file_record.h"
#include "backup/engine/media_info.h"
#include "backup/engine/tape_date.h"
#include "scsi.h"
#include "support/sim_pc.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Occupies bytes 2 to 9 of a record, between the length word at 0 and the type word at 10, so a
// record's own fields start at offset 12.
constexpr uint8_t kSignature[8] = {0xA2, 0x2A, 0x2A, 0xA2, 0xA2, 0x2A, 0x2A, 0xA2};

// Destinations start dirty so that every byte a builder leaves alone shows.
Bytes dirty(size_t size) {
    // 0xCC differs from both fills the records use, 0x00 for padding and 0xFF in a directory
    // record's second block, so an unwritten byte fails either check.
    return Bytes(size, 0xCC);
}

// `length` is the value stored in the record, not the block size: a 12-character file name gives
// 118 inside a 512-byte block. The checks are non-fatal, so the caller goes on to its field checks
// after a mismatch.
void expectHeader(const uint8_t* record, uint16_t length, uint16_t type) {
    EXPECT_EQ(getWordAt(record, 0), length);
    EXPECT_EQ(std::memcmp(record + 2, kSignature, 8), 0);
    EXPECT_EQ(getWordAt(record, 10), type);
}

// Tests the half-open range from `from` up to but not including `to`, so neighbouring checks can
// share a boundary offset. An empty range counts as zero.
bool allZero(const uint8_t* bytes, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

// Reads up to the first zero byte, so comparing the result also proves that the text is terminated
// right after its last character. Use it only where a zero is sure to follow inside the buffer.
std::string textAt(const uint8_t* record, size_t offset) {
    return reinterpret_cast<const char*>(record + offset);
}

// 31 December 1999, 23:59:58.
constexpr uint16_t kDate = 0x279F;
constexpr uint16_t kTime = 0xBF7D;

// The values are chosen to expose mix-ups: the set date differs from the tape date, the set volume
// 3 differs from the volume number, and 0x00010002 needs all 32 bits of its field, since a 16-bit
// store would lose the upper 1.
void fillMedia(MediaInfo& media) {
    media.setTapeName("WEEKLY");
    media.setTapeComment("all of drive C");
    media.setTapeLabel("TAPE01");
    media.setTapeDateTime(kDate, kTime);
    media.setVolumeNumber(0x00010002);
    media.setEccFlag(1);
    media.setSetName("MONDAY");
    media.setSetComment("before the upgrade");
    media.setSetDateTime(0x2821, 0x5000);
    media.setSetVolume(3);
}

// `name` may be a bare name or a full path, and the record writers differ in how much of it they
// keep. The check on `setName` has to be an EXPECT, because a gtest ASSERT can only be used in a
// function that returns void.
FileRecordData fileData(const char* name, uint8_t attribute, uint32_t size) {
    FileRecordData file;
    EXPECT_TRUE(file.setName(name));
    file.setAttribute(attribute);
    file.setDate(kDate);
    file.setTime(kTime);
    file.setSize(size);
    return file;
}

// The DOS year sits in the top seven bits and counts from 1980, while the tape counts from 1900.
// Adding 80 << 9 = 0xA000 converts it: 0x279F (year 19) becomes 0xC79F (year 99). Month, day and
// time bits are unchanged.
TEST(TapeDate, RebasesTheYearAndKeepsTheTime) {
    uint8_t bytes[4];
    TapeDate{kDate, kTime}.putAt(bytes, 0);
    EXPECT_EQ(getWordAt(bytes, 0), 0xC79F);
    EXPECT_EQ(getWordAt(bytes, 2), kTime);
    const TapeDate back = TapeDate::at(bytes, 0);
    EXPECT_EQ(back.dosDate, kDate);
    EXPECT_EQ(back.dosTime, kTime);

    // A zero date is not special: it is stored as 0xA000 and comes back as 0, so an unset date
    // survives the round trip.
    TapeDate{0, 0}.putAt(bytes, 0);
    EXPECT_EQ(getWordAt(bytes, 0), 0xA000);
    EXPECT_EQ(getWordAt(bytes, 2), 0);
    EXPECT_EQ(TapeDate::at(bytes, 0).dosDate, 0);
}

// A directory record takes two blocks. The first holds the path length at 56 and the path at 58,
// the second starts with eight 0xFF bytes, and the rest is zero. "C:\DATA\" is stored as 7
// characters, giving a record length of 58 + 7 = 65.
TEST(TapeRecordFormat, DirectoryRecordDropsTheTrailingBackslash) {
    struct Case {
        const char* path;
        const char* stored;
    };
    // The root loses its backslash as well and is stored as "C:". A path without a trailing
    // backslash is stored unchanged.
    for (const Case c : {Case{"C:\\DATA\\", "C:\\DATA"}, Case{"C:\\", "C:"},
                         Case{"C:\\DOS\\TEMP", "C:\\DOS\\TEMP"}}) {
        SCOPED_TRACE(c.path);
        TapeRecordFormat format;
        Bytes out = dirty(2 * 512);
        uint32_t used = 0;
        ASSERT_EQ(format.writeDirectoryRecord(out.data(), used, c.path, 512), 0);
        EXPECT_EQ(used, 1024u);
        const size_t length = std::strlen(c.stored);
        expectHeader(out.data(), static_cast<uint16_t>(58 + length), 0x1500);
        EXPECT_TRUE(allZero(out.data(), 12, 56));
        EXPECT_EQ(getWordAt(out.data(), 56), length);
        EXPECT_EQ(std::memcmp(out.data() + 58, c.stored, length), 0);
        EXPECT_TRUE(allZero(out.data(), 58 + length, 512));
        EXPECT_EQ(Bytes(out.begin() + 512, out.begin() + 520), Bytes(8, 0xFF));
        EXPECT_TRUE(allZero(out.data(), 520, 1024));

        // The reader returns the stored form and does not put the backslash back, so callers
        // cannot expect the exact string they passed in.
        std::string path;
        ASSERT_EQ(format.readDirectoryRecord(out.data(), path), 0);
        EXPECT_EQ(path, c.stored);
    }
}

TEST(TapeRecordFormat, DirectoryRecordEdgesAreRefused) {
    TapeRecordFormat format;
    Bytes out = dirty(2 * 1024);
    uint32_t used = 0;
    // 2 + 258 = 260 characters is the longest path accepted; one more is refused by the writer
    // and, as a stored length of 261, by the reader.
    const std::string longest = "C:" + std::string(258, 'A');
    ASSERT_EQ(format.writeDirectoryRecord(out.data(), used, longest.c_str(), 1024), 0);
    EXPECT_EQ(used, 2048u);
    std::string path;
    ASSERT_EQ(format.readDirectoryRecord(out.data(), path), 0);
    EXPECT_EQ(path, longest);

    const std::string tooLong = longest + "B";
    EXPECT_EQ(format.writeDirectoryRecord(out.data(), used, tooLong.c_str(), 1024),
              eInvalidArgument);
    // Only 512 and 1024 are used as valid block sizes here. `out` holds 2048 bytes while two
    // blocks of this size would need 4096, so the refusal must come before anything is written.
    EXPECT_EQ(format.writeDirectoryRecord(out.data(), used, "C:\\", 2048), eInvalidBlockSize);

    putWordAt(out.data(), 56, 261);
    EXPECT_EQ(format.readDirectoryRecord(out.data(), path), eInvalidDirBlock);
    putWordAt(out.data(), 10, 0x0200);
    EXPECT_EQ(format.readDirectoryRecord(out.data(), path), eInvalidDirBlock);
}

// The record length is 106 plus the name length, here 106 + 12 = 118, whatever the block size. The
// field offsets are shared as well; only the word at 66 and the amount of zero padding depend on
// the block size.
TEST(TapeRecordFormat, FileRecordLayoutForBothBlockSizes) {
    for (const uint32_t blockSize : {512u, 1024u}) {
        SCOPED_TRACE(blockSize);
        TapeRecordFormat format;
        Bytes out = dirty(blockSize);
        uint32_t used = 0;
        // Read-only, volume, directory and archive: only read-only and archive reach the tape.
        ASSERT_EQ(format.writeFileRecord(out.data(), used,
                                         fileData("AUTOEXEC.BAT", 0x39, 123456), blockSize),
                  0);
        EXPECT_EQ(used, blockSize);
        const uint8_t* r = out.data();
        expectHeader(r, 118, 0x0200);
        // The tape uses its own attribute bits: read-only 0x01 is stored as 0x02 and archive 0x20
        // as 0x10, which makes 0x12. The volume bit 0x08 and directory bit 0x10 are dropped, so
        // 0x39 reads back as 0x21.
        EXPECT_EQ(getWordAt(r, 12), 0x12);
        EXPECT_TRUE(allZero(r, 14, 22));
        EXPECT_EQ(getDwordAt(r, 22), 123456u);
        EXPECT_TRUE(allZero(r, 26, 38));
        // The single date and time pair is repeated four times, at 38, 42, 46 and 50, each with
        // the date word first.
        for (int copy = 0; copy < 4; ++copy) {
            EXPECT_EQ(getWordAt(r, 38 + 4 * copy), 0xC79F);
            EXPECT_EQ(getWordAt(r, 40 + 4 * copy), kTime);
        }
        EXPECT_TRUE(allZero(r, 54, 58));
        EXPECT_EQ(getWordAt(r, 58), 1);
        EXPECT_TRUE(allZero(r, 60, 66));
        EXPECT_EQ(getWordAt(r, 66), blockSize == 512 ? 122 : 228);
        EXPECT_TRUE(allZero(r, 68, 86));
        EXPECT_EQ(getWordAt(r, 86), 12);
        EXPECT_EQ(textAt(r, 88), "AUTOEXEC.BAT");
        EXPECT_TRUE(allZero(r, 100, blockSize));

        FileRecordData back;
        ASSERT_EQ(format.readFileRecord(r, back), 0);
        EXPECT_EQ(back.getName(), "AUTOEXEC.BAT");
        EXPECT_EQ(back.getAttribute(), 0x21);
        EXPECT_EQ(back.getDate(), kDate);
        EXPECT_EQ(back.getTime(), kTime);
        EXPECT_EQ(back.getSize(), 123456u);
    }
}

// Only the part after the last backslash is stored, so the length is 106 + 8 = 114 for EDIT.COM.
// The directory has to come from elsewhere, such as a directory record.
TEST(TapeRecordFormat, FileRecordsHoldTheNameWithoutItsPath) {
    TapeRecordFormat format;
    Bytes out = dirty(512);
    uint32_t used = 0;
    ASSERT_EQ(format.writeFileRecord(out.data(), used, fileData("C:\\DOS\\EDIT.COM", 0, 9), 512),
              0);
    expectHeader(out.data(), 114, 0x0200);
    EXPECT_EQ(getWordAt(out.data(), 12), 0);
    EXPECT_EQ(textAt(out.data(), 88), "EDIT.COM");
}

TEST(TapeRecordFormat, FileRecordReadersRefuseWhatIsNotTheirs) {
    TapeRecordFormat format;
    Bytes out = dirty(512);
    uint32_t used = 0;
    FileRecordData back;
    uint32_t copied = 0;
    // The buffer is only 512 bytes long, so an unsupported block size has to be turned down before
    // the first byte is written.
    EXPECT_EQ(format.writeFileRecord(out.data(), used, fileData("A", 0, 1), 4096),
              eInvalidBlockSize);
    ASSERT_EQ(format.writeFileRecord(out.data(), used, fileData("A", 0, 1), 512), 0);
    // A file record and a file end record have different layouts, so each reader insists on its
    // own type, here 0x2000 against the 0x0200 in the buffer.
    EXPECT_EQ(format.readFileEndRecord(out.data(), back, copied), eInvalidFileBlock);
    putWordAt(out.data(), 86, 119);  // longer than a name can be
    EXPECT_EQ(format.readFileRecord(out.data(), back), eInvalidFileBlock);
    std::memcpy(out.data() + 88, "..\\X", 4);  // a path where a bare name belongs
    putWordAt(out.data(), 86, 4);
    EXPECT_EQ(format.readFileRecord(out.data(), back), eInvalidFileBlock);
    putWordAt(out.data(), 86, 1);
    putWordAt(out.data(), 10, 0x2000);
    EXPECT_EQ(format.readFileRecord(out.data(), back), eInvalidFileBlock);
}

// Size 5000 and copied count 4096 differ on purpose: the first is the file's size at 14, the
// second the amount that reached the tape at 284. The name field runs from 24 to 284, yet the
// record length is again 106 + 12 = 118.
TEST(TapeRecordFormat, FileEndRecordCarriesTheBytesCopied) {
    TapeRecordFormat format;
    Bytes out = dirty(512);
    uint32_t used = 0;
    ASSERT_EQ(format.writeFileEndRecord(out.data(), used, fileData("C:\\PAGEFILE.SYS", 0x06, 5000),
                                        4096, 512),
              0);
    EXPECT_EQ(used, 512u);
    const uint8_t* r = out.data();
    expectHeader(r, 118, 0x2000);
    // Hidden 0x02 and system 0x04 are each stored one bit higher, as 0x04 and 0x08, so 0x06
    // becomes 0x0C.
    EXPECT_EQ(getWordAt(r, 12), 0x0C);
    EXPECT_EQ(getDwordAt(r, 14), 5000u);
    EXPECT_EQ(getWordAt(r, 18), 0xC79F);
    EXPECT_EQ(getWordAt(r, 20), kTime);
    EXPECT_EQ(getWordAt(r, 22), 12);
    EXPECT_EQ(textAt(r, 24), "PAGEFILE.SYS");
    EXPECT_TRUE(allZero(r, 36, 284));
    EXPECT_EQ(getDwordAt(r, 284), 4096u);
    EXPECT_TRUE(allZero(r, 288, 512));

    FileRecordData back;
    uint32_t copied = 0;
    ASSERT_EQ(format.readFileEndRecord(r, back, copied), 0);
    EXPECT_EQ(back.getName(), "PAGEFILE.SYS");
    EXPECT_EQ(back.getAttribute(), 0x06);
    EXPECT_EQ(back.getSize(), 5000u);
    EXPECT_EQ(back.getDate(), kDate);
    EXPECT_EQ(copied, 4096u);
}

// The destination must hold five blocks: four identical header blocks, then one of type 0x0800.
// The text fields are 20 bytes for the name at 12, 256 for the comment at 32 and 20 for the label
// at 288.
TEST(TapeRecordFormat, TapeHeaderIsFourCopiesAndTheEndMark) {
    for (const uint32_t blockSize : {512u, 1024u}) {
        SCOPED_TRACE(blockSize);
        TapeRecordFormat format;
        MediaInfo media;
        fillMedia(media);
        media.setFormatVersion(0);
        Bytes out = dirty(5 * blockSize);
        uint32_t used = 0;
        ASSERT_EQ(format.writeTapeHeader(out.data(), used, media, blockSize), 0);
        EXPECT_EQ(used, 5 * blockSize);
        const uint8_t* r = out.data();
        expectHeader(r, 366, 0x0000);
        EXPECT_EQ(textAt(r, 12), "WEEKLY");
        EXPECT_EQ(textAt(r, 32), "all of drive C");
        EXPECT_EQ(textAt(r, 288), "TAPE01");
        EXPECT_EQ(getWordAt(r, 308), 0xC79F);
        EXPECT_EQ(getWordAt(r, 310), kTime);
        EXPECT_EQ(getDwordAt(r, 312), 0x00010002u);
        EXPECT_EQ(getWordAt(r, 316), 1);
        EXPECT_EQ(getWordAt(r, 318), 1);
        EXPECT_EQ(getWordAt(r, 320), 0);
        EXPECT_EQ(getWordAt(r, 322), 1);
        EXPECT_TRUE(allZero(r, 324, 364));
        EXPECT_EQ(getWordAt(r, 364), 1);  // whatever the descriptor says
        for (uint32_t copy = 1; copy < 4; ++copy)
            EXPECT_EQ(std::memcmp(r, r + copy * blockSize, blockSize), 0) << copy;
        const uint8_t* end = r + 4 * blockSize;
        // The end block declares a length of 12, which covers its header alone, but still carries
        // the 354 body bytes of the tape header. A reader going by the length would not see them.
        expectHeader(end, 12, 0x0800);
        EXPECT_EQ(std::memcmp(end + 12, r + 12, 366 - 12), 0);
        EXPECT_TRUE(allZero(end, 366, blockSize));
        EXPECT_TRUE(allZero(r, 366, blockSize));

        MediaInfo back;
        ASSERT_EQ(format.readTapeHeader(r, back, blockSize, 0x13), 0);
        EXPECT_STREQ(back.tapeName(), "WEEKLY");
        EXPECT_STREQ(back.tapeComment(), "all of drive C");
        // The label is on the tape at 288, but the reader does not hand it over, so a null pointer
        // is the expected result and not an empty string.
        EXPECT_EQ(back.tapeLabel(), nullptr);
        EXPECT_EQ(back.getTapeDate(), kDate);
        EXPECT_EQ(back.getTapeTime(), kTime);
        EXPECT_EQ(back.getVolumeNumber(), 0x00010002u);
        EXPECT_EQ(back.getFormatVersion(), 1);
        EXPECT_EQ(back.getEccFlag(), 1);
        // The matching body is not enough: the type 0x0800 alone makes this block unacceptable as
        // a tape header.
        EXPECT_EQ(format.readTapeHeader(end, back, blockSize, 0x13), eInvalidTape);
    }
}

// Each text needs room for its terminating zero. A 20-byte name field therefore takes 19
// characters, a 256-byte comment field fewer than 256, and the 60-byte drive label 59. Longer
// texts are refused rather than cut.
TEST(TapeRecordFormat, TextsThatDoNotFitTheirFieldAreRefused) {
    TapeRecordFormat format;
    Bytes out = dirty(5 * 512);
    uint32_t used = 0;
    MediaInfo media;
    media.setTapeName(std::string(19, 'N').c_str());
    EXPECT_EQ(format.writeTapeHeader(out.data(), used, media, 512), 0);
    media.setTapeName(std::string(20, 'N').c_str());
    EXPECT_EQ(format.writeTapeHeader(out.data(), used, media, 512), eInvalidArgument);
    // The short name clears the earlier failure, so the next two refusals can come only from the
    // set comment.
    media.setTapeName("N");
    media.setSetComment(std::string(256, 'C').c_str());
    EXPECT_EQ(format.writeSetHeader(out.data(), used, media, 512), eInvalidArgument);
    EXPECT_EQ(format.writeSetEndRecord(out.data(), used, media, 512), eInvalidArgument);

    DriveRecordData drive{3, 2, std::string(60, 'L')};
    EXPECT_EQ(format.writeDriveRecord(out.data(), used, drive, 512), eInvalidArgument);
    drive.label.pop_back();
    EXPECT_EQ(format.writeDriveRecord(out.data(), used, drive, 512), 0);
}

// From offset 316 a set header repeats the tape header until the block ends. A 512-byte block has
// room for 512 - 316 = 196 bytes, a 1024-byte block for all 366. The stored length is 471 in both
// cases, so it does not tell where the copy ends.
TEST(TapeRecordFormat, SetHeaderCarriesAsMuchOfTheTapeHeaderAsFits) {
    for (const uint32_t blockSize : {512u, 1024u}) {
        SCOPED_TRACE(blockSize);
        TapeRecordFormat format;
        MediaInfo media;
        fillMedia(media);
        Bytes tape = dirty(5 * blockSize);
        Bytes out = dirty(blockSize);
        uint32_t used = 0;
        // This tape header is built from the same descriptor to serve as the expected bytes for
        // the copy inside the set header.
        ASSERT_EQ(format.writeTapeHeader(tape.data(), used, media, blockSize), 0);
        ASSERT_EQ(format.writeSetHeader(out.data(), used, media, blockSize), 0);
        EXPECT_EQ(used, blockSize);
        const uint8_t* r = out.data();
        expectHeader(r, 471, 0x0500);
        EXPECT_EQ(getWordAt(r, 12), 0);
        EXPECT_EQ(textAt(r, 14), "MONDAY");
        EXPECT_EQ(textAt(r, 34), "before the upgrade");
        // Subtracting 0x6000 equals adding 0xA000 in 16 bits. The sum is done in int, where it
        // would go negative, so 0x10000 is added to bring it back to 0xC821.
        EXPECT_EQ(getWordAt(r, 290), 0x2821 - 0x6000 + 0x10000);
        EXPECT_EQ(getWordAt(r, 292), 0x5000);
        EXPECT_EQ(getWordAt(r, 294), 3);
        EXPECT_TRUE(allZero(r, 296, 316));
        const size_t copied = blockSize == 512 ? 196 : 366;
        EXPECT_EQ(std::memcmp(r + 316, tape.data(), copied), 0);
        EXPECT_TRUE(allZero(r, 316 + copied, blockSize));

        MediaInfo back;
        ASSERT_EQ(format.readSetHeader(r, back), 0);
        EXPECT_STREQ(back.setName(), "MONDAY");
        EXPECT_STREQ(back.setComment(), "before the upgrade");
        EXPECT_EQ(back.getSetDate(), 0x2821);
        EXPECT_EQ(back.getSetTime(), 0x5000);
        EXPECT_EQ(back.getSetVolume(), 3);
    }
}

// Both records share the set header's name and comment offsets and its length of 471, but neither
// carries a tape header copy. The end record also leaves date, time and volume zero, while the
// close record keeps the set volume at 294.
TEST(TapeRecordFormat, SetEndAndSetCloseRecords) {
    TapeRecordFormat format;
    MediaInfo media;
    fillMedia(media);
    Bytes out = dirty(512);
    uint32_t used = 0;
    ASSERT_EQ(format.writeSetEndRecord(out.data(), used, media, 512), 0);
    EXPECT_EQ(used, 512u);
    expectHeader(out.data(), 471, 0x2010);
    EXPECT_EQ(textAt(out.data(), 14), "MONDAY");
    EXPECT_EQ(textAt(out.data(), 34), "before the upgrade");
    EXPECT_TRUE(allZero(out.data(), 290, 512));
    EXPECT_EQ(format.recordType(out.data()), 0x2010);
    MediaInfo back;
    EXPECT_EQ(format.readSetHeader(out.data(), back), eInvalidTape);

    out = dirty(512);
    ASSERT_EQ(format.writeSetCloseRecord(out.data(), used, media, 512), 0);
    expectHeader(out.data(), 471, 0x2020);
    EXPECT_EQ(getWordAt(out.data(), 294), 3);
    EXPECT_TRUE(allZero(out.data(), 296, 512));
    // The two type checks disagree by design of these expectations: `recordType` knows 0x2010 but
    // not 0x2020, and `readSetHeader` accepts 0x2020 but not 0x2010.
    EXPECT_EQ(format.recordType(out.data()), -1);
    // A nonzero result is not always an error. `readSetHeader` gives 0 for a plain set header, but
    // for a close or continuation record it fills the descriptor and returns the record type.
    EXPECT_EQ(format.readSetHeader(out.data(), back), 0x2020);
    EXPECT_EQ(back.getSetVolume(), 3);
}

// A continuation record starts like a set header, then uses the space from 316 for the split file:
// position, path, date, time, attribute and size, ending exactly at the record length of 471. Type
// 0x1100 marks the end of a volume, 0x1200 the other case.
TEST(TapeRecordFormat, ContinuationRecordsNameTheSplitFile) {
    for (const bool endOfVolume : {true, false}) {
        SCOPED_TRACE(endOfVolume);
        TapeRecordFormat format;
        MediaInfo media;
        fillMedia(media);
        // Differs from the set volume 3 left by `fillMedia`, so the word at 294 shows which of the
        // two was stored.
        media.setVolumeNumber(2);
        Bytes out = dirty(1024);
        uint32_t used = 0;
        ASSERT_EQ(format.writeContinuationRecord(out.data(), used, 1024, media, 47,
                                                 fileData("C:\\DATA\\BIG.DAT", 0x20, 99999),
                                                 endOfVolume),
                  0);
        EXPECT_EQ(used, 1024u);
        const uint8_t* r = out.data();
        const uint16_t type = endOfVolume ? 0x1100 : 0x1200;
        expectHeader(r, 471, type);
        EXPECT_EQ(textAt(r, 14), "MONDAY");
        EXPECT_EQ(getWordAt(r, 294), 2);  // the volume number, not the set volume
        EXPECT_EQ(getDwordAt(r, 316), 47u);
        // The whole path is kept here, unlike in a file record. It has 15 characters, so zeros
        // follow from 320 + 15 = 335 up to the date at 461.
        EXPECT_EQ(textAt(r, 320), "C:\\DATA\\BIG.DAT");
        EXPECT_TRUE(allZero(r, 335, 461));
        EXPECT_EQ(getWordAt(r, 461), 0xC79F);
        EXPECT_EQ(getWordAt(r, 463), kTime);
        // The attribute is stored in its DOS form; a file record would hold 0x10 for the same
        // archive bit.
        EXPECT_EQ(getWordAt(r, 465), 0x20);
        EXPECT_EQ(getDwordAt(r, 467), 99999u);
        EXPECT_TRUE(allZero(r, 471, 1024));
        EXPECT_EQ(format.recordType(r), type);

        MediaInfo back;
        EXPECT_EQ(format.readSetHeader(r, back), type);
        EXPECT_EQ(back.getSetVolume(), 2);
        uint32_t position = 0;
        FileRecordData file;
        ASSERT_EQ(format.readContinuationRecord(r, position, file), 0);
        EXPECT_EQ(position, 47u);
        EXPECT_EQ(file.getName(), "C:\\DATA\\BIG.DAT");
        EXPECT_EQ(file.getAttribute(), 0x20);
        EXPECT_EQ(file.getDate(), kDate);
        EXPECT_EQ(file.getTime(), kTime);
        EXPECT_EQ(file.getSize(), 99999u);
    }
}

// A drive record is 14 + 60 = 74 bytes long whatever the label's length, with kind and drive
// number as single bytes. The mark record has no fields of its own, so its length is 12 and the
// rest of the block is zero.
TEST(TapeRecordFormat, DriveAndPaddingRecords) {
    TapeRecordFormat format;
    Bytes out = dirty(512);
    uint32_t used = 0;
    ASSERT_EQ(format.writeDriveRecord(out.data(), used, DriveRecordData{3, 2, "SYSTEM"}, 512), 0);
    EXPECT_EQ(used, 512u);
    expectHeader(out.data(), 74, 0x2030);
    EXPECT_EQ(out[12], 3);
    EXPECT_EQ(out[13], 2);
    EXPECT_EQ(textAt(out.data(), 14), "SYSTEM");
    EXPECT_TRUE(allZero(out.data(), 20, 512));
    DriveRecordData drive;
    ASSERT_EQ(format.readDriveRecord(out.data(), drive), 0);
    EXPECT_EQ(drive.kind, 3);
    EXPECT_EQ(drive.driveNumber, 2);
    EXPECT_EQ(drive.label, "SYSTEM");

    out = dirty(1024);
    ASSERT_EQ(format.writeMarkRecord(out.data(), used, 1024), 0);
    EXPECT_EQ(used, 1024u);
    expectHeader(out.data(), 12, 0x0400);
    EXPECT_TRUE(allZero(out.data(), 12, 1024));
    EXPECT_EQ(format.writeMarkRecord(out.data(), used, 100), eInvalidBlockSize);
}

// The signature and length stay zero throughout, which shows that `recordType` looks only at the
// type word. The match is exact: 0x0201 is unknown although 0x0200 is a file record.
TEST(TapeRecordFormat, RecordTypeKnowsTheReadersTypes) {
    TapeRecordFormat format;
    uint8_t record[512] = {};
    for (const uint16_t type : {0x0000, 0x0100, 0x0200, 0x0400, 0x0500, 0x0800, 0x1100, 0x1200,
                                0x1500, 0x2000, 0x2010, 0x2030}) {
        putWordAt(record, 10, type);
        EXPECT_EQ(format.recordType(record), type);
    }
    for (const uint16_t type : {0x2020, 0x0300, 0x0201, 0xFFFF}) {
        putWordAt(record, 10, type);
        EXPECT_EQ(format.recordType(record), -1) << type;
    }
}

// Data blocks are rounded up, and each time the frame's data reaches 15360 bytes its 1024 parity
// bytes are counted too: two blocks of 512 or one of 1024. With fill 14848, 1000 bytes take one
// block to fill the frame, two of parity and one in the next frame, 4 in all.
TEST(TapeRecordFormat, CountBlocksCountsParityAtFrameBoundaries) {
    struct Case {
        uint32_t bytes, blockSize, frameFill;
        bool parity;
        uint32_t advance;
    };
    // The last case guards the rounding: 0xFFFFFFFF bytes need 2^32 / 512 = 8388608 blocks, but
    // adding 511 before dividing would overflow 32 bits. Zero bytes advance nothing, even in a
    // partly filled frame.
    const Case cases[] = {
        {1000, 512, 14848, true, 4},     // one block here, the parity, one in the next frame
        {1000, 512, 14848, false, 2},
        {512, 512, 14848, true, 3},      // fills the frame: its parity counts
        {15360, 512, 0, true, 32},
        {30720, 512, 0, true, 64},
        {100, 512, 0, true, 1},
        {0, 512, 1024, true, 0},
        {1024, 1024, 14336, true, 2},
        {2048, 1024, 14336, true, 3},
        {1, 1024, 0, false, 1},
        {0xFFFFFFFF, 512, 0, false, 8388608},
    };
    TapeRecordFormat format;
    for (const Case& c : cases) {
        // Starting at 10 and not 0 shows that the count is added to the caller's position and does
        // not replace it.
        uint32_t position = 10;
        format.countBlocks(c.bytes, c.blockSize, position, c.parity, c.frameFill);
        EXPECT_EQ(position, 10 + c.advance)
            << c.bytes << " bytes, B " << c.blockSize << ", fill " << c.frameFill;
    }
}

// The counter is unsigned 32-bit and does not stop at zero: 100 + 50 - 30 = 120, and taking away
// 121 gives 0xFFFFFFFF. Adding 1 then returns it to 0.
TEST(TapeRecordFormat, ByteCounterStartsAtZeroAndWraps) {
    TapeRecordFormat format;
    EXPECT_EQ(format.getByteCount(), 0u);
    format.setByteCount(100);
    format.addByteCount(50);
    format.subtractByteCount(30);
    EXPECT_EQ(format.getByteCount(), 120u);
    format.subtractByteCount(121);
    EXPECT_EQ(format.getByteCount(), 0xFFFFFFFFu);
    format.addByteCount(1);
    EXPECT_EQ(format.getByteCount(), 0u);
}

// Data and parity make up a frame: 15360 + 1024 = 16384 bytes. The block counts do not depend on a
// block size, so a directory record is 2 blocks at 512 as well as at 1024.
TEST(TapeRecordFormat, FrameSizes) {
    TapeRecordFormat format;
    EXPECT_EQ(format.frameSize(), 16384u);
    EXPECT_EQ(format.paritySize(), 1024u);
    EXPECT_EQ(format.frameDataSize(), 15360u);
    EXPECT_EQ(format.setHeaderBlocks(), 1u);
    EXPECT_EQ(format.driveRecordBlocks(), 1u);
    EXPECT_EQ(format.directoryRecordBlocks(), 2u);
    EXPECT_EQ(format.fileRecordBlocks(), 1u);
}

// A frame of records written and read back as the tape device does: parity behind 15360 bytes,
// laid out the same for 1024-byte blocks, so nothing lands past the frame.
TEST(TapeRecordFormat, ParityFramesRepairOrRefuseDamage) {
    for (const uint32_t blockSize : {512u, 1024u}) {
        SCOPED_TRACE(blockSize);
        TapeRecordFormat writer;
        Bytes frame(16384);
        uint32_t used = 0;
        // `used` is set by the write in the loop body before the step reads it. Passing `at` as
        // the file size makes every block different, so data restored to the wrong block would
        // show.
        for (uint32_t at = 0; at < 15360; at += used)
            ASSERT_EQ(writer.writeFileRecord(frame.data() + at, used,
                                             fileData("FILE.TXT", 0x20, at), blockSize),
                      0);
        ASSERT_EQ(writer.eccEncode(blockSize, frame.data() + 15360, frame.data()), 0);
        const Bytes written = frame;

        // A second object does the checking, so everything needed for a repair has to be in the
        // frame itself.
        TapeRecordFormat reader;
        EXPECT_EQ(reader.eccCheck(frame.data()), 0);
        EXPECT_EQ(std::memcmp(frame.data(), written.data(), 15360), 0);

        frame = written;
        // Damages one byte at each of the 512 offsets, spread over the thirty 512-byte sectors. `j
        // | 1` keeps the XOR value odd, so every chosen byte really changes. With one bad byte per
        // offset, all 512 are repaired in place.
        for (uint32_t j = 0; j < 512; ++j) frame[(j % 30) * 512 + j] ^= static_cast<uint8_t>(j | 1);
        EXPECT_EQ(reader.eccCheck(frame.data()), 0);
        EXPECT_EQ(std::memcmp(frame.data(), written.data(), 15360), 0);

        frame = written;
        // Two bad bytes at the same offset 9, in sectors 2 and 21, are more than the parity can
        // put right, so the check must report failure instead of success.
        frame[2 * 512 + 9] ^= 0x10;
        frame[21 * 512 + 9] ^= 0x01;
        EXPECT_EQ(reader.eccCheck(frame.data()), eEccCorrectionFailure);
    }
}

// The adapter and target numbers 0:2 must match the `TapeDrive` built in the test, and the image
// name must match the tape given to `SimPc`.
constexpr char kTapePc[] = R"([ASPI]
Manager = Test ASPI

[Adapter 0]
Name = RV-TEST
ScsiId = 7

[Target 0:2]
Kind = tape
Vendor = TAVIK
Product = SIM TAPE
Image = tape.tap
)";

// Behind the tape header's mark: another set, blank tape (of this format or an older one), or
// no answer from the drive at all.
TEST(TapeRecordFormat, ProbeEndOfDataTellsWhatFollowsAMark) {
    test_support::SimPc pc(kTapePc, {{"tape.tap", 256 * 1024, 0x13}});
    TapeDrive drive(0, 2, 0, nullptr, nullptr);
    ASSERT_EQ(drive.isDriveReady(), eScsiSuccess);
    TapeRecordFormat format;
    MediaInfo media;
    // The tape is still blank, so only the descriptor's format version decides the answer: 1 gives
    // `eProbableCarryOver`, 0 gives `eBlankBehindMark`.
    media.setFormatVersion(1);
    EXPECT_EQ(format.probeEndOfData(media, drive), eProbableCarryOver);
    media.setFormatVersion(0);
    EXPECT_EQ(format.probeEndOfData(media, drive), eBlankBehindMark);

    // Two marks from the start of the tape allow exactly two probes to return 0. Each probe moves
    // the tape on, so the third meets blank tape again, and the rewind is needed to get in front
    // of the first mark.
    ASSERT_EQ(drive.tapeWriteMarks(2), eScsiSuccess);
    ASSERT_EQ(drive.tapeRewind(), eScsiSuccess);
    EXPECT_EQ(format.probeEndOfData(media, drive), 0);
    EXPECT_EQ(format.probeEndOfData(media, drive), 0);
    media.setFormatVersion(1);
    EXPECT_EQ(format.probeEndOfData(media, drive), eProbableCarryOver);

    // No target 5 is configured, so the probe fails while skipping the mark and reports that
    // instead of blank tape.
    TapeDrive absent(0, 5, 0, nullptr, nullptr);
    EXPECT_EQ(format.probeEndOfData(media, absent), eSkippingMarks);
}

}  // namespace
