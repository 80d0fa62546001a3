/*
 * Finds the entry for a tape drive in a text table, reading it line by line until a pattern
 * matches the device text. Each lookup opens and closes the table itself, so nothing is kept
 * between calls.
 */
#include "backup/engine/drive_table.h"

#include <cstdio>
#include <cstring>

#include "platform/dos/dos_files.h"
#include "scsi/drive_table_text.h"

namespace {

constexpr int kLineLength = 255;

}  // namespace

bool parseDriveTableLine(const char* line, DriveInfoRecord& record)
{
    const char* first = std::strchr(line, '"');
    const char* second = first ? std::strchr(first + 1, '"') : nullptr;
    // Checked before the record is touched, so a refused line leaves it unchanged.
    if (second == nullptr)
        return false;
    record.driveType = driveTableNumber(line, first);
    record.pattern.assign(first + 1, second);
    record.capabilityMask = driveTableNumber(second + 1, second + 1 + std::strlen(second + 1));
    return true;
}

void lookUpTapeDrive(const std::string& tablePath, const char* deviceText, int32_t& mask, int32_t& type)
{
    // Set before anything can fail, so the early return for a missing table leaves these values
    // too.
    mask = -1;
    type = 0;
    FILE* table = dos::fsopen(tablePath, "rt", dos::shCompat);
    if (table == nullptr)
        return;
    const std::string text = driveTableDeviceText(deviceText);
    char line[kLineLength + 1];
    while (std::fgets(line, sizeof line, table) != nullptr) {
        size_t length = std::strlen(line);
        while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
            line[--length] = '\0';
        DriveInfoRecord record;
        // The matcher gets bare pointers and no length, so a pattern that is too short is dropped
        // before it is called.
        if (!parseDriveTableLine(line, record) || record.pattern.size() < kDriveTablePatternLength)
            continue;
        if (driveTablePatternMatches(record.pattern.c_str(), text.c_str())) {
            mask = record.capabilityMask;
            type = record.driveType;
            break;
        }
    }
    std::fclose(table);
}
