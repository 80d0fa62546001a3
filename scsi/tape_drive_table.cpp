// The tape drive's record reader of the tape drive table: characters, not lines.
#include <cctype>
#include <cstring>
#include <string>

#include "platform/dos/dos_files.h"
#include "scsi.h"

namespace {

constexpr uint32_t kPatternLength = 24;
constexpr int kMaskLineLength = 255;

// The number at the start of `text` in the manner of atol: blanks and line ends skipped, an
// optional sign, digits up to the first other character; 32-bit arithmetic that wraps.
int32_t leadingNumber(const char* text)
{
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' || *text == '\f')
        ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    uint32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = value * 10u + static_cast<uint32_t>(*text - '0');
    return static_cast<int32_t>(negative ? 0u - value : value);
}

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
    while (length < kPatternLength && (c = std::fgetc(stream)) != EOF)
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
    for (uint32_t i = 0; i < kPatternLength; ++i)
        if (pattern[i] != '~' && pattern[i] != deviceText[i])
            return false;
    return true;
}

void TapeDrive::initDriveMask(const char* fileName)
{
    driveMask = eTapeUnlisted;
    driveType = 0;
    testUnitReadyUntilReady();
    ScsiInquiryData inquiry;
    if (scsiInquiry(ScsiInquiryCdb(getScsiLun(), static_cast<uint8_t>(inquiry.getLength()), 0, 0), *senseData,
                    inquiry) != eScsiSuccess)
        return;
    char deviceText[kPatternLength + 1];
    for (uint32_t i = 0; i < kPatternLength; ++i) {
        const char c = static_cast<char>(inquiry.getByte(8 + i));
        deviceText[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    deviceText[kPatternLength] = '\0';
    FILE* table = openDriveInfoFile(fileName);
    if (table == nullptr)
        return;
    char pattern[kPatternLength + 1];
    int32_t mask = 0;
    int32_t type = 0;
    while (getDriveInfo(pattern, mask, type, table) == 0) {
        if (std::strlen(pattern) == kPatternLength && driveInfoMatches(pattern, deviceText)) {
            driveMask = mask;
            driveType = type;
            break;
        }
    }
    std::fclose(table);
}
