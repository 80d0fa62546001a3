#include "backup/engine/drive_table.h"

#include <cstdio>
#include <cstring>

#include "platform/dos/dos_files.h"

namespace {

constexpr size_t kPatternLength = 24;
constexpr int kLineLength = 255;

// In the manner of atol, with 32-bit arithmetic that wraps.
int32_t leadingNumber(const char* text, const char* end)
{
    while (text < end && (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n'))
        ++text;
    const bool negative = text < end && *text == '-';
    if (text < end && (*text == '-' || *text == '+'))
        ++text;
    uint32_t value = 0;
    for (; text < end && *text >= '0' && *text <= '9'; ++text)
        value = value * 10u + static_cast<uint32_t>(*text - '0');
    return static_cast<int32_t>(negative ? 0u - value : value);
}

}  // namespace

bool parseDriveTableLine(const char* line, DriveInfoRecord& record)
{
    const char* first = std::strchr(line, '"');
    const char* second = first ? std::strchr(first + 1, '"') : nullptr;
    if (second == nullptr)
        return false;
    record.driveType = leadingNumber(line, first);
    record.pattern.assign(first + 1, second);
    record.capabilityMask = leadingNumber(second + 1, second + 1 + std::strlen(second + 1));
    return true;
}

void lookUpTapeDrive(const std::string& tablePath, const char* deviceText, int32_t& mask, int32_t& type)
{
    mask = -1;
    type = 0;
    FILE* table = dos::fsopen(tablePath, "rt", dos::shCompat);
    if (table == nullptr)
        return;
    char text[kPatternLength];
    for (size_t i = 0; i < kPatternLength; ++i) {
        const char c = deviceText[i];
        text[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    char line[kLineLength + 1];
    while (std::fgets(line, sizeof line, table) != nullptr) {
        size_t length = std::strlen(line);
        while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
            line[--length] = '\0';
        DriveInfoRecord record;
        if (!parseDriveTableLine(line, record) || record.pattern.size() < kPatternLength)
            continue;
        bool matches = true;
        for (size_t i = 0; i < kPatternLength && matches; ++i)
            matches = record.pattern[i] == '~' || record.pattern[i] == text[i];
        if (matches) {
            mask = record.capabilityMask;
            type = record.driveType;
            break;
        }
    }
    std::fclose(table);
}
