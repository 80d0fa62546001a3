// The log file and its blocks: the framed titles, copied files cut to the log's width, the
// device, inquiry, host and preference blocks, the configuration files by DOS version.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "aspisrb.h"
#include "platform/dlls/panora/panora.h"
#include "platform/dos/dos_version.h"
#include "platform/win/system.h"
#include "scsicdb.h"
#include "tools/app_device.h"
#include "tools/app_state.h"
#include "tools/log_file.h"
#include "tools/log_writers.h"
#include "tools/system_helpers.h"
#include "tools_fixture.h"

namespace {

using tools_test::ToolsFixture;

// Checks the log class and the functions that write blocks into it, without starting the program.
// The fixture opens C:\TEST.LOG on the simulated PC, a test calls writers on it, and written()
// commits the log and reads the file back as lines. The file grows during a test, so line numbers
// count from its start and a second block stands after the first. Some writers also take their
// data from shared state, such as the current device, the DOS version and the settings path, which
// a test sets before calling them.
const std::string kRule(80, '=');

struct LogFile : ToolsFixture {
    Log log;
    void SetUp() override
    {
        // Given in small letters on purpose: the full name comes back in capitals.
        ASSERT_EQ(0, log.setName("c:\\test.log"));
        ASSERT_EQ(0, log.open(4, 0));
    }
    std::vector<std::string> written()
    {
        // Commits before reading so that lines still held by the open log are in the file. The log
        // stays open, and a test may write more and call this again.
        log.commit();
        return lines("TEST.LOG");
    }
    // The lines of the written log from the first that equals `first`.
    std::vector<std::string> from(const std::string& first)
    {
        // Gives an empty list when no line is equal to the one asked for, so a caller checks the
        // size before it indexes.
        std::vector<std::string> all = written();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i] == first) return std::vector<std::string>(all.begin() + static_cast<long>(i), all.end());
        return {};
    }
};

// A host adapter entry as the device kinds make it: no device object, the host icon.
struct HostEntry : AppDevice {
    HostEntry() { iconId = eIconHostAdapter; }
    char* getScsiVendorId(char* buffer) override { return strcpy(buffer, "Test ASPI"); }
    char* getScsiProductId(char* buffer) override { return strcpy(buffer, "RV-TEST"); }
    // The device block prints this type as "Processor device (0x03)", and the id below as part of
    // the SCSI address.
    uint8_t getScsiDeviceType() override { return 3; }
    uint8_t getScsiId() override { return 7; }
};

TEST_F(LogFile, FullNameOpenModesAndAppending)
{
    EXPECT_STREQ("C:\\TEST.LOG", log.fullName());
    // The fixture has already opened the log, and opening it again is refused with -2.
    EXPECT_EQ(-2, log.open(4, 0));
    EXPECT_EQ(0, log.writeln("first", 1));
    // A text that already ends in a newline gets no second one: both calls give one line ending in
    // CR and LF.
    EXPECT_EQ(0, log.writeln("second\n", 1));
    EXPECT_EQ(0, log.close());
    EXPECT_EQ("first\r\nsecond\r\n", readFile("TEST.LOG"));
    EXPECT_EQ(19, log.open(5, 0));
    EXPECT_NE(0, log.open(1, 0));   // create-new refuses an existing file
    // The refused openings leave the log closed, and mode 3 can then open the same file and add to
    // its end.
    EXPECT_FALSE(log.isValid());
    ASSERT_EQ(0, log.open(3, 0));
    log.writeln("third", 1);
    log.close();
    EXPECT_EQ("first\r\nsecond\r\nthird\r\n", readFile("TEST.LOG"));
    // A name that is too long is refused with 2, and the name set before stays in force.
    EXPECT_EQ(2, log.setName(std::string(200, 'A').c_str()));
    EXPECT_STREQ("C:\\TEST.LOG", log.fullName());
}

// The writers are called with the log closed, and the file that the fixture created must stay
// empty.
TEST_F(LogFile, WritersWriteNothingWhileClosed)
{
    log.close();
    writeLogTitle(log, " Closed ");
    writeStringToLog(log, "line");
    HostEntry host;
    writeDeviceInfoToLog(log, &host);
    writeSystemInfoToLog(log);
    EXPECT_EQ("", readFile("TEST.LOG"));
}

