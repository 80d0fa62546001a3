/*
 * Turns a byte count into a short text in one of three units, with the fraction cut down to
 * sixteenths and looked up instead of calculated.
 */
#include <cstdio>

#include "backup/ui/texts.h"

std::string formatSize(uint32_t bytes)
{
    // One sixteenth is shown as no fraction, and fifteen as .9, so a value never reads as the next
    // whole unit.
    static const char* const fractions[16] = {"", "", ".12", ".2", ".25", ".3", ".4", ".4",
                                              ".5", ".6", ".6", ".7", ".75", ".8", ".9", ".9"};
    char text[320];
    const char* unit = nullptr;
    if (bytes < 1024) {
        unit = loadText(48);
        std::snprintf(text, sizeof text, "%ld %s", static_cast<long>(bytes), unit ? unit : "");
    } else if (bytes < 1048576) {
        unit = loadText(49);
        // The four bits below the whole kilobytes are the sixteenths: 1536 >> 6 is 24, and 24 & 15
        // is 8, which gives 1.5.
        std::snprintf(text, sizeof text, "%ld%s %s", static_cast<long>(bytes / 1024), fractions[(bytes >> 6) & 15],
                      unit ? unit : "");
    } else {
        unit = loadText(50);
        std::snprintf(text, sizeof text, "%ld%s %s", static_cast<long>(bytes / 1048576),
                      fractions[(bytes >> 16) & 15], unit ? unit : "");
    }
    return text;
}
