/*
 * Runs ScsiTavikDrive on the test PC, where E sits at SCSI id 2 and F at id 5, and checks its two
 * routes to the hardware: requests to the driver and commands on the SCSI bus. Driver traffic is
 * measured with requestCount and bus traffic by the length of the bus trace, so tests compare
 * counts from before and after a call. Failures are planned beforehand, with plan for the bus or
 * failNext for the driver, and are read back through getLastScsiError and getLastIoctlError.
 */
#include "tavikdvr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/scsibus/bus.h"
#include "support/optical_test_pc.h"

namespace {

using optical_test::OpticalPc;
using scsibus::CartridgeClass;

class TavikDriveTest : public testing::Test {
protected:
    // pc_ is built before this body runs, so tracing is switched on after the PC is set up.
    // Without the trace, scsiCommands would have nothing to count.
    TavikDriveTest() { scsibus::bus().trace().enable(true); }

    static size_t scsiCommands() { return scsibus::bus().trace().entries().size(); }
    // Queues one forced outcome per loop turn, and one command uses up one outcome. The match
    // limits them to opcode 0x00, TEST UNIT READY.
    static void plan(const scsibus::Sense& sense, unsigned times)
    {
        scsibus::ForcedOutcome outcome;
        outcome.hasSense = true;
        outcome.sense = sense;
        scsibus::CommandMatch match;
        match.opcode = 0x00;
        for (unsigned i = 0; i < times; ++i)
            scsibus::bus().faults().forceNextCommand(outcome, match);
    }

    OpticalPc pc_;
};

TEST_F(TavikDriveTest, LearnsItsAddressFromTheDriver)
{
    ScsiTavikDrive worm('e');
    EXPECT_EQ(worm.getDriveLetter(), 'E');
    EXPECT_EQ(worm.getScsiId(), 2);
    EXPECT_EQ(worm.getScsiDeviceType(), eWriteOnceDevice);
    ScsiTavikDrive rewritable('F');
    EXPECT_EQ(rewritable.getScsiId(), 5);
    EXPECT_EQ(rewritable.getScsiDeviceType(), 7);
}

TEST_F(TavikDriveTest, EveryScsiCommandIsAnnouncedToTheDriverFirst)
{
    ScsiTavikDrive drive('E');
    // Both baselines are taken after construction, so requests sent while the drive is being built
    // do not count.
    const unsigned notifies = pc_.driver('E').requestCount(46);
    const size_t before = scsiCommands();
    EXPECT_EQ(drive.isDriveReady(), eScsiSuccess);
    EXPECT_EQ(pc_.driver('E').requestCount(46), notifies + 1);
    EXPECT_EQ(scsiCommands(), before + 1);

    // A notify that does not reach a driver stops the command before the bus sees it.
    drive.setDriveLetter('Q');
    EXPECT_EQ(drive.isDriveReady(), eIoctlCallFailed);
    EXPECT_EQ(scsiCommands(), before + 1);
}

TEST_F(TavikDriveTest, AnOlderDriverIsNotToldOfScsiCommands)
{
    drivers::OpticalDriverIdentity identity;
    identity.major = 2;
    identity.id = 2;
    drivers::OpticalDriver& old = pc_.addDriver('G', CartridgeClass::Worm, identity);
    ScsiTavikDrive drive('G');
    const size_t before = scsiCommands();
    EXPECT_EQ(drive.isDriveReady(), eScsiSuccess);
    EXPECT_EQ(scsiCommands(), before + 1);
    EXPECT_EQ(old.requestCount(46), 0u);
}

TEST_F(TavikDriveTest, ReadinessRetriesOnlyUnitAttention)
{
    ScsiTavikDrive drive('E');
    struct RetryCase {
        uint8_t key;
        unsigned planned;
        size_t tries;
        uint16_t result;
    };
    // Two unit attentions are used up and the third try succeeds; five exhaust the tries; not
    // ready ends the call at once. Every case uses up its plan exactly, so no forced outcome leaks
    // into the next.
    for (RetryCase c : std::vector<RetryCase>{{scsibus::sense_key::kUnitAttention, 2, 3, eScsiSuccess},
                                              {scsibus::sense_key::kUnitAttention, 5, 5, eScsiFailed},
                                              {scsibus::sense_key::kNotReady, 1, 1, eScsiFailed}}) {
        plan(scsibus::Sense{c.key, 0x28, 0x00}, c.planned);
        const size_t before = scsiCommands();
        EXPECT_EQ(drive.isDriveReady(), c.result) << int(c.key) << " x" << c.planned;
        EXPECT_EQ(scsiCommands() - before, c.tries) << int(c.key) << " x" << c.planned;
        ScsiSenseData sense;
        drive.getLastScsiError(sense);
        if (c.result != eScsiSuccess) {
            // In fixed-format sense data the key is the low four bits of byte 2; the high bits are
            // flags.
            EXPECT_EQ(sense.getByte(2) & 0x0F, c.key);
        }
    }
}

TEST_F(TavikDriveTest, MediaFormatFromDriveParametersAndBootSector)
{
    pc_.addDriver('G', CartridgeClass::ErasableWorm, {});
    struct FormatCase {
        char letter;
        TavikMediaFormat format;
    };
    for (FormatCase c : std::vector<FormatCase>{{'E', 1}, {'G', 2}, {'F', 3}}) {
        ScsiTavikDrive drive(c.letter);
        // No case expects 9, so a call that left the format untouched would show.
        TavikMediaFormat format = 9;
        EXPECT_EQ(drive.getMediaFormat(format), 1) << c.letter;
        EXPECT_EQ(format, c.format) << c.letter;
    }

    // Rewritable, the family's name, but two FATs: another format.
    ScsiTavikDrive drive('F');
    BootSector boot(512, eConventionalMemory);
    ASSERT_EQ(drive.ioctlGetBootSector(boot), eScsiSuccess);
    // Byte 16 of a DOS boot sector holds the number of FATs. The other bytes stay as read, so this
    // field alone turns format 3 into 4.
    boot.setByte(16, 2);
    uint16_t count = 1;
    ASSERT_EQ(drive.ioctlWriteLogicalSectors(0, count, boot), eScsiSuccess);
    TavikMediaFormat format = 0;
    EXPECT_EQ(drive.getMediaFormat(format), 1);
    EXPECT_EQ(format, 4);

    ASSERT_EQ(drive.ioctlDismountCartridge(), eScsiSuccess);
    // With no cartridge the format is cleared too, so the earlier 4 cannot pass for an answer.
    EXPECT_EQ(drive.getMediaFormat(format), 0);
    EXPECT_EQ(format, 0);
    pc_.driver('F').failNext(42, 0x8002, 2, 0x3A);
    drive.ioctlForceCartridgeMount();
    EXPECT_EQ(drive.getMediaFormat(format), 0);
    IoctlErr err;
    drive.getLastIoctlError(err);
    EXPECT_EQ(err.getSenseCode(), 0x3A);
}

TEST_F(TavikDriveTest, SectorFrontMethodsUseTheDrivesErrorReport)
{
    ScsiTavikDrive drive('E');
    ScsiData buffer(512, eConventionalMemory);
    uint16_t count = 1;
    // Sector 300 has not been written, which gives sense key 8, blank check; count must still be 1
    // after the failure.
    EXPECT_EQ(drive.ioctlReadLogicalSectors(300, count, buffer), eScsiFailed);
    IoctlErr err;
    drive.getLastIoctlError(err);
    EXPECT_EQ(err.getSenseKey(), 8);
    EXPECT_EQ(count, 1);
}

}  // namespace
