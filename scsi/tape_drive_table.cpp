// The tape drive's record reader of the tape drive table: characters, not lines.
#include <cstring>
#include <string>

#include "platform/dos/dos_files.h"
#include "scsi.h"
#include "scsi/drive_table_text.h"

namespace {

constexpr int kMaskLineLength = 255;

int32_t leadingNumber(const char* text) { return driveTableNumber(text, text + std::strlen(text)); }

}  // namespace

FILE* TapeDrive::openDriveInfoFile(const char* fileName)
{
    return fileName == nullptr ? nullptr : dos::fsopen(fileName, "rt", dos::shCompat);
}

uint16_t TapeDrive::getDriveInfo(char* pattern, int32_t& mask, int32_t& type, FILE* stream)
{
    std::string typeText;
    int c = 0;
    while ((c = std::fgetc(stream)) != EOF && c != '"')
        typeText += static_cast<char>(c);
    type = leadingNumber(typeText.c_str());
    pattern[0] = '\0';
    if (c == EOF)
        return 1;
    uint32_t length = 0;
    while (length < kDriveTablePatternLength && (c = std::fgetc(stream)) != EOF)
        pattern[length++] = static_cast<char>(c);
    pattern[length] = '\0';
    c = std::fgetc(stream);
    if (c != '"') {
        // The record has no mask: the character read starts the next record.
        if (c != EOF)
            std::ungetc(c, stream);
        mask = type;
        return 0;
    }
    char line[kMaskLineLength + 1] = {};
    if (std::fgets(line, sizeof line, stream) == nullptr)
        line[0] = '\0';
    mask = leadingNumber(line);
    return 0;
}

bool TapeDrive::driveInfoMatches(const char* pattern, const char* deviceText)
{
    return driveTablePatternMatches(pattern, deviceText);
}
