/*
 * Converts between host times and the two 16-bit words of a DOS stamp by plain bit packing.
 */
#include "platform/dos/dos_time.h"

namespace dos {

// The year must be 1980 to 2107 to fit its seven bits. 24 August 1995 gives 24 + 256 + 7680 = 7960
// (1F18h).
uint16_t packDate(unsigned year, unsigned month, unsigned day)
{
    return static_cast<uint16_t>(day + 32u * month + 512u * (year - 1980u));
}

// Seconds are kept in steps of two: 13:45:31 packs 15 + 1440 + 26624 = 28079 (6DAFh) and reads
// back as 13:45:30.
uint16_t packTime(unsigned hours, unsigned minutes, unsigned seconds)
{
    return static_cast<uint16_t>(seconds / 2u + 32u * minutes + 2048u * hours);
}

DosStamp stampFromHost(std::time_t t)
{
    std::tm local{};
    // tm_year counts from 1900, so 80 is 1980 and 207 below is 2107.
    if (localtime_r(&t, &local) == nullptr || local.tm_year < 80)
        return {packDate(1980, 1, 1), 0};
    if (local.tm_year > 207)
        return {packDate(2107, 12, 31), packTime(23, 59, 58)};
    return {packDate(static_cast<unsigned>(local.tm_year + 1900), static_cast<unsigned>(local.tm_mon + 1),
                     static_cast<unsigned>(local.tm_mday)),
            packTime(static_cast<unsigned>(local.tm_hour), static_cast<unsigned>(local.tm_min),
                     static_cast<unsigned>(local.tm_sec))};
}

std::time_t hostFromStamp(uint16_t date, uint16_t time)
{
    const int day = date & 0x1F;
    const int month = (date >> 5) & 0x0F;
    // The four month bits can hold 0 and 13 to 15, which name no month.
    if (day == 0 || month == 0 || month > 12)
        return -1;
    std::tm local{};
    local.tm_year = (date >> 9) + 80;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = time >> 11;
    local.tm_min = (time >> 5) & 0x3F;
    local.tm_sec = (time & 0x1F) * 2;
    // A negative value lets mktime work out whether daylight saving time applies.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

DosStamp currentStamp()
{
    const DateTime now = clock().now();
    return {packDate(now.year, now.month, now.day), packTime(now.hour, now.minute, now.second)};
}

}  // namespace dos
