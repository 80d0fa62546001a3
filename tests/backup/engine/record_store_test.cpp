/*
 * Tests the record storage beneath the engine's file lists, together with the DOS date and counter
 * helpers. RecordStore hands out fixed-size records by handle, and FileRecord keeps its data in
 * the store that the global gFileStore points to. Tests of file records therefore set that pointer
 * first, through the fixture, or clear it to see what happens without a store.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "backup/engine/count_pair.h"
#include "backup/engine/dos_date_text.h"
#include "backup/engine/file_record.h"
#include "backup/engine/record_store.h"
#include "platform/dos/dos_find.h"

TEST(RecordStore, BlocksOfSixtyFourWithLastFreedFirstReused)
{
    RecordStore store(16);
    RecordHandle h[65];
    for (auto& handle : h)
        ASSERT_EQ(store.allocate(&handle), 1);
    // entries() counts blocks, not records: 64 fit in the first, with indexes 0 to 63.
    EXPECT_EQ(store.entries(), 2u) << "the 65th record opens a second block";
    EXPECT_EQ(h[63].block, h[0].block);
    EXPECT_NE(h[64].block, h[0].block);
    EXPECT_EQ(h[64].index, 0);

    // Freed records are reused last in, first out, and before the room left in the second block:
    // 10 and then 20 are freed, so 20 comes back first.
    ASSERT_EQ(store.free(h[10]), 1);
    ASSERT_EQ(store.free(h[20]), 1);
    RecordHandle a, b;
    ASSERT_EQ(store.allocate(&a), 1);
    ASSERT_EQ(store.allocate(&b), 1);
    EXPECT_EQ(a.block, h[0].block);
    EXPECT_EQ(a.index, 20);
    EXPECT_EQ(b.index, 10);
}

TEST(RecordStore, RefusesNullBadAndUnusedHandlesWithoutHarmingTheFreeList)
{
    RecordStore store(8);
    RecordHandle a, b;
    ASSERT_EQ(store.allocate(&a), 1);
    ASSERT_EQ(store.allocate(&b), 1);
    uint8_t buffer[8] = {};
    EXPECT_EQ(store.free(RecordHandle{}), 0);
    EXPECT_EQ(store.read(RecordHandle{}, buffer), 0);
    // Index 64 is one past the end of a block.
    EXPECT_EQ(store.lock(RecordHandle{a.block, 64}), nullptr);
    EXPECT_EQ(store.write(RecordHandle{a.block, 64}, buffer), 0);
    ASSERT_EQ(store.free(a), 1);
    EXPECT_EQ(store.free(a), 0) << "a second free is refused";
    EXPECT_EQ(store.free(RecordHandle{a.block, 5}), 0) << "never allocated";
    RecordHandle c, d;
    ASSERT_EQ(store.allocate(&c), 1);
    ASSERT_EQ(store.allocate(&d), 1);
    // The allocations return the freed record 0 and then the unused record 2, as b still holds 1.
    // Had the second free been accepted, c and d could have been given the same record.
    EXPECT_EQ(c.index, 0);
    EXPECT_EQ(d.index, 2) << "one record for each allocation, none handed out twice";

    const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(store.write(b, data), 1);
    ASSERT_EQ(store.read(b, buffer), 1);
    EXPECT_EQ(std::memcmp(buffer, data, 8), 0);
    // lock gives a pointer to the stored record itself, so a change made through it shows in the
    // next read without a write.
    uint8_t* inPlace = store.lock(b);
    inPlace[0] = 9;
    store.unlock(b);
    store.read(b, buffer);
    EXPECT_EQ(buffer[0], 9);
}

class FileStoreTest : public ::testing::Test {
protected:
    // The global only borrows the store. TearDown clears it before the fixture destroys store_, so
    // no later test meets a dangling pointer.
    void SetUp() override { gFileStore = store_.get(); }
    void TearDown() override { gFileStore = nullptr; }
    std::unique_ptr<RecordStore> store_ = std::make_unique<RecordStore>(FileRecordData::kSize);
};

TEST_F(FileStoreTest, FileRecordLayoutAndSearchRecord)
{
    dos::FindData found;
    std::strcpy(found.name, "REPORT.DOC");
    found.attrib = 0x21;
    // 0x279F packs year 19 from 1980, month 12 and day 31. 0xBF7D packs 23:59 and 29 units of two
    // seconds, which reads back as 58.
    found.date = 0x279F;
    found.time = 0xBF7D;
    found.size = 70000;
    FileRecord record(found);
    ASSERT_TRUE(record.exists());
    EXPECT_EQ(record.getSize(), 70000u);
    EXPECT_EQ(record.getDateText(), "12/31/1999");
    EXPECT_EQ(record.getTimeText(), "23:59:58");
    EXPECT_EQ(record.isReadOnly(), 1);
    EXPECT_EQ(record.isArchive(), 1);
    EXPECT_EQ(record.isHidden(), 0);

    FileRecordData data;
    ASSERT_EQ(record.read(&data), 1);
    const uint8_t* b = data.bytes();
    EXPECT_STREQ(reinterpret_cast<const char*>(b), "REPORT.DOC");
    // The fixed layout is the name in bytes 0 to 118, the attribute at 119, then time, date and
    // size with the low byte first. 70000 is 0x00011170, stored as 70 11 01 00.
    EXPECT_EQ(b[119], 0x21);
    EXPECT_EQ(b[120], 0x7D);
    EXPECT_EQ(b[121], 0xBF);
    EXPECT_EQ(b[122], 0x9F);
    EXPECT_EQ(b[123], 0x27);
    EXPECT_EQ(b[124], 0x70);
    EXPECT_EQ(b[125], 0x11);
    EXPECT_EQ(b[126], 0x01);
    EXPECT_EQ(b[127], 0x00);

    // 118 characters and the terminating zero fill the name field exactly, up to the attribute
    // byte.
    const std::string longest(118, 'N');
    EXPECT_EQ(record.setName(longest.c_str()), 1);
    EXPECT_EQ(record.setName((longest + "X").c_str()), 0) << "a name longer than the field is refused, not cut";
    EXPECT_EQ(record.getName(), longest);
}

TEST_F(FileStoreTest, NamesCompareWithoutRegardToCase)
{
    FileRecordData a;
    a.setName("readme.txt");
    FileRecordData b;
    b.setName("README.TXT");
    FileRecordData c;
    c.setName("SETUP.EXE");
    FileRecord ra(a), rb(b), rc(c);
    EXPECT_EQ(ra.compareTo(&rb), 0);
    EXPECT_LT(ra.compareTo(&rc), 0);
    EXPECT_GT(rc.compareTo(&ra), 0);
    EXPECT_EQ(ra.compareTo(nullptr), -1);
}

TEST(FileRecord, WithoutAStoreEverythingIsEmpty)
{
    // Set here explicitly so that the test does not depend on which tests ran before it.
    gFileStore = nullptr;
    FileRecord record;
    EXPECT_FALSE(record.exists());
    EXPECT_EQ(record.getSize(), 0u);
    EXPECT_EQ(record.getName(), "");
    EXPECT_EQ(record.getDateText(), "");
    EXPECT_EQ(record.setName("X"), 0);
}

TEST(DosDateText, FormsAndPacking)
{
    uint16_t date = 0, time = 0;
    ASSERT_TRUE(packDosDateTime(31, 12, 1999, 23, 59, 59, &date, &time));
    EXPECT_EQ(date, 0x279F);
    EXPECT_EQ(time, 0xBF7D);
    uint16_t h = 0, m = 0, s = 0;
    unpackDosTime(time, &h, &m, &s);
    // Times are kept in steps of two seconds, so the odd second 59 is lost.
    EXPECT_EQ(s, 58);
    EXPECT_EQ(formatDosTime(29), "00:00:58");
    EXPECT_EQ(formatDosDate(0x279F, true), "12/31/1999");
    ASSERT_TRUE(packDosDateTime(15, 3, 1996, 0, 0, 0, &date, &time));
    EXPECT_EQ(formatDosDate(date, false), "960315");
    ASSERT_TRUE(packDosDateTime(1, 7, 2005, 0, 0, 0, &date, &time));
    // The short form writes the year as years since 1900, so from 2000 on it has seven digits:
    // 2005 becomes 105.
    EXPECT_EQ(formatDosDate(date, false), "1050701");
    ASSERT_TRUE(packDosDateTime(31, 12, 2099, 0, 0, 0, &date, &time));
    // (119 << 9) + (12 << 5) + 31 = 61343, which needs all 16 bits and would turn negative in a
    // signed word.
    EXPECT_EQ(date, 61343);
    ASSERT_TRUE(packDosDateTime(1, 1, 2050, 0, 0, 0, &date, &time));
    EXPECT_EQ(formatDosDate(date, true), "01/01/2050") << "no wrap after 2047";
    // DOS dates count from 1980, so an earlier year cannot be packed.
    EXPECT_FALSE(packDosDateTime(1, 1, 1979, 0, 0, 0, &date, &time));
}

TEST(CountPair, CountsWrapAtThirtyTwoBits)
{
    CountPair pair;
    pair.set(2, 0xFFFFFFF0u);
    pair.add(1, 0x20);
    uint32_t bytes = 0;
    // The byte sum wraps to 0x10 and carries nothing into the count. Below, 0x10 - 0x11 wraps to
    // 0xFFFFFFFF and the count does not borrow.
    EXPECT_EQ(pair.get(&bytes), 3u);
    EXPECT_EQ(bytes, 0x10u);
    pair.subtract(3, 0x11);
    EXPECT_EQ(pair.get(&bytes), 0u);
    EXPECT_EQ(bytes, 0xFFFFFFFFu);
    pair.clear();
    EXPECT_EQ(pair.get(&bytes), 0u);
    EXPECT_EQ(bytes, 0u);
}
