#pragma once
// Packed DOS dates and times, as the FAT directory keeps them, in local time.
#include <cstdint>
#include <ctime>

#include "platform/dos/clock.h"

namespace dos {

// date = day + 32 * month + 512 * (year - 1980); time = seconds / 2 + 32 * minutes + 2048 * hours.
uint16_t packDate(unsigned year, unsigned month, unsigned day);
uint16_t packTime(unsigned hours, unsigned minutes, unsigned seconds);

struct DosStamp {
    uint16_t date = 0;
    uint16_t time = 0;
};

// A host time as the local DOS stamp; times outside 1980..2107 are clamped to the ends.
DosStamp stampFromHost(std::time_t t);
// The host time of a local DOS stamp; -1 when the stamp is not a valid date.
std::time_t hostFromStamp(uint16_t date, uint16_t time);

// The simulated PC's clock, packed.
DosStamp currentStamp();

}  // namespace dos
