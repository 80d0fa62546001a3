/*
 * Builds driver request blocks and compares what they hold with bytes written out by hand, so a
 * shifted field or a swapped byte order shows up as a mismatch. Plain blocks go through one table
 * of factories; blocks that carry an address, a second buffer or results get tests of their own.
 * The fixture resets the DOS arena before a test, since the blocks take their memory from it.
 */
#include "tavikdef.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/dos/arena.h"

namespace {

std::vector<uint8_t> bytesOf(const ScsiData& data)
{
    // Reads the raw memory, not the byte accessors, so the block must have its buffer.
    return std::vector<uint8_t>(data.getDataPointer(), data.getDataPointer() + data.getLength());
}

struct BlockCase {
    const char* name;
    // A factory, so a block is allocated only when the loop reaches its case and freed at the end
    // of that pass.
    std::function<std::unique_ptr<IoctlBlock>()> make;
    std::vector<uint8_t> bytes;
};

class IoctlBlockTest : public testing::Test {
protected:
    // GoogleTest constructs a new fixture for each test, so allocations or armed failures do not
    // carry over.
    IoctlBlockTest() { dos::resetArena(); }
};

TEST_F(IoctlBlockTest, BlocksHoldTheirCommandAndParametersAtFixedOffsets)
{
    // The command is byte 0 and parameters start at byte 6, low byte first: 0x12345678 becomes 78
    // 56 34 12. Argument order is not always block order: in the new SCSI address, the 5 passed
    // second lands at byte 6, ahead of the 1 passed first at byte 8.
    const std::vector<BlockCase> cases = {
        {"flush", [] { return std::make_unique<IoctlBlockFlush>(); }, {0x1F, 0, 0, 0, 0, 0}},
        {"new SCSI address", [] { return std::make_unique<IoctlBlockSetNewScsiAddress>(1, 5, 0, 3); },
         {0x28, 0x02, 0, 0, 0, 0, 0x05, 0x00, 0x01, 0x00, 0x03, 0x00}},
        {"change id and LUN", [] { return std::make_unique<IoctlBlockChangeIdLun>(6, 1); },
         {0x28, 0x00, 0, 0, 0, 0, 0x06, 0x01}},
        {"set error log", [] { return std::make_unique<IoctlBlockSetErrorLogMode>(2); },
         {0x25, 0, 0, 0, 0, 0, 0x01, 0x02}},
        {"get error log", [] { return std::make_unique<IoctlBlockGetErrorLogMode>(); },
         {0x25, 0, 0, 0, 0, 0, 0x00, 0x00}},
        {"read logical", [] { return std::make_unique<IoctlBlockReadLogicalSectors>(0x12345678, 0x0203, 0x1A2B3C4D); },
         {0x1D, 0, 0, 0, 0, 0, 0x78, 0x56, 0x34, 0x12, 0x03, 0x02, 0x4D, 0x3C, 0x2B, 0x1A}},
        {"write physical", [] { return std::make_unique<IoctlBlockWritePhysicalSectors>(7, 1, 0x00100000); },
         {0x02, 0, 0, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0x00, 0x00, 0x10, 0x00}},
        {"driver status", [] { return std::make_unique<IoctlBlockDriverStatus>(103, 0x20000010); },
         {0x1A, 0, 0, 0, 0, 0, 103, 0, 0x10, 0x00, 0x00, 0x20}},
        {"set up next mount", [] { return std::make_unique<IoctlBlockSetupMount>(0x01020304, 0x0506, 0x0708, 0x090A, 0x0B0C0D0E); },
         {0x1B, 0, 0, 0, 0, 0, 4, 3, 2, 1, 6, 5, 8, 7, 0x0A, 9, 0x0E, 0x0D, 0x0C, 0x0B}},
        {"switch mark", [] { return std::make_unique<IoctlBlockSwitchHMark>(63, 0x30000000); },
         {0x20, 0, 0, 0, 0, 0, 63, 0, 0, 0, 0, 0, 0, 0x30}},
        {"SCSI flags", [] { return std::make_unique<IoctlBlockSetScsiFlags>(1, 2, 3); }, {0x23, 0, 0, 0, 0, 0, 1, 2, 3}},
        {"next available", [] { return std::make_unique<IoctlBlockSetLbaInfo>(0x100); },
         {0x11, 0, 0, 0, 0, 0, 0x00, 0x01, 0, 0}},
        {"update timer", [] { return std::make_unique<IoctlBlockSetUpdateTimer>(0x1234); }, {0x13, 0, 0, 0, 0, 0, 0x34, 0x12}},
        {"lock mode", [] { return std::make_unique<IoctlBlockSetLockMode>(1); }, {0x17, 0, 0, 0, 0, 0, 1}},
        {"notify", [] { return std::make_unique<IoctlBlockAspiDirectNotify>(); }, {0x2E, 0, 0, 0, 0, 0}},
    };
    for (const BlockCase& c : cases) {
        std::unique_ptr<IoctlBlock> block = c.make();
        EXPECT_TRUE(block->isValid()) << c.name;
        EXPECT_NE(block->getRealModeAddress(), 0u) << c.name;
        // Comparing vectors also checks the block's length.
        EXPECT_EQ(bytesOf(*block), c.bytes) << c.name;
    }
}

TEST_F(IoctlBlockTest, ReadCapacityPointsAtItselfAndDecodesBigEndianResults)
{
    IoctlBlockReadCapacity block;
    // The parameter at 12 is the real-mode address of byte 16 of this same block, where the answer
    // goes.
    EXPECT_EQ(block.getDwordI(12), block.getRealModeAddress() + 16);
    const uint8_t answer[8] = {0x00, 0x01, 0x2F, 0xFF, 0x00, 0x00, 0x04, 0x00};
    for (uint32_t i = 0; i < 8; ++i)
        block.setByte(16 + i, answer[i]);
    // 0x00012FFF is 77823 and 0x00000400 is 1024, high byte first.
    EXPECT_EQ(block.getLastPhysicalSector(), 77823u);
    EXPECT_EQ(block.getPhysicalSectorSize(), 1024u);
}

TEST_F(IoctlBlockTest, CompoundBlocksCarryTheirSecondBuffer)
{
    IoctlBlockWriteHMark mark(4, 0, 0, 300, 7);
    // The count 300 is 0x012C, stored as 2C 01 in the separate request that the main block points
    // to.
    EXPECT_EQ(bytesOf(mark.getMarkRequest()), (std::vector<uint8_t>{0x04, 0x00, 0x00, 0x2C, 0x01, 0x01}));
    EXPECT_EQ(mark.getDwordI(12), mark.getMarkRequest().getRealModeAddress());

    struct DaysCase {
        uint8_t month;
        uint8_t days;
    };
    // Months count as plain numbers, so 11 and 12 are valid, while 0 and 0x13 (19) fall outside
    // the year and give 0 days.
    for (DaysCase c : std::vector<DaysCase>{{1, 31}, {2, 28}, {4, 30}, {11, 30}, {12, 31}, {0, 0}, {0x13, 0}}) {
        IoctlBlockSetTime time(0x19, 0x94, c.month, 0x24, 0x12, 0x30, 0x45);
        EXPECT_EQ(time.getDwordI(6), time.getTimeBlock().getRealModeAddress());
        EXPECT_EQ(time.getTimeBlock().getByte(2), c.month);
        EXPECT_EQ(time.getTimeBlock().getByte(7), c.days) << int(c.month);
    }
}

TEST_F(IoctlBlockTest, AccessorsOutsideTheBlockReadZeroAndWriteNothing)
{
    IoctlBlockGetEntryPoints block;
    block.setDwordI(6, 0xC8000010);
    block.setDwordI(22, 0xC8000008);
    // Byte 30 lies past the end, so the read gives 0 instead of 0x55.
    block.setByte(30, 0x55);
    EXPECT_EQ(block.getByte(30), 0);
    EXPECT_EQ(block.getStrategyAddress(), 0xC8000010u);
    EXPECT_EQ(block.getBusyFlagAddress(), 0xC8000008u);
}

TEST_F(IoctlBlockTest, ABlockWithoutConventionalMemoryIsInvalid)
{
    // Must come before the constructor, which is where the block allocates.
    dos::arena().failNextAllocations(1);
    IoctlBlockFlush block;
    EXPECT_FALSE(block.isValid());
}

}  // namespace
