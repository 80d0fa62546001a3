// WORM repair on damaged cartridges, their history marks at the end: the slow and the quick
// search for the first blank sector, the question with the discrepancy, the repair mark, and
// the refusals that leave lock and write protection as they were.
#include <gtest/gtest.h>

#include "tests/tools/optical/optical_tools_fixture.h"

namespace optical_tools {
namespace {

struct Repair : OpticalTools {
    static constexpr uint32_t kDataStart = 245;

    // A formatted WORM cartridge under G: with `written` sectors past the next available one
    // its current mark names. The format wrote the boot sector at 65 and, past 20 reserved
    // sectors, the first of the 64 KB FAT's 128 sectors; the root directory's 32 sectors follow.
    scsibus::OpticalCartridge& damaged(uint32_t written, char letter = 'G')
    {
        cartridge_ = pc.addWrittenWorm(letter, 2048, written);
        EXPECT_TRUE(cartridge_->isWritten(85));
        EXPECT_EQ(cartridge_->nextAvailable(), kDataStart);
        return *cartridge_;
    }
    uint8_t repairMarkType(scsibus::OpticalCartridge& c, uint32_t& next)
    {
        uint8_t mark[scsibus::kHistoryMarkLength];
        c.markAt(c.lastMarkSector(), mark);
        next = static_cast<uint32_t>(mark[10] | mark[11] << 8 | mark[12] << 16 | mark[13] << 24);
        return mark[26];
    }
    std::shared_ptr<scsibus::OpticalCartridge> cartridge_;
};

TEST_F(Repair, SlowRepairFindsTheNextBlankSectorSectorBySector)
{
    scsibus::OpticalCartridge& c = damaged(5);
    AppTavikDrive drive('G');
    EXPECT_EQ(c.lastMarkSector(), 2046u);
    expectBox("Fix discrepancy of 2560 bytes?", IDYES);
    drive.repairWorm(frame, statusLine, 0);
    EXPECT_EQ(status(), "Repair operation successful.");
    uint32_t next = 0;
    EXPECT_EQ(repairMarkType(c, next), 6) << "a REPAIR mark";
    EXPECT_EQ(next, kDataStart + 5);
    EXPECT_EQ(c.lockFlags(), 0) << "the lock put back";
    EXPECT_EQ(c.writeProtect(), 0);

    drive.repairWorm(frame, statusLine, 0);
    EXPECT_EQ(status(), "Repair is not required.");
    EXPECT_EQ(c.lockFlags(), 0);
    expectAllAnswered();
}

TEST_F(Repair, QuickRepairBisectsTowardTheCurrentMark)
{
    scsibus::OpticalCartridge& c = damaged(1135);
    AppTavikDrive drive('G');
    const unsigned readsBefore = pc.driver('G').requestCount(1);
    expectBox("Fix discrepancy of 581120 bytes?", IDNO);
    drive.repairWorm(frame, statusLine, 1);
    EXPECT_EQ(status(), "Repair operation aborted.");
    EXPECT_LT(pc.driver('G').requestCount(1) - readsBefore, 40u) << "a bisection, not a walk of 1135 sectors";
    uint32_t next = 0;
    EXPECT_EQ(repairMarkType(c, next), 0) << "nothing written";

    expectBox("Fix discrepancy of 581120 bytes?", IDYES);
    drive.repairWorm(frame, statusLine, 1);
    EXPECT_EQ(status(), "Repair operation successful.");
    EXPECT_EQ(repairMarkType(c, next), 6);
    EXPECT_EQ(next, kDataStart + 1135);
    expectAllAnswered();
}

TEST_F(Repair, RefusalsNameTheirReason)
{
    // A written sector just below the current mark.
    scsibus::OpticalCartridge& c = damaged(14);
    std::vector<uint8_t> data(512, 1);
    ASSERT_EQ(c.write(c.currentMarkSector() - 1, data.data()), scsibus::SectorResult::Ok);
    AppTavikDrive drive('G');
    drive.repairWorm(frame, statusLine, 1);
    EXPECT_EQ(status(), "Unexpected history mark found.");
    EXPECT_EQ(c.lockFlags(), 0);

    ASSERT_TRUE(c.setWriteProtect(0x80));
    drive.repairWorm(frame, statusLine, 0);
    EXPECT_EQ(status(), "Repair halted.  Media hardware write protected.");
    EXPECT_EQ(c.lockFlags(), 0);
    EXPECT_EQ(c.writeProtect(), 0x80);
    ASSERT_TRUE(c.setWriteProtect(0));

    AppTavikDrive rewritable('F');
    rewritable.repairWorm(frame, statusLine, 0);
    EXPECT_EQ(status(), "Repair not necessary.  Media rewritable.");
    EXPECT_EQ(pc.driver('F').requestCount(23), 0u) << "not locked";

    EXPECT_EQ(drive.destinationOnSource('g'), 1);
    EXPECT_EQ(drive.destinationOnSource('K'), 1) << "G and the four volumes after it";
    EXPECT_EQ(drive.destinationOnSource('L'), 0);
    EXPECT_EQ(drive.destinationOnSource('C'), 0);
    expectAllAnswered();
}

TEST_F(Repair, TheFoundSectorNeedsRoomBeforeTheCurrentMark)
{
    scsibus::OpticalCartridge& c = damaged(2034 - kDataStart);
    EXPECT_EQ(c.currentMarkSector(), 2046u);
    AppTavikDrive drive('G');
    expectBox("Fix discrepancy", IDYES);
    drive.repairWorm(frame, statusLine, 1);
    EXPECT_EQ(status(), "Repair halted.  Insufficient space to complete operation.");
    uint32_t next = 0;
    EXPECT_EQ(repairMarkType(c, next), 0);
    expectAllAnswered();
}

// The room the FAT (128 sectors of 512 bytes, 78,643 bytes with a fifth more) needs behind the
// repair, and twice that to go on unasked: the current mark is moved up to name sector `next`,
// below the mark area at 2045, with the sectors from there up to 2043 written.
TEST_F(Repair, ANearlyFullCartridgeIsRefusedOrLeftToTheUser)
{
    const char* const almostFull = "Cartridge almost full.  Only 78848 bytes left.  Continue?";
    const struct {
        uint32_t next;
        std::vector<std::pair<const char*, int>> boxes;
        const char* status;
    } cases[] = {
        {2044, {}, "Repair halted.  Media full.  Full write protected."},
        {1893, {}, "Repair halted.  Media full.  Full write protected."},
        {1892, {{almostFull, IDNO}}, "Repair operation aborted."},
        {1892, {{almostFull, IDYES}, {"Fix discrepancy of 77824 bytes?", IDYES}},
         "Repair halted.  Insufficient space to complete operation."},
        {1738, {{"Fix discrepancy of 156672 bytes?", IDNO}}, "Repair operation aborted."},
    };
    char letter = 'H';
    for (const auto& c : cases) {
        SCOPED_TRACE(c.next);
        scsibus::OpticalCartridge& cartridge = damaged(2044 - kDataStart, letter);
        AppTavikDrive drive(letter++);
        ScsiTavikDrive& t = *drive.getTavikDrive();
        TavikDriverStatus driver;
        ASSERT_EQ(t.ioctlDriverStatus(driver), 1);
        ASSERT_EQ(t.ioctlSetNextAvailableDataSector(driver.getFormatAreaBaseSector() + c.next), 1);
        ASSERT_EQ(t.ioctlWriteHistoryMark(2, 0, 0, 0, 0), 1);
        ASSERT_EQ(cartridge.currentMarkSector(), 2045u);
        for (const auto& [text, answer] : c.boxes)
            expectBox(text, answer);
        drive.repairWorm(frame, statusLine, 0);
        EXPECT_EQ(status(), c.status);
        EXPECT_EQ(cartridge.writeProtect(), 0) << "put back";
        expectAllAnswered();
    }
}

}  // namespace
}  // namespace optical_tools
