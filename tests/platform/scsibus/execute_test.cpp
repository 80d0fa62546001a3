// Execute SRBs on the common target: identification, status and sense, data phases,
// the request trace and planted outcomes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/scsibus/aspi_manager.h"
#include "platform/scsibus/bus.h"
#include "raw_srb.h"

namespace {

using scsibus_test::kInquiry;
using scsibus_test::kReadCapacity;
using scsibus_test::kRequestSense;
using scsibus_test::kTestUnitReady;
using scsibus_test::RawSrbs;

// The tests address three units of the simulated PC: the disk at 0:0:0, a processor device at
// 0:3:0 and a scanner at 1:2:1. As srbs is built from pc, pc must be declared first.
class Execute : public ::testing::Test {
protected:
    // Builds an SRB, sends it and returns its address for the checks. A return of 0 from the call
    // does not mean that the command succeeded: refused commands give it too, so callers look at
    // the status fields. The default of 18 bytes holds a whole fixed-format sense block.
    uint32_t run(uint8_t adapter, uint8_t target, uint8_t lun, uint8_t flags, const std::vector<uint8_t>& cdb,
                 uint32_t dataLength, uint8_t senseLength = 18)
    {
        const uint32_t srb = srbs.execute(adapter, target, lun, flags, cdb, dataLength, senseLength);
        EXPECT_EQ(scsibus::callAspi(srb), 0);
        return srb;
    }

