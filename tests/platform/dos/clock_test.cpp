/*
 * Checks that a virtual clock carries time across a year's end and that day numbers survive
 * conversion to dates and back.
 */
#include "platform/dos/clock.h"

#include <gtest/gtest.h>

namespace {

TEST(Clock, VirtualTimeMovesOnlyWhenAdvanced)
{
    dos::Clock clock;
    clock.setVirtual({1999, 12, 31, 23, 59, 59, 0, 0});
    EXPECT_EQ(clock.tickCount(), 0u);
    // 23:59:59 plus 1500 ms is half a second past midnight, hence 50 hundredths.
    clock.advance(1500);
    const dos::DateTime t = clock.now();
    EXPECT_EQ(t.year, 2000);
    EXPECT_EQ(t.month, 1);
    EXPECT_EQ(t.day, 1);
    EXPECT_EQ(t.second, 0);
    EXPECT_EQ(t.hundredths, 50);
    EXPECT_EQ(t.dayOfWeek, 6);   // a Saturday
    EXPECT_EQ(clock.tickCount(), 1500u);
}

TEST(Clock, CivilDatesRoundTrip)
{
    for (int64_t days : {0LL, 59LL, 10956LL, 11016LL, 20000LL}) {
        // Each day number becomes midnight in seconds, such as 59 * 86400 = 5097600.
        const dos::DateTime t = dos::civilFromSeconds(days * 86400);
        EXPECT_EQ(dos::daysFromCivil(t.year, t.month, t.day), days);
    }
}

}  // namespace
