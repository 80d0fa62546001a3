// The information dialogs of the optical drive, opened as the Status and Maintenance commands
// open them and read field by field: drive, driver, constraints, caching, media and last error.
#include <gtest/gtest.h>

#include "platform/dos/clock.h"
#include "support/tool_run.h"
#include "tavikdvr.h"
#include "tests/tools/optical/optical_tools_fixture.h"
#include "tools/device_texts.h"
#include "tools/optical/media_info_dialogs.h"

namespace optical_tools {
namespace {

using InfoDialogs = OpticalTools;

// A non-zero answer counts as checked. An id that is not in the dialog also answers 0, so the
// checks for an unchecked box depend on the right id.
bool boxChecked(HWND dialog, int id) { return SendDlgItemMessage(dialog, id, 0x400, 0, 0) != 0; }

TEST_F(InfoDialogs, DriveInformation)
{
    AppTavikDrive worm('E');
    worm.getDeviceInfo(frame);
    const HWND d = shown("Drive Information");
    ASSERT_TRUE(d);
    char type[80];
    // The names keep the blanks that INQUIRY pads them with, 16 characters for the product and 8
    // for the vendor, so the expected texts must have them too. Peripheral type 4 is the
    // write-once device of the SCSI standard, and its text is fetched from the program's own table
    // rather than repeated here.
    const std::pair<int, std::string> fields[] = {
        {110, "0"}, {111, "2"}, {112, "0"}, {100, "TEST WORM       "}, {101, "TAVIK   "}, {102, "1.00"},
        {103, getPeripheralTypeText(4, type, sizeof type)}, {113, "ANSI X3.131-19xx (SCSI-2 DRAFT)"},
        {104, "262,144 bytes"}, {105, "3"},
    };
    for (const auto& [id, text] : fields)
        EXPECT_EQ(itemText(d, id), text) << id;
    EXPECT_FALSE(boxChecked(d, 107));
    EXPECT_FALSE(boxChecked(d, 108));
    EXPECT_FALSE(boxChecked(d, 106));
    EXPECT_TRUE(boxChecked(d, 109)) << "door locking";
}

TEST_F(InfoDialogs, DriverConstraintsAndCaching)
{
    // A driver with 32 data buffers on a cartridge of 2048-byte sectors.
    std::string error;
    // A cartridge with larger sectors than the fixture's 512 bytes, so that a size taken from a
    // fixed 512 would show up in the fields below.
    const std::string path = pc.pc().file("large.img");
    ASSERT_TRUE(scsibus::OpticalCartridge::create(path, scsibus::CartridgeClass::Rewritable, 512, 2048, error)) << error;
    auto cartridge = std::make_shared<scsibus::OpticalCartridge>();
    ASSERT_TRUE(cartridge->open(path, error)) << error;
    drivers::OpticalDriverIdentity identity;
    identity.id = 5;
    // The driver is added under a new letter, beside those of the fixture, and must be there
    // before the drive object for H is made.
    drivers::opticalSystem().addDriver('H', cartridge, identity);
    AppTavikDrive drive('H');

    drive.getDriverInfo(frame);
    HWND d = shown("General Drive Information");
    ASSERT_TRUE(d);
    for (const auto& [id, text] : {std::pair{100, "3.10A"}, {101, "DOS3"}, {111, "Enabled"}, {112, "Enabled"},
                                   {113, "Speed"}, {114, "Auto"}, {115, "Enabled"}})
        EXPECT_EQ(itemText(d, id), text) << id;

    drive.getConstraintInfo(frame);
    d = shown("TavikDRIVER Constraints");
    ASSERT_TRUE(d);
    // The byte sizes follow the cartridge's sector: 65,536 bytes are 32 sectors of 2,048.
    for (const auto& [id, text] : {std::pair{102, "990 milliseconds"}, {103, "64 writes"}, {104, "16 sectors"},
                                   {105, "30 seconds"}, {116, "2,048 bytes"}, {117, "2,048 bytes"}, {118, "4"},
                                   {119, "65,536 bytes"}})
        EXPECT_EQ(itemText(d, id), text) << id;

    drive.getCacheInfo(frame);
    d = shown("TavikDRIVER Caching Information");
    ASSERT_TRUE(d);
    // Two counts and their sizes go together: 32 buffers of 2,048 bytes make 65,536 bytes, and 8
    // make 16,384.
    for (const auto& [id, text] : {std::pair{106, "Normal"}, {107, "32"}, {109, "65,536 bytes"}, {108, "8"},
                                   {110, "16,384 bytes"}})
        EXPECT_EQ(itemText(d, id), text) << id;
    EXPECT_TRUE(boxChecked(d, 120));
    EXPECT_TRUE(boxChecked(d, 121));
}

TEST_F(InfoDialogs, MediaInformationByTheCartridgesFormat)
{
    AppTavikDrive rewritable('F');
    rewritable.getMediaInfo(frame, statusLine);
    HWND d = shown("Rewritable Media Information");
    ASSERT_TRUE(d);
    // The pair type is written out because the texts come partly from literals and partly from the
    // stamp functions. The figures fit one another: 2,048 bytes are four sectors of 512, and 512
    // sectors make 128 such groups. With no recorded format date, the stamps are those of an
    // all-zero date.
    for (const auto& [id, text] :
         {std::pair<int, std::string>{112, "REWRITABLE"}, {113, "None"}, {114, "512 bytes"}, {115, "512 bytes"},
          {116, "2,048 bytes"}, {101, "512"}, {102, "512"}, {103, "128"}, {119, "FAT12   "}, {118, "1"},
          {104, "NO NAME    "}, {106, stampDateText(0, 0, 0)}, {107, stampTimeText(0, 0, 0, 0)}})
        EXPECT_EQ(itemText(d, id), text) << id << ": no format of a date on this cartridge";
    EXPECT_TRUE(boxChecked(d, 100)) << "removable";

    AppTavikDrive worm('E');
    worm.getMediaInfo(frame, statusLine);
    d = shown("Worm Media Information");
    ASSERT_TRUE(d);
    EXPECT_EQ(itemText(d, 112), "WORM");
    EXPECT_EQ(itemText(d, 110), "0");
    EXPECT_EQ(itemText(d, 111), "0");
    // The size is the distance between the two sectors, (511 - 65) * 512 = 228,352, which is one
    // sector less than a count that includes both ends.
    EXPECT_EQ(itemText(d, 108), "228,352 bytes") << "a blank cartridge: from the first data sector, 65, to the last, 511";

    // The cartridge's first checkpoint dates its format, whenever the dialog is opened.
    IoctlErr err;
    // Kept before the mark is written, while the clock still shows the time the mark will carry.
    const dos::DateTime formatted = dos::clock().now();
    ASSERT_EQ(TavikDriver('E').ioctlWriteHistoryMark(4, 0, 0, 1, 0, err), eScsiSuccess);
    // Two days and ninety seconds later, the date and the time of day both differ from the mark's,
    // so a dialog showing the current time would fail on both fields.
    dos::clock().advance(2 * 86400 * 1000 + 90 * 1000);
    // The old window has the same title, and the search by title must find the new one.
    DestroyWindow(d);
    worm.getMediaInfo(frame, statusLine);
    d = shown("Worm Media Information");
    ASSERT_TRUE(d);
    EXPECT_EQ(itemText(d, 106), stampDateText(formatted.day, formatted.month, formatted.year));
    EXPECT_EQ(itemText(d, 107), stampTimeText(formatted.hour, formatted.minute, formatted.second, 0));
    EXPECT_EQ(itemText(d, 104), "") << "no boot sector, no label";

    // The drive object was made while the cartridge was in, so the missing cartridge has to be
    // noticed when the command runs.
    pc.target(2).eject();
    worm.getMediaInfo(frame, statusLine);
    EXPECT_EQ(status(), "The SCSI device is not ready.");
}

// The user changes the cartridge with the PC's tool from a process of its own while the
// program runs: the media information follows it.
TEST_F(InfoDialogs, MediaInformationFollowsACartridgeChangedWithThePcsTool)
{
    const std::string image = pc.pc().file("large.img");
    std::string error;
    ASSERT_TRUE(scsibus::OpticalCartridge::create(image, scsibus::CartridgeClass::Rewritable, 256, 2048, error)) << error;
    // The tool finds the test's PC through the TAVIK_PC variable, set for that one command.
    // TAVIKPC is joined to the neighbouring literals at compile time, so it has to be defined as a
    // string literal. The quotes around the paths keep a blank in them from splitting the
    // argument.
    const auto tavikpc = [this](const std::string& arguments) {
        const test_support::ToolRun r =
            test_support::runCommand("TAVIK_PC='" + pc.pc().profilePath() + "' " TAVIKPC " " + arguments);
        EXPECT_EQ(r.exitCode, 0) << arguments << ": " << r.output;
    };
    // One drive object serves the whole test. Made anew after each change, it could not show that
    // a running program follows the cartridge.
    AppTavikDrive rewritable('F');
    tavikpc("eject-cartridge 0:5");
    rewritable.getMediaInfo(frame, statusLine);
    EXPECT_EQ(status(), "The SCSI device is not ready.");
    EXPECT_FALSE(shown("Rewritable Media Information"));

    // Target 5 on bus 0 is the one that drive F serves.
    tavikpc("insert-cartridge 0:5 '" + image + "'");
    rewritable.getMediaInfo(frame, statusLine);
    const HWND d = shown("Rewritable Media Information");
    ASSERT_TRUE(d) << status();
    // The fixture's rewritable cartridge has 512 sectors of 512 bytes, so 2,048 and 256 can come
    // only from the inserted one.
    EXPECT_EQ(itemText(d, 114), "2,048 bytes");
    EXPECT_EQ(itemText(d, 101), "256");
}

TEST_F(InfoDialogs, LastErrorOfTheDriver)
{
    AppTavikDrive rewritable('F');
    rewritable.getLastError(frame);
    const HWND d = shown("Last Error Status");
    ASSERT_TRUE(d);
    // No request has failed yet, so the dialog shows status 00h with its own text for success
    // rather than an empty field.
    EXPECT_EQ(itemText(d, 103), "00h");
    EXPECT_EQ(itemText(d, 100), "Driver request successfully completed.");
    EXPECT_EQ(itemText(d, 108), "0") << "rewritable media count no write errors";
    EXPECT_EQ(itemText(d, 109), "0");
}

}  // namespace
}  // namespace optical_tools
