/*
 * Damages a good data file and a good index in one way at a time, and checks that opening them is
 * refused with the expected status, an error naming the file and no byte changed on disk. The
 * fixture builds both files through the table class and keeps their bytes as strings; each case
 * edits a copy, writes it to the host directory and opens it. The last test changes the data
 * beneath an open index and checks that moving through the index notices. The offsets used depend
 * on the six track fields and the three records.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dbf_fixture.h"
#include "platform/dos/le_bytes.h"

using dbf::Status;
using dbf::Table;
using namespace dbf_test;

namespace {

using Damage = std::function<void(std::string&)>;

// Overwrites two bytes in place, low byte first. The string is not grown, so at + 2 must not pass
// its end.
void putWord(std::string& b, size_t at, uint16_t v) { dos::putLeWord(reinterpret_cast<uint8_t*>(b.data() + at), v); }
void putDword(std::string& b, size_t at, uint32_t v) { dos::putLeDword(reinterpret_cast<uint8_t*>(b.data() + at), v); }

struct Case {
    const char* what;
    Damage damage;
    Status expected;
};

class DamagedFilesTest : public DbfTest {
protected:
    // A track file of three records (header 225 bytes, records 71) with its index.
    void SetUp() override
    {
        DbfTest::SetUp();
        Table t;
        ASSERT_EQ(t.create("C:\\TVINYRA.DBF", kTrackFields), Status::ok);
        // Records 1, 2 and 3 get the keys 10000, 1006A and 10035, because i * 7919 % 3 runs 0, 2,
        // 1. The index therefore lists records 1, 3, 2, which is not the record order.
        fillTracks(t, 3, 1);
        ASSERT_EQ(t.createIndex("C:\\TVINYRA.NDX", "KEY", false), Status::ok);
        // Closed before the bytes are read back, so that both files are complete on the host.
        ASSERT_EQ(t.close(), Status::ok);
        goodData = drive.readHostFile("TVINYRA.DBF");
        goodIndex = drive.readHostFile("TVINYRA.NDX");
        // A 32-byte header, six 32-byte descriptors and a terminator make 225; the delete flag and
        // 70 bytes of fields make 71; the last byte is the end marker.
        ASSERT_EQ(goodData.size(), 225u + 3 * 71 + 1);
        ASSERT_EQ(goodIndex.size(), 1024u);
    }
    std::string goodData;
    std::string goodIndex;
};

TEST_F(DamagedFilesTest, ADamagedDataFileIsRefusedAndLeftAsItWas)
{
    // The record count is at 4, the header length at 8, the record length at 10, and the first
    // descriptor at 32 with its type at +11 and length at +16. The count 0xFFFFFFFF catches 32-bit
    // size arithmetic: 225 + 71 * 0xFFFFFFFF wraps to 154, which would seem to fit in the 439
    // bytes.
    const Case cases[] = {
        {"empty", [](std::string& b) { b.clear(); }, Status::corrupt},
        {"cut in the header", [](std::string& b) { b.resize(20); }, Status::corrupt},
        {"cut in the descriptors", [](std::string& b) { b.resize(100); }, Status::corrupt},
        {"cut in a record", [](std::string& b) { b.resize(225 + 71 * 2 + 10); }, Status::corrupt},
        {"memo version", [](std::string& b) { b[0] = '\x83'; }, Status::corrupt},
        {"header length too big", [](std::string& b) { putWord(b, 8, 0xFFFF); }, Status::corrupt},
        {"header length too small", [](std::string& b) { putWord(b, 8, 40); }, Status::corrupt},
        {"record length wrong", [](std::string& b) { putWord(b, 10, 70); }, Status::corrupt},
        {"no terminator", [](std::string& b) { b[224] = 'X'; }, Status::corrupt},
        {"unknown field type", [](std::string& b) { b[32 + 11] = 'M'; }, Status::corrupt},
        {"zero field length", [](std::string& b) { b[32 + 16] = 0; }, Status::corrupt},
        {"bad field name", [](std::string& b) { b[32] = '#'; }, Status::corrupt},
        {"count past the end", [](std::string& b) { putDword(b, 4, 1000000); }, Status::corrupt},
        {"count near 4 GiB", [](std::string& b) { putDword(b, 4, 0xFFFFFFFF); }, Status::corrupt},
    };
    for (const Case& c : cases) {
        std::string bytes = goodData;
        c.damage(bytes);
        drive.writeHostFile("TVINYRA.DBF", bytes);
        Table t;
        EXPECT_EQ(t.open("C:\\TVINYRA.DBF"), c.expected) << c.what;
        EXPECT_NE(t.error().find("TVINYRA.DBF"), std::string::npos) << c.what << ": " << t.error();
        EXPECT_FALSE(t.isOpen());
        EXPECT_EQ(t.appendBlank(), Status::notOpen);
        // Compared with the damaged bytes, not the good ones: a refused open must not try to mend
        // the file.
        EXPECT_EQ(drive.readHostFile("TVINYRA.DBF"), bytes) << c.what;
    }
}

TEST_F(DamagedFilesTest, ADamagedIndexIsRefusedAndTheDataStaysUsable)
{
    // A node is a 4-byte count followed by 16-byte entries: child block at +0, record number at
    // +4, key at +8.
    const size_t leaf = 512;   // the only node of three keys
    // Where one header value implies another, both are changed, so that only the intended check
    // can object: key length 4 comes with entry size 4 + 4 + 4 = 12, and just the comparison with
    // the 8-byte field fails.
    const Case cases[] = {
        {"no root block", [](std::string& b) { b.resize(512); }, Status::corrupt},
        {"root 0", [](std::string& b) { putDword(b, 0, 0); }, Status::corrupt},
        {"root past the end", [](std::string& b) { putDword(b, 0, 7); }, Status::corrupt},
        {"key length 0", [](std::string& b) { putWord(b, 12, 0); }, Status::corrupt},
        {"key length not the field's", [](std::string& b) { putWord(b, 12, 4); putWord(b, 18, 12); }, Status::corrupt},
        {"key record size wrong", [](std::string& b) { putWord(b, 18, 20); }, Status::corrupt},
        {"keys per block too many", [](std::string& b) { putWord(b, 14, 40); }, Status::corrupt},
        {"numeric key", [](std::string& b) { putWord(b, 16, 1); }, Status::corrupt},
        {"expression without an end", [](std::string& b) { b.replace(24, 488, std::string(488, 'A')); }, Status::corrupt},
        {"expression empty", [](std::string& b) { b[24] = 0; }, Status::corrupt},
        {"expression not a field", [](std::string& b) { b.replace(24, 4, std::string("KEX\0", 4)); }, Status::badField},
        {"expression a numeric field", [](std::string& b) { b.replace(24, 6, std::string("TRACK\0", 6)); }, Status::badField},
        {"count too big", [](std::string& b) { putDword(b, leaf, 1000); }, Status::corrupt},
        {"record past the data", [](std::string& b) { putDword(b, leaf + 4 + 4, 99); }, Status::corrupt},
        {"record 0", [](std::string& b) { putDword(b, leaf + 4 + 4, 0); }, Status::corrupt},
        {"keys out of order", [](std::string& b) { b.replace(leaf + 4 + 8, 8, "ZZZZZZZZ"); }, Status::corrupt},
        {"node is its own child", [](std::string& b) { putDword(b, leaf + 4, 1); }, Status::corrupt},
        // Well-formed trees that do not match the table, as a program killed before it wrote
        // its index leaves them.
        {"keys of other records", [](std::string& b) {
             // Swaps the record numbers of the first two entries. The keys stay in order and every
             // record is listed once, so only comparing each key with its record shows the damage.
             const std::string first = b.substr(leaf + 4 + 4, 4);
             b.replace(leaf + 4 + 4, 4, b.substr(leaf + 4 + 16 + 4, 4));
             b.replace(leaf + 4 + 16 + 4, 4, first);
         }, Status::corrupt},
        {"a record not listed", [](std::string& b) { putDword(b, leaf, 2); }, Status::corrupt},
    };
    for (const Case& c : cases) {
        std::string bytes = goodIndex;
        c.damage(bytes);
        drive.writeHostFile("TVINYRA.NDX", bytes);
        Table t;
        ASSERT_EQ(t.open("C:\\TVINYRA.DBF"), Status::ok);
        EXPECT_EQ(t.openIndex("C:\\TVINYRA.NDX"), c.expected) << c.what;
        EXPECT_NE(t.error().find("TVINYRA.NDX"), std::string::npos) << c.what << ": " << t.error();
        EXPECT_EQ(t.indexCount(), 0u);
        // With the index refused there is no order to search, so a seek fails instead of using a
        // half-opened index.
        EXPECT_EQ(t.seek(hex8(0x10000)), Status::badField);
        // Closed before the comparison, so that anything written at closing would show too.
        ASSERT_EQ(t.close(), Status::ok);
        EXPECT_EQ(drive.readHostFile("TVINYRA.NDX"), bytes) << c.what;
        EXPECT_EQ(drive.readHostFile("TVINYRA.DBF"), goodData) << c.what;
    }
    // Rebuilding over the damaged file mends it.
    Table t;
    ASSERT_EQ(t.open("C:\\TVINYRA.DBF"), Status::ok);
    ASSERT_EQ(t.createIndex("C:\\TVINYRA.NDX", "KEY", false), Status::ok);
    ASSERT_EQ(t.close(), Status::ok);
    // The rebuilt index is equal byte for byte, so nothing of the damaged file is carried over.
    EXPECT_EQ(drive.readHostFile("TVINYRA.NDX"), goodIndex);
}

TEST_F(DamagedFilesTest, AWalkStopsAtAnEntryWhoseRecordHoldsAnotherKey)
{
    Table t;
    ASSERT_EQ(t.open("C:\\TVINYRA.DBF"), Status::ok);
    ASSERT_EQ(t.openIndex("C:\\TVINYRA.NDX"), Status::ok);
    // The data file changes under the open table: every record now holds the first key.
    std::string bytes = goodData;
    // Starts at the second record, since the first already holds the key; the + 1 steps over the
    // delete flag.
    for (size_t r = 1; r < 3; ++r) bytes.replace(225 + r * 71 + 1, 8, goodData.substr(225 + 1, 8));
    drive.writeHostFile("TVINYRA.DBF", bytes);
    Status s = t.top();
    int steps = 0;
    // The bound ends the loop even if the walk never reports an error or the end.
    while (s == Status::ok && steps < 10) {
        s = t.skip(1);
        ++steps;
    }
    EXPECT_EQ(s, Status::corrupt);
    // Three entries would take three skips to pass. The second entry has key 10035, but its record
    // now holds 10000, so the walk must stop earlier.
    EXPECT_LT(steps, 3);
    EXPECT_NE(t.error().find("TVINYRA.NDX"), std::string::npos) << t.error();
}

}  // namespace
