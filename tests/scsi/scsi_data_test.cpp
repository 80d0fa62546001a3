/*
 * Exercises the ScsiData buffer in its forms: memory it owns, conventional or heap, and views of
 * memory that belongs to someone else. The parameterized tests run the same bounds and byte-order
 * checks on both owned kinds. The ownership tests read the arena's free space or the number of
 * selectors in use first and compare later values with that, because the arena is not reset
 * between tests here.
 */
#include "dpmi.h"

#include "platform/dos/arena.h"
#include "platform/dos/dpmi_memory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The parameter is the memory kind given to the constructor: 0 for conventional memory, 1 for the
// heap.
class ScsiDataKinds : public ::testing::TestWithParam<uint16_t> {};

TEST_P(ScsiDataKinds, AccessesStayInsideTheBuffer)
{
    ScsiData data(36, GetParam());
    ASSERT_EQ(data.validate(), 0);
    // Byte i holds i + 1, so no byte is 0 and a refused read can be told from a real one.
    for (uint32_t i = 0; i < 36; ++i)
        data.setByte(i, static_cast<uint8_t>(i + 1));

    struct Read {
        const char* what;
        uint32_t got;
        uint32_t expected;
    };
    // An access must fit as a whole: a word at 35 has one byte inside the 36 but still reads 0,
    // not half a value. The huge offsets catch a bounds check that wraps in 32 bits, where
    // 0xFFFFFFFE + 4 becomes 2 and looks valid.
    const Read reads[] = {
        {"byte 35", data.getByte(35), 36},
        {"byte 36", data.getByte(36), 0},
        {"word I 34", data.getWordI(34), 0x2423},
        {"word I 35", data.getWordI(35), 0},
        {"dword I 32", data.getDwordI(32), 0x24232221},
        {"dword I 33", data.getDwordI(33), 0},
        {"word M 35", data.getWordM(35), 0},
        {"dword M 33", data.getDwordM(33), 0},
        {"bcd 36", data.getBcdByte(36), 0},
        {"dword I at the top of the offsets", data.getDwordI(0xFFFFFFFEu), 0},
        {"word M at the top of the offsets", data.getWordM(0xFFFFFFFFu), 0},
    };
    for (const Read& r : reads)
        EXPECT_EQ(r.got, r.expected) << r.what;

    // Leaves the last four bytes non-zero, so a stray zero write below would change them.
    data.setDwordM(32, 0xA1A2A3A4u);
    EXPECT_EQ(data.getDwordI(32), 0xA4A3A2A1u);
    const uint8_t before[4] = {data.getByte(32), data.getByte(33), data.getByte(34), data.getByte(35)};
    data.setDwordM(33, 0);
    data.setDwordI(0xFFFFFFFEu, 0);
    data.setWordM(35, 0);
    data.setWordI(35, 0);
    data.setBits(36, 0xFF);
    const uint8_t after[4] = {data.getByte(32), data.getByte(33), data.getByte(34), data.getByte(35)};
    EXPECT_EQ(std::memcmp(before, after, 4), 0) << "a write that leaves the buffer writes nothing";
}

TEST_P(ScsiDataKinds, ByteOrdersAndBcd)
{
    ScsiData data(8, GetParam());
    // Stores 12 34 56 78 in that order; the word at offset 1 then spans 34 56, which shows that
    // odd offsets work.
    data.setDwordM(0, 0x12345678u);
    EXPECT_EQ(data.getByte(0), 0x12);
    EXPECT_EQ(data.getByte(3), 0x78);
    EXPECT_EQ(data.getDwordI(0), 0x78563412u);
    EXPECT_EQ(data.getWordM(1), 0x3456);
    EXPECT_EQ(data.getDwordM(0), 0x12345678u);
    data.setWordI(4, 0xBEEF);
    EXPECT_EQ(data.getByte(4), 0xEF);
    EXPECT_EQ(data.getWordM(4), 0xEFBE);

    // Decimal 59 is kept as the digits 5 and 9, byte 0x59, and read back as 59.
    data.setBcdByte(6, 59);
    EXPECT_EQ(data.getByte(6), 0x59);
    EXPECT_EQ(data.getBcdByte(6), 59);
    data.setBits(7, 0x81);
    data.clrBits(7, 0x01);
    EXPECT_EQ(data.getByte(7), 0x80);
}

