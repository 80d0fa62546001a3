#pragma once
// Puts the simulated PC's clock on virtual time at a given moment.
#include "platform/dos/clock.h"

namespace test_support {

inline void setVirtualClock(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                            unsigned second = 0)
{
    dos::DateTime t;
    t.year = static_cast<uint16_t>(year);
    t.month = static_cast<uint8_t>(month);
    t.day = static_cast<uint8_t>(day);
    t.hour = static_cast<uint8_t>(hour);
    t.minute = static_cast<uint8_t>(minute);
    t.second = static_cast<uint8_t>(second);
    dos::clock().setVirtual(t);
}

}  // namespace test_support
