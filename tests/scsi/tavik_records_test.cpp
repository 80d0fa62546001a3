/*
 * Checks how the record classes decode their fields, by writing raw bytes at fixed offsets and
 * reading them back through the getters. The offsets in the tests therefore spell out the layout
 * the getters depend on. The last test instead builds a driver's record in the DOS arena, stores
 * its real-mode address in a status record and has the status copy it out.
 */
#include "tavikdef.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/dos/arena.h"

namespace {

// GoogleTest builds a new fixture for each test, so the arena is reset before a test body makes
// its records or allocates a segment.
class TavikRecordsTest : public testing::Test {
protected:
    TavikRecordsTest() { dos::resetArena(); }
};

// Leaves out the terminating zero: the byte after the text keeps its old value, and an empty text
// writes nothing.
void putText(ScsiData& data, uint32_t offset, const char* text)
{
    for (uint32_t i = 0; text[i] != 0; ++i)
        data.setByte(offset + i, static_cast<uint8_t>(text[i]));
}

TEST_F(TavikRecordsTest, DriverStatusFlagsAndVersion)
{
    struct ParameterCase {
        uint8_t parameters;
        bool worm;
        bool eworm;
    };
    TavikDriverStatus status;
    // Two bits of byte 81 are judged together: 0x08 alone turns WORM off, 0x48 turns it on again
    // and adds EWORM, and 0x40 alone gives plain WORM.
    for (ParameterCase c : std::vector<ParameterCase>{{0x00, true, false}, {0x48, true, true}, {0x08, false, false},
                                                      {0x40, true, false}}) {
        status.setByte(81, c.parameters);
        EXPECT_EQ(status.isMediaWorm(), c.worm) << int(c.parameters);
        EXPECT_EQ(status.isMediaEworm(), c.eworm) << int(c.parameters);
    }
    // Bytes 61 and 94 work in reverse: 1 switches the feature off, and a new record counts as
    // enabled.
    EXPECT_TRUE(status.isAutoResetEnabled());
    EXPECT_TRUE(status.isSectorPackingEnabled());
    status.setByte(61, 1);
    status.setByte(94, 1);
    EXPECT_FALSE(status.isAutoResetEnabled());
    EXPECT_FALSE(status.isSectorPackingEnabled());

    // Byte 29 carries two values: 23 splits into type 20 and major version 3, while
    // getMajorDriverVersion returns the undivided 23.
    status.setByte(29, 23);
    status.setByte(30, 4);
    status.setByte(31, 2);
    uint8_t major, minor, revision, type;
    status.getDriverVersion(major, minor, revision, type);
    EXPECT_EQ(std::vector<int>({major, minor, revision, type}), std::vector<int>({3, 4, 2, 20}));
    EXPECT_EQ(status.getMajorDriverVersion(), 23);
    status.setByte(29, 31);
    EXPECT_EQ(status.getDriverType(), 30);

    status.setByte(101, 1);
    status.setByte(32, 5);
    status.setByte(33, 2);
    uint8_t adapter, target, lun;
    status.getScsiAddress(adapter, target, lun);
    EXPECT_EQ(std::vector<int>({adapter, target, lun}), std::vector<int>({1, 5, 2}));
    status.setDwordI(17, 0x00010203);
    status.setWordI(53, 2048);
    EXPECT_EQ(status.getFormatAreaBaseSector(), 0x00010203u);
    EXPECT_EQ(status.getMaxLogicalSectorSize(), 2048);
}

TEST_F(TavikRecordsTest, MediaTypeTextIgnoresCase)
{
    struct TypeCase {
        const char* text;
        uint16_t type;
    };
    for (TypeCase c : std::vector<TypeCase>{{"eworm", 2}, {"WORM", 3}, {"NOWORM", 1}, {"noworm", 1}, {"REWRITABLE", 0},
                                            {"", 0}}) {
        // A new record for each case keeps "WORM" from being read as "WORMm" after "eworm", since
        // putText writes no terminator.
        TavikParametersRecord record;
        putText(record, 60, c.text);
        EXPECT_EQ(record.getMediaType(), c.type) << c.text;
    }
}

TEST_F(TavikRecordsTest, BootSectorCountsAndExtendedRecord)
{
    BootSector boot(512, eConventionalMemory);
    putText(boot, 3, "IBM TVK6");
    // The dword at 32 counts while the word at 19 is still zero; 0x00020000 is 131072, too large
    // for that word. Once the word holds 1000, it wins.
    boot.setDwordI(32, 0x00020000);
    EXPECT_EQ(boot.getTotalNumberOfSectors(), 131072u);
    boot.setWordI(19, 1000);
    EXPECT_EQ(boot.getTotalNumberOfSectors(), 1000u);
    char oem[9];
    boot.getOemName(oem);
    EXPECT_STREQ(oem, "IBM TVK6");

    // The label fills bytes 43 to 53 and the file system id starts at 54 with no zero between
    // them, so the getter has to stop by length. Until byte 38 holds 0x29, all three extended
    // fields read as empty or 0, whatever their bytes hold.
    putText(boot, 43, "CARTRIDGE01");
    putText(boot, 54, "FAT16   ");
    boot.setDwordI(39, 0x12345678);
    char label[12];
    char id[9];
    boot.getVolumeLabel(label);
    boot.getFileSystemId(id);
    EXPECT_STREQ(label, "");
    EXPECT_STREQ(id, "");
    EXPECT_EQ(boot.getVolumeSerialNumber(), 0u);
    boot.setByte(38, 0x29);
    boot.getVolumeLabel(label);
    boot.getFileSystemId(id);
    EXPECT_STREQ(label, "CARTRIDGE01");
    EXPECT_STREQ(id, "FAT16   ");
    EXPECT_EQ(boot.getVolumeSerialNumber(), 0x12345678u);
}

TEST_F(TavikRecordsTest, TimeStampAndHistoryMarkDecoding)
{
    TavikTimeStamp stamp;
    // Packed decimal, two digits a byte: 0x19 0x94 is the year 1994, and 0x58 is 58 seconds, not
    // 88.
    const uint8_t bcd[7] = {0x19, 0x94, 0x12, 0x31, 0x23, 0x59, 0x58};
    for (uint32_t i = 0; i < 7; ++i)
        stamp.setByte(i, bcd[i]);
    putText(stamp, 7, "VOLUME-ID-1");
    EXPECT_EQ(stamp.getYear(), 1994);
    EXPECT_EQ(stamp.getMonth(), 12);
    EXPECT_EQ(stamp.getSeconds(), 58);
    char volume[12];
    stamp.getVolumeId(volume);
    EXPECT_STREQ(volume, "VOLUME-ID-1");

    TavikHistoryMark mark;
    putText(mark, 0, "Tavik/ckp");
    mark.setDwordI(10, 4711);
    // The mark holds its time stamp from byte 14; getTimeStamp moves it to byte 0 of the copy.
    for (uint32_t i = 0; i < 7; ++i)
        mark.setByte(14 + i, bcd[i]);
    mark.setWordI(29, 300);
    mark.setByte(43, 3);
    char id[10];
    mark.getHistoryMarkId(id);
    EXPECT_STREQ(id, "Tavik/ckp");
    EXPECT_EQ(mark.getNextAvailableDataSector(), 4711u);
    EXPECT_EQ(mark.getHistoryMarkNumber(), 300);
    TavikTimeStamp copy;
    mark.getTimeStamp(copy);
    EXPECT_EQ(copy.getYear(), 1994);
    EXPECT_EQ(copy.getDay(), 31);
}

// The driver's record is reached through a view no longer than both the record and the destination.
TEST_F(TavikRecordsTest, CurrentRecordsCopyNoMoreThanTheDestinationHolds)
{
    const uint16_t segment = dos::arena().allocate(256);
    uint8_t* driverMark = dos::arena().atRealMode(dos::makeRealMode(segment, 0), 256);
    std::memset(driverMark, 0xAB, 256);
    TavikDriverStatus status;
    // The address is stored as offset, then segment.
    status.setWordI(8, 0);
    status.setWordI(10, segment);

    TavikHistoryMark shortMark(16, eConventionalMemory);
    ASSERT_TRUE(status.getCurrentHistoryMark(shortMark));
    EXPECT_EQ(shortMark.getByte(15), 0xAB);
    TavikHistoryMark mark;
    ASSERT_TRUE(status.getCurrentHistoryMark(mark));
    EXPECT_EQ(mark.getByte(115), 0xAB);
    // The driver's block is 0xAB for all 256 bytes, so reading too far would show as 0xAB in byte
    // 116. The 0 expected there also proves that the rest of a longer destination is cleared, as
    // it held 0x11 before.
    TavikHistoryMark sectorSized(512, eConventionalMemory);
    sectorSized.setByte(116, 0x11);
    ASSERT_TRUE(status.getCurrentHistoryMark(sectorSized));
    EXPECT_EQ(sectorSized.getByte(115), 0xAB);
    EXPECT_EQ(sectorSized.getByte(116), 0) << "nothing past the driver's 116 bytes";

    TavikTimeStamp stamp;
    EXPECT_FALSE(status.getCurrentTimeStamp(stamp)) << "no address in the status";
}

}  // namespace