INSTANTIATE_TEST_SUITE_P(ConventionalAndHeap, ScsiDataKinds, ::testing::Values(uint16_t{0}, uint16_t{1}));

TEST(ScsiData, EmptyAndTinyBuffers)
{
    // Zero length is a valid state, not a failed allocation: validate gives 0 although there is no
    // memory behind it.
    ScsiData empty(0, eConventionalMemory);
    EXPECT_EQ(empty.validate(), 0);
    EXPECT_EQ(empty.getDataPointer(), nullptr);
    EXPECT_EQ(empty.getRealModeAddress(), 0u);
    EXPECT_EQ(empty.getByte(0), 0);

    ScsiData one(1, eHeapMemory);
    // A word does not fit in one byte, so neither half is written and the byte keeps its initial
    // 0.
    one.setWordI(0, 0xFFFF);
    one.setWordM(0, 0xFFFF);
    EXPECT_EQ(one.getByte(0), 0);
    EXPECT_EQ(one.getWordI(0), 0);
    EXPECT_EQ(one.getWordM(0), 0);
}

TEST(ScsiData, ConventionalBufferHasARealModeAddress)
{
    ScsiData data;
    EXPECT_EQ(data.getLength(), 16u);
    ASSERT_NE(data.getRealModeAddress(), 0u);
    // Segment in the high word, offset 0 in the low word, so adding a small byte offset to the
    // address stays in the segment.
    EXPECT_EQ(data.getRealModeAddress() & 0xFFFFu, 0u);
    data.setByte(5, 0x5A);
    EXPECT_EQ(*dos::arena().atRealMode(data.getRealModeAddress() + 5, 1), 0x5A);

    ScsiData heap(16, eHeapMemory);
    EXPECT_EQ(heap.getRealModeAddress(), 0u);
}

TEST(ScsiData, FailedAllocationLeavesAnInvalidBuffer)
{
    // Fails the next allocation, so it has to be armed before the buffer is constructed. The
    // accessors must then cope with a null pointer.
    dos::arena().failNextAllocations(1);
    ScsiData data(36, eConventionalMemory);
    EXPECT_EQ(data.validate(), 2);
    EXPECT_EQ(data.getDataPointer(), nullptr);
    data.setByte(0, 1);
    EXPECT_EQ(data.getByte(0), 0);
}

TEST(ScsiData, HeapBufferKeepsItsFullLength)
{
    // 70000 does not fit in 16 bits and would shrink to 4464; the dword at 69996 is the last one
    // that fits.
    ScsiData big(70000, eHeapMemory);
    ASSERT_EQ(big.validate(), 0);
    big.setDwordI(69996, 0x01020304u);
    EXPECT_EQ(big.getDwordI(69996), 0x01020304u);
    EXPECT_EQ(big.getByte(70000), 0);
}

TEST(ScsiData, KindIsTestedByBitZeroWhenAllocatingAndFreeing)
{
    const uint32_t freeBefore = dos::arena().largestFree();
    {
        // Kind 2 is neither 0 nor 1, but its bit 0 is clear. The inner scope destroys the buffer
        // before the free space is compared, which shows that freeing picks the same kind as
        // allocating did.
        ScsiData data(4096, 2);
        EXPECT_NE(data.getRealModeAddress(), 0u) << "bit 0 clear: conventional memory";
        EXPECT_LT(dos::arena().largestFree(), freeBefore);
    }
    EXPECT_EQ(dos::arena().largestFree(), freeBefore) << "and given back to the arena";
}

// Owns 64 bytes of DOS memory for the views to look at. Declare it before the views, so that it is
// freed after them.
struct RealModeBlock {
    // GlobalDosAlloc returns the segment in the high word and the selector in the low word;
    // freeing takes the selector, and the address is the segment with offset 0.
    RealModeBlock() : block(GlobalDosAlloc(64)) {}
    ~RealModeBlock() { GlobalDosFree(static_cast<uint16_t>(block)); }
    uint32_t address() const { return block & 0xFFFF0000u; }
    uint32_t block;
};

