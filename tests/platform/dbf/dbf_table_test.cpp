/*
 * Checks the table class on its own, without an index: the exact bytes of a new file, what a
 * separate reader makes of it, updates that survive a reopen, and refusals that change nothing.
 * Each test creates a table on the temporary C: drive, fills records by appending a blank one and
 * assigning its fields, and then reads back through the table or from the host file. Host files
 * are read after the table is closed, and the fixture's fixed clock makes the date in the header
 * predictable.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "dbf_fixture.h"

using dbf::Status;
using dbf::Table;
using namespace dbf_test;

namespace {

// Returns the text at the full width of the field, trailing blanks included. It uses EXPECT
// because a function that returns a value cannot use ASSERT; after a failure the caller gets
// whatever the text holds.
std::string field(Table& t, const char* name)
{
    std::string text;
    EXPECT_EQ(t.getText(name, text), Status::ok) << t.error();
    return text;
}

// The string must not be longer than n: the subtraction is unsigned and would wrap to a huge
// length.
std::string padded(const std::string& s, size_t n) { return s + std::string(n - s.size(), ' '); }

TEST_F(DbfTest, CreatedFileHasTheDbaseThreeLayout)
{
    {
        Table t;
        ASSERT_EQ(t.create("C:\\DVINYRA.DBF", kDiscFields), Status::ok) << t.error();
        ASSERT_EQ(t.appendBlank(), Status::ok);
        // The lower-case name also shows that fields are found whatever the case.
        ASSERT_EQ(t.assignText("signature", hex8(0x1234ABCD)), Status::ok);
        ASSERT_EQ(t.assignNumber("TRACKS", 12), Status::ok);
        ASSERT_EQ(t.assignText("TOTAL", hex8(0x3A98)), Status::ok);
        ASSERT_EQ(t.assignText("ARTIST", "Artist Title"), Status::ok);
        ASSERT_EQ(t.assignText("DISK", "Disk Title"), Status::ok);
        ASSERT_EQ(t.close(), Status::ok);
    }
    std::string expected;
    expected += std::string("\x03\x5E\x05\x11", 4);             // version, 94-05-17
    // The explicit lengths matter: without them the string would end at the first zero byte.
    expected += std::string("\x01\x00\x00\x00", 4);             // one record
    expected += std::string("\xC1\x00\x64\x00", 4);             // header 193, record 100
    // Fills the 12 bytes so far up to the 32 of the fixed header.
    expected += std::string(20, '\0');
    // Appends one 32-byte descriptor to the expected bytes, so the calls must follow the field
    // order. Bytes not set stay zero, which ends the name and gives no decimals.
    auto descriptor = [&](const char* name, char type, char length) {
        std::string d(32, '\0');
        d.replace(0, std::string(name).size(), name);
        d[11] = type;
        d[16] = length;
        expected += d;
    };
    descriptor("SIGNATURE", 'C', 8);
    descriptor("TRACKS", 'N', 3);
    descriptor("TOTAL", 'C', 8);
    descriptor("ARTIST", 'C', 40);
    descriptor("DISK", 'C', 40);
    expected += '\x0D';
    // The leading blank is the delete flag. The number is set to the right in its three columns,
    // and the texts are filled with blanks on the right: 1 + 8 + 3 + 8 + 40 + 40 = 100.
    expected += " 1234ABCD 12    3A98" + padded("Artist Title", 40) + padded("Disk Title", 40);
    expected += '\x1A';
    EXPECT_EQ(drive.readHostFile("DVINYRA.DBF"), expected);
}

// Another reader of the format, with nothing of ours in it.
TEST_F(DbfTest, AnIndependentReaderSeesTheRecords)
{
    if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "no python3";
    {
        Table t;
        ASSERT_EQ(t.create("C:\\TVINYRA.DBF", kTrackFields), Status::ok);
        for (int n = 1; n <= 3; ++n) {
            ASSERT_EQ(t.appendBlank(), Status::ok);
            ASSERT_EQ(t.assignText("KEY", hex8(0xBEEF)), Status::ok);
            ASSERT_EQ(t.assignNumber("TRACK", n), Status::ok);
            ASSERT_EQ(t.assignText("NAME", "Song " + std::to_string(n)), Status::ok);
        }
        ASSERT_EQ(t.close(), Status::ok);
    }
    // The script finds the fields from the header alone: descriptors run from 32 in steps of 32 up
    // to the terminator at header length - 1, and each record's fields start after its delete
    // flag.
    const std::string script =
        "import struct,sys\n"
        "b=open(sys.argv[1],'rb').read()\n"
        "v,yy,mm,dd,n,hl,rl=struct.unpack('<BBBBIHH',b[:12])\n"
        "fs=[]\n"
        "for i in range(32,hl-1,32):\n"
        "  d=b[i:i+32]\n"
        "  fs.append((d[:11].split(b'\\0')[0].decode(),chr(d[11]),d[16]))\n"
        "out=[]\n"
        "for r in range(n):\n"
        "  rec=b[hl+r*rl:hl+(r+1)*rl];o=1;row={}\n"
        "  for name,t,l in fs:\n"
        "    row[name]=rec[o:o+l].decode().strip();o+=l\n"
        "  out.append(row['KEY']+'/'+row['TRACK']+'/'+row['NAME'])\n"
        "print(v,1900+yy,mm,dd,n,len(fs),b[hl-1],b[hl+n*rl],';'.join(out))\n";
    const std::string scriptPath = drive.host("read.py");
    drive.writeHostFile("read.py", script);
    FILE* p = popen(("/usr/bin/python3 " + scriptPath + " " + drive.host("TVINYRA.DBF")).c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[512] = {};
    // A script that fails prints nothing on standard output, so the missing line fails the test
    // here.
    ASSERT_NE(fgets(line, sizeof line, p), nullptr);
    pclose(p);
    // Version 3, the date, 3 records, 6 fields, the terminator 13 and the end marker 26, then the
    // records with their blanks stripped.
    EXPECT_STREQ(line, "3 1994 5 17 3 6 13 26 BEEF/1/Song 1;BEEF/2/Song 2;BEEF/3/Song 3\n");
}

TEST_F(DbfTest, RecordsSurviveUpdatesAndAFreshOpen)
{
    {
        Table t;
        ASSERT_EQ(t.create("C:\\TVINYRA.DBF", kTrackFields), Status::ok);
        for (int n = 1; n <= 4; ++n) {
            ASSERT_EQ(t.appendBlank(), Status::ok);
            EXPECT_EQ(t.recNo(), static_cast<uint32_t>(n));
            ASSERT_EQ(t.assignText("KEY", hex8(0xC0FFEE)), Status::ok);
            ASSERT_EQ(t.assignNumber("TRACK", n), Status::ok);
            // Stored as text in a three-column field; the reading loop below takes it as the
            // number 2.
            ASSERT_EQ(t.assignText("MODE", " 2"), Status::ok);
            ASSERT_EQ(t.assignText("NAME", "Track 0" + std::to_string(n)), Status::ok);
        }
        ASSERT_EQ(t.go(2), Status::ok);
        ASSERT_EQ(t.assignText("MODE", "18"), Status::ok);
        ASSERT_EQ(t.assignText("NAME", "Renamed"), Status::ok);
        ASSERT_EQ(t.go(1), Status::ok);   // moving away writes record 2
        EXPECT_EQ(field(t, "NAME"), padded("Track 01", 40));
        ASSERT_EQ(t.close(), Status::ok);
    }
    // A new registry on the same directory, and a table that knows nothing of the first.
    dos::resetDrives();
    ASSERT_TRUE(dos::drives().mount('C', drive.dir().string(), dos::DriveKind::fixed));
    Table t;
    ASSERT_EQ(t.open("c:\\tvinyra.dbf"), Status::ok) << t.error();
    ASSERT_EQ(t.recordCount(), 4u);
    ASSERT_EQ(t.fields().size(), 6u);
    // A fresh open stands on the first record without a call to top.
    EXPECT_EQ(t.recNo(), 1u);
    std::vector<std::string> seen;
    // No index is open, so the order is that of the record numbers.
    for (Status s = t.top(); s == Status::ok; s = t.skip()) {
        double track = 0, mode = 0;
        ASSERT_EQ(t.getNumber("TRACK", track), Status::ok);
        ASSERT_EQ(t.getNumber("MODE", mode), Status::ok);
        seen.push_back(std::to_string(static_cast<int>(track)) + ":" + std::to_string(static_cast<int>(mode)) + ":" +
                       field(t, "NAME").substr(0, 8));
    }
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(seen, (std::vector<std::string>{"1:2:Track 01", "2:18:Renamed ", "3:2:Track 03", "4:2:Track 04"}));
    ASSERT_EQ(t.bottom(), Status::ok);
    EXPECT_EQ(t.recNo(), 4u);
    EXPECT_EQ(t.skip(-1), Status::ok);
    EXPECT_EQ(t.recNo(), 3u);
    EXPECT_FALSE(t.deleted());
}

TEST_F(DbfTest, ValuesThatDoNotFitAreRefusedAndChangeNothing)
{
    Table t;
    ASSERT_EQ(t.create("C:\\DVINYRA.DBF", kDiscFields), Status::ok);
    ASSERT_EQ(t.appendBlank(), Status::ok);
    ASSERT_EQ(t.assignText("DISK", "Kept"), Status::ok);
    ASSERT_EQ(t.assignNumber("TRACKS", 99), Status::ok);
    // An empty text selects assignNumber with the number; otherwise assignText gets the text.
    struct Case {
        const char* field;
        std::string text;
        double number;
        Status expected;
    } cases[] = {
        {"DISK", std::string(41, 'x'), 0, Status::badValue},
        {"TRACKS", "", 1000, Status::badValue},
        {"TRACKS", "", -100, Status::badValue},
        {"TRACKS", "12x", 0, Status::badValue},
        {"TRACKS", "0x1", 0, Status::badValue},
        {"TRACKS", "inf", 0, Status::badValue},
        {"TRACKS", "1234", 0, Status::badValue},
        {"NOSUCH", "a", 0, Status::badField},
    };
    // 1000 and -100 both need four columns where there are three. The texts 0x1 and inf do fit,
    // and a C number parser would accept them, so the width check alone is not enough.
    for (const Case& c : cases) {
        const Status s = c.text.empty() ? t.assignNumber(c.field, c.number) : t.assignText(c.field, c.text);
        EXPECT_EQ(s, c.expected) << c.field << " " << c.text << " " << c.number;
        EXPECT_NE(t.error().find("DVINYRA.DBF"), std::string::npos) << t.error();
    }
    EXPECT_EQ(field(t, "DISK"), padded("Kept", 40));
    EXPECT_EQ(field(t, "TRACKS"), " 99");
    std::string ignored;
    EXPECT_EQ(t.getText("NOSUCH", ignored), Status::badField);
    // A refused move leaves the current record where it was.
    EXPECT_EQ(t.go(2), Status::badRecord);
    EXPECT_EQ(t.recNo(), 1u);
}

TEST_F(DbfTest, CreateRefusesBadFieldListsAndExistingFiles)
{
    // Each list breaks one rule. TOOLONGNAME has 11 letters, which leaves no room for a closing
    // zero in the 11 name bytes of a descriptor, and a width of 3 with 2 decimals leaves no digit
    // before the point.
    const std::vector<std::vector<dbf::FieldSpec>> bad = {
        {},
        {{"lower", 'C', 8, 0}},
        {{"TOOLONGNAME", 'C', 8, 0}},
        {{"A", 'C', 0, 0}},
        {{"A", 'N', 20, 0}},
        {{"A", 'N', 3, 2}},
        {{"A", 'D', 6, 0}},
        {{"A", 'M', 10, 0}},
        {{"A", 'C', 8, 0}, {"A", 'C', 8, 0}},
    };
    for (const auto& fields : bad) {
        Table t;
        EXPECT_EQ(t.create("C:\\BAD.DBF", fields), Status::badField) << (fields.empty() ? "" : fields[0].name);
        EXPECT_FALSE(t.error().empty());
    }
    // The field list has to be checked before the file is made, or an empty one would be left
    // behind.
    EXPECT_FALSE(std::filesystem::exists(drive.host("BAD.DBF")));

    drive.writeHostFile("DVINYRA.DBF", "precious");
    Table t;
    EXPECT_EQ(t.create("C:\\DVINYRA.DBF", kDiscFields), Status::createFailed);
    EXPECT_EQ(drive.readHostFile("DVINYRA.DBF"), "precious");
    EXPECT_EQ(t.open("C:\\MISSING.DBF"), Status::openFailed);
    EXPECT_EQ(t.appendBlank(), Status::notOpen);
}

// An append the disk has no room for leaves the count as it was, on disk and in memory.
TEST_F(DbfTest, AFailedAppendLeavesTheFileConsistent)
{
    Table t;
    ASSERT_EQ(t.create("C:\\DVINYRA.DBF", kDiscFields), Status::ok);
    ASSERT_EQ(t.appendBlank(), Status::ok);
    ASSERT_EQ(t.assignText("DISK", "First"), Status::ok);
    ASSERT_EQ(t.flush(), Status::ok);
    // Less than one 100-byte record, so the append cannot fit.
    dos::drives().byLetter('C')->freeBytes = 50;
    EXPECT_EQ(t.appendBlank(), Status::writeFailed);
    EXPECT_NE(t.error().find("append"), std::string::npos);
    EXPECT_EQ(t.recordCount(), 1u);
    // Closing must succeed with the disk still full: the failed append may leave nothing waiting
    // to be written.
    ASSERT_EQ(t.close(), Status::ok);
    dos::drives().byLetter('C')->freeBytes.reset();

    // Opening checks the count against the file's length, so a half-made append would show here.
    ASSERT_EQ(t.open("C:\\DVINYRA.DBF"), Status::ok) << t.error();
    EXPECT_EQ(t.recordCount(), 1u);
    EXPECT_EQ(field(t, "DISK"), padded("First", 40));
    ASSERT_EQ(t.appendBlank(), Status::ok);
    EXPECT_EQ(t.recNo(), 2u);
}

}  // namespace
