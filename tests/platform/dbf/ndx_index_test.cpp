/*
 * Checks index files through the table class: the order of entries, the bytes on disk, seeking,
 * moving entries when keys change, and unique indexes. Most tests start from a table of 1200
 * records with its index open, change or walk it, and then repeat the walk on a second table that
 * opens the same files. The expected order is made by sorting the walked pairs, so the tests rely
 * on key order with equal keys in record order. Tables are closed before their files are read or
 * opened again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "dbf_fixture.h"
#include "platform/dos/le_bytes.h"

using dbf::Status;
using dbf::Table;
using namespace dbf_test;

namespace {

using KeyRecord = std::pair<std::string, uint32_t>;

// Every record in the selected order, as (key, record number).
std::vector<KeyRecord> walk(Table& t)
{
    std::vector<KeyRecord> order;
    for (Status s = t.top(); s == Status::ok; s = t.skip()) {
        std::string key;
        EXPECT_EQ(t.getText("KEY", key), Status::ok);
        order.emplace_back(key, t.recNo());
    }
    return order;
}

// Takes a copy, so the walked order stays as it was for the comparison. Pairs compare by key first
// and then by record number, which is just the order the index must keep.
std::vector<KeyRecord> sorted(std::vector<KeyRecord> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

class NdxTest : public DbfTest {
protected:
    // 300 keys of 4 tracks: 1200 entries, three levels of 31-key nodes.
    void SetUp() override
    {
        DbfTest::SetUp();
        ASSERT_EQ(tracks.create("C:\\TVINYRA.DBF", kTrackFields), Status::ok);
        // 7919 shares no factor with 300, so each key is used once although the order is
        // scrambled: records 1 to 4 get 10000, records 5 to 8 get 118A3, and so on.
        fillTracks(tracks, 300, 4);
        ASSERT_EQ(tracks.createIndex("C:\\TVINYRA.NDX", "KEY", false), Status::ok) << tracks.error();
    }
    Table tracks;
};

TEST_F(NdxTest, IndexOrderHoldsAcrossNodeSplitsAndAFreshOpen)
{
    const std::vector<KeyRecord> order = walk(tracks);
    // Counted as well as compared, since a walk that lost entries would still be sorted.
    ASSERT_EQ(order.size(), 1200u);
    EXPECT_EQ(order, sorted(order));
    // Equal keys come in record order, so a disc's tracks come first to last.
    ASSERT_EQ(tracks.seek(hex8(0x10000)), Status::ok);
    // The seek lands on the first of the equal keys. After four skips the walk has left the disc
    // and stands on the next key, 10035.
    for (int n = 1; n <= 4; ++n) {
        double track = 0;
        ASSERT_EQ(tracks.getNumber("TRACK", track), Status::ok);
        EXPECT_EQ(track, n);
        tracks.skip();
    }
    std::string key;
    ASSERT_EQ(tracks.getText("KEY", key), Status::ok);
    EXPECT_EQ(key, hex8(0x10035));

    ASSERT_EQ(tracks.close(), Status::ok);
    const std::string file = drive.readHostFile("TVINYRA.NDX");
    const auto* h = reinterpret_cast<const uint8_t*>(file.data());
    EXPECT_EQ(dos::leWord(h + 12), 8);    // key length
    // The count and 31 entries take 4 + 31 * 16 = 500 bytes; one entry more would need 516 and
    // pass the block's 512.
    EXPECT_EQ(dos::leWord(h + 14), 31);   // keys per block
    // A child block number, a record number and the 8-byte key: 4 + 4 + 8.
    EXPECT_EQ(dos::leWord(h + 18), 16);   // key record size
    EXPECT_EQ(file.substr(24, 4), std::string("KEY\0", 4));
    // The number of blocks at offset 4 includes the header block.
    EXPECT_EQ(file.size(), dos::leDword(h + 4) * 512u);
    const uint32_t root = dos::leDword(h);
    // The first entry's child number follows the node's count; it is zero in a leaf.
    EXPECT_NE(dos::leDword(h + root * 512 + 4), 0u) << "the root is an inner node";

    Table again;
    ASSERT_EQ(again.open("C:\\TVINYRA.DBF"), Status::ok);
    ASSERT_EQ(again.openIndex("C:\\TVINYRA.NDX"), Status::ok) << again.error();
    EXPECT_EQ(walk(again), order);
}

TEST_F(NdxTest, SeekFindsExactKeysOrTheNextOne)
{
    // Keys are blank-filled on the left, so 10000 is stored after three blanks. Seven blanks are
    // thus no prefix of it and sort before it. Key 150 is 11F0E and the next 11F43, so 11F0F falls
    // between them.
    struct Case {
        std::string key;
        Status expected;
        std::string lands;
    } cases[] = {
        {hex8(0x10000 + 0x35 * 150), Status::ok, hex8(0x10000 + 0x35 * 150)},
        {hex8(0x10000 + 0x35 * 150 + 1), Status::after, hex8(0x10000 + 0x35 * 151)},
        {"       ", Status::after, hex8(0x10000)},
        {"   1", Status::ok, hex8(0x10000)},   // a shorter key matches as a prefix
        {hex8(0xFFFFFFFF), Status::eof, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tracks.seek(c.key), c.expected) << c.key;
        std::string key;
        // At the end there is no record whose key could be read.
        if (c.expected == Status::eof) {
            EXPECT_TRUE(tracks.eof());
            continue;
        }
        ASSERT_EQ(tracks.getText("KEY", key), Status::ok);
        EXPECT_EQ(key, c.lands) << c.key;
    }
}

TEST_F(NdxTest, ChangedAndAppendedKeysMoveInTheIndex)
{
    // Record 5 goes to the front, record 9 to the back, and a new record lands in the middle.
    ASSERT_EQ(tracks.go(5), Status::ok);
    ASSERT_EQ(tracks.assignText("KEY", hex8(0x1)), Status::ok);
    ASSERT_EQ(tracks.go(9), Status::ok);
    ASSERT_EQ(tracks.assignText("KEY", hex8(0xFFFFFF)), Status::ok);
    ASSERT_EQ(tracks.appendBlank(), Status::ok);
    ASSERT_EQ(tracks.assignText("KEY", hex8(0x10035)), Status::ok);
    // The last assignment is still pending; the flush puts it in the file and the index.
    ASSERT_EQ(tracks.flush(), Status::ok);

    const std::vector<KeyRecord> order = walk(tracks);
    ASSERT_EQ(order.size(), 1201u);
    EXPECT_EQ(order, sorted(order));
    EXPECT_EQ(order.front(), KeyRecord(hex8(0x1), 5));
    EXPECT_EQ(order.back(), KeyRecord(hex8(0xFFFFFF), 9));
    // The new entry must be there once, neither lost nor added beside a blank-key one; its record
    // number puts it after the four older records of that key.
    EXPECT_EQ(std::count(order.begin(), order.end(), KeyRecord(hex8(0x10035), 1201)), 1);

    // Skipping from a record just changed follows its new place.
    ASSERT_EQ(tracks.go(5), Status::ok);
    ASSERT_EQ(tracks.assignText("KEY", hex8(0xFFFFFFF)), Status::ok);
    // No flush comes before this skip, so the skip itself has to move the entry to its new place
    // first, now the last one.
    EXPECT_EQ(tracks.skip(), Status::eof);
    ASSERT_EQ(tracks.bottom(), Status::ok);
    EXPECT_EQ(tracks.recNo(), 5u);
    EXPECT_EQ(tracks.skip(-1), Status::ok);
    EXPECT_EQ(tracks.recNo(), 9u);

    ASSERT_EQ(tracks.close(), Status::ok);
    Table again;
    ASSERT_EQ(again.open("C:\\TVINYRA.DBF"), Status::ok);
    ASSERT_EQ(again.openIndex("C:\\TVINYRA.NDX"), Status::ok) << again.error();
    const std::vector<KeyRecord> reread = walk(again);
    EXPECT_EQ(reread, sorted(reread));
    EXPECT_EQ(reread.back(), KeyRecord(hex8(0xFFFFFFF), 5));
    // Rebuilt from the records, the index is the same.
    ASSERT_EQ(again.createIndex("C:\\TVINYRA.NDX", "key", false), Status::ok);
    // Creating an index that is already open replaces it and does not add a second one.
    EXPECT_EQ(again.indexCount(), 1u);
    EXPECT_EQ(walk(again), reread);
    ASSERT_EQ(again.reindex(), Status::ok);
    EXPECT_EQ(walk(again), reread);
    ASSERT_EQ(again.selectIndex(-1), Status::ok);
    EXPECT_EQ(again.top(), Status::ok);
    EXPECT_EQ(again.recNo(), 1u);
}

// The disc index keeps one record per signature; a second record with the same one is
// still written, and reported.
TEST_F(DbfTest, AUniqueIndexKeepsTheFirstRecordOfAKey)
{
    Table discs;
    ASSERT_EQ(discs.create("C:\\DVINYRA.DBF", kDiscFields), Status::ok);
    ASSERT_EQ(discs.createIndex("C:\\DVINYRA.NDX", "SIGNATURE", true), Status::ok);
    for (const char* title : {"One", "Two"}) {
        ASSERT_EQ(discs.appendBlank(), Status::ok);
        ASSERT_EQ(discs.assignText("SIGNATURE", hex8(0xABCDEF)), Status::ok);
        ASSERT_EQ(discs.assignText("DISK", title), Status::ok);
    }
    // Assigning a key does not test it; the clash is reported when the record is written. The
    // first record was written without trouble by the second append.
    EXPECT_EQ(discs.flush(), Status::duplicateKey);
    EXPECT_NE(discs.error().find("DVINYRA.NDX"), std::string::npos);
    ASSERT_EQ(discs.close(), Status::ok);

    ASSERT_EQ(discs.open("C:\\DVINYRA.DBF"), Status::ok);
    EXPECT_EQ(discs.recordCount(), 2u);
    // Record 2 is not listed, yet the index is accepted, because a unique index may leave out
    // records with a repeated key.
    ASSERT_EQ(discs.openIndex("C:\\DVINYRA.NDX"), Status::ok) << discs.error();
    ASSERT_EQ(discs.seek(hex8(0xABCDEF)), Status::ok);
    EXPECT_EQ(discs.recNo(), 1u);
    EXPECT_EQ(discs.skip(), Status::eof);
    // Going by number reaches the record that the index left out.
    ASSERT_EQ(discs.go(2), Status::ok);
    std::string disk;
    ASSERT_EQ(discs.getText("DISK", disk), Status::ok);
    EXPECT_EQ(disk.substr(0, 3), "Two");
    // Given its own key, the left-out record joins the index.
    ASSERT_EQ(discs.assignText("SIGNATURE", hex8(0x123)), Status::ok);
    // The seek has to write the pending key before it searches, or it would not find record 2.
    ASSERT_EQ(discs.seek(hex8(0x123)), Status::ok);
    EXPECT_EQ(discs.recNo(), 2u);

    // Blank records side by side are fine until they get their keys.
    ASSERT_EQ(discs.appendBlank(), Status::ok);
    ASSERT_EQ(discs.appendBlank(), Status::ok);
    ASSERT_EQ(discs.assignText("SIGNATURE", hex8(0x4)), Status::ok);
    ASSERT_EQ(discs.go(3), Status::ok);
    ASSERT_EQ(discs.assignText("SIGNATURE", hex8(0x3)), Status::ok);
    // Both blank keys have been replaced, so no duplicate is left to report.
    ASSERT_EQ(discs.flush(), Status::ok) << discs.error();
    ASSERT_EQ(discs.seek(hex8(0x3)), Status::ok);
    EXPECT_EQ(discs.recNo(), 3u);
    ASSERT_EQ(discs.seek(hex8(0x4)), Status::ok);
    EXPECT_EQ(discs.recNo(), 4u);

    // Only character fields can be keys; TRACKS exists but is numeric.
    EXPECT_EQ(discs.createIndex("C:\\X.NDX", "TRACKS", false), Status::badField);
    EXPECT_EQ(discs.createIndex("C:\\X.NDX", "NOSUCH", false), Status::badField);
}

}  // namespace
