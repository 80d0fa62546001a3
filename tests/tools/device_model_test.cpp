// The device list entry on the simulated bus: its kind's icon, the BIOS names, the INQUIRY
// texts, the log items of its menu and the self test with its retries.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/scsibus/bus.h"
#include "tools/app_device.h"
#include "tools/app_state.h"
#include "tools/app_strings.h"
#include "tools_fixture.h"
#include "uikit/status_line.h"

namespace {

using tools_test::ToolsFixture;

struct DeviceModel : ToolsFixture {};

// Each row is one address with what its entry must report. The vendor and product texts keep the
// blanks that pad the INQUIRY fields to 8 and 16 characters. The column `fixed` holds what
// queryRemovableMedia() returns: 1 for the hard disks and the processor, 0 for the removable
// units. The third disk counts as a BIOS drive but has no drive name, so its product text stands
// in. Nothing answers at 0:5, which gives empty texts and icon 12010.
TEST_F(DeviceModel, KindIconAndBiosNameByAddress)
{
    const struct {
        uint8_t host, id, lun;
        uint16_t icon;
        uint16_t fixed;
        uint16_t bios;
        const char* name;
        const char* vendor;
        const char* product;
    } cases[] = {
        {0, 0, 0, 12012, 1, 1, "Drive C", "TAVIK   ", "TEST DISK       "},
        {0, 1, 0, 12012, 1, 1, "Drive D", "TAVIK   ", "SECOND DISK     "},
        {0, 2, 0, 12012, 1, 1, "THIRD DISK      ", "TAVIK   ", "THIRD DISK      "},
        {0, 3, 0, 12003, 1, 0, "TEST PROCESSOR  ", "TAVIK   ", "TEST PROCESSOR  "},
        {0, 4, 0, 12007, 0, 0, "REMOVABLE       ", "TAVIK   ", "REMOVABLE       "},
        {1, 2, 1, 12006, 0, 0, "FLATBED         ", "ACME    ", "FLATBED         "},
        {0, 5, 0, 12010, 0, 0, "", "", ""},
    };
    for (const auto& c : cases) {
        AppDevice device(c.host, c.id, c.lun);
        char text[eAppTextSize];
        EXPECT_EQ(c.icon, device.getIconId()) << int(c.id);
        EXPECT_EQ(eMenuGeneric, device.getMenuId());
        EXPECT_EQ(c.fixed, device.queryRemovableMedia()) << int(c.id);
        EXPECT_EQ(c.bios, device.isBiosSupported()) << int(c.id);
        EXPECT_EQ(0, device.isTavikDriverSupported());
        EXPECT_STREQ(c.name, device.getScsiDeviceName(text)) << int(c.id);
        EXPECT_STREQ(c.vendor, device.getScsiVendorId(text)) << int(c.id);
        EXPECT_STREQ(c.product, device.getScsiProductId(text)) << int(c.id);
        EXPECT_EQ(c.host, device.getAspiHostAdapterNumber());
        EXPECT_EQ(c.id, device.getScsiId());
        EXPECT_EQ(c.lun, device.getScsiLun());
    }
    // Either value is accepted for an empty address; 31 (1Fh) is the INQUIRY type for an unknown
    // or missing device.
    AppDevice absent(0, 5, 0);
    EXPECT_TRUE(absent.getScsiDeviceType() == 31 || absent.getScsiDeviceType() == 255);
}

// The icon depends on the type passed in and, for type 0, also on the device itself: the removable
// unit at 0:4 gets 12007, the same as type 7, while the fixed disk at 0:0 gets 12012. Types 10, 11
// and 31 share 12010.
TEST_F(DeviceModel, IconsByPeripheralType)
{
    AppDevice device(0, 4, 0);
    const uint16_t expected[] = {12007, 12001, 12002, 12003, 12004, 12005, 12006, 12007, 12008, 12009, 12010, 12010};
    for (int type = 0; type < 12; ++type) EXPECT_EQ(expected[type], device.initIconId(type)) << type;
    EXPECT_EQ(12010, device.initIconId(31));
    AppDevice fixed(0, 0, 0);
    EXPECT_EQ(12012, fixed.initIconId(0));
}

// A name set by hand does not survive: reinitDevice() puts back the one derived from the device.
TEST_F(DeviceModel, ReinitializeReadsTheDeviceAgain)
{
    AppDevice device(0, 0, 0);
    device.setScsiDeviceName("Renamed");
    device.reinitDevice();
    char text[eAppTextSize];
    EXPECT_STREQ("Drive C", device.getScsiDeviceName(text));
    EXPECT_EQ(12012, device.getIconId());
}

TEST_F(DeviceModel, LogItemsFollowTheLog)
{
    zAppFrame frame(nullptr, new zSizer(0, 0, 300, 200), WS_OVERLAPPEDWINDOW, "Menu");
    zMenu menu(&frame, zResId(eMenuGeneric));
    AppDevice device(0, 3, 0);
    // Looks an item up by its command id and not by its position in the menu.
    const auto enabled = [&](UINT id) { return (GetMenuState(menu.handle(), id, MF_BYCOMMAND) & MF_GRAYED) == 0; };
    // With no log open the first two items are offered and the other four grayed. Opening the log
    // swaps the groups, but the menu shows it only after the next modifyMenu().
    device.modifyMenu(&menu);
    for (UINT id : {10100u, 10101u}) EXPECT_TRUE(enabled(id)) << id;
    for (UINT id : {10102u, 10103u, 10104u, 10105u}) EXPECT_FALSE(enabled(id)) << id;
    ASSERT_EQ(0, logFile.setName("C:\\MENU.LOG"));
    ASSERT_EQ(0, logFile.open(4, 0));
    device.modifyMenu(&menu);
    for (UINT id : {10100u, 10101u}) EXPECT_FALSE(enabled(id)) << id;
    for (UINT id : {10102u, 10103u, 10104u, 10105u}) EXPECT_TRUE(enabled(id)) << id;
    // The log is not local to this test, so it is closed here and does not stay open for later
    // ones.
    logFile.close();
}

// A frame with a status line in which the self test reports its result. `status` is built from
// `frame`, so it has to stay declared after it.
struct Diagnostics : ToolsFixture {
    zAppFrame frame{nullptr, new zSizer(0, 0, 300, 200), WS_OVERLAPPEDWINDOW, "Diagnostics"};
    StatusLine* status = new StatusLine(&frame, new zGravSizer(zGravBottom, frame.sizer()));

