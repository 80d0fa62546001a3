/*
 * Loads string resources and fills them in as printf formats, using stack buffers that bound the
 * length of each text.
 */
#include "tools/app_strings.h"

#include <cstdarg>
#include <cstdio>

#include "platform/zapp/app.h"

namespace {

// The string table's longest text fits with room to spare.
constexpr int kStringSize = 256;

}  // namespace

std::string appString(uint16_t id)
{
    char buffer[kStringSize];
    const int n = LoadString(zApp::resourceInstance(), id, buffer, kStringSize);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

std::string appFormat(unsigned id, ...)
{
    const std::string format = appString(id);
    char buffer[kStringSize * 2];
    va_list args;
    va_start(args, id);
    // Cuts the result at 511 characters; an absent resource is an empty format and gives an empty
    // text.
    vsnprintf(buffer, sizeof buffer, format.c_str(), args);
    va_end(args);
    return buffer;
}
