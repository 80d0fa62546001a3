// Every library request that fills or sends a caller's buffer, given one a byte shorter than
// the request needs, in conventional memory with a guard pattern right behind it: nothing
// past the buffer changes, and the request is refused (or, where the buffer's length is what
// the command asks for, nothing beyond it is asked).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "cdioctl.h"
#include "platform/dos/arena.h"
#include "platform/drivers/optical_system.h"
#include "platform/scsibus/bus.h"
#include "platform/scsibus/optical_cartridge.h"
#include "scsi.h"
#include "support/cdrom_test_drive.h"
#include "support/sim_pc.h"
#include "tavikdvr.h"

namespace {

// The fixture and the test address these units by number: disk 0, tape 1, and the CD-ROM of type 5
// at 4. The optical drive is reached through the letter E set under [Drivers].
constexpr char kPc[] = R"([ASPI]
Manager = Test ASPI

[Adapter 0]
Name = RV-TEST
ScsiId = 7

[Target 0:0]
Kind = disk
Vendor = TAVIK
Product = TEST DISK
Image = disk.img

[Target 0:1]
Kind = tape
Vendor = TAVIK
Product = SIM TAPE
Image = tape.tap

[Target 0:2]
Kind = optical
Vendor = TAVIK
Product = TEST REWRITABLE
Image = rw.img

[Target 0:4]
Kind = other
Type = 5
Vendor = TAVIK
Product = TEST CDROM

[Drivers]
Optical = E
)";

constexpr uint32_t kGuardLength = 64;
constexpr uint8_t kGuard = 0xA5;
constexpr uint16_t kOverrun = 0x12;

// The id must name a CD-ROM target of kPc, and the fixture passes 4 for the one at 0:4.
drivers::CdromDriverIdentity cdromAt(uint8_t id)
{
    drivers::CdromDriverIdentity identity;
    identity.id = id;
    identity.major = 2;
    identity.minor = 10;
    return identity;
}

class ShortBuffers : public ::testing::Test {
protected:
    // rw.img is not in the list given to pc_, so it is created here. Only then is the bus
    // restarted, so that the target finds its cartridge, and the optical system is rebuilt from
    // the profile. Errors use ADD_FAILURE because the ASSERT macros return from the function,
    // which a constructor does not allow.
    ShortBuffers() : cd_(cdromAt(4), false)
    {
        std::string error;
        if (!scsibus::OpticalCartridge::create(pc_.file("rw.img"), scsibus::CartridgeClass::Rewritable, 512, 512,
                                               error))
            ADD_FAILURE() << error;
        pc_.restartBus();
        drivers::resetOpticalSystem(pc_.profile());
    }
    // The optical system lives outside the fixture, so an empty profile takes its drivers down
    // while pc_ still exists.
    ~ShortBuffers() override { drivers::resetOpticalSystem(pc::Profile{}); }

    // This member must stay ahead of cd_: members are built in declaration order and destroyed in
    // reverse, so the PC is there for the drive's whole life.
    test_support::SimPc pc_{kPc, {{"disk.img", 64 * 512}, {"tape.tap", 1024 * 1024, 0x13}}};
    cd_test::CdromTestDrive cd_;
};

// The lambdas stored here refer to locals of the test body, so a row must not outlive it.
struct Case {
    const char* name;
    uint32_t needed;                                  // bytes the request fills or sends
    std::function<uint16_t(ScsiData&)> request;       // given a view one byte shorter
    uint16_t expected;                                // the result
    std::function<unsigned()> sent;                   // requests that reached the device; null: not counted
    bool overrun = false;                             // the manager reports the device's data overrun
};

