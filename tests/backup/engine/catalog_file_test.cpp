/*
 * Writes small backup catalogs to a temporary C: drive and checks them from three sides: the raw
 * bytes on the host, the CatalogFile readers, and the CatalogDirectory scan that sorts, sets aside
 * and deletes whole files. A catalog starts with 800 header bytes, followed by 80-byte drive
 * records, 40-byte entries and an 80-byte trailer; the fixed offsets in the tests follow from
 * those sizes. Names and creation stamps come from the virtual clock, so the time has to be set
 * before a catalog is made. Readers answer 63 when a record of the wrong type is in the way and
 * 157 when the records run out.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "backup/engine/byte_fields.h"
#include "backup/engine/catalog_directory.h"
#include "backup/engine/catalog_file.h"
#include "backup/engine/media_info.h"
#include "helper/run_helper.h"
#include "helper/sample_catalog.h"
#include "platform/dos/clock.h"
#include "platform/dos/dos_files.h"
#include "support/temp_dos_drive.h"
#include "support/virtual_clock.h"

namespace {

class CatalogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fixes the expected names and stamps: 15 March 1996 gives 960315, and 10:41 gives the
        // letters KW.
        test_support::setVirtualClock(1996, 3, 15, 10, 41);
        ASSERT_EQ(dos::mkdir("C:\\CAT"), 0);
    }
    // The clock is shared by the whole process, so without this step later tests would still run
    // in 1996.
    void TearDown() override { dos::clock().followHost(); }

    // Returns the full name that CatalogFile picked. A path ending in a backslash creates a
    // catalog named after the current time, while a full file name opens an existing one. Failures
    // use EXPECT because the ASSERT macros need a void function, so the calling test carries on
    // after a failed write.
    std::string makeCatalog(const char* setName)
    {
        EngineErrorCode rc = 0;
        CatalogFile file("C:\\CAT\\", &rc);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(sample_catalog::write(file, setName), 0);
        return file.getName();
    }

    // googletest builds a new fixture for each test, so no catalogs carry over. Host paths are
    // relative to the root of C: and use forward slashes.
    test_support::TempDosDrive drive_;
};

}  // namespace

TEST_F(CatalogTest, FileLayoutByteForByte)
{
    EXPECT_EQ(makeCatalog("FIRST"), "C:\\CAT\\960315KW.CAT");
    const std::string bytes = drive_.readHostFile("CAT/960315KW.CAT");
    // 1160 bytes: the header, one drive record at 800, two directories at 880 and 920, two files
    // at 960 and 1000, a continuation at 1040 and the trailer at 1080.
    ASSERT_EQ(bytes.size(), 800u + 80 + 5 * 40 + 80);
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
    EXPECT_EQ(getWordAt(b, 0), 3);
    EXPECT_EQ(getWordAt(b, 2), 320);
    // DOS packed date and time: years count from 1980, so 1996 is stored as 16. The low five bits
    // of the time hold seconds divided by two and are zero here.
    EXPECT_EQ(getWordAt(b, 6), (16 << 9) | (3 << 5) | 15);
    EXPECT_EQ(getWordAt(b, 8), (10 << 11) | (41 << 5));
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 10), "FIRST");
    EXPECT_EQ(getWordAt(b, 306), 0x0101);
    EXPECT_EQ(getWordAt(b, 312), 1) << "set volume 1 with a fresh creation stamp";
    EXPECT_EQ(getWordAt(b, 320), 4);
    // The second header part starts at 320 and holds its own length; 320 + 480 = 800 is where the
    // first record begins.
    EXPECT_EQ(getWordAt(b, 322), 480);
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 320 + 4 + 14), "A:\\");
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 320 + 148 + 6), "DISKSET");
    // The first byte of a record is its type: 5 drive, 6 directory, 7 file, 8 trailer, 9
    // continuation. The readers use it to decide what to return, pass over or stop at.
    EXPECT_EQ(b[800], 5);
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 801), "SYSTEM");
    EXPECT_EQ(getWordAt(b, 870), 2) << "drive number of C:";
    EXPECT_EQ(b[880], 6);
    EXPECT_EQ(b[920], 6);
    EXPECT_EQ(b[935], 1) << "depth of \\DOCS";
    EXPECT_EQ(b[960], 7);
    EXPECT_EQ(b[1000], 7);
    // The status is the last word of a 40-byte entry: B.DAT starts at 1000, so its status is at
    // 1038.
    EXPECT_EQ(getWordAt(b, 1038), 0x305);
    EXPECT_EQ(b[1040], 9);
    // The trailer is found from the end of the file, because its offset depends on how many
    // records come before it.
    const uint8_t* t = b + bytes.size() - 80;
    EXPECT_EQ(t[0], 8);
    EXPECT_EQ(getWordAt(t, 2), 80);
    EXPECT_EQ(getWordAt(t, 6), 2) << "volumes 1 to 2";
    EXPECT_EQ(getDwordAt(t, 8), 2u);
    // Total size of the two files counted in the field before it: 123 + 456 = 579.
    EXPECT_EQ(getDwordAt(t, 12), 579u);
}

TEST_F(CatalogTest, ReadersWalkTheRecordsAndSkipContinuations)
{
    const std::string name = makeCatalog("SET");
    CatalogFile file(name.c_str());
    CatalogDriveRecord drive;
    ASSERT_EQ(file.readFirstDrive(&drive), 0);
    EXPECT_EQ(drive.getLabel(), "SYSTEM");
    // The position after a read is the end of the record just read: 800 + 80 = 880, where the
    // first directory starts.
    EXPECT_EQ(file.getLastPosition(), 880u);
    EXPECT_EQ(file.readNextDrive(&drive), 157);
    CatalogEntryRecord entry;
    ASSERT_EQ(file.readDirectory(880, &entry), 0);
    EXPECT_EQ(entry.getName(), "C:\\");
    // An offset of -1 continues from the last position, so the order of these calls matters; an
    // explicit offset moves the reader there first.
    ASSERT_EQ(file.readDirectory(-1, &entry), 0);
    EXPECT_EQ(entry.getName(), "DOCS");
    EXPECT_EQ(file.readDirectory(-1, &entry), 157) << "files, a continuation and the trailer are passed over";
    EXPECT_EQ(file.readDirectory(800, &entry), 63) << "a drive record stops the directory reader";
    ASSERT_EQ(file.readFile(960, &entry), 0);
    EXPECT_EQ(entry.getName(), "A.TXT");
    ASSERT_EQ(file.readFile(-1, &entry), 0);
    EXPECT_EQ(entry.getName(), "B.DAT");
    EXPECT_EQ(entry.getStatus(), 0x305);
    EXPECT_EQ(file.readFile(-1, &entry), 63) << "past the type-9 record, the trailer";
    // The file reader does not skip directories: the record at 880 has type 6 and stops it,
    // whereas the continuation at 1040 was passed over.
    EXPECT_EQ(file.readFile(880, &entry), 63);

    EXPECT_EQ(file.getSetName(), "SET");
    EXPECT_EQ(file.getSetComment(), "weekly");
    EXPECT_EQ(file.getDeviceType(), 0);
    EXPECT_EQ(file.getVersion(), 0);
    CatalogTrailer trailer;
    ASSERT_EQ(file.readTrailer(&trailer), 0);
    EXPECT_EQ(trailer.getVolumeCount(), 2);

    MediaInfo media;
    CatalogSetHeader header;
    HeaderBlock block;
    ASSERT_EQ(file.readHeader(&header, &block), 0);
    // The medium description is built from this catalog's own header, so it has to match until one
    // of its fields is changed.
    media.loadFromCatalog(header, block);
    EXPECT_EQ(file.matchesMedium(media, -1, 1), 1);
    // Asking for 2 fails on a medium loaded from volume 1, while -1 leaves that comparison open.
    EXPECT_EQ(file.matchesMedium(media, 2, 1), 0);
    EXPECT_EQ(file.matchesMedium(media, -1, 3), 1);
    media.setSetDateTime(0, 0);
    EXPECT_EQ(file.matchesMedium(media, -1, 2), 0);
    file.close();

    // A catalog that cannot be opened reports values that differ from a real one: device type -1
    // and version 0x55AA, where the catalog above gives 0 for both.
    CatalogFile missing("C:\\CAT\\NONE.CAT");
    EXPECT_EQ(missing.getDeviceType(), -1);
    EXPECT_EQ(missing.getVersion(), 0x55AA);
    EXPECT_EQ(missing.getCreationDateTime(), 0u);
    EXPECT_EQ(missing.getSetName(), "");
}

TEST_F(CatalogTest, AFileRecordBehindAContinuationIsFound)
{
    EngineErrorCode rc = 0;
    CatalogFile file("C:\\CAT\\", &rc);
    CatalogSetHeader header;
    ASSERT_EQ(file.writeHeader(header), 0);
    CatalogEntryRecord first;
    first.setName("FIRST.DAT");
    CatalogEntryRecord continuation;
    continuation.setVolumeNumber(2);
    CatalogEntryRecord second;
    second.setName("SECOND.DAT");
    // The entries land at 800, 840 and 880, so the reader has to step over the one at 840 to reach
    // SECOND.DAT, and then stands at 920.
    ASSERT_EQ(file.writeFileRecord(first), 0);
    ASSERT_EQ(file.writeContinuationRecord(continuation), 0);
    ASSERT_EQ(file.writeFileRecord(second), 0);
    file.close();
    CatalogEntryRecord entry;
    ASSERT_EQ(file.readFile(800, &entry), 0);
    EXPECT_EQ(entry.getName(), "FIRST.DAT");
    ASSERT_EQ(file.readFile(-1, &entry), 0);
    EXPECT_EQ(entry.getName(), "SECOND.DAT");
    EXPECT_EQ(file.getLastPosition(), 920u);
    // With no trailer after the last entry, the reader reaches the end of the file and returns 157
    // instead of 63.
    EXPECT_EQ(file.readFile(-1, &entry), 157);
    EXPECT_EQ(file.readTrailer(nullptr), 63) << "no trailer yet";
}

TEST_F(CatalogTest, LastRecordMarkAndContinuedPath)
{
    EngineErrorCode rc = 0;
    CatalogFile file("C:\\CAT\\", &rc);
    ASSERT_EQ(rc, 0);
    CatalogSetHeader header;
    ASSERT_EQ(file.writeHeader(header), 0);
    CatalogDriveRecord drive;
    drive.setDriveNumber(2);
    // The entry type is chosen at construction. Entries default to files, so directories have to
    // pass kCatalogDirectoryType.
    std::vector<CatalogEntryRecord> directories(2, CatalogEntryRecord(kCatalogDirectoryType));
    directories[0].setName("C:\\");
    directories[1].setName("DOCS");
    directories[1].setDepth(1);
    CatalogEntryRecord big;
    big.setName("BIG.DAT");
    big.setVolumeNumber(2);
    // Writes the drive, the directories and then the file in one call, so that a later volume's
    // part of the catalog has the full path to the continued file.
    ASSERT_EQ(file.writeContinuedPath(&drive, directories, big), 0);
    ASSERT_EQ(file.markLastRecord(), 0);
    file.close();
    CatalogEntryRecord entry;
    // One 80-byte drive record and two 40-byte directories come before the file, which puts it at
    // 960.
    ASSERT_EQ(file.readFile(800 + 80 + 80, &entry), 0);
    EXPECT_EQ(entry.getName(), "BIG.DAT");
    EXPECT_EQ(entry.getStatus(), 0x303) << "the continued file's 304h replaced by the mark";
    uint32_t copied = 77;
    // The mark can be set again after the file was closed, and with a pointer it also stores the
    // number of bytes written.
    ASSERT_EQ(file.markLastRecord(0x302, &copied), 0);
    file.close();
    ASSERT_EQ(file.readFile(960, &entry), 0);
    EXPECT_EQ(entry.getStatus(), 0x302);
    EXPECT_EQ(entry.getBytesWritten(), 77u);
}

TEST_F(CatalogTest, ScanKeepsGoodCatalogsNewestFirstPutsDamagedAsideAndLeavesUnreadable)
{
    // The three sets are written in an order that is neither newest first nor oldest first, so the
    // expected list can only come from sorting.
    makeCatalog("MORNING");
    test_support::setVirtualClock(1996, 3, 15, 14, 2);
    makeCatalog("AFTERNOON");
    test_support::setVirtualClock(1996, 3, 14, 23, 0);
    makeCatalog("YESTERDAY");
    // Three kinds of damage: a good header with the end cut off at 1000 of 1160 bytes, a file
    // shorter than the header, and a file that is long enough but has 0x0808 where a header starts
    // with 3.
    drive_.writeHostFile("CAT/NOTRAIL.CAT", drive_.readHostFile("CAT/960315KW.CAT").substr(0, 1000));
    drive_.writeHostFile("CAT/SHORT.CAT", "tiny");
    drive_.writeHostFile("CAT/BADHEAD.CAT", std::string(1200, '\x08'));
    drive_.writeHostFile("CAT/LOCKED.CAT", drive_.readHostFile("CAT/960315KW.CAT"));
    // The link leads to a good catalog. If the scan followed it, MORNING would be listed twice.
    symlink("960315KW.CAT", drive_.host("CAT/LINKED.CAT").c_str());
    // The handle has to be open before the scan and stay open during it, as it is what keeps
    // LOCKED.CAT from being read.
    const int locked = dos::sopen("C:\\CAT\\LOCKED.CAT", dos::oRdWr, dos::shDenyNO);
    ASSERT_GE(locked, 0);

    CatalogDirectory directory("C:\\CAT");
    EXPECT_EQ(directory.getFolder(), "C:\\CAT\\");
    EXPECT_EQ(directory.getFolder(false), "C:\\CAT");
    std::vector<std::string> sets;
    for (CatalogFile* f = directory.first(false); f != nullptr; f = directory.next())
        sets.push_back(f->getSetName());
    EXPECT_EQ(sets, (std::vector<std::string>{"AFTERNOON", "MORNING", "YESTERDAY"}));
    // Damaged: renamed aside, never deleted, so a cut catalog can still be looked at.
    for (const char* name : {"NOTRAIL", "SHORT", "BADHEAD"}) {
        EXPECT_FALSE(std::filesystem::exists(drive_.host(std::string("CAT/") + name + ".CAT"))) << name;
        EXPECT_TRUE(std::filesystem::exists(drive_.host(std::string("CAT/") + name + ".BAD"))) << name;
    }
    EXPECT_EQ(drive_.readHostFile("CAT/NOTRAIL.BAD"), drive_.readHostFile("CAT/960315KW.CAT").substr(0, 1000));
    EXPECT_TRUE(std::filesystem::exists(drive_.host("CAT/LOCKED.CAT"))) << "could not be read: left alone";
    EXPECT_TRUE(std::filesystem::is_symlink(drive_.host("CAT/LINKED.CAT")));
    dos::close(locked);

    // With the handle closed, the catalog can be added by hand to the three already listed.
    // Passing false to first() keeps that list, and true scans the folder again.
    directory.add(new CatalogFile("C:\\CAT\\LOCKED.CAT"));
    size_t count = 0;
    for (CatalogFile* f = directory.first(false); f != nullptr; f = directory.next())
        ++count;
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(directory.first(true)->getSetName(), "AFTERNOON");
}

TEST_F(CatalogTest, FormattingATapeRemovesOnlyItsCatalogs)
{
    const std::string a = makeCatalog("A");
    // The new time gives B its own tape stamp; with the same stamp, the deletion below could not
    // tell the two catalogs apart.
    test_support::setVirtualClock(1996, 3, 16, 9, 0);
    const std::string b = makeCatalog("B");
    CatalogDirectory directory("C:\\CAT");
    CatalogFile probe(a.c_str());
    HeaderBlock block;
    ASSERT_EQ(probe.readHeader(nullptr, &block), 0);
    const SetInfoRecord record = block.getSetRecord();
    // A catalog is deleted only if date, time and volume number all agree. A is volume 1, so the
    // call for volume 2 leaves it in place.
    directory.deleteForTape(record.getTapeDate(), record.getTapeTime(), 2);
    EXPECT_EQ(dos::access(a, 0), 0) << "another volume of the same tape";
    directory.deleteForTape(record.getTapeDate(), record.getTapeTime(), 1);
    EXPECT_NE(dos::access(a, 0), 0);
    EXPECT_EQ(dos::access(b, 0), 0);
    EXPECT_EQ(directory.first(false)->getSetName(), "B") << "entries stay until the next scan";
    EXPECT_EQ(directory.first(true)->getSetName(), "B");
    EXPECT_EQ(directory.next(), nullptr);
}

TEST_F(CatalogTest, CatalogsPassBetweenProcesses)
{
    int status = 0;
    const std::string dir = drive_.dir().string();
    // The helper is a separate process with its own clock, set by the arguments. It gets the host
    // folder rather than a DOS path and prints the name of the catalog it made.
    EXPECT_EQ(engine_test::runHelper({"write", dir, "1996", "3", "15", "8", "0", "0", "EARLY"}, &status), "C:\\CAT\\960315HX.CAT\n");
    EXPECT_EQ(status, 0);
    engine_test::runHelper({"write", dir, "1996", "3", "15", "18", "30", "0", "LATE"}, &status);
    EXPECT_EQ(status, 0);
    // The clock in this process still stands at 10:41, so this set belongs between the two from
    // the helper although it is written last.
    makeCatalog("HERE");

    const std::vector<std::string> expected = {
        "960315TO.CAT|LATE|03/15/1996|18:30:00|A.TXT:123 B.DAT:456 ",
        "960315KW.CAT|HERE|03/15/1996|10:41:00|A.TXT:123 B.DAT:456 ",
        "960315HX.CAT|EARLY|03/15/1996|08:00:00|A.TXT:123 B.DAT:456 ",
    };
    // The same list has to come out in this process and in the helper, which shows that the files
    // alone carry everything needed.
    EXPECT_EQ(sample_catalog::list("C:\\CAT"), expected);
    std::string listed;
    for (const std::string& line : expected)
        listed += line + "\n";
    EXPECT_EQ(engine_test::runHelper({"list", dir}, &status), listed);
    EXPECT_EQ(status, 0);
}
