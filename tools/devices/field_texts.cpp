/*
 * Formats numbers as strings for the information dialogs, taking the unit word from the string
 * resources.
 */
#include "tools/devices/field_texts.h"

#include <cstdio>

#include "platform/dlls/utilon/utilon.h"
#include "tools/app_strings.h"

namespace {

constexpr uint16_t kBytesText = 13579;

}  // namespace

std::string numberText(uint32_t value) { return std::to_string(value); }

std::string withSeparators(uint32_t value)
{
    char text[32];
    return COMMAIZE(text, value);
}

std::string byteCountText(uint32_t value)
{
    return withSeparators(value) + appString(kBytesText);
}

std::string hexByteText(uint32_t value)
{
    char text[16];
    // Two is a minimum width, not a limit: 5 gives "05h" and 515 gives "203h".
    std::snprintf(text, sizeof text, "%02Xh", static_cast<unsigned>(value));
    return text;
}