TEST(ScsiData, CopyOfARealModeViewHasItsOwnSelector)
{
    RealModeBlock memory;
    // Counted after the block is allocated, so the block's own selector is part of the baseline.
    const unsigned selectors = dos::selectorsInUse();
    ScsiData* source = new ScsiData(16, memory.address() + 8, 0);
    source->setByte(0, 0x77);
    EXPECT_TRUE(source->isExternal());
    EXPECT_EQ(source->getRealModeAddress(), memory.address() + 8);
    ScsiData copy(*source);
    EXPECT_EQ(dos::selectorsInUse(), selectors + 2);
    // If the copy shared the source's selector, this delete would take it away and the read below
    // would fail.
    delete source;
    EXPECT_EQ(copy.getByte(0), 0x77);
    copy.setByte(1, 0x78);
    EXPECT_EQ(*dos::arena().atRealMode(memory.address() + 9, 1), 0x78) << "a view writes into the viewed memory";
}

TEST(ScsiData, AssigningAnOwnedBufferOverAViewReleasesTheSelector)
{
    RealModeBlock memory;
    const unsigned selectors = dos::selectorsInUse();
    ScsiData view(16, memory.address(), 0);
    EXPECT_EQ(dos::selectorsInUse(), selectors + 1);
    ScsiData owned(4, eHeapMemory);
    owned.setDwordI(0, 0xCAFEF00Du);
    // The view gives up its selector and gets a buffer of its own with the same bytes, not the
    // pointer of the assigned object.
    view = owned;
    EXPECT_EQ(dos::selectorsInUse(), selectors);
    EXPECT_FALSE(view.isExternal());
    EXPECT_EQ(view.getLength(), 4u);
    EXPECT_EQ(view.getDwordI(0), 0xCAFEF00Du);
    EXPECT_NE(view.getDataPointer(), owned.getDataPointer());
    const ScsiData& same = view;
    // Self-assignment: releasing the old buffer before copying would lose the bytes.
    view = same;
    EXPECT_EQ(view.getDwordI(0), 0xCAFEF00Du);
}

TEST(ScsiData, ProtectedModeViewUsesTheFarPointer)
{
    RealModeBlock memory;
    // The low word is the selector; the view starts 4 bytes into the block. The last argument, 1,
    // marks the address as a protected-mode pointer, where 0 means real mode.
    const uint32_t farPointer = dos::makeFarPointer(static_cast<uint16_t>(memory.block), 4);
    ScsiData view(8, farPointer, 1);
    EXPECT_EQ(view.getRealModeAddress(), 0u);
    view.setByte(0, 0x42);
    EXPECT_EQ(*dos::arena().atRealMode(memory.address() + 4, 1), 0x42);
    ScsiData copy(view);
    EXPECT_EQ(copy.getDataPointer(), view.getDataPointer());
    // 4 + 64 is 68, beyond the 64 bytes allocated.
    ScsiData beyond(64, farPointer, 1);
    EXPECT_EQ(beyond.validate(), 2) << "the bytes pass the selector's limit";
}

TEST(ScsiData, ZeroLengthViewOfAnAddressIsInconsistent)
{
    RealModeBlock memory;
    // An address without a length is rejected with 1, unlike the empty owned buffer, which is
    // valid.
    ScsiData view(0, memory.address(), 0);
    EXPECT_EQ(view.validate(), 1);
}

// A buffer whose bytes start 2 further on, as the CD-ROM request blocks shift theirs.
class ShiftedData : public ScsiData {
public:
    // Of the 8 bytes only offsets 0 to 5 are reachable through the shifted accessors; from 6 on,
    // the base class's bounds check refuses them.
    ShiftedData() : ScsiData(8, eHeapMemory) {}
    uint8_t getByte(uint32_t offset) const override { return ScsiData::getByte(offset + 2); }
    void setByte(uint32_t offset, uint8_t value) override { ScsiData::setByte(offset + 2, value); }
};

TEST(ScsiData, BigEndianAndBcdGoThroughTheVirtualByteAccessors)
{
    ShiftedData data;
    data.setWordM(0, 0x1234);
    EXPECT_EQ(data.ScsiData::getByte(2), 0x12);
    EXPECT_EQ(data.getWordM(0), 0x1234);
    data.setBcdByte(3, 47);
    EXPECT_EQ(data.ScsiData::getByte(5), 0x47);
    EXPECT_EQ(data.getBcdByte(3), 47);
    data.setWordI(0, 0xABCD);
    EXPECT_EQ(data.ScsiData::getByte(0), 0xCD) << "little-endian accessors address the buffer directly";
    // Bytes 2 and 3 still hold 12 34 from the shifted write, read here unshifted and low byte
    // first.
    EXPECT_EQ(data.getWordI(2), 0x3412);
}

}  // namespace
