/*
 * Checks that the accessors of the driver's status and statistics records read the right offsets,
 * by writing raw bytes and asking for the decoded values. The extended status lies in memory with
 * a real-mode address, whereas the cache record has none. Fresh records read as zero, and some
 * getters turn that zero into a value of its own.
 */
#include "cddata.h"

#include <gtest/gtest.h>

namespace {

TEST(CdromExtendedStatusRecord, VersionByteCarriesThirtyPlusTheMajorVersion)
{
    CdromExtendedStatus status;
    EXPECT_EQ(status.getLength(), 150u);
    EXPECT_NE(status.getRealModeAddress(), 0u);
    // The getter subtracts 30 in 8 bits, so an unfilled 0 becomes 256 - 30 = 226; callers must not
    // take that for a version.
    EXPECT_EQ(status.getMajorDriverVersion(), 226);   // never filled
    status.setByte(29, 32);
    status.setByte(30, 3);
    status.setByte(31, 'b');
    uint8_t major = 0, minor = 0, revision = 0;
    status.getDriverVersion(major, minor, revision);
    EXPECT_EQ(major, 2);
    EXPECT_EQ(minor, 3);
    EXPECT_EQ(revision, 'b');
}

TEST(CdromExtendedStatusRecord, NetworkFieldsNeedCapabilityBitSeven)
{
    CdromExtendedStatus status;
    status.setWordI(112, 5);
    status.setDwordI(114, 0x01020304u);
    status.setWordI(118, 9);
    // The fields are filled already, but their capability bit is not set, so the getters answer 0
    // instead of the stored values.
    EXPECT_EQ(status.getNovellServerIndex(), 0);
    EXPECT_EQ(status.getNovellDatabaseIndex(), 0u);
    status.setWordI(97, 0x0080);
    EXPECT_EQ(status.getNovellServerIndex(), 5);
    EXPECT_EQ(status.getNovellDatabaseIndex(), 0x01020304u);
    EXPECT_EQ(status.getNovellDatabaseCdromNumber(), 9);
}

TEST(CdromExtendedStatusRecord, FieldsAtTheirOffsets)
{
    CdromExtendedStatus status;
    status.setWordI(46, 0x1234);
    // The counters are words starting at 34, one per sense key: key 15 lies at 34 + 2 * 15 = 64,
    // and key 6 at 46.
    status.setWordI(34 + 30, 7);
    status.setByte(26, 2);
    status.setWordI(22, 0x8002);
    status.setByte(24, 6);
    status.setByte(25, 0x28);
    // Stored as a sector number and returned as a packed minute address: sector 1000 is 0:15:25,
    // or 0x0F19.
    status.setDwordI(14, 1000);
    for (uint32_t i = 0; i < 12; ++i)
        status.setByte(80 + i, static_cast<uint8_t>(i + 1));

    EXPECT_EQ(status.getSenseKeyCount(6), 0x1234);
    EXPECT_EQ(status.getSenseKeyCount(15), 7);
    EXPECT_FALSE(status.isCdromJukeboxPlayingAudio());
    uint16_t command = 0;
    uint8_t key = 0, code = 0;
    status.getCurrentScsiStatus(command, key, code);
    EXPECT_EQ(command, 0x8002);
    EXPECT_EQ(key, 6);
    EXPECT_EQ(code, 0x28);
    RedBookAddress start;
    status.getLastAudioStart(start);
    EXPECT_EQ(static_cast<uint32_t>(start), 0x00000F19u);
    uint8_t cdb[12] = {};
    status.getErrorCdb(cdb);
    EXPECT_EQ(cdb[0], 1);
    EXPECT_EQ(cdb[11], 12);
}

TEST(CdxStatistics, CacheRecordFields)
{
    TavikCdxCacheData cache;
    EXPECT_EQ(cache.getRealModeAddress(), 0u);
    // After three single bytes come words with the low byte first, at the odd offsets 3, 5 and 7:
    // 0xE8, 0x03 is 0x03E8 = 1000 hits.
    const uint8_t bytes[] = {0x01, 0x02, 0x04, 0x10, 0x00, 0xE8, 0x03, 0x0A, 0x00};
    for (uint32_t i = 0; i < sizeof bytes; ++i)
        cache.setByte(i, bytes[i]);
    EXPECT_EQ(cache.getCacheType(), 1);
    EXPECT_EQ(cache.getMemoryMode(), 2);
    EXPECT_EQ(cache.getSectorsPerCacheBlock(), 4);
    EXPECT_EQ(cache.getNumberOfCacheBlocks(), 16);
    EXPECT_EQ(cache.getNumberOfHits(), 1000);
    EXPECT_EQ(cache.getNumberOfMisses(), 10);
}

TEST(CdxStatistics, FreshRecordsReadZero)
{
    TavikCdxMemoryData memory;
    TavikCdxFileData files;
    EXPECT_EQ(memory.getLength(), 6u);
    EXPECT_EQ(files.getLength(), 14u);
    for (uint32_t i = 0; i < 14; ++i)
        EXPECT_EQ(files.getByte(i), 0);
    // The word at 12 is the last one in the 14-byte record.
    files.setWordI(12, 512);
    EXPECT_EQ(files.getSizeOfSmallestReadRequest(), 512);
    EXPECT_EQ(memory.getFirstCacheEmsPage(), 0);
}

}  // namespace
