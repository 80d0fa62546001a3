/*
 * Checks DOS memory blocks and selectors, which are two views of the same arena bytes.
 * GlobalDosAlloc() packs a real-mode segment into the high word and a selector into the low word,
 * and hostPointer() turns a selector and offset into a host address after checking the limit.
 */
#include "platform/dos/dpmi_memory.h"

#include "platform/dos/arena.h"

#include <gtest/gtest.h>

namespace {

TEST(DpmiMemory, DosBlocksHaveASegmentAndASelector)
{
    const unsigned selectors = dos::selectorsInUse();
    const uint32_t block = GlobalDosAlloc(100);
    ASSERT_NE(block, 0u);
    const uint16_t segment = static_cast<uint16_t>(block >> 16);
    const uint16_t selector = static_cast<uint16_t>(block);
    EXPECT_EQ(dos::selectorsInUse(), selectors + 1);
    uint8_t* p = dos::hostPointer(selector, 0, 100);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p, dos::arena().atRealMode(dos::makeRealMode(segment, 0), 100));
    EXPECT_EQ(dos::hostPointer(selector, 99, 1), p + 99);
    EXPECT_EQ(dos::hostPointer(selector, 99, 2), nullptr) << "past the limit";
    // Offset plus length wraps to 1 in 32 bits, so a plain sum would pass the limit check.
    EXPECT_EQ(dos::hostPointer(selector, 0xFFFFFFFFu, 2), nullptr);
    // FreeSelector() and GlobalDosFree() return 0 on success and their argument on failure.
    EXPECT_EQ(FreeSelector(selector), selector) << "a DOS block's selector goes with GlobalDosFree";
    EXPECT_EQ(GlobalDosFree(selector), 0);
    EXPECT_EQ(GlobalDosFree(selector), selector);
    EXPECT_EQ(dos::hostPointer(selector, 0, 1), nullptr);
    EXPECT_EQ(dos::selectorsInUse(), selectors);
}

TEST(DpmiMemory, FailedDosAllocationGivesZero)
{
    dos::arena().failNextAllocations(1);
    // The one injected failure is spent here; the next call gives zero because it asks for no
    // bytes.
    EXPECT_EQ(GlobalDosAlloc(16), 0u);
    EXPECT_EQ(GlobalDosAlloc(0), 0u);
}

TEST(DpmiMemory, SelectorsViewTheArena)
{
    const uint16_t selector = AllocSelector(0);
    ASSERT_NE(selector, 0);
    EXPECT_EQ(SetSelectorBase(selector, 0x23456), selector);
    // The limit is the last valid offset, so 14 bytes from offset 2 just fit.
    EXPECT_EQ(SetSelectorLimit(selector, 15), 0);
    uint8_t* p = dos::hostPointer(dos::makeFarPointer(selector, 2), 14);
    EXPECT_EQ(p, dos::arena().atLinear(0x23458, 14));
    // The copy takes over base and limit, and is freed separately.
    const uint16_t copy = AllocSelector(selector);
    EXPECT_EQ(dos::hostPointer(copy, 2, 14), p);
    EXPECT_EQ(FreeSelector(selector), 0);
    EXPECT_EQ(FreeSelector(copy), 0);
    EXPECT_EQ(FreeSelector(copy), copy);
    EXPECT_EQ(SetSelectorBase(copy, 0), 0);
    EXPECT_EQ(AllocSelector(0x1234), 0) << "not a selector in use";
}

}  // namespace