TEST_F(ShortBuffers, NothingPastTheBufferChangesAndTheRequestIsRefused)
{
    // All devices are set up before the table runs, so the requests they send while being built
    // are not counted against a row.
    ScsiCdromDrive cdrom('D', 0, 4, 0);
    TavikDriver optical('E');
    ScsiTavikDrive opticalDrive('E');
    TapeDrive tape(0, 1, 0, nullptr, nullptr);
    ScsiRandomAccessDevice disk(0, 0, 0, nullptr);
    ASSERT_EQ(tape.getBlockSize(), 512u);
    // Two blocks are written and the tape is rewound so that the later tape READ meets data. On a
    // blank tape it would fail for another reason.
    ScsiData blocks(2 * 512, eConventionalMemory);
    ASSERT_EQ(tape.tapeWrite(blocks, 1), eScsiSuccess);
    ASSERT_EQ(tape.tapeRewind(), eScsiSuccess);
    drivers::CdromDeviceDriver& cdDriver = cd_.driver();
    drivers::OpticalDriver& opticalDriver = *drivers::opticalSystem().driver('E');
    IoctlErr err;
    ScsiSenseData sense;
    HsgAddress start(16u);
    // This adds up the request codes that the CD-ROM rows would cause, so one comparison shows
    // whether any of them got through. The optical rows use the sum below in the same way.
    const auto cdRequests = [&] { return cdDriver.requestCount(128) + cdDriver.requestCount(3, 68); };
    const auto sectorRequests = [&] {
        return opticalDriver.requestCount(1) + opticalDriver.requestCount(2) + opticalDriver.requestCount(29) +
               opticalDriver.requestCount(30);
    };
    // Refusal looks different per interface: the CD-ROM calls return 0 and the optical ones
    // eIoctlInvalid, both before anything is sent. The rows marked as overrun do reach the device
    // and are stopped by the manager.
    const Case cases[] = {
        {"CD-ROM READ LONG, two cooked sectors", 2 * 2048,
         [&](ScsiData& b) { return cdrom.ioctlReadLong(start, 2, b, 0, 0, 0); }, 0, cdRequests},
        {"CD-ROM READ LONG, one raw sector", 2352,
         [&](ScsiData& b) { return cdrom.ioctlReadLong(start, 1, b, 1, 0, 0); }, 0, cdRequests},
        {"CD-ROM sense-key counters", 32, [&](ScsiData& b) { return cdrom.ioctlGetSenseKeyCounters(b); }, 0,
         cdRequests},
        {"optical read logical sectors", 2 * 512,
         [&](ScsiData& b) { return optical.ioctlReadLogicalSectors(100, 2, b, err); }, eIoctlInvalid, sectorRequests},
        {"optical read physical sectors", 512,
         [&](ScsiData& b) { return optical.ioctlReadPhysicalSectors(100, 1, b, err); }, eIoctlInvalid, sectorRequests},
        {"optical read relative sectors", 512,
         [&](ScsiData& b) { return optical.ioctlReadRelativeSectors(100, 1, b, err); }, eIoctlInvalid, sectorRequests},
        {"optical write logical sectors", 512,
         [&](ScsiData& b) { return optical.ioctlWriteLogicalSectors(100, 1, b, err); }, eIoctlInvalid, sectorRequests},
        {"optical write physical sectors", 512,
         [&](ScsiData& b) { return optical.ioctlWritePhysicalSectors(100, 1, b, err); }, eIoctlInvalid,
         sectorRequests},
        {"optical write relative sectors", 512,
         [&](ScsiData& b) { return optical.ioctlWriteRelativeSectors(100, 1, b, err); }, eIoctlInvalid,
         sectorRequests},
        {"optical drive front method", 512,
         [&](ScsiData& b) {
             uint16_t count = 1;
             return opticalDrive.ioctlReadLogicalSectors(0, count, b);
         },
         eIoctlInvalid, sectorRequests},
        // The transfer length is the buffer's: one whole block fits, and only it is read.
        {"tape READ, two fixed blocks", 2 * 512, [&](ScsiData& b) { return tape.tapeRead(b, 1, 0); }, eScsiSuccess,
         nullptr},
        {"tape MODE SENSE", 12, [&](ScsiData& b) { return tape.tapeModeSense(b, 0, 0, 0); }, eScsiSuccess, nullptr},
        // The command block asks for more than the buffer holds: the manager refuses the overrun.
        {"MODE SENSE of all pages", 36,
         [&](ScsiData& b) { return disk.scsiModeSense(ScsiModeSenseCdb(6, 0, 36, 0, 0x3F, 0, 0), sense, b); },
         eScsiFailed, nullptr, true},
        {"READ(10) of one block", 512,
         [&](ScsiData& b) { return disk.scsiRead(ScsiReadCdb(10, 3, 1, 0, 0, 0, 0, 0), sense, b); }, eScsiFailed,
         nullptr, true},
        {"READ CAPACITY", 8, [&](ScsiData& b) { return disk.scsiReadCapacity(ScsiReadCapacityCdb(), sense, b); },
         eScsiFailed, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t length = c.needed - 1;
        // Buffer and guard are one allocation, so a write past the end hits the guard and not
        // memory that belongs to something else.
        const uint32_t address = pc_.allocate(length + kGuardLength);
        uint8_t* bytes = pc_.at(address, length + kGuardLength);
        std::memset(bytes, kGuard, length + kGuardLength);
        // The view is told only the short length, for example 511 of the 575 bytes allocated, and
        // cannot know of the guard.
        ScsiData view(length, address, eConventionalMemory);
        const unsigned before = c.sent ? c.sent() : 0;
        // The record is shared by all rows, and clearing it keeps an overrun reported in one row
        // from satisfying the check in the next.
        sense = ScsiSenseData();
        EXPECT_EQ(c.request(view), c.expected);
        for (uint32_t i = 0; i < kGuardLength; ++i)
            ASSERT_EQ(bytes[length + i], kGuard) << "byte " << i << " past the buffer";
        if (c.sent) {
            EXPECT_EQ(c.sent(), before) << "nothing is sent";
        }
        if (c.overrun) {
            EXPECT_EQ(sense.getHostAdapterStatus(), kOverrun);
        }
        // The address is segment:offset with the segment in the upper 16 bits, and the arena
        // releases by segment. Doing so in each round keeps the rows from using up conventional
        // memory.
        dos::arena().release(static_cast<uint16_t>(address >> 16));
    }
    // The buffer has 1023 bytes, and 1023 / 512 gives one whole block. The 511 bytes left over are
    // not requested.
    EXPECT_EQ(tape.getLastBlockCount(), 1u) << "the tape READ asked for the one block its buffer holds";
}

}  // namespace