TEST_F(LogFile, TitleStandsBetweenTwoRules)
{
    writeLogTitle(log, " Device Inquiry ");
    const std::vector<std::string> l = written();
    ASSERT_EQ(3u, l.size());
    EXPECT_EQ(kRule, l[0]);
    // The title is centred in 80 columns: its 16 characters leave 64, so 32 signs go on each side.
    EXPECT_EQ(std::string(32, '=') + " Device Inquiry " + std::string(32, '='), l[1]);
    EXPECT_EQ(kRule, l[2]);
    writeLogTitle(log, " Odd ");
    // With 5 characters 75 signs are left, and the odd one goes to the right: 37 and 38. Index 4
    // is the middle line of the second title, after the three lines of the first and a rule.
    EXPECT_EQ(std::string(37, '=') + " Odd " + std::string(38, '='), written()[4]);
}

TEST_F(LogFile, CopiedFileLinesAreCutAt79Columns)
{
    // The line of 100 characters must come out as 79 and 21, with nothing lost. The last line has
    // no line end, to show that it is still copied.
    writeFile("WINDOWS/WIN.INI", "[windows]\r\n" + std::string(100, 'x') + "\r\nlast");
    writeWinIniToLog(log);
    const std::vector<std::string> l = from(kRule);
    ASSERT_GE(l.size(), 9u);
    EXPECT_EQ(std::string(30, '=') + " C:\\WINDOWS\\WIN.INI " + std::string(30, '='), l[1]);
    EXPECT_EQ("", l[3]);
    EXPECT_EQ("[windows]", l[4]);
    EXPECT_EQ(std::string(79, 'x'), l[5]);
    EXPECT_EQ(std::string(21, 'x'), l[6]);
    EXPECT_EQ("last", l[7]);
    EXPECT_EQ("", l[8]);
}

TEST_F(LogFile, WindowsDirectoryAtARootGetsNoSecondBackslash)
{
    // A root directory already ends in a backslash, unlike C:\WINDOWS, so joining the file name
    // must not add another.
    win::system().windowsDirectory = "C:\\";
    writeFile("SYSTEM.INI", "[boot]\r\n");
    writeSystemIniToLog(log);
    const std::vector<std::string> l = written();
    ASSERT_GE(l.size(), 2u);
    EXPECT_NE(std::string::npos, l[1].find(" C:\\SYSTEM.INI "));
}

TEST_F(LogFile, AMissingFileAddsNothing)
{
    writeWinIniToLog(log);
    // Kept in a std::string so that data() can hand over a writable buffer.
    std::string path = "C:\\NOSUCH.TXT";
    writeFileToLog(log, path.data());
    EXPECT_EQ("", readFile("TEST.LOG"));
}

TEST_F(LogFile, ConfigurationFilesOfTheBootDriveOnlyFromDos4)
{
    writeFile("CONFIG.SYS", "FILES=30\r\n");
    writeFile("AUTOEXEC.BAT", "PATH C:\\\r\n");
    // Drives count from 1 for A, so 3 is C, the drive named in the titles below.
    EXPECT_EQ(3, getBootDrive());
    writeConfigSysToLog(log);
    writeAutoexecBatToLog(log);
    std::vector<std::string> l = written();
    ASSERT_GE(l.size(), 10u);
    EXPECT_NE(std::string::npos, l[1].find(" C:\\CONFIG.SYS "));
    EXPECT_EQ("FILES=30", l[4]);
    // From here the system reports DOS 3.30. The boot drive becomes -1, and the same two writers
    // must leave the line count as it was.
    dos::setSystemVersions({3, 30, 3, 10});
    EXPECT_EQ(-1, getBootDrive());
    writeConfigSysToLog(log);
    writeAutoexecBatToLog(log);
    EXPECT_EQ(l.size(), written().size());
}

