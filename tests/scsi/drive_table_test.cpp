// The tape drive table as both of its readers see it: the tape drive's record reader and the
// backup program's line reader, against one simulated drive.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "backup/engine/drive_table.h"
#include "scsi.h"
#include "support/sim_pc.h"
#include "support/temp_dos_drive.h"

namespace {

constexpr char kOneTape[] = R"([ASPI]
Manager = Test ASPI

[Adapter 0]
Name = RV-TEST
ScsiId = 7

[Target 0:2]
Kind = tape
Vendor = TAVIK
Product = SIM tape
Image = tape.tap
)";

// What the drive reports, upper-cased: "TAVIK   SIM TAPE        ".
constexpr char kDeviceText[] = "TAVIK   SIM tape        ";

struct TableCase {
    const char* what;
    std::string table;
    int32_t recordMask, recordType;  // the tape drive's reader
    int32_t lineMask, lineType;      // the backup program's reader
};

const TableCase kCases[] = {
    {"every drive matches 24 tildes", "7\"~~~~~~~~~~~~~~~~~~~~~~~~\" 12\n", 12, 7, 12, 7},
    {"vendor spelled out with its padding", "3\"TAVIK   ~~~~~~~~~~~~~~~~\"0\n", 0, 3, 0, 3},
    {"vendor without its padding shifts the product", "3\"TAVIKSIM TAPE~~~~~~~~~~~\"0\n", -1, 0, -1, 0},
    {"a pattern in lower case never matches", "3\"TAVIK   SIM tape        \"0\n", -1, 0, -1, 0},
    {"the earlier of two matches wins",
     "2\"TAVIK   SIM TAPE        \"130\n9\"~~~~~~~~~~~~~~~~~~~~~~~~\"0\n", 130, 2, 130, 2},
    {"a mask of -1 in the file is an unlisted drive", "4\"TAVIK   SIM TAPE        \"-1\n", -1, 4, -1, 4},
    {"CR LF line ends and a blank before the quote",
     "1\"OTHER   DRIVE           \"0\r\n5 \"TAVIK   SIM TAPE        \" 1026\r\n", 1026, 5, 1026, 5},
    {"a last line ending in a bare CR", "6\"TAVIK   SIM TAPE        \"8\r", 8, 6, 8, 6},
    {"a drive type without digits is 0", "x\"TAVIK   SIM TAPE        \"2\n", 2, 0, 2, 0},
    // The record reader carries a line without quotes into the next drive type; the line
    // reader skips the line.
    {"a line without quotes", "listed drives\n7\"TAVIK   SIM TAPE        \"3\n", 3, 0, 3, 7},
    {"digits on a line without quotes", "8\n\"TAVIK   SIM TAPE        \"3\n", 3, 8, 3, 0},
    // A pattern longer than 24 characters: the record reader takes the 24 and, with no quote
    // behind them, the drive type as mask; the line reader compares the first 24.
    {"a pattern longer than 24 characters", "4\"TAVIK   SIM TAPE        xx\"9\n", 4, 4, 9, 4},
    {"a pattern shorter than 24 characters", "4\"TAVIK   SIM TAPE\"9\n", -1, 0, -1, 0},
    {"an empty table", "", -1, 0, -1, 0},
};

TEST(DriveTable, BothReadersOnEveryCase)
{
    test_support::TempDosDrive c;
    test_support::SimPc pc(kOneTape, {{"tape.tap", 256 * 1024, 0x13}});
    for (const TableCase& t : kCases) {
        c.writeHostFile("tapedrv.dat", t.table);
        // The file is found whatever the case of its name.
        TapeDrive drive(0, 2, 0, nullptr, "C:\\TAPEDRV.DAT");
        EXPECT_EQ(drive.getDriveMask(), t.recordMask) << t.what;
        EXPECT_EQ(drive.getDriveType(), t.recordType) << t.what;
        int32_t mask = 0, type = 0;
        lookUpTapeDrive("C:\\TAPEDRV.DAT", kDeviceText, mask, type);
        EXPECT_EQ(mask, t.lineMask) << t.what;
        EXPECT_EQ(type, t.lineType) << t.what;
    }
}

TEST(DriveTable, NoTableListsNothing)
{
    test_support::TempDosDrive c;
    test_support::SimPc pc(kOneTape, {{"tape.tap", 256 * 1024, 0x13}});
    TapeDrive drive(0, 2, 0, nullptr, "C:\\NONE.DAT");
    EXPECT_EQ(drive.getDriveMask(), -1);
    EXPECT_EQ(drive.getDriveType(), 0);
    EXPECT_FALSE(drive.isValid());
    int32_t mask = 0, type = 7;
    lookUpTapeDrive("C:\\NONE.DAT", kDeviceText, mask, type);
    EXPECT_EQ(mask, -1);
    EXPECT_EQ(type, 0);
}

TEST(DriveTable, LineSplitsAtTheFirstTwoQuotes)
{
    DriveInfoRecord r;
    EXPECT_FALSE(parseDriveTableLine("12\"only one quote", r));
    ASSERT_TRUE(parseDriveTableLine("  12 \"AB\"CD\" 0x40", r));
    EXPECT_EQ(r.driveType, 12);
    EXPECT_EQ(r.pattern, "AB");
    EXPECT_EQ(r.capabilityMask, 0);  // "CD" stops the number at once
}

// The shipped table: a type and mask for each simulated drive model, every mask bit used, one
// drive of the vendor eject type, one with every command allowed, and one model left out.
TEST(DriveTable, ShippedTableCoversTheSimulatedDrives)
{
    const std::string shipped = std::string(TAVIK_SOURCE_DIR) + "/resources/TAPEDRV.DAT";
    test_support::TempDosDrive c;
    std::ifstream in(shipped, std::ios::binary);
    c.writeHostFile("TAPEDRV.DAT", std::string(std::istreambuf_iterator<char>(in), {}));
    const struct {
        const char* product;
        int32_t type, mask;
    } drives[] = {
        {"SIM TAPE        ", 1, 0},      {"SIM DAT         ", 2, 0x0008}, {"SIM QIC         ", 3, 0x0002},
        {"SIM DDS         ", 4, 0x0001}, {"SIM NOSEEK      ", 5, 0x0080}, {"SIM CARTRIDGE   ", 6, 0x0700},
        {"SIM EJECT       ", 10, 0},     {"SIM LOOSE       ", 0, -1},
    };
    int32_t seen = 0;
    for (const auto& d : drives) {
        int32_t mask = 0, type = 0;
        lookUpTapeDrive("C:\\TAPEDRV.DAT", (std::string("TAVIK   ") + d.product).c_str(), mask, type);
        EXPECT_EQ(type, d.type) << d.product;
        EXPECT_EQ(mask, d.mask) << d.product;
        if (mask != -1)
            seen |= mask;
    }
    EXPECT_EQ(seen, 0x078B);
}

}  // namespace
