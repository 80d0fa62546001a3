/*
 * Checks the conversion between minute, second and frame addresses and plain sector numbers, in
 * both directions and through constructors, assignments and the packed 32-bit form. The rule
 * behind the numbers is sector = (minutes * 60 + seconds) * 75 + frames - 150, in unsigned 32-bit
 * arithmetic.
 */
#include "cddata.h"

#include <gtest/gtest.h>

namespace {

// For example 14:34:00 is 874 seconds, 874 * 75 = 65550 frames, less 150 gives sector 65400.
struct RedBookCase {
    uint8_t minutes, seconds, frames;
    uint32_t sector;
};

class RedBookToHsg : public testing::TestWithParam<RedBookCase> {};

TEST_P(RedBookToHsg, ConvertsBothWays)
{
    const RedBookCase& c = GetParam();
    RedBookAddress redBook(c.minutes, c.seconds, c.frames);
    EXPECT_EQ(static_cast<uint32_t>(HsgAddress(redBook)), c.sector);
    EXPECT_EQ(static_cast<uint32_t>(HsgAddress(c.minutes, c.seconds, c.frames)), c.sector);

    RedBookAddress back{HsgAddress(c.sector)};
    EXPECT_EQ(back.getMinutes(), c.minutes);
    EXPECT_EQ(back.getSeconds(), c.seconds);
    EXPECT_EQ(back.getFrames(), c.frames);
}

INSTANTIATE_TEST_SUITE_P(Table, RedBookToHsg,
                         testing::Values(RedBookCase{0, 2, 0, 0}, RedBookCase{74, 0, 0, 332850},
                                         RedBookCase{14, 34, 0, 65400}, RedBookCase{60, 0, 0, 269850},
                                         RedBookCase{0, 15, 25, 1000}, RedBookCase{99, 59, 74, 449849}));

TEST(CdAddress, DefaultsMeetAtTheEndOfTheLeadIn)
{
    RedBookAddress redBook;
    EXPECT_EQ(static_cast<uint32_t>(redBook), 0x00000200u);
    EXPECT_EQ(static_cast<uint32_t>(HsgAddress(redBook)), 0u);
    EXPECT_EQ(static_cast<uint32_t>(RedBookAddress(HsgAddress())), 0x00000200u);
}

TEST(CdAddress, PositionBeforeTheLeadInWrapsBelowTwoToThe32)
{
    // 0:00:00 gives 0 - 150, which wraps to 0xFFFFFF6A; one frame before 0:02:00 gives -1, or
    // 0xFFFFFFFF.
    EXPECT_EQ(static_cast<uint32_t>(HsgAddress(RedBookAddress(0, 0, 0))), 0xFFFFFF6Au);
    EXPECT_EQ(static_cast<uint32_t>(HsgAddress(0, 1, 74)), 0xFFFFFFFFu);
}

TEST(CdAddress, PackedFormHoldsFrameSecondMinuteFromTheLowByte)
{
    // 1000 + 150 = 1150 frames is 15 seconds and 25 frames, packed as 0x0F and 0x19.
    EXPECT_EQ(static_cast<uint32_t>(RedBookAddress(HsgAddress(1000u))), 0x00000F19u);

    RedBookAddress unpacked(0x00021000u);
    EXPECT_EQ(unpacked.getMinutes(), 2);
    EXPECT_EQ(unpacked.getSeconds(), 16);
    EXPECT_EQ(unpacked.getFrames(), 0);

    RedBookAddress topByteIgnored(0xFF021000u);
    EXPECT_EQ(static_cast<uint32_t>(topByteIgnored), 0x00021000u);
}

TEST(CdAddress, AssignmentsConvert)
{
    RedBookAddress redBook;
    redBook = HsgAddress(332850u);
    EXPECT_EQ(static_cast<uint32_t>(redBook), 0x004A0000u);
    redBook = 0x00000F19u;
    EXPECT_EQ(redBook.getSeconds(), 15);
    const RedBookAddress& sameRedBook = redBook;
    // Assigns the object to itself through a reference, which must leave 0:15:25 in place.
    redBook = sameRedBook;
    EXPECT_EQ(redBook.getFrames(), 25);

    HsgAddress hsg;
    hsg = redBook;
    EXPECT_EQ(static_cast<uint32_t>(hsg), 1000u);
    hsg = 4500u;
    // 4500 + 150 = 4650 frames is exactly 62 seconds, hence 1:02.
    EXPECT_EQ(hsg.getMinutes(), 1);
    EXPECT_EQ(hsg.getSeconds(), 2);
    const HsgAddress& sameHsg = hsg;
    hsg = sameHsg;
    EXPECT_EQ(static_cast<uint32_t>(hsg), 4500u);
}

}  // namespace
