#include "tools/app_preferences.h"

#include <cstring>

const char* ScsiStruct::getText(size_t offset, size_t length) const
{
    if (offset >= kSize) return "";
    if (length > kSize - offset) length = kSize - offset;
    if (length > sizeof text_ - 1) length = sizeof text_ - 1;
    size_t n = 0;
    while (n < length && bytes_[offset + n] != 0) ++n;
    std::memcpy(text_, bytes_ + offset, n);
    text_[n] = 0;
    return text_;
}
