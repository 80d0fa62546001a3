/*
 * Checks that one CD-ROM drive looks the same from its two sides: SCSI commands to target 0:5 and
 * driver requests to letter E:. The fixture writes a disc image, starts the bus from a profile and
 * builds the CD-ROM drivers on it. Its scsi() talks straight to the target, while ioctl() goes
 * through INT 2Fh AX=1510h. The tests change state on one side and read it back on the other, on a
 * virtual clock that moves only when told.
 */
#include "platform/drivers/cdrom_system.h"

#include <gtest/gtest.h>

#include "platform/dos/clock.h"
#include "platform/dos/le_bytes.h"
#include "platform/scsibus/cd_image_writer.h"
#include "platform/scsibus/cdrom_target.h"
#include "support/cdrom_test_drive.h"
#include "support/sim_pc.h"

namespace {

// Two CD-ROM targets but a single letter for the extensions: 0:5 becomes E:, and 0:6 is there to
// turn up in the list of problems.
constexpr char kPc[] = R"([ASPI]
Manager = Test ASPI

[Adapter 0]
Name = RV-TEST
ScsiId = 7

[Target 0:5]
Kind = cdrom
Vendor = TAVIK
Product = TEST CDROM
Image = disc.cue

[Target 0:6]
Kind = cdrom
Vendor = TAVIK
Product = EMPTY CDROM

[Drivers]
CdExtensions = E
)";

// The PC's own CD-ROM drivers on the bus's CD-ROM targets.
class CdromSystemTest : public testing::Test {
protected:
    // The order matters: the image must exist before the bus restarts from the profile naming it,
    // and the drivers are built on the restarted bus. The target is looked up last, since a
    // restart after that could leave the pointer stale.
    CdromSystemTest() : pc_(kPc, {})
    {
        dos::resetInterrupts();
        dos::clock().setVirtual(dos::DateTime{});
        std::string error;
        EXPECT_TRUE(scsibus::writeToneDisc(pc_.file("disc.cue"), cd_test::CdromTestDrive::standardDisc(), error))
            << error;
        pc_.restartBus();
        drivers::resetCdromSystem(pc_.profile());
        target_ = dynamic_cast<scsibus::CdromTarget*>(scsibus::bus().adapter(0)->unit(5, 0));
    }
    ~CdromSystemTest() override
    {
        // The drivers go first, while pc_ and its bus still exist; members are destroyed only
        // after this body.
        drivers::resetCdromSystem(pc::Profile{});
        dos::resetInterrupts();
        dos::clock().followHost();
    }

    // One SCSI command straight to the target; the sense key of its outcome (0 good).
    uint8_t scsi(std::vector<uint8_t> cdb, std::vector<uint8_t>* data = nullptr)
    {
        // Pads with zeros to a legal command length, so tests may leave off the tail: 5 bytes
        // become 6, 9 become 10, and 10 or more stay.
        cdb.resize(cdb.size() < 10 ? (cdb.size() <= 6 ? 6 : 10) : cdb.size());
        std::vector<uint8_t> buffer(data ? data->size() : 0);
        scsibus::Request request(cdb.data(), static_cast<uint8_t>(cdb.size()), buffer.data(),
                                 static_cast<uint32_t>(buffer.size()),
                                 data ? scsibus::Direction::In : scsibus::Direction::None);
        target_->execute(request);
        if (data)
            *data = buffer;
        return request.targetStatus() == scsibus::target_status::kGood ? 0 : request.sense().key;
    }

    // The device status of IOCTL input code 6: a doubleword after the code byte.
    uint32_t deviceParameters()
    {
        std::vector<uint8_t> c(5, 0);
        c[0] = 6;
        ioctl(3, c);
        return dos::leDword(c.data() + 1);
    }

    // Copies the control block into conventional memory, sends a 26-byte request pointing at it
    // and copies the block back, so the caller's vector ends up holding the answer. Command 3
    // reads from the driver, 12 writes to it. The return value is the request's status word.
    uint16_t ioctl(uint8_t command, std::vector<uint8_t>& control)
    {
        uint32_t block = pc_.allocate(static_cast<uint32_t>(control.size()));
        std::copy(control.begin(), control.end(), pc_.at(block, static_cast<uint32_t>(control.size())));
        uint32_t request = pc_.allocate(26);
        uint8_t* r = pc_.at(request, 26);
        r[0] = 26;
        r[2] = command;
        dos::putLeDword(r + 14, block);
        dos::putLeWord(r + 18, static_cast<uint16_t>(control.size()));
        dos::Registers regs;
        regs.ax = 0x1510;
        regs.cx = 4;   // E:
        // Only the segment is passed, which relies on the allocation starting at offset zero.
        regs.es = static_cast<uint16_t>(request >> 16);
        dos::interrupts().issue(0x2F, regs);
        uint8_t* back = pc_.at(block, static_cast<uint32_t>(control.size()));
        control.assign(back, back + control.size());
        return dos::leWord(pc_.at(request, 26) + 3);
    }

    test_support::SimPc pc_;
    scsibus::CdromTarget* target_ = nullptr;
};

