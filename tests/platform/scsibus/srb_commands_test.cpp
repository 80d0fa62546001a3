// Host inquiry, get device type, reset device and get disk information, and the
// checks every SRB passes before a unit sees it.
#include <gtest/gtest.h>

#include <string>

#include "platform/dos/arena.h"
#include "platform/scsibus/aspi_manager.h"
#include "platform/scsibus/bus.h"
#include "raw_srb.h"

namespace {

using scsibus_test::kInquiry;
using scsibus_test::kTestUnitReady;
using scsibus_test::RawSrbs;

// The tests rest on SimPc's default profile: units at ids 0 and 3 of adapter 0, and at id 2 LUN 1
// of adapter 1. RawSrbs keeps a reference to pc, so pc has to be declared first.
class SrbCommands : public ::testing::Test {
protected:
    test_support::SimPc pc;
    RawSrbs srbs{pc};
};

TEST_F(SrbCommands, HostInquiryDescribesEachAdapterOfTheProfile)
{
    EXPECT_TRUE(scsibus::aspiInstalled());
    const uint32_t first = srbs.hostInquiry(0);
    ASSERT_EQ(scsibus::callAspi(first), 0);
    const uint8_t* s = srbs.bytes(first, 58);
    EXPECT_EQ(s[1], 1);
    EXPECT_EQ(s[8], 2);  // adapters
    EXPECT_EQ(s[9], 7);
    // Both strings are built with an explicit length of 16, so the zero padding after the name is
    // compared too.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s + 10), 16), std::string("Test ASPI\0\0\0\0\0\0\0", 16));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s + 26), 16), std::string("RV-TEST\0\0\0\0\0\0\0\0\0", 16));
    EXPECT_EQ(s[43], 0xC8);
    EXPECT_EQ(s[46], 0x23);
    EXPECT_EQ(s[57], 0x00);

    const uint32_t second = srbs.hostInquiry(1);
    ASSERT_EQ(scsibus::callAspi(second), 0);
    EXPECT_EQ(srbs.status(second), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(srbs.bytes(second, 58) + 26)), "SECOND BUS");
}

TEST_F(SrbCommands, AMissingAdapterOrUnitAndAMalformedSrbEachGetTheirStatus)
{
    struct Case {
        const char* what;
        uint32_t srb;
        uint8_t status;
    };
    const uint32_t badFlags = srbs.hostInquiry(0);
    srbs.bytes(badFlags)[3] = 0x01;
    // 0Ah is the direction 08h plus the link bit 02h.
    const uint32_t linked = srbs.execute(0, 0, 0, 0x0A, kInquiry, 36);
    const uint32_t reserved = srbs.execute(0, 0, 0, 0x28, kInquiry, 36);
    const uint32_t linkPointer = srbs.execute(0, 0, 0, 0x08, kInquiry, 36);
    // Offset 19 holds the link pointer. The link flag is clear here, yet a pointer that is not
    // zero is enough for a refusal.
    srbs.bytes(linkPointer, 24)[19] = 1;
    const uint32_t noCdb = srbs.execute(0, 0, 0, 0x08, {}, 0);
    const uint32_t dataOutside = srbs.execute(0, 0, 0, 0x08, kInquiry, 36);
    // FFFF:FFF0 is linear 10FFE0h, past the first megabyte. The SRB itself stays in valid memory;
    // only its data pointer is bad.
    RawSrbs::putDword(srbs.bytes(dataOutside, 19) + 15, dos::makeRealMode(0xFFFF, 0xFFF0));
    // Status 80h means a malformed SRB, 81h no such adapter and 82h no such unit. Ids and LUNs run
    // from 0 to 7, so the adapter's own id 7 is well formed but has no unit and gets 82h, while 8
    // gets 80h.
    const Case cases[] = {
        {"host inquiry of adapter 2", srbs.hostInquiry(2), 0x81},
        {"host inquiry with flags", badFlags, 0x80},
        {"execute on adapter 2", srbs.execute(2, 0, 0, 0x08, kInquiry, 36), 0x81},
        {"execute on an empty id", srbs.execute(0, 5, 0, 0x08, kInquiry, 36), 0x82},
        {"execute on an empty LUN", srbs.execute(0, 0, 1, 0x08, kInquiry, 36), 0x82},
        {"execute on the adapter's own id", srbs.execute(0, 7, 0, 0x08, kInquiry, 36), 0x82},
        {"execute on target 8", srbs.execute(0, 8, 0, 0x08, kInquiry, 36), 0x80},
        {"execute on LUN 8", srbs.execute(0, 0, 8, 0x08, kInquiry, 36), 0x80},
        {"linked command", linked, 0x80},
        {"reserved flag bit", reserved, 0x80},
        {"link pointer", linkPointer, 0x80},
        {"no command block", noCdb, 0x80},
        {"data buffer beyond conventional memory", dataOutside, 0x80},
        {"unknown SRB command", srbs.addressed(9, 0, 0, 0), 0x80},
        {"reset of an empty id", srbs.addressed(4, 0, 5, 0), 0x82},
        {"reset with direction flags", srbs.addressed(4, 0, 0, 0, 0x18), 0x80},
        {"disk information on adapter 3", srbs.addressed(6, 3, 0, 0), 0x81},
        {"disk information of an empty id", srbs.addressed(6, 0, 4, 0), 0x82},
        {"device type of an empty LUN", srbs.addressed(1, 1, 2, 0), 0x82},
    };
    for (const Case& c : cases) {
        // Even a malformed SRB is accepted by the call, which returns 0; the error shows only in
        // the status byte.
        EXPECT_EQ(scsibus::callAspi(c.srb), 0) << c.what;
        EXPECT_EQ(srbs.status(c.srb), c.status) << c.what;
    }
}

