#pragma once
// The text rules of the tape drive table that both of its readers follow (the tape drive's
// record reader here, the backup engine's line reader): numbers read as atol reads them, and
// 24-character patterns matched against the upper-cased vendor and product text.
#include <cstdint>
#include <string>

constexpr uint32_t kDriveTablePatternLength = 24;

// The number at the start of [text, end) in the manner of atol: blanks and line ends skipped,
// an optional sign, digits up to the first other character; 32-bit arithmetic that wraps.
int32_t driveTableNumber(const char* text, const char* end);

// The 24 characters of vendor and product text at `text`, upper-cased as the table is written.
std::string driveTableDeviceText(const char* text);

// Whether the first 24 characters of `pattern` fit `deviceText`, a '~' fitting any character.
bool driveTablePatternMatches(const char* pattern, const char* deviceText);
