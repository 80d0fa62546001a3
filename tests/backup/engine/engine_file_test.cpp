/*
 * Tests the engine's file classes on a temporary DOS drive. EngineFile reports DOS error numbers
 * and codes of its own, DataFile adds a write buffer and maps errors to engine codes, RecordFile
 * keeps a record length and a last position, and the logs write text lines. Many tests write
 * through these classes and then compare the bytes on the host. The fixture sets a virtual clock,
 * on which the expected unique names and log times depend.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "backup/engine/engine_file.h"
#include "backup/engine/engine_log.h"
#include "backup/engine/record_file.h"
#include "platform/dos/clock.h"
#include "platform/dos/dos_errno.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_find.h"
#include "platform/dos/dos_time.h"
#include "support/temp_dos_drive.h"
#include "support/virtual_clock.h"

namespace {

class EngineFileTest : public ::testing::Test {
protected:
    void SetUp() override { test_support::setVirtualClock(1996, 3, 15, 10, 41, 7); }
    void TearDown() override { dos::clock().followHost(); }
    test_support::TempDosDrive drive_;
};

}  // namespace

TEST(ErrnoToCode, ListedNumbersAndEverythingElse)
{
    const struct {
        int error;
        EngineErrorCode code;
    } cases[] = {{0, 0},    {2, 278},  {9, 17},  {13, 18},  {17, 19}, {22, 40},
                 {24, 41},  {28, 261}, {5, 273}, {27, 273}, {1, 273}, {-1, 273}};
    for (const auto& c : cases)
        EXPECT_EQ(errnoToCode(c.error), c.code) << c.error;
}

TEST_F(EngineFileTest, OpenModesAndTheirFailures)
{
    EngineFile file("c:\\data.bin");
    EXPECT_EQ(file.getName(), "C:\\DATA.BIN");
    // C:\DATA.BIN has 11 characters, so 12 bytes just hold it with its terminator; with a size of
    // 11 the call fails and empties the buffer.
    char full[12];
    EXPECT_TRUE(file.getFullName(full, sizeof full));
    EXPECT_STREQ(full, "C:\\DATA.BIN");
    EXPECT_FALSE(file.getFullName(full, 11)) << "refused, not cut";
    EXPECT_STREQ(full, "");
    EXPECT_EQ(file.getFileNamePart(), "DATA.BIN");
    EXPECT_EQ(file.getDirectoryPart(), "C:\\");
    // A refused name leaves the old one in place: the file created below is still DATA.BIN.
    EXPECT_EQ(file.setName("C:\\NOT A DOS NAME"), kEngineNameNotParsed);
    // Mode 0 needs an existing file, mode 1 creates one, and mode 2 further down opens the
    // existing file with its contents kept.
    EXPECT_EQ(file.open(0, 1), dos::eNoEnt);
    EXPECT_EQ(file.open(7, 1), kEngineUnknownMode);
    EXPECT_FALSE(file.isOpen());
    ASSERT_EQ(file.open(1, 1), 0);
    EXPECT_EQ(file.open(1, 1), kEngineAlreadyOpen);
    EXPECT_TRUE(file.isOpen());
    uint32_t n = 0;
    ASSERT_EQ(file.write("abcdef", 6, &n), 0);
    EXPECT_EQ(file.close(), 0);
    EngineFile again("C:\\DATA.BIN");
    EXPECT_EQ(again.open(1, 1), dos::eExist) << "mode 1 never opens an existing file";
    ASSERT_EQ(again.open(2, 1), 0);
    EngineFile other("C:\\DATA.BIN");
    EXPECT_EQ(other.open(2, 1), dos::eAcces) << "deny-write";
    char buffer[8] = {};
    // From offset 2 of the six bytes four are left: the short read succeeds with n = 4, and the
    // next read reports the end.
    ASSERT_EQ(again.seek(2, 0), 0);
    ASSERT_EQ(again.read(buffer, 8, &n), 0);
    EXPECT_EQ(n, 4u);
    EXPECT_STREQ(buffer, "cdef");
    EXPECT_EQ(again.read(buffer, 8, &n), kEngineEndOfFile);
    EXPECT_EQ(errnoToCode(again.read(buffer, 8, &n)), 278) << "the end of a file is always 278";
    uint32_t at = 0;
    ASSERT_EQ(again.tell(&at), 0);
    EXPECT_EQ(at, 6u);
    EXPECT_EQ(again.changeSize(3), 0);
    EXPECT_EQ(again.seek(-1, 0), dos::eInval);
    again.close();
    EXPECT_EQ(drive_.readHostFile("DATA.BIN"), "abc");
    EXPECT_TRUE(again.exists());
    EXPECT_EQ(again.remove(), 0);
    EXPECT_FALSE(again.exists());
}

TEST_F(EngineFileTest, DataFilesMapErrorsAndAShortWriteIsDiskFull)
{
    dos::MountOptions small;
    small.freeBytes = 10;
    // A: shares the host folder of the fixture's drive, so readHostFile sees what was written
    // through A:.
    ASSERT_TRUE(dos::drives().mount('A', drive_.dir().string(), dos::DriveKind::removable, "", small));
    DataFile file;
    EXPECT_EQ(file.openForReading("A:\\MISSING.DAT", 0), 278);
    ASSERT_EQ(file.openForWriting("A:\\FULL.DAT", 2), 0);
    uint32_t n = 0;
    // A data file's writes wait in its buffer: the disk is found full when they leave it.
    EXPECT_EQ(file.write("0123456789ABCDEF", 16, &n), 0);
    EXPECT_EQ(n, 16u);
    // The disk takes 10 of the 16 bytes, and those stay in the file after the failure.
    EXPECT_EQ(file.commit(), 261);
    EXPECT_EQ(drive_.readHostFile("FULL.DAT"), "0123456789");
    file.close();

    DataFile appended;
    ASSERT_EQ(appended.openForWriting("C:\\APPEND.DAT", 2), 0);
    appended.write("one", 3, &n);
    appended.close();
    ASSERT_EQ(appended.openByMode(1), 0);
    appended.write("two", 3, &n);
    appended.close();
    EXPECT_EQ(drive_.readHostFile("APPEND.DAT"), "onetwo");
    // This mode opens nothing and still returns 0, so a result of 0 does not prove that a file is
    // open.
    EXPECT_EQ(appended.openByMode(9), 0);
    EXPECT_FALSE(appended.isOpen());
}

// Catalogs and logs write unbuffered: every write that does not reach the disk fails at
// once, whatever count the stream kit reports, and so does a close that loses data.
TEST_F(EngineFileTest, EveryWriteAndCloseOnAFullDiskFails)
{
    dos::MountOptions small;
    small.freeBytes = 50;
    ASSERT_TRUE(dos::drives().mount('A', drive_.dir().string(), dos::DriveKind::removable, "", small));
    const char record[41] = "0123456789012345678901234567890123456789";
    RecordFile records("A:\\FULL.CAT");
    ASSERT_EQ(records.openOrCreate(), 0);
    uint32_t n = 0;
    // The first record uses 40 of the 50 free bytes, so the 10 left cannot hold another.
    EXPECT_EQ(records.writeFirst(record, 40, &n, 40), 0);
    EXPECT_EQ(records.append(record, &n), eDosDiskFull);
    EXPECT_EQ(records.append(record, &n), eDosDiskFull) << "and again, never taken for written";
    EXPECT_EQ(records.close(), 0);

    EngineLog log("A:\\FULL.LOG");
    ASSERT_EQ(log.open(4, 0), 0);
    // The log returns the DOS error number where RecordFile and DataFile return the engine's code.
    EXPECT_EQ(log.write("a line that does not fit on the disk", 1), dos::eNoSpc);
    log.close();

    small.freeBytes = 8;
    ASSERT_TRUE(dos::drives().mount('B', drive_.dir().string(), dos::DriveKind::removable, "", small));
    DataFile data;
    ASSERT_EQ(data.openForWriting("B:\\CUT.DAT", 2), 0);
    EXPECT_EQ(data.write("0123456789ABCDEF", 16, &n), 0);
    EXPECT_EQ(data.close(), eDosDiskFull) << "the buffer's data are lost at the close";
}

TEST_F(EngineFileTest, DateTimeAndAttributes)
{
    DataFile file;
    ASSERT_EQ(file.openForWriting("C:\\STAMPED.DAT", 2), 0);
    uint32_t n = 0;
    file.write("x", 1, &n);
    const uint16_t date = dos::packDate(1995, 6, 1);
    // The stamp is set before the close and must outlast it, although the byte written may still
    // be in the buffer.
    ASSERT_EQ(file.setDateTimeAttributes(0, date, 0x21), 0) << "midnight is a time like any other";
    file.close();
    dos::FindData found;
    ASSERT_EQ(dos::findFirst("C:\\STAMPED.DAT", 0, &found), 0u);
    EXPECT_EQ(found.date, date);
    EXPECT_EQ(found.time, 0);
    EXPECT_EQ(found.attrib, 0x21);

    DataFile closed("C:\\STAMPED.DAT");
    ASSERT_EQ(closed.setDateTimeAttributes(dos::packTime(8, 0, 0), 0, 0x20), 0);
    ASSERT_EQ(dos::findFirst("C:\\STAMPED.DAT", 0, &found), 0u);
    EXPECT_EQ(found.date, date) << "a zero date leaves date and time";
    EXPECT_EQ(found.time, 0);
    EXPECT_EQ(found.attrib, 0x20) << "but still sets the attributes";
    ASSERT_EQ(closed.setDateTimeAttributes(dos::packTime(8, 0, 0), dos::packDate(1996, 1, 2), 0x20), 0);
    ASSERT_EQ(dos::findFirst("C:\\STAMPED.DAT", 0, &found), 0u);
    EXPECT_EQ(found.time, dos::packTime(8, 0, 0));
    DataFile missing("C:\\NONE.DAT");
    // A zero date skips the stamp, not the file: a missing one is still an error.
    EXPECT_EQ(missing.setDateTimeAttributes(0, 0, 0x20), 216);
}

TEST_F(EngineFileTest, UniqueNamesFollowTheClock)
{
    ASSERT_EQ(dos::mkdir("C:\\CAT"), 0);
    std::string name;
    // 10:41 gives 10 * 30 + 20 = 320 = 11 * 27 + 23, and the 11th and 23rd letters are K and W.
    // The call makes no file, so createUnique gets the same name next.
    ASSERT_TRUE(makeUniqueName(&name, ".CAT", "C:\\CAT\\"));
    EXPECT_EQ(name, "C:\\CAT\\960315KW.CAT");
    RecordFile first;
    ASSERT_EQ(first.createUnique("C:\\CAT\\", ".CAT"), 0);
    EXPECT_EQ(first.getName(), "C:\\CAT\\960315KW.CAT");
    RecordFile second;
    // KW exists now, so the next candidate is taken: 321 = 11 * 27 + 24, and X is the 24th letter.
    ASSERT_EQ(second.createUnique("C:\\CAT\\", ".CAT"), 0);
    EXPECT_EQ(second.getName(), "C:\\CAT\\960315KX.CAT");
    first.close();
    second.close();

    test_support::setVirtualClock(2000, 3, 15, 0, 0, 0);
    ASSERT_TRUE(makeUniqueName(&name, ".CAT", "C:\\CAT\\"));
    // Midnight gives 0, and a zero is written as a digit, not a letter, hence the final 00.
    EXPECT_EQ(name, "C:\\CAT\\00031500.CAT") << "eight characters from 2000 on";
    test_support::setVirtualClock(1996, 3, 15, 23, 59, 0);
    ASSERT_TRUE(makeUniqueName(&name, ".CAT", nullptr));
    EXPECT_EQ(name, "960315ZQ.CAT") << "(23 * 30 + 29) mod 729 = 719 = 26 * 27 + 17";

    // Two characters of 27 values each make 729 names; the loop puts them all on the disk as empty
    // files.
    for (unsigned step = 0; step < kUniqueNameCandidates; ++step)
        drive_.writeHostFile(uniqueNameCandidate(".CAT", "", dos::packDate(1996, 3, 15), dos::packTime(23, 59, 0), step),
                             "");
    EXPECT_FALSE(makeUniqueName(&name, ".CAT", nullptr)) << "all 729 names of the day taken";
    RecordFile none;
    EXPECT_NE(none.createUnique(nullptr, ".CAT"), 0);
    EXPECT_EQ(drive_.readHostFile("960315ZQ.CAT"), "") << "no existing file touched";
}

TEST_F(EngineFileTest, RecordFilesRememberTheLastPosition)
{
    RecordFile file;
    ASSERT_EQ(file.openOrCreate("C:\\RECORDS.DAT"), 0);
    uint32_t n = 0;
    // The last argument sets the record length to 3, independent of the 4 header bytes, so the
    // records start at 4 and 7.
    ASSERT_EQ(file.writeFirst("HEAD", 4, &n, 3), 0);
    EXPECT_EQ(file.getRecordLength(), 3);
    EXPECT_EQ(file.getLastPosition(), 4u);
    ASSERT_EQ(file.append("ABC", &n), 0);
    ASSERT_EQ(file.append("DEF", &n), 0);
    EXPECT_EQ(file.getLastPosition(), 10u);
    EXPECT_EQ(file.seekTo(4), 4);
    char record[4] = {};
    ASSERT_EQ(file.readRecord(record, &n), 0);
    EXPECT_STREQ(record, "ABC");
    ASSERT_EQ(file.readRecord(record, &n), 0);
    EXPECT_EQ(file.seekTo(7), 7);
    // seekTo(7) also moved the remembered position, to 4 + 3, and readAtLast reads the second
    // record there.
    ASSERT_EQ(file.readAtLast(record, &n), 0);
    EXPECT_STREQ(record, "DEF");
    EXPECT_EQ(file.readRecord(record, &n), 278);
    // -1 asks for the end, 4 + 2 * 3 = 10, while -5 is refused with -1.
    EXPECT_EQ(file.seekTo(-1), 10);
    EXPECT_EQ(file.seekTo(-5), -1);
    file.close();
    RecordFile again;
    ASSERT_EQ(again.openOrCreate("C:\\RECORDS.DAT"), 0) << "an existing file is opened";
    ASSERT_EQ(again.readFirst(record, 3, &n, 0), 0);
    EXPECT_STREQ(record, "HEA");
}

TEST_F(EngineFileTest, LogsWriteLinesWithAndWithoutTimes)
{
    OperationLog log;
    ASSERT_EQ(log.setName("C:\\BACKUP.LOG"), 0);
    ASSERT_EQ(log.open(4, 0), 0);
    EXPECT_EQ(log.writeLine("Backup starting..."), 0);
    log.setTimeStamps(1);
    EXPECT_EQ(log.writeLine("Backup starting..."), 0);
    log.setTimeStamps(0);
    // Stamps this line although time stamps are off, and leaves that setting alone; a null text
    // gives an empty line.
    EXPECT_EQ(log.writeStampedLine(nullptr), 0);
    EXPECT_EQ(log.getTimeStamps(), 0);
    // The base class's write ends a line where the text does not: the first text gets no second
    // newline, "plain" gets its one.
    EXPECT_EQ(log.EngineLog::write("two\nlines\n", 1), 0);
    EXPECT_EQ(log.EngineLog::write("plain", 1), 0);
    log.close();
    EXPECT_EQ(drive_.readHostFile("BACKUP.LOG"),
              "Backup starting... \r\n10:41:07| Backup starting... \r\n10:41:07|  \r\ntwo\r\nlines\r\nplain\r\n");

    EngineLog reader("C:\\BACKUP.LOG");
    ASSERT_EQ(reader.open(0, 0), 0);
    char line[64];
    ASSERT_EQ(reader.readLine(line, sizeof line), 0);
    EXPECT_STREQ(line, "Backup starting... \n");
    // The log has six lines; one is read above and five here, so the next read meets the end.
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(reader.readLine(line, sizeof line), 0);
    EXPECT_EQ(reader.readLine(line, sizeof line), kEngineLogAtEnd);
}
