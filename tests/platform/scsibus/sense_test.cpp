/*
 * Compares all 18 bytes that writeFixedSense produces, first for a Sense filled in field by field
 * and then for a ready-made constant.
 */
#include "platform/scsibus/sense.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Sense, FixedFormatCarriesKeyCodesFlagsAndInformation)
{
    scsibus::Sense s;
    s.key = scsibus::sense_key::kBlankCheck;
    s.asc = 0x00;
    s.ascq = 0x05;
    s.filemark = true;
    s.endOfMedium = true;
    s.incorrectLength = true;
    s.informationValid = true;
    s.information = 0x01020304;
    uint8_t out[18];
    std::memset(out, 0xFF, sizeof out);
    scsibus::writeFixedSense(s, out);
    // F0h is 70h with the valid bit 80h; E8h is filemark 80h, end of medium 40h, incorrect length
    // 20h and key 8.
    const uint8_t expected[18] = {0xF0, 0, 0xE8, 1, 2, 3, 4, 10, 0, 0, 0, 0, 0x00, 0x05, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(out, expected, 18));

    scsibus::writeFixedSense(scsibus::kInvalidOpcode, out);
    const uint8_t invalid[18] = {0x70, 0, 0x05, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x20, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(out, invalid, 18));
}

}  // namespace
