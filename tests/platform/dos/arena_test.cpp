/*
 * Checks the arena behind real-mode memory: translating segment:offset addresses to host pointers
 * and back, handing out and merging paragraph blocks, and failing on request. A block is known by
 * its segment, and 0 means the allocation failed. The tests share one global arena, so the fixture
 * resets it before and after each of them.
 */
#include "platform/dos/arena.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class ArenaTest : public ::testing::Test {
protected:
    static dos::Arena& freshArena()
    {
        dos::resetArena();
        return dos::arena();
    }
    void TearDown() override { dos::resetArena(); }
    // Calling the function in the initialiser makes the reset happen before the test body runs.
    dos::Arena& arena = freshArena();
};

TEST_F(ArenaTest, AddressesMapSegmentAndOffset)
{
    EXPECT_EQ(dos::makeRealMode(0x1234, 0x0010), 0x12340010u);
    // The segment counts 16-byte steps: 0x12340 + 0x0010 = 0x12350.
    EXPECT_EQ(dos::linearFromRealMode(0x12340010u), 0x12350u);
    EXPECT_EQ(dos::linearFromRealMode(0xFFFF000Fu), 0xFFFFFu);
    uint8_t* p = dos::arena().atRealMode(0x12340010u, 4);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(dos::arena().linearOf(p), 0x12350u);
    EXPECT_EQ(dos::arena().atLinear(dos::kArenaSize - 2, 4), nullptr);
    // In 32 bits 0xFFFFFFFF + 2 wraps to 1, so a plain end-of-range sum would wrongly look valid.
    EXPECT_EQ(dos::arena().atLinear(0xFFFFFFFFu, 2), nullptr);
    EXPECT_EQ(dos::arena().atRealMode(0xFFFF0010u, 1), nullptr) << "past 1 MB";
    int onTheHost = 0;
    // For a pointer outside the arena the answer is its size, one past the last valid address.
    EXPECT_EQ(dos::arena().linearOf(&onTheHost), dos::kArenaSize);
}

TEST_F(ArenaTest, ParagraphBlocksAreHandedOutAndMerged)
{
    const uint32_t all = arena.largestFree();
    EXPECT_GT(all, 600u * 1024);
    const uint16_t a = arena.allocate(1);
    const uint16_t b = arena.allocate(17);
    const uint16_t c = arena.allocate(16);
    ASSERT_NE(a, 0);
    // One byte occupies a whole paragraph, and the next block follows directly.
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, b + 2) << "17 bytes take two paragraphs";
    EXPECT_EQ(arena.allocate(0), 0);
    EXPECT_FALSE(arena.release(b + 1)) << "not the start of a block";
    EXPECT_TRUE(arena.release(b));
    EXPECT_FALSE(arena.release(b)) << "already free";
    EXPECT_EQ(arena.allocate(32), b) << "the hole is reused";
    EXPECT_TRUE(arena.release(a));
    EXPECT_TRUE(arena.release(c));
    // Released last, this block has free space on both sides and must join with both.
    EXPECT_TRUE(arena.release(b));
    EXPECT_EQ(arena.largestFree(), all) << "neighbours merge back into one block";
    EXPECT_EQ(arena.allocate(all + 1), 0);
    const uint16_t whole = arena.allocate(all);
    EXPECT_NE(whole, 0);
    EXPECT_EQ(arena.allocate(1), 0);
    EXPECT_TRUE(arena.release(whole));
}

TEST_F(ArenaTest, SmallFreedBlocksMergeWhenSpaceIsShort)
{
    const uint32_t all = arena.largestFree();
    std::vector<uint16_t> blocks;
    for (uint16_t segment; (segment = arena.allocate(1024)) != 0;)
        blocks.push_back(segment);
    // The division rounds down; a remainder below 1024 bytes stays unallocated.
    EXPECT_EQ(blocks.size(), all / 1024);
    for (uint16_t segment : blocks)
        EXPECT_TRUE(arena.release(segment));
    const uint16_t whole = arena.allocate(all);
    EXPECT_NE(whole, 0) << "the freed blocks merge back for a large allocation";
    EXPECT_TRUE(arena.release(whole));
}

TEST_F(ArenaTest, InjectedFailures)
{
    arena.failNextAllocations(2);
    EXPECT_EQ(arena.allocate(16), 0);
    EXPECT_EQ(arena.allocate(16), 0);
    EXPECT_NE(arena.allocate(16), 0);
}

}  // namespace
