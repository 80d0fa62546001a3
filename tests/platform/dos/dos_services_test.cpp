#include "platform/dos/dos_services.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/dos/arena.h"
#include "platform/dos/interrupts.h"
#include "support/temp_dos_drive.h"

namespace {

uint16_t driveParameterBlockOfC()
{
    dos::Registers r;
    r.ax = 0x3200;
    r.dx = 3;
    dos::interrupts().issue(0x21, r);
    EXPECT_EQ(r.al(), 0);
    return r.ds;
}

// A replaced arena, even one made where an earlier one lay, holds the block function 32h
// fills in memory of its own, never in a block handed out to someone else.
TEST(DosServicesTest, TheDriveParameterBlockLiesInTheArenaOfTheCall)
{
    test_support::TempDosDrive drive;
    dos::resetArena();
    driveParameterBlockOfC();
    dos::resetArena();
    dos::resetArena();
    const uint16_t taken = dos::arena().allocate(dos::kDpbSize);
    ASSERT_NE(taken, 0);
    uint8_t* bytes = dos::arena().atRealMode(dos::makeRealMode(taken, 0), dos::kDpbSize);
    std::fill_n(bytes, dos::kDpbSize, 0xAA);

    const uint16_t block = driveParameterBlockOfC();
    EXPECT_NE(block, taken);
    EXPECT_EQ(std::count(bytes, bytes + dos::kDpbSize, 0xAA), static_cast<long>(dos::kDpbSize));
    dos::resetArena();
}

}  // namespace
