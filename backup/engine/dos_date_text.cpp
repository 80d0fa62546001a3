/*
 * Converts between packed DOS date and time words, their components and text. The formatters
 * unpack first and then print, and the two short date forms share one helper and differ only in
 * the year they hand it. Nothing here checks months, days or hours, so a zero date prints with
 * month 00 and day 00.
 */
#include "backup/engine/dos_date_text.h"

#include <cstdio>

#include "platform/dos/dos_time.h"

namespace {

std::string shortForm(unsigned year, uint16_t month, uint16_t day)
{
    char text[48];
    // %02u is a minimum width, so a year of 124 prints three digits and the text grows to seven.
    std::snprintf(text, sizeof text, "%02u%02u%02u", year, unsigned{month}, unsigned{day});
    return text;
}

}  // namespace

std::string formatDosDate(uint16_t date, bool longForm)
{
    uint16_t day = 0, month = 0, years = 0;
    unpackDosDate(date, &day, &month, &years);
    if (!longForm)
        return shortForm(years + 80u, month, day);
    char text[48];
    std::snprintf(text, sizeof text, "%02u/%02u/%04u", unsigned{month}, unsigned{day}, years + 1980u);
    return text;
}

std::string formatDosDateTwoDigitYear(uint16_t date)
{
    uint16_t day = 0, month = 0, years = 0;
    unpackDosDate(date, &day, &month, &years);
    // For 15 March 2024 the stored 44 years give 124, the modulo leaves 24, and the text is
    // 240315.
    return shortForm((years + 80u) % 100u, month, day);
}

std::string formatDosTime(uint16_t time)
{
    uint16_t hours = 0, minutes = 0, seconds = 0;
    unpackDosTime(time, &hours, &minutes, &seconds);
    char text[48];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", unsigned{hours}, unsigned{minutes}, unsigned{seconds});
    return text;
}

bool packDosDateTime(unsigned day, unsigned month, unsigned year, unsigned hours, unsigned minutes,
                     unsigned seconds, uint16_t* date, uint16_t* time)
{
    // The date word has seven bits for the years since 1980, so the last one it can hold is 1980 +
    // 127 = 2107.
    if (year < 1980 || year > 2107)
        return false;
    *date = dos::packDate(year, month, day);
    *time = dos::packTime(hours, minutes, seconds);
    return true;
}

void unpackDosDate(uint16_t date, uint16_t* day, uint16_t* month, uint16_t* yearsSince1980)
{
    *day = date & 0x1F;
    *month = (date >> 5) & 0x0F;
    *yearsSince1980 = date >> 9;
}

// Five bits are left for the seconds, stored in steps of two: a stored 29 comes back as 58.
void unpackDosTime(uint16_t time, uint16_t* hours, uint16_t* minutes, uint16_t* seconds)
{
    *hours = time >> 11;
    *minutes = (time >> 5) & 0x3F;
    *seconds = static_cast<uint16_t>((time & 0x1F) * 2);
}