// A device and an adapter share the block's layout, but the adapter has a SCSI Manager line in
// place of the logical and vendor names. A block begins and ends with an empty line, so two empty
// lines stand between them.
TEST_F(LogFile, DeviceBlockOfADeviceAndOfAHostAdapter)
{
    AppDevice disk(0, 0, 0);
    writeDeviceInfoToLog(log, &disk);
    HostEntry host;
    writeDeviceInfoToLog(log, &host);
    const std::vector<std::string> expected = {
        "",
        "SCSI address: ASPI host 0, SCSI id 0, SCSI lun 0",
        "Logical name: Drive C",
        "Vendor name: TAVIK   ",
        "Product name: TEST DISK       ",
        "Device type: Direct access device (0x00)",
        "",
        "",
        "SCSI address: ASPI host 0, SCSI id 7, SCSI lun 0",
        "SCSI Manager: Test ASPI",
        "Product name: RV-TEST",
        "Device type: Processor device (0x03)",
        "",
    };
    EXPECT_EQ(expected, written());
}

TEST_F(LogFile, InquiryBlockHasBoxesOnlyForScsi2Data)
{
    ScsiInquiryData data;
    const char* id = "TAVIK   WORM DRIVE      1.00";
    // Fills the inquiry data from byte 8 on: 8 bytes of vendor, 16 of product and 4 of revision
    // make the 28.
    for (uint32_t i = 0; i < 28; ++i) data.setByte(8 + i, static_cast<uint8_t>(id[i]));
    data.setByte(0, 0x04);
    data.setByte(1, 0x80);
    data.setByte(2, 0x01);
    data.setByte(3, 0x01);
    // Sets the bits for synchronous transfer (0x10) and command queuing (0x02). The first block
    // must not show them, because the data still claims SCSI-1.
    data.setByte(7, 0x12);
    writeInquiryToLog(log, data);
    const std::vector<std::string> scsi1 = {
        "",
        "Peripheral device type: Write-once device (0x04)",
        "ANSI version: ANSI X3.131-1986 (SCSI-1)",
        "Product id: WORM DRIVE      ",
        "Vendor id: TAVIK   ",
        "Revision level: 1.00",
        "",
    };
    EXPECT_EQ(scsi1, written());
    // 0x4A is 01 001 010 in bits: ISO version 1, ECMA version 1 and ANSI version 2.
    data.setByte(2, 0x4A);   // ECMA bits and an ISO version, ANSI 2
    data.setByte(3, 0x02);
    writeInquiryToLog(log, data);
    const std::vector<std::string> l = written();
    ASSERT_EQ(scsi1.size() * 2 + 6, l.size());
    EXPECT_EQ("ANSI version: ANSI X3.131-19xx (SCSI-2 DRAFT)", l[9]);
    EXPECT_EQ("[X] removable media     [X] synchronous transfer", l[14]);
    EXPECT_EQ("[ ] relative addressing [ ] linked commands", l[15]);
    EXPECT_EQ("[ ] wide bus (32 bit)   [X] command queuing", l[16]);
    EXPECT_EQ("[ ] wide bus (16 bit)   [ ] soft reset alternative", l[17]);
    EXPECT_EQ("[X] ECMA-111            [X] ISO IS 9216", l[18]);
    EXPECT_EQ("", l[19]);
}

TEST_F(LogFile, HostInquiryBlock)
{
    AspiHostInquirySrb srb(0);
    // Exists for the rest of the test while the request goes through the class's static _scsiMgr.
    const AspiManager manager;
    // Fills the block with the adapter's answer, which the writer then only has to print.
    AspiManager::_scsiMgr->aspiRequest(srb);
    writeHostInquiryToLog(log, srb);
    const std::vector<std::string> expected = {"Number of hosts: 2", "Host adapter id: 7",
                                               "Host adapter name: RV-TEST", "Aspi manager name: Test ASPI", ""};
    EXPECT_EQ(expected, written());
}