    test_support::SimPc pc;
    RawSrbs srbs{pc};
};

// Takes exactly n bytes, since the INQUIRY fields are padded with spaces and have no terminating
// null.
std::string text(const uint8_t* p, size_t n)
{
    return std::string(reinterpret_cast<const char*>(p), n);
}

TEST_F(Execute, InquiryReturnsTheIdentityOfTheProfile)
{
    const uint32_t disk = run(0, 0, 0, 0x08, kInquiry, 36);
    EXPECT_EQ(srbs.status(disk), 1);
    EXPECT_EQ(srbs.hostStatus(disk), 0);
    EXPECT_EQ(srbs.targetStatus(disk), 0);
    const uint8_t* d = srbs.data(disk);
    EXPECT_EQ(d[0], 0x00);
    EXPECT_EQ(d[1], 0x00);
    EXPECT_EQ(d[2], 0x02);
    // The additional length counts the bytes after this one: 36 - 5 = 31.
    EXPECT_EQ(d[4], 31);
    // Three padded fields in a row: 8 characters of vendor, 16 of product and 4 of revision, 28 in
    // all.
    EXPECT_EQ(text(d + 8, 28), "TAVIK   TEST DISK       2.10");

    const uint32_t scanner = run(1, 2, 1, 0x08, kInquiry, 36);
    EXPECT_EQ(srbs.status(scanner), 1);
    EXPECT_EQ(srbs.data(scanner)[0], 6);
    EXPECT_EQ(srbs.data(scanner)[1], 0x80);
    EXPECT_EQ(text(srbs.data(scanner) + 8, 24), "ACME    FLATBED         ");

    // The allocation length limits what is sent; the buffer beyond it stays as it was.
    const uint32_t shortInquiry = run(0, 3, 0, 0x08, {0x12, 0, 0, 0, 5, 0}, 36);
    EXPECT_EQ(srbs.status(shortInquiry), 1);
    EXPECT_EQ(srbs.data(shortInquiry)[0], 3);
    // The length byte still tells the full size, 31, although only 5 bytes were sent; it is not
    // cut down to the allocation length.
    EXPECT_EQ(srbs.data(shortInquiry)[4], 31);
    EXPECT_EQ(srbs.data(shortInquiry)[8], 0);
}

TEST_F(Execute, AnUnsupportedCommandIsACheckConditionWithIllegalRequestInTheSenseArea)
{
    // 0x28 is a read command that the disk knows, but the unit addressed here is the processor, so
    // it has to be refused like the others.
    for (uint8_t opcode : {uint8_t(0x1B), uint8_t(0x28), uint8_t(0xFF)}) {
        const uint32_t srb = run(0, 3, 0, 0x18, {opcode, 0, 0, 0, 0, 0}, 0);
        EXPECT_EQ(srbs.status(srb), 4) << int(opcode);
        EXPECT_EQ(srbs.hostStatus(srb), 0);
        // CHECK CONDITION from the target; the SRB status 4 above is how the manager reports a
        // command that ended in an error.
        EXPECT_EQ(srbs.targetStatus(srb), 2);
        const uint8_t* sense = srbs.sense(srb);
        EXPECT_EQ(sense[0], 0x70);
        EXPECT_EQ(sense[2], 0x05);
        // Ten more bytes follow byte 7, which makes the 18 bytes of the block.
        EXPECT_EQ(sense[7], 10);
        EXPECT_EQ(sense[12], 0x20);
        EXPECT_EQ(sense[13], 0x00);
        // The marker lies directly behind the sense area, so it changes if more than the sense
        // length is written.
        EXPECT_EQ(srbs.owner(srb), RawSrbs::kOwnerMarker);
    }
    // An INQUIRY asking for vital product data is refused for an invalid field.
    const uint32_t evpd = run(0, 0, 0, 0x08, {0x12, 0x01, 0x80, 0, 36, 0}, 36);
    EXPECT_EQ(srbs.status(evpd), 4);
    EXPECT_EQ(srbs.sense(evpd)[12], 0x24);
}

TEST_F(Execute, TheSenseAreaGetsExactlyItsLength)
{
    const uint32_t small = run(0, 3, 0, 0x18, {0xFF, 0, 0, 0, 0, 0}, 0, 8);
    EXPECT_EQ(srbs.sense(small)[2], 0x05);
    EXPECT_EQ(srbs.owner(small), RawSrbs::kOwnerMarker);  // ASC would be at 12, past the 8 bytes

    // Built without run because the sense area must be filled before the call. With 0xAA in all 32
    // bytes, the zeros found at 18 and 31 show that the part beyond the 18 sense bytes is cleared.
    const uint32_t large = srbs.execute(0, 3, 0, 0x18, {0xFF, 0, 0, 0, 0, 0}, 0, 32);
    std::memset(srbs.sense(large), 0xAA, 32);
    RawSrbs::putDword(srbs.sense(large) + 32, RawSrbs::kOwnerMarker);
    ASSERT_EQ(scsibus::callAspi(large), 0);
    EXPECT_EQ(srbs.sense(large)[12], 0x20);
    EXPECT_EQ(srbs.sense(large)[18], 0x00);
    EXPECT_EQ(srbs.sense(large)[31], 0x00);
    EXPECT_EQ(srbs.owner(large), RawSrbs::kOwnerMarker);

    // With no sense area the command still ends with status 4, and nothing may be written where
    // the area would be.
    const uint32_t none = run(0, 3, 0, 0x18, {0xFF, 0, 0, 0, 0, 0}, 0, 0);
    EXPECT_EQ(srbs.status(none), 4);
    EXPECT_EQ(srbs.owner(none), RawSrbs::kOwnerMarker);
}

TEST_F(Execute, RequestSenseGivesTheSenseThatAutoSenseDidNotFetch)
{
    // The sense length of 0 leaves the sense data with the target, and the REQUEST SENSE that
    // follows gets it as ordinary data.
    run(0, 3, 0, 0x18, {0xFF, 0, 0, 0, 0, 0}, 0, 0);
    const uint32_t held = run(0, 3, 0, 0x08, kRequestSense, 18);
    EXPECT_EQ(srbs.status(held), 1);
    EXPECT_EQ(srbs.data(held)[0], 0x70);
    EXPECT_EQ(srbs.data(held)[2], 0x05);
    EXPECT_EQ(srbs.data(held)[12], 0x20);

    // Here the sense data is delivered with the failed command and is thereby used up, so the next
    // REQUEST SENSE finds no sense (key 0).
    run(0, 3, 0, 0x18, {0xFF, 0, 0, 0, 0, 0}, 0, 18);
    const uint32_t fetched = run(0, 3, 0, 0x08, kRequestSense, 18);
    EXPECT_EQ(srbs.status(fetched), 1);
    EXPECT_EQ(srbs.data(fetched)[2], 0x00);
    EXPECT_EQ(srbs.data(fetched)[12], 0x00);

    // A reset's unit attention is reported (once) by REQUEST SENSE too; length 0 means 4 bytes.
    ASSERT_EQ(scsibus::callAspi(srbs.addressed(4, 0, 3, 0)), 0);
    const uint32_t attention = run(0, 3, 0, 0x08, {0x03, 0, 0, 0, 0, 0}, 18);
    EXPECT_EQ(srbs.data(attention)[2], 0x06);
    EXPECT_EQ(srbs.data(attention)[4], 0x00);
    // The unit attention was consumed by the REQUEST SENSE; otherwise this command would be the
    // one to fail with it.
    const uint32_t after = run(0, 3, 0, 0x18, kTestUnitReady, 0);
    EXPECT_EQ(srbs.status(after), 1);
}

TEST_F(Execute, TheDataPhaseFollowsTheAnnouncedDirectionAndTheBufferLength)
{
    // Flags 0x08 announce data in, 0x10 data out, 0x18 no data, and 0x00 leaves the direction to
    // the command. Host status 0x12 stands for more data than announced, 0x14 for the wrong
    // direction. The capacity row has host status 0 because the processor refuses the command
    // itself before any data phase.
    struct Case {
        const char* what;
        uint8_t flags;
        std::vector<uint8_t> cdb;
        uint32_t dataLength;
        uint8_t status;
        uint8_t hostStatus;
        uint32_t bytesMoved;  // of the inquiry data, checked through byte 0..n-1
    };
    const Case cases[] = {
        {"in, as announced", 0x08, kInquiry, 36, 1, 0x00, 36},
        {"direction left to the command", 0x00, kInquiry, 36, 1, 0x00, 36},
        {"a larger buffer", 0x08, kInquiry, 64, 1, 0x00, 36},
        {"a short buffer overruns", 0x08, kInquiry, 20, 4, 0x12, 20},
        {"no transfer announced", 0x18, kInquiry, 36, 4, 0x12, 0},
        {"out announced for an in command", 0x10, kInquiry, 36, 4, 0x14, 0},
        {"in announced for capacity of a processor", 0x08, kReadCapacity, 8, 4, 0x00, 0},
    };
    for (const Case& c : cases) {
        const uint32_t srb = run(0, 3, 0, c.flags, c.cdb, c.dataLength);
        EXPECT_EQ(srbs.status(srb), c.status) << c.what;
        EXPECT_EQ(srbs.hostStatus(srb), c.hostStatus) << c.what;
        if (c.dataLength) {
            const uint8_t* d = srbs.data(srb);
            // Byte 4 of the INQUIRY data is 31 if it arrived. Where too little was moved, both
            // sides become 0 and the check has no effect.
            EXPECT_EQ(c.bytesMoved > 4 ? d[4] : 0, c.bytesMoved > 4 ? 31 : 0) << c.what;
            // The first byte after those moved must be untouched. The condition keeps the index
            // inside the buffer: with 20 bytes moved into a buffer of 20 there is no such byte.
            if (c.bytesMoved < c.dataLength) {
                EXPECT_EQ(d[c.bytesMoved], 0) << c.what;
            }
        }
    }
}

TEST_F(Execute, TheTraceListsTheCommandBlocksOfEachUnitInOrder)
{
    scsibus::bus().trace().enable(true);
    run(0, 0, 0, 0x08, kInquiry, 36);
    run(0, 3, 0, 0x18, kTestUnitReady, 0);
    run(0, 0, 0, 0x18, kTestUnitReady, 0);
    // A reset carries no command block. It therefore counts among the four entries but not among
    // the two blocks listed for the disk.
    ASSERT_EQ(scsibus::callAspi(srbs.addressed(4, 0, 0, 0)), 0);
    const auto disk = scsibus::bus().trace().cdbsOf(0, 0, 0);
    ASSERT_EQ(disk.size(), 2u);
    EXPECT_EQ(disk[0], kInquiry);
    EXPECT_EQ(disk[1], kTestUnitReady);
    EXPECT_EQ(scsibus::bus().trace().cdbsOf(0, 3, 0).size(), 1u);
    const auto& entries = scsibus::bus().trace().entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[3].srbCommand, 4);
    EXPECT_EQ(entries[3].srbStatus, 1);

