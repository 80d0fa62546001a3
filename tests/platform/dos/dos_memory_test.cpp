/*
 * Checks how a chain of DOS memory blocks is split, merged, resized and walked inside one
 * 256-paragraph piece of a fresh arena. A one-paragraph header lies just below the segment
 * allocate() returns, so neighbouring blocks in the expected strings stand one paragraph apart.
 * The tests change the chain through its calls and then compare layout(), which asks for the
 * blocks anew, while `largest` receives the biggest size available when a request fails.
 */
#include "platform/dos/dos_memory.h"

#include <gtest/gtest.h>

#include "platform/dos/arena.h"

namespace {

class MemoryChainTest : public testing::Test {
protected:
    void SetUp() override
    {
        dos::resetArena();
        base = dos::arena().allocate(0x100 * 16);
        chain = std::make_unique<dos::MemoryChain>(base, 0x100);
    }
    std::string layout() const
    {
        std::string s;
        for (const dos::MemoryBlock& b : chain->blocks())
            s += std::to_string(b.segment - base) + ":" + std::to_string(b.paragraphs) + (b.owner ? "u " : "f ");
        return s;
    }

    uint16_t base = 0;
    uint16_t largest = 0;
    std::unique_ptr<dos::MemoryChain> chain;
};

TEST_F(MemoryChainTest, AllocatesFirstFitAndMergesFreedNeighbours)
{
    EXPECT_EQ(layout(), "1:255f ");
    // The block at offset 1 ends at 16, the next header takes 17, and so the next block starts at
    // 18.
    const uint16_t a = chain->allocate(16, 0x50, largest);
    const uint16_t b = chain->allocate(32, 0x50, largest);
    const uint16_t c = chain->allocate(8, 0x60, largest);
    EXPECT_EQ(a, base + 1);
    EXPECT_EQ(layout(), "1:16u 18:32u 51:8u 60:196f ");
    EXPECT_EQ(chain->release(a), 0);
    EXPECT_EQ(chain->allocate(10, 0x50, largest), a);   // the first hole that fits
    EXPECT_EQ(layout(), "1:10u 12:5f 18:32u 51:8u 60:196f ");
    EXPECT_EQ(chain->release(b), 0);
    // Merging wins back the header between the two holes: 5 + 1 + 32 = 38.
    EXPECT_EQ(layout(), "1:10u 12:38f 51:8u 60:196f ");
    chain->releaseOwnedBy(0x50);
    EXPECT_EQ(layout(), "1:49f 51:8u 60:196f ");
    EXPECT_EQ(chain->release(c), 0);
    EXPECT_EQ(layout(), "1:255f ");
    EXPECT_EQ(chain->allocate(256, 0x50, largest), 0);
    EXPECT_EQ(largest, 255);
}

TEST_F(MemoryChainTest, ResizesInPlace)
{
    const uint16_t a = chain->allocate(16, 0x50, largest);
    const uint16_t b = chain->allocate(16, 0x50, largest);
    EXPECT_EQ(chain->resize(a, 4, largest), 0);
    EXPECT_EQ(layout(), "1:4u 6:11f 18:16u 35:221f ");
    // Growing can take the free block behind and its header, 4 + 1 + 11 = 16, so 17 is one too
    // many.
    EXPECT_EQ(chain->resize(a, 17, largest), dos::kErrorNoMemory);
    EXPECT_EQ(largest, 16);
    EXPECT_EQ(chain->resize(a, 16, largest), 0);
    EXPECT_EQ(layout(), "1:16u 18:16u 35:221f ");
    EXPECT_EQ(chain->resize(b, 238, largest), 0);   // the whole of the free block behind it
    EXPECT_EQ(layout(), "1:16u 18:238u ");
    EXPECT_EQ(chain->resize(b, 0, largest), 0);
    EXPECT_EQ(layout(), "1:16u 18:0u 19:237f ");
}

TEST_F(MemoryChainTest, RefusesSegmentsThatStartNoBlockInUse)
{
    const uint16_t a = chain->allocate(16, 0x50, largest);
    // In turn: inside the block, the chain's first header, beyond its memory, and the start of the
    // free block.
    for (uint16_t segment : {uint16_t(a + 1), uint16_t(base), uint16_t(base + 0x200), uint16_t(a + 17)}) {
        EXPECT_EQ(chain->release(segment), dos::kErrorBadBlock) << segment - base;
        EXPECT_EQ(chain->resize(segment, 1, largest), dos::kErrorBadBlock) << segment - base;
    }
    EXPECT_EQ(layout(), "1:16u 18:238f ");
}

TEST_F(MemoryChainTest, AnOverwrittenHeaderEndsTheChain)
{
    const uint16_t a = chain->allocate(16, 0x50, largest);
    uint8_t* header = dos::arena().atRealMode(dos::makeRealMode(static_cast<uint16_t>(a - 1), 0), 16);
    // Bytes 3 and 4 are the size as a little-endian word, now 65535 paragraphs in a chain of 256.
    header[3] = 0xFF;   // a size reaching far past the chain's memory
    header[4] = 0xFF;
    EXPECT_EQ(chain->blocks().size(), 1u);
    EXPECT_EQ(chain->allocate(300, 0x50, largest), 0);
}

}  // namespace
