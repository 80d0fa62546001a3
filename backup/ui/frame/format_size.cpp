/*
 * Formats a 32-bit byte count for display in one of three units, with the unit words taken from
 * the text table; a missing word shows as nothing.
 */
#include "backup/ui/frame/format_size.h"

#include <cstdio>

#include "backup/ui/texts.h"

namespace {

// The fraction shown for the top four bits of the remainder, in sixteenths.
const char* const kFractions[16] = {"", "", ".12", ".2", ".25", ".3", ".4", ".4",
                                    ".5", ".6", ".6", ".7", ".75", ".8", ".9", ".9"};

std::string unitText(uint16_t number)
{
    const char* text = loadText(number);
    return text != nullptr ? text : "";
}

}  // namespace

std::string formatSize(uint32_t bytes)
{
    char out[64];
    if (bytes < 1024) {
        std::snprintf(out, sizeof out, "%ld %s", static_cast<long>(bytes), unitText(48).c_str());
    } else if (bytes < 1048576) {
        // Dropping the low six of the ten remainder bits leaves sixteenths: for 1536, 1536 >> 6 is
        // 24 and 24 & 15 is 8, giving "1.5".
        std::snprintf(out, sizeof out, "%ld%s %s", static_cast<long>(bytes / 1024), kFractions[(bytes >> 6) & 15],
                      unitText(49).c_str());
    } else {
        std::snprintf(out, sizeof out, "%ld%s %s", static_cast<long>(bytes / 1048576), kFractions[(bytes >> 16) & 15],
                      unitText(50).c_str());
    }
    return out;
}