    // Switching the trace off keeps the entries already recorded and only stops new ones.
    scsibus::bus().trace().enable(false);
    run(0, 0, 0, 0x08, kInquiry, 36);
    EXPECT_EQ(scsibus::bus().trace().entries().size(), 4u);
}

TEST_F(Execute, APlantedOutcomeReplacesTheNextMatchingCommand)
{
    scsibus::ForcedOutcome mediumError;
    mediumError.hasSense = true;
    mediumError.sense = scsibus::kUnrecoveredReadError;
    // Only a TEST UNIT READY to target 3 matches, so the INQUIRY sent to the same target first
    // passes unharmed and leaves the outcome waiting.
    scsibus::bus().faults().forceNextCommand(mediumError, {.target = 3, .opcode = 0x00});
    scsibus::ForcedOutcome absent;
    absent.srbStatus = 0x82;
    scsibus::bus().faults().forceNextCommand(absent, {.adapter = 1});

    const uint32_t untouched = run(0, 3, 0, 0x08, kInquiry, 36);  // not a TEST UNIT READY
    EXPECT_EQ(srbs.status(untouched), 1);
    const uint32_t failed = run(0, 3, 0, 0x18, kTestUnitReady, 0);
    EXPECT_EQ(srbs.status(failed), 4);
    // Only the sense was planted; the CHECK CONDITION and the SRB status 4 follow from it.
    EXPECT_EQ(srbs.targetStatus(failed), 2);
    EXPECT_EQ(srbs.sense(failed)[2], 0x03);
    EXPECT_EQ(srbs.sense(failed)[12], 0x11);
    // An outcome is used up by the command it hits, so the same command now succeeds.
    const uint32_t again = run(0, 3, 0, 0x18, kTestUnitReady, 0);
    EXPECT_EQ(srbs.status(again), 1);

    const uint32_t gone = run(1, 2, 1, 0x08, kInquiry, 36);
    EXPECT_EQ(srbs.status(gone), 0x82);
    // Byte 4 would be 31 in a real answer; a replaced command delivers no data.
    EXPECT_EQ(srbs.data(gone)[4], 0);

    scsibus::ForcedOutcome busy;
    busy.targetStatus = 0x08;
    busy.hostStatus = 0x11;
    // Without a filter the outcome falls on the next command sent, here an INQUIRY to the disk.
    // The SRB status is not set in it, yet the command ends with 4.
    scsibus::bus().faults().forceNextCommand(busy);
    const uint32_t timedOut = run(0, 0, 0, 0x08, kInquiry, 36);
    EXPECT_EQ(srbs.status(timedOut), 4);
    EXPECT_EQ(srbs.hostStatus(timedOut), 0x11);
    EXPECT_EQ(srbs.targetStatus(timedOut), 0x08);
}

}  // namespace