TEST_F(CdromSystemTest, ExtensionsServeTheProfilesLetterOnTheTargetsUnit)
{
    ASSERT_NE(target_, nullptr);
    dos::Registers r;
    r.ax = 0x1500;
    dos::interrupts().issue(0x2F, r);
    EXPECT_EQ(r.bx, 1);
    EXPECT_EQ(r.cx, 4);
    ASSERT_EQ(drivers::cdromSystem().problems().size(), 1u);
    EXPECT_NE(drivers::cdromSystem().problems()[0].find("0:6:0"), std::string::npos);
    EXPECT_EQ(drivers::cdromSystem().extensions().driver('E')->unit().disc(), target_->unit()->disc());
}

TEST_F(CdromSystemTest, DoorAndPlayStartedOnOneSideShowOnTheOther)
{
    EXPECT_EQ(scsi({0x00}), 0);                               // TEST UNIT READY
    EXPECT_EQ(scsi({0x1E, 0, 0, 0, 1}), 0);                   // PREVENT MEDIUM REMOVAL
    // Bit 1 is set while the door is unlocked, so zero means locked.
    EXPECT_EQ(deviceParameters() & 0x0002u, 0u);              // the driver sees the door locked
    std::vector<uint8_t> eject = {0, 0};
    EXPECT_EQ(ioctl(12, eject), drivers::kCdStatusError | drivers::cd_error::kGeneralFailure);
    EXPECT_EQ(scsi({0x1B, 0, 0, 0, 0x02}), scsibus::sense_key::kIllegalRequest);   // no eject while locked
    EXPECT_EQ(scsi({0x1E, 0, 0, 0, 0}), 0);

    EXPECT_EQ(scsi({0x45, 0, 0, 0, 0, 40, 0, 0x01, 0x2C}), 0);   // PLAY AUDIO(10) 300 sectors from 40
    // 150 sectors on from 40 is 190, short of the end at 340, so the drive is still busy.
    dos::clock().advance(2000);
    std::vector<uint8_t> head = {1, 0, 0, 0, 0, 0};
    EXPECT_EQ(ioctl(3, head), drivers::kCdStatusDone | drivers::kCdStatusBusy);
    EXPECT_EQ(dos::leDword(head.data() + 2), 190u);

    std::vector<uint8_t> sub(16);
    EXPECT_EQ(scsi({0x42, 0, 0x40, 1, 0, 0, 0, 0, 16}, &sub), 0);   // READ SUB-CHANNEL, current position
    EXPECT_EQ(sub[1], 0x11);                                           // playing
    EXPECT_EQ(sub[6], 2);                                              // track 2
    // The SCSI answer is big-endian; its bytes are turned round for leDword.
    EXPECT_EQ(dos::leDword(std::vector<uint8_t>{sub[11], sub[10], sub[9], sub[8]}.data()), 190u);

    std::vector<uint8_t> toEject = {0};
    EXPECT_EQ(ioctl(12, toEject), drivers::kCdStatusDone);      // ejected through the driver
    // The change of medium is reported once as a unit attention; after that the empty drive is
    // simply not ready.
    EXPECT_EQ(scsi({0x00}), scsibus::sense_key::kUnitAttention);
    EXPECT_EQ(scsi({0x00}), scsibus::sense_key::kNotReady);
}

TEST_F(CdromSystemTest, TargetAnswersCapacityTocAndReads)
{
    std::vector<uint8_t> capacity(8);
    EXPECT_EQ(scsi({0x25}, &capacity), 0);
    // The answer is the last sector, not the count: 939 is 03ABh, so bytes 2 and 3 hold 03h and
    // ABh.
    EXPECT_EQ(capacity[3], 939 & 0xFF);
    EXPECT_EQ(capacity[2], 939 >> 8);
    EXPECT_EQ(capacity[6], 0x08);

    // A 4-byte header and five 8-byte descriptors: four tracks and the lead-out, numbered AAh.
    std::vector<uint8_t> toc(4 + 8 * 5);
    EXPECT_EQ(scsi({0x43, 0x02, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(toc.size())}, &toc), 0);
    EXPECT_EQ(toc[2], 1);
    EXPECT_EQ(toc[3], 4);
    EXPECT_EQ(toc[5], 0x14);                                      // data track
    EXPECT_EQ(toc[4 + 8 + 1], 0x10);                              // audio
    // The MSF bit in the command asks for minutes, seconds and frames: 0:02:40 is 2 * 75 + 40 -
    // 150 = sector 40.
    EXPECT_EQ((std::vector<uint8_t>(toc.begin() + 4 + 8 + 4, toc.begin() + 4 + 8 + 8)), (std::vector<uint8_t>{0, 0, 2, 40}));
    EXPECT_EQ(toc[4 + 32 + 2], 0xAA);

    std::vector<uint8_t> block(2048);
    EXPECT_EQ(scsi({0x28, 0, 0, 0, 0, 16, 0, 0, 1}, &block), 0);
    EXPECT_EQ(block[0], 1);
    EXPECT_EQ(scsi({0x28, 0, 0, 0, 0, 40, 0, 0, 1}, &block), scsibus::sense_key::kIllegalRequest);   // audio
    // 03ACh is 940, the first sector beyond the last one.
    EXPECT_EQ(scsi({0x28, 0, 0, 0, 0x03, 0xAC, 0, 0, 1}, &block), scsibus::sense_key::kIllegalRequest);   // past the end
}

}  // namespace
