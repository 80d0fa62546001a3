#pragma once
// The backup program's reader of the tape drive table: one line at a time, split at its first
// two double quotes into drive type, pattern and capability mask.
#include <cstdint>
#include <string>

struct DriveInfoRecord {
    int32_t driveType = 0;
    std::string pattern;            // as written between the quotes
    int32_t capabilityMask = -1;
};

// One line of the table; false for a line without two double quotes.
bool parseDriveTableLine(const char* line, DriveInfoRecord& record);

// Looks the 24-character vendor and product text up in the table at the DOS path `tablePath`:
// the first matching record gives mask and type; with no match, or no table, -1 and 0.
void lookUpTapeDrive(const std::string& tablePath, const char* deviceText, int32_t& mask, int32_t& type);