TEST_F(LogFile, PreferenceBlocks)
{
    ScsiStruct prefs;
    // The preferences are set as raw bytes, so the test also fixes the offsets that the writers
    // read: the directory at 4, the log name at 154 and the format choices from 240 on.
    uint8_t* b = prefs.data();
    b[0] = 1;                                   // mode: advanced
    strcpy(reinterpret_cast<char*>(b + 4), "C:\\LOGS");
    strcpy(reinterpret_cast<char*>(b + 154), "PROBIX.LOG");
    b[240] = 1;                                 // DOS format
    b[242] = 2;
    b[244] = 1;                                 // 128 KB
    b[250] = 1;
    writeAppPreferencesToLog(log, &prefs);
    // 0x0005 has bits 0 and 2 set, which tick the first and third tests. A loop count of 0 reads
    // as looping continuously.
    writeDiagsPreferencesToLog(log, 0x0005, 0);
    writeFormatPreferencesToLog(log, &prefs);
    writeHistoryPreferencesToLog(log, 0x0041);
    const std::vector<std::string> l = written();
    const std::vector<std::string> app = {"Mode: Advanced", "Default log directory: C:\\LOGS",
                                          "Default log name: PROBIX.LOG", "Use long erase for tapes: NO",
                                          "Scan SCSI ids and luns: YES"};
    EXPECT_EQ(app, std::vector<std::string>(l.begin() + 4, l.begin() + 9));
    const std::vector<std::string> diags = {"[X]Internal diagnostic test", "[ ]Capacity test", "[X]Seek test",
                                            "[ ]Read test", "Loop continuously: YES", "Default number of loops: 0"};
    EXPECT_EQ(diags, std::vector<std::string>(l.begin() + 14, l.begin() + 20));
    const std::vector<std::string> format = {"Default cartridge format: DOS", "Default number of fats: 2",
                                             "Default fat size: 128 KB", "Zero cartridge: NO"};
    EXPECT_EQ(format, std::vector<std::string>(l.begin() + 25, l.begin() + 29));
    EXPECT_EQ("[X] BLANK  ", l[34]);
    EXPECT_EQ("[ ] TIMER  ", l[35]);
    EXPECT_EQ("[X] REPAIR ", l[40]);
    // Each text getter has its own copy, and a text that fills its field ends with it.
    EXPECT_EQ(prefs.getLogDirectory() + "\\" + prefs.getLogName(), "C:\\LOGS\\PROBIX.LOG");
    // Fills the directory field right up to the log name, 4 + 150 = 154, leaving no zero between
    // them. The getter must stop at the field's end and not run on into the name.
    std::memset(b + 4, 'D', 150);
    EXPECT_EQ(prefs.getLogDirectory(), std::string(150, 'D'));
    EXPECT_EQ(prefs.getLogName(), "PROBIX.LOG");
}

TEST_F(LogFile, HeaderSystemInformationAndTheSettingsFile)
{
    panora::setSettingsFilePath("C:\\TVKSCSI.INI");
    writeFile("TVKSCSI.INI", "[UNI Drivers]\r\n");
    AppDevice disk(0, 0, 0);
    // The header describes the device this global points to. It is cleared again below, because
    // disk lives no longer than the test.
    currentDevice = &disk;
    writeLogHeader(log);
    writeTavikScsiIniToLog(log);
    writeSystemInfoToLog(log);
    currentDevice = nullptr;
    // Drops the settings path set above, which would otherwise stay in the library's own state.
    panora::reset();
    const std::vector<std::string> l = written();
    ASSERT_GE(l.size(), 30u);
    EXPECT_EQ(kRule, l[0]);
    EXPECT_EQ(std::string(21, '=') + " TavikSCSI Tools for Windows Log File " + std::string(21, '='), l[1]);
    EXPECT_EQ(80u, l[2].size());
    EXPECT_NE(std::string::npos, l[2].find("1994"));
    EXPECT_EQ(kRule, l[3]);
    EXPECT_EQ("", l[4]);
    EXPECT_NE(std::string::npos, l[6].find(" Current Device "));
    EXPECT_EQ("Logical name: Drive C", l[10]);
    EXPECT_NE(std::string::npos, l[16].find(" C:\\TVKSCSI.INI "));
    EXPECT_EQ("[UNI Drivers]", l[19]);
    // Looked up by its title line because its position depends on the length of the blocks before
    // it. Its text follows the rule at once, without the empty line that copied files have there.
    const std::vector<std::string> info = from(std::string(30, '=') + " System Information " + std::string(30, '='));
    const std::vector<std::string> expected = {
        std::string(30, '=') + " System Information " + std::string(30, '='),
        kRule,
        "Windows directory: C:\\WINDOWS",
        "Windows system directory: C:\\WINDOWS\\SYSTEM",
        "Windows version: Microsoft Windows version 3.10",
        "DOS version: DOS version 6.22",
        "Windows mode: 386 enhanced mode",
        "",
    };
    EXPECT_EQ(expected, info);
}

}  // namespace
