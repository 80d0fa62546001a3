#pragma once
// DOS dates and times as the engine shows them, and their packing from components.
#include <cstdint>
#include <string>

// Long form "%02u/%02u/%04u" (month, day, year); short form "%02u%02u%02u" (year - 1900,
// month, day), three digits in the first group from 2000 on.
std::string formatDosDate(uint16_t date, bool longForm);
// The short form with two digits of the year (years past 1900, modulo 100), for file names
// that keep their eight characters from 2000 on.
std::string formatDosDateTwoDigitYear(uint16_t date);
// "%02u:%02u:%02u" with hours, minutes and twice the stored seconds.
std::string formatDosTime(uint16_t time);

// Packs a four-digit year 1980..2107; false and nothing written outside that range.
bool packDosDateTime(unsigned day, unsigned month, unsigned year, unsigned hours, unsigned minutes,
                     unsigned seconds, uint16_t* date, uint16_t* time);
// Day, month, years since 1980; hours, minutes, seconds (always even).
void unpackDosDate(uint16_t date, uint16_t* day, uint16_t* month, uint16_t* yearsSince1980);
void unpackDosTime(uint16_t time, uint16_t* hours, uint16_t* minutes, uint16_t* seconds);
