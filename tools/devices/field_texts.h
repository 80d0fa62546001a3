#pragma once
// Numbers as the information dialogs show them: with the thousands separator of the Windows
// settings, and as a count of bytes.
#include <cstdint>
#include <string>

std::string withSeparators(uint32_t value);
// The number with separators followed by " bytes".
std::string byteCountText(uint32_t value);
