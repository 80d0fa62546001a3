/*
 * Pins the byte layout of the tape and catalog records, so that an existing tape or catalog stays
 * readable. A test fills a record through its setters, then reads the raw bytes at fixed offsets,
 * so a setter and getter that agree on a wrong place are still caught. The smaller records are
 * then nested: identity and set record go into the header block, and MediaInfo fills its texts,
 * dates and numbers from a catalog header and such a block.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "backup/engine/byte_fields.h"
#include "backup/engine/catalog_records.h"
#include "backup/engine/media_info.h"
#include "backup/engine/set_records.h"

TEST(SetRecords, SetInfoRecordLayout)
{
    SetInfoRecord r;
    r.setDeviceType(SetInfoRecord::kDeviceTape);
    r.setFormatVersion(0x0102);
    ASSERT_TRUE(r.setTapeName("MONDAY"));
    ASSERT_TRUE(r.setTapeComment("full backup"));
    ASSERT_TRUE(r.setTapeLabel("LBL"));
    r.setTapeDateTime(0x279F, 0xBF7D);
    r.setVolumeNumber(0x00012345);
    r.setEccFlag(1);
    const uint8_t* b = r.bytes();
    // No setter is called for the size: the record puts its own length, 320, into the first word.
    EXPECT_EQ(getWordAt(b, 0), 320);
    EXPECT_EQ(getWordAt(b, 2), 2);
    EXPECT_EQ(getWordAt(b, 4), 0x0102);
    // The offsets give the field widths: name 6 to 26 is 20 bytes, comment 26 to 282 is 256, label
    // 282 to 302 is 20, each with its terminating zero.
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 6), "MONDAY");
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 26), "full backup");
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 282), "LBL");
    // Checked byte by byte to fix the order: the low byte comes first, so 0x279F is stored as 9F
    // 27.
    EXPECT_EQ(b[302], 0x9F);
    EXPECT_EQ(b[303], 0x27);
    EXPECT_EQ(b[304], 0x7D);
    EXPECT_EQ(b[305], 0xBF);
    EXPECT_EQ(getDwordAt(b, 306), 0x00012345u);
    EXPECT_EQ(getWordAt(b, 310), 1);
    for (size_t i = 312; i < 320; ++i)
        EXPECT_EQ(b[i], 0) << i;
    EXPECT_TRUE(r.setTapeName(std::string(19, 'N').c_str()));
    // Nineteen characters and the zero fill the 20-byte field. A longer text returns false and
    // leaves the earlier one in place, as the next line shows.
    EXPECT_FALSE(r.setTapeName(std::string(20, 'N').c_str())) << "refused, not cut";
    EXPECT_EQ(r.getTapeName(), std::string(19, 'N'));
    EXPECT_FALSE(r.setTapeComment(std::string(256, 'C').c_str()));
}

TEST(SetRecords, DeviceIdentityAndHeaderBlockLayout)
{
    DeviceIdentity id;
    id.setDeviceType(0);
    id.setDriveKind(2);
    id.setDriveNumber(1);
    id.setHostAdapter(-1);
    id.setTargetId(-1);
    id.setLun(-1);
    ASSERT_TRUE(id.setPath("A:\\BACKUP"));
    const uint8_t* b = id.bytes();
    EXPECT_EQ(getWordAt(b, 2), 2);
    EXPECT_EQ(getWordAt(b, 4), 1);
    EXPECT_EQ(getWordAt(b, 6), 0xFFFF);
    EXPECT_EQ(getWordAt(b, 8), 0xFFFF);
    EXPECT_EQ(getWordAt(b, 10), 0xFFFF);
    // The path's length is stored without its terminating zero: A:\BACKUP has 9 characters.
    EXPECT_EQ(getWordAt(b, 12), 9);
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 14), "A:\\BACKUP");
    EXPECT_FALSE(id.setPath(std::string(130, 'P').c_str()));
    EXPECT_EQ(id.getPath(), "A:\\BACKUP");

    HeaderBlock block;
    EXPECT_TRUE(block.isValid());
    block.setIdentity(id);
    SetInfoRecord record;
    record.setTapeName("T");
    block.setSetRecord(record);
    const uint8_t* h = block.bytes();
    EXPECT_EQ(getWordAt(h, 0), 4);
    EXPECT_EQ(getWordAt(h, 2), 480);
    // The parts follow each other without gaps: 4 bytes of type and size, 144 of identity up to
    // 148, 320 of set record up to 468, then 12 zero bytes up to 480.
    EXPECT_EQ(std::memcmp(h + 4, id.bytes(), 144), 0);
    EXPECT_EQ(getWordAt(h, 148), 320);
    // Byte 6 of the nested set record, 148 + 6 = 154, begins the tape name.
    EXPECT_EQ(h[154], 'T');
    for (size_t i = 468; i < 480; ++i)
        EXPECT_EQ(h[i], 0);
    EXPECT_EQ(block.getSetRecord().getTapeName(), "T");
    // Stored as 0xFFFF, the value must come back sign-extended as -1, not as 65535.
    EXPECT_EQ(block.getIdentity().getLun(), -1);
}

TEST(SetRecords, CatalogRecordLayouts)
{
    CatalogSetHeader header;
    header.setFixedFields();
    header.setCreationDateTime(0x2070, 0x5520);
    header.setSetName("SET");
    header.setSetComment("comment");
    header.setSetLabel("LABEL");
    header.setSetVolume(1);
    const uint8_t* s = header.bytes();
    EXPECT_EQ(getWordAt(s, 0), 3);
    EXPECT_EQ(getWordAt(s, 2), 320);
    EXPECT_EQ(getWordAt(s, 6), 0x2070);
    EXPECT_EQ(getWordAt(s, 8), 0x5520);
    EXPECT_STREQ(reinterpret_cast<const char*>(s + 10), "SET");
    EXPECT_STREQ(reinterpret_cast<const char*>(s + 30), "comment");
    EXPECT_STREQ(reinterpret_cast<const char*>(s + 286), "LABEL");
    EXPECT_EQ(getWordAt(s, 306), 0x0101);
    EXPECT_EQ(getWordAt(s, 312), 1);

    CatalogDriveRecord drive;
    drive.setLabel("SYSTEM");
    drive.setDisplayText("C:SYSTEM");
    drive.setVolumeNumber(7);
    drive.setSetVolume(3);
    drive.setDriveKind(3);
    drive.setDriveNumber(2);
    drive.setMediumPosition(0x01020304);
    const uint8_t* d = drive.bytes();
    // The type takes a single byte here, so the label starts at the odd offset 1. No padding may
    // be added before it.
    EXPECT_EQ(d[0], 5);
    EXPECT_STREQ(reinterpret_cast<const char*>(d + 1), "SYSTEM");
    EXPECT_STREQ(reinterpret_cast<const char*>(d + 17), "C:SYSTEM");
    EXPECT_EQ(getDwordAt(d, 62), 7u);
    EXPECT_EQ(getWordAt(d, 66), 3);
    EXPECT_EQ(getWordAt(d, 68), 3);
    EXPECT_EQ(getWordAt(d, 70), 2);
    EXPECT_EQ(getDwordAt(d, 72), 0x01020304u);
    EXPECT_EQ(getDwordAt(d, 76), 0u);
    // The label field runs from 1 to 17, room for 15 characters and the zero.
    EXPECT_FALSE(drive.setLabel(std::string(16, 'L').c_str()));

    CatalogEntryRecord file;
    ASSERT_TRUE(file.setName("12345678.123"));
    // A full 8.3 name is 12 characters and fits the 13-byte field with its zero; 13 characters are
    // refused and the first name stays.
    EXPECT_FALSE(file.setName("123456789.123"));
    file.setAttributes(0x21);
    file.setTime(0xBF7D);
    file.setDate(0x279F);
    file.setSize(70000);
    file.setMediumPosition(0x11223344);
    file.setBytesWritten(69999);
    file.setVolumeNumber(2);
    file.setSetVolume(1);
    file.setStatus(0x303);
    const uint8_t* f = file.bytes();
    EXPECT_EQ(f[0], 7);
    EXPECT_STREQ(reinterpret_cast<const char*>(f + 1), "12345678.123");
    EXPECT_EQ(f[14], 0x21);
    EXPECT_EQ(f[15], 0);
    EXPECT_EQ(getWordAt(f, 16), 0xBF7D);
    EXPECT_EQ(getWordAt(f, 18), 0x279F);
    EXPECT_EQ(getDwordAt(f, 20), 70000u);
    EXPECT_EQ(getDwordAt(f, 24), 0x11223344u);
    EXPECT_EQ(getDwordAt(f, 28), 69999u);
    EXPECT_EQ(getDwordAt(f, 32), 2u);
    EXPECT_EQ(getWordAt(f, 36), 1);
    EXPECT_EQ(getWordAt(f, 38), 0x303);

    CatalogTrailer trailer;
    trailer.setVolumeCount(2);
    CountPair busy;
    busy.set(5, 0xAABBCCDD);
    trailer.setCounter(3, busy);
    const uint8_t* t = trailer.bytes();
    EXPECT_EQ(t[0], 8);
    EXPECT_EQ(getWordAt(t, 2), 80);
    EXPECT_EQ(getWordAt(t, 4), 0);
    EXPECT_EQ(getWordAt(t, 6), 2);
    // A counter takes 8 bytes, count first and bytes second, so counter 3 at 32 means counter 0 at
    // 8, right behind the volume count.
    EXPECT_EQ(getDwordAt(t, 32), 5u);
    EXPECT_EQ(getDwordAt(t, 36), 0xAABBCCDDu);
    uint32_t bytes = 0;
    EXPECT_EQ(trailer.getCounter(3).get(&bytes), 5u);
}

TEST(MediaInfo, StringsDatesAndTheCatalogLoad)
{
    MediaInfo media;
    char buffer[32];
    media.getTapeName(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "") << "unset gives an empty text";
    EXPECT_EQ(media.tapeName(), nullptr);
    // The length argument cuts the source: six characters of the longer text are kept.
    media.setTapeName("MONDAY TAPE", 6);
    EXPECT_STREQ(media.tapeName(), "MONDAY");
    EXPECT_EQ(media.textLength(MediaInfo::eTapeName), 6);
    media.setTapeName("X", 0);
    EXPECT_EQ(media.tapeName(), nullptr) << "length 0 frees and unsets";
    media.setSetComment("a comment");
    uint16_t length = 0;
    // A buffer of 4 gets three characters and the zero, while the length reports the full 9, so a
    // caller can tell that the text was cut.
    media.getSetComment(buffer, 4, &length);
    EXPECT_STREQ(buffer, "a c");
    EXPECT_EQ(length, 9);

    ASSERT_TRUE(media.setTapeDateTime(31, 12, 1999, 23, 59, 59));
    // DOS packing: (1999 - 1980) * 512 + 12 * 32 + 31 = 0x279F, and 23 * 2048 + 59 * 32 + 59 / 2 =
    // 0xBF7D.
    EXPECT_EQ(media.getTapeDate(), 0x279F);
    EXPECT_EQ(media.getTapeTime(), 0xBF7D);
    uint16_t day, month, years, h, m, s;
    media.getTapeDateTime(&day, &month, &years, &h, &m, &s);
    // The year comes back as years since 1980, and the odd second 59 is lost to the two-second
    // steps of the time word.
    EXPECT_EQ(years, 19);
    EXPECT_EQ(s, 58);
    // Seven bits of year reach 1980 + 127 = 2107, so 2108 must be refused rather than wrap round.
    EXPECT_FALSE(media.setSetDateTime(1, 1, 2108, 0, 0, 0));

    SetInfoRecord record;
    record.setFormatVersion(3);
    record.setTapeName("TAPE");
    record.setTapeDateTime(0x2222, 0x3333);
    record.setVolumeNumber(0x00010002);
    record.setEccFlag(1);
    HeaderBlock block;
    block.setSetRecord(record);
    CatalogSetHeader header;
    header.setFixedFields();
    header.setSetName("SET");
    header.setCreationDateTime(0x4444, 0x5555);
    media.loadFromCatalog(header, block);
    EXPECT_STREQ(media.tapeName(), "TAPE");
    EXPECT_EQ(media.setComment(), nullptr) << "cleared first";
    EXPECT_EQ(media.tapeComment(), nullptr);
    EXPECT_STREQ(media.setName(), "SET");
    EXPECT_EQ(media.getVolumeNumber(), 0x00010002u);
    EXPECT_EQ(media.getSetVolume(), 2) << "the low word";
    EXPECT_EQ(media.getSetDate(), 0x4444);
    EXPECT_EQ(media.getFormatVersion(), 3);
    EXPECT_EQ(media.getEccFlag(), 1);
    // After a reset, test the text pointer and not the length, which still holds the 4 of TAPE.
    media.reset();
    EXPECT_EQ(media.tapeName(), nullptr);
    EXPECT_EQ(media.textLength(MediaInfo::eTapeName), 4) << "lengths stay";
}
