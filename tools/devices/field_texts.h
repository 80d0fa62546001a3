#pragma once
// Numbers as the information dialogs show them: plain, with the thousands separator of the
// Windows settings, as a count of bytes, and in hexadecimal.
#include <cstdint>
#include <string>

std::string numberText(uint32_t value);
std::string withSeparators(uint32_t value);
// The number with separators followed by " bytes".
std::string byteCountText(uint32_t value);
// At least two upper-case hexadecimal digits followed by "h".
std::string hexByteText(uint32_t value);