    // The byte 1 of every SEND DIAGNOSTIC the disk at 0:0 received.
    std::vector<uint8_t> sent() const
    {
        std::vector<uint8_t> bytes;
        // Opcode 1Dh is SEND DIAGNOSTIC. In its byte 1 the bit 10h is the page format, 04h the
        // self test and 01h unit offline, so 15h is all three together.
        for (const auto& cdb : scsibus::bus().trace().cdbsOf(0, 0, 0))
            if (!cdb.empty() && cdb[0] == 0x1D) bytes.push_back(cdb[1]);
        return bytes;
    }
    // Makes the next `times` SEND DIAGNOSTIC commands to 0:0:0 fail with sense key 5 (illegal
    // request), code 24h (invalid field in the command). Each call of forceNextCommand covers one
    // command, and other opcodes are not touched.
    void reject(int times)
    {
        scsibus::ForcedOutcome illegal;
        illegal.hasSense = true;
        illegal.sense.key = 5;
        illegal.sense.asc = 0x24;
        for (int i = 0; i < times; ++i) scsibus::bus().faults().forceNextCommand(illegal, {0, 0, 0, 0x1D});
    }
};

TEST_F(Diagnostics, PassesAtOnceWithThePageFormatOfAScsi2Device)
{
    AppDevice device(0, 0, 0);
    // Tracing starts after the entry is built, just before the commands that sent() collects.
    scsibus::bus().trace().enable(true);
    device.diagnosticTests(&frame, status);
    EXPECT_EQ(std::vector<uint8_t>{0x14}, sent());
    EXPECT_EQ("Internal diagnostics completed successfully.", status->item()->text().str());
}

// Two refusals use up 14h and 04h, which differ in the page format bit. The third try, 05h, adds
// unit offline and goes through, so the fourth combination is not sent.
TEST_F(Diagnostics, IllegalRequestRetriesWithThePageFormatBitInvertedThenOfflineThenBack)
{
    AppDevice device(0, 0, 0);
    scsibus::bus().trace().enable(true);
    reject(2);
    device.diagnosticTests(&frame, status);
    EXPECT_EQ((std::vector<uint8_t>{0x14, 0x04, 0x05}), sent());
    EXPECT_EQ("Internal diagnostics completed successfully.", status->item()->text().str());
}

TEST_F(Diagnostics, ADeviceThatKeepsRefusingGetsExactlyFourCommands)
{
    AppDevice device(0, 0, 0);
    scsibus::bus().trace().enable(true);
    // One refusal more than the four expected commands: a fifth attempt would be refused as well
    // and show up in sent().
    reject(5);
    device.diagnosticTests(&frame, status);
    EXPECT_EQ((std::vector<uint8_t>{0x14, 0x04, 0x05, 0x15}), sent());
    EXPECT_EQ("Internal diagnostics operation failed.", status->item()->text().str());
}

TEST_F(Diagnostics, AnotherFailureIsNotRetried)
{
    AppDevice device(0, 0, 0);
    scsibus::bus().trace().enable(true);
    scsibus::ForcedOutcome hardware;
    hardware.hasSense = true;
    // Sense key 4 is a hardware error. Another form of the command would not help, so the sequence
    // ends after 14h.
    hardware.sense.key = 4;
    scsibus::bus().faults().forceNextCommand(hardware, {0, 0, 0, 0x1D});
    device.diagnosticTests(&frame, status);
    EXPECT_EQ(std::vector<uint8_t>{0x14}, sent());
    EXPECT_EQ("Internal diagnostics operation failed.", status->item()->text().str());
}

}  // namespace