TEST_F(SrbCommands, DiskInformationAndDeviceTypeComeFromTheProfile)
{
    const uint32_t disk = srbs.addressed(6, 0, 0, 0);
    const uint32_t processor = srbs.addressed(6, 0, 3, 0);
    const uint32_t type = srbs.addressed(1, 1, 2, 1);
    for (uint32_t srb : {disk, processor, type})
        ASSERT_EQ(scsibus::callAspi(srb), 0);
    EXPECT_EQ(srbs.status(disk), 1);
    EXPECT_EQ(srbs.bytes(disk, 12)[10], 0x01);
    // Byte 11 is the BIOS drive number, 80h for the first hard disk. The processor below has no
    // BIOS drive, so both of its bytes are 0.
    EXPECT_EQ(srbs.bytes(disk, 12)[11], 0x80);
    EXPECT_EQ(srbs.status(processor), 1);
    EXPECT_EQ(srbs.bytes(processor, 12)[10], 0x00);
    EXPECT_EQ(srbs.bytes(processor, 12)[11], 0x00);
    EXPECT_EQ(srbs.status(type), 1);
    // Type 6 comes from LUN 1; the table above shows LUN 0 of the same id empty.
    EXPECT_EQ(srbs.bytes(type, 11)[10], 6);
}

TEST_F(SrbCommands, AResetLeavesAUnitAttentionForTheNextCommandButNotForInquiry)
{
    const uint32_t reset = srbs.addressed(4, 0, 0, 0);
    ASSERT_EQ(scsibus::callAspi(reset), 0);
    EXPECT_EQ(srbs.status(reset), 1);
    EXPECT_EQ(srbs.hostStatus(reset), 0);
    EXPECT_EQ(srbs.targetStatus(reset), 0);

    // INQUIRY goes first on purpose: it must succeed while the unit attention is pending, and must
    // leave it pending for the TEST UNIT READY that follows.
    const uint32_t inquiry = srbs.execute(0, 0, 0, 0x08, kInquiry, 36);
    ASSERT_EQ(scsibus::callAspi(inquiry), 0);
    EXPECT_EQ(srbs.status(inquiry), 1);

    const uint32_t first = srbs.execute(0, 0, 0, 0x18, kTestUnitReady, 0);
    ASSERT_EQ(scsibus::callAspi(first), 0);
    // SRB status 4 is completion with an error, target status 2 is CHECK CONDITION, and the sense
    // data gives key 6 with code 29h for the reset.
    EXPECT_EQ(srbs.status(first), 4);
    EXPECT_EQ(srbs.targetStatus(first), 2);
    EXPECT_EQ(srbs.sense(first)[2], 0x06);
    EXPECT_EQ(srbs.sense(first)[12], 0x29);

    // The unit attention is reported once, so the same command now succeeds.
    const uint32_t second = srbs.execute(0, 0, 0, 0x18, kTestUnitReady, 0);
    ASSERT_EQ(scsibus::callAspi(second), 0);
    EXPECT_EQ(srbs.status(second), 1);

    // The processor on another id was not reset.
    const uint32_t other = srbs.execute(0, 3, 0, 0x18, kTestUnitReady, 0);
    ASSERT_EQ(scsibus::callAspi(other), 0);
    EXPECT_EQ(srbs.status(other), 1);
}

TEST_F(SrbCommands, CallsThatNeverReachTheManagerAreRefusedAndLeaveTheSrbAlone)
{
    // Segment FFFFh reaches past the first megabyte.
    EXPECT_EQ(scsibus::callAspi(dos::makeRealMode(0xFFFF, 0xFFF8)), scsibus::kRefusedOutsideMemory);

    // A header that fits before the end of memory, with the rest of the SRB cut off.
    scsibus::bus().trace().enable(true);
    for (uint8_t command : {0, 1, 2, 4, 6}) {
        // FFFF:0008 is linear FFFF8h, which leaves exactly eight bytes before the end of the first
        // megabyte. The header can be read and its status written, but none of these commands
        // fits.
        const uint32_t cutOff = dos::makeRealMode(0xFFFF, 0x0008);
        uint8_t* header = srbs.bytes(cutOff);
        header[0] = command;
        header[1] = 0;
        header[2] = 0;
        EXPECT_EQ(scsibus::callAspi(cutOff), 0) << int(command);
        EXPECT_EQ(header[1], 0x80) << int(command);
    }
    // One entry for each command: an SRB rejected as malformed is still traced.
    EXPECT_EQ(scsibus::bus().trace().entries().size(), 5u);

    const uint32_t srb = srbs.hostInquiry(0);
    // A value that shows whether the status byte was touched. The injected refusal must leave it
    // alone, and it holds for one call only, so the same SRB then completes.
    srbs.bytes(srb)[1] = 0x55;
    scsibus::bus().faults().refuseNextCall(0x1234);
    EXPECT_EQ(scsibus::callAspi(srb), 0x1234);
    EXPECT_EQ(srbs.status(srb), 0x55);
    EXPECT_EQ(scsibus::callAspi(srb), 0);
    EXPECT_EQ(srbs.status(srb), 1);
}

TEST(SrbWithoutManager, APcWithoutAspiManagerRefusesEveryCall)
{
    // This profile has drives but no ASPI manager or adapter, so the call itself is refused and
    // the SRB keeps its status of 0.
    test_support::SimPc pc("[Drives]\nC = drive_c\n", {});
    RawSrbs srbs(pc);
    EXPECT_FALSE(scsibus::aspiInstalled());
    const uint32_t srb = srbs.hostInquiry(0);
    EXPECT_EQ(scsibus::callAspi(srb), scsibus::kRefusedNoManager);
    EXPECT_EQ(srbs.status(srb), 0);
}

}  // namespace
