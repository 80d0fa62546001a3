/*
 * Picks a string resource by number and copies it, cut to fit, into the caller's buffer. A size of
 * zero or less leaves the buffer untouched, so it is then not terminated either.
 */
#include "tools/device_texts.h"

#include <cstdio>
#include <string>

#include "tools/app_strings.h"

namespace {

constexpr uint16_t kFirstTypeText = 11001;        // types 0 to 9, as they stand
constexpr uint16_t kGraphicsPrePressText = 11011;
constexpr uint16_t kReservedText = 11012;
constexpr uint16_t kUnknownText = 11013;
constexpr uint16_t kInvalidText = 11014;
constexpr uint16_t kScsi1Text = 11015;
constexpr uint16_t kScsi2Text = 11016;
constexpr uint16_t kNoAnsiText = 13816;

}  // namespace

char* getPeripheralTypeText(uint16_t type, char* buffer, int size)
{
    if (size <= 0) return buffer;
    std::string text;
    // Type 5 gives text 11001 + 5 = 11006. Types 10 and 11 share one format and 12 to 30 another,
    // while 32 and above, such as the 255 of a failed INQUIRY, count as invalid.
    if (type <= 9)
        text = appString(static_cast<uint16_t>(kFirstTypeText + type));
    else if (type == 31)
        text = appString(kUnknownText);
    else if (type <= 11)
        text = appFormat(kGraphicsPrePressText, type);
    else if (type <= 30)
        text = appFormat(kReservedText, type);
    else
        text = appFormat(kInvalidText, type);
    snprintf(buffer, static_cast<size_t>(size), "%s", text.c_str());
    return buffer;
}

char* getAnsiVersionText(uint8_t version, char* buffer, int size)
{
    if (size <= 0) return buffer;
    // Version 0 and versions above 2 share the fallback text.
    const uint16_t id = version == 1 ? kScsi1Text : version == 2 ? kScsi2Text : kNoAnsiText;
    snprintf(buffer, static_cast<size_t>(size), "%s", appString(id).c_str());
    return buffer;
}
