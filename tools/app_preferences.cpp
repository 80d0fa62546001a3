/*
 * Reads texts out of the fixed-size record without running past its end, even where a terminator
 * is absent.
 */
#include "tools/app_preferences.h"

std::string ScsiStruct::getText(size_t offset, size_t length) const
{
    // This check comes first because `kSize - offset` below would wrap around for a larger offset.
    if (offset >= kSize) return "";
    if (length > kSize - offset) length = kSize - offset;
    size_t n = 0;
    while (n < length && bytes_[offset + n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(bytes_ + offset), n);
}
