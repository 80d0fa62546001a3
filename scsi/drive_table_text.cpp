/*
 * Reads the numbers of a drive table line from a bounded range, which needs no closing zero, and
 * compares device text with fixed-width patterns.
 */
#include "scsi/drive_table_text.h"

#include "platform/dos/text_case.h"

int32_t driveTableNumber(const char* text, const char* end)
{
    while (text < end && (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' ||
                          *text == '\f'))
        ++text;
    const bool negative = text < end && *text == '-';
    if (text < end && (*text == '-' || *text == '+'))
        ++text;
    uint32_t value = 0;
    for (; text < end && *text >= '0' && *text <= '9'; ++text)
        value = value * 10u + static_cast<uint32_t>(*text - '0');
    // Unsigned negation keeps the wrap-around well defined: "-5" gives 0u - 5 = 0xFFFFFFFB, which
    // is -5.
    return static_cast<int32_t>(negative ? 0u - value : value);
}

std::string driveTableDeviceText(const char* text)
{
    // Takes all 24 characters, embedded zeros included.
    return dos::upperCase(std::string(text, kDriveTablePatternLength));
}

bool driveTablePatternMatches(const char* pattern, const char* deviceText)
{
    for (uint32_t i = 0; i < kDriveTablePatternLength; ++i)
        if (pattern[i] != '~' && pattern[i] != deviceText[i])
            return false;
    return true;
}
