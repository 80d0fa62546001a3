/*
 * Turns an engine error code and the operation that failed into a message, either shown in a box
 * or returned in the caller's string. build() picks a headline by operation, fills in the reason
 * and the advice, and appends the caller's details. Codes in the reasons table have their own text
 * and advice, while the others share an internal error text that shows the code's symbolic name or
 * hex value. Sense data from a tape drive is formatted separately, for a caller to add to a text.
 */
#include "backup/ui/error_message.h"

#include <cstdio>

#include "backup/ui/texts.h"
#include "platform/win/user.h"
#include "platform/zapp/window.h"
#include "scsi.h"

namespace {

// Reason texts are numbered from this base by code, so code 3 loads text 0x4103. A code added to
// the table below needs a text at that number.
constexpr uint16_t tReasonBase = 0x4100;
constexpr uint16_t tInternalError = 16383;
constexpr uint16_t tHeadlineGeneral = 16384;
constexpr uint16_t tAdviceNone = 0;
constexpr uint16_t tAdviceContact = 18435;

// The advice is a text number, with 0 for none.
struct ReasonEntry {
    EngineErrorCode code;
    uint16_t advice;
};

// The codes with a reason text of their own (0x4100 + code) and their advice.
constexpr ReasonEntry reasons[] = {
    {3, 18435},   {5, 18435},   {9, 0},       {10, 18436},  {17, 0},      {28, 0},      {30, 0},
    {34, 18433},  {47, 18434},  {48, 18434},  {49, 18434},  {50, 18434},  {53, 0},      {175, 0},
    {176, 18435}, {181, 18435}, {206, 18437}, {213, 0},     {214, 0},     {215, 0},     {217, 0},
    {261, 0},     {266, 0},     {268, 0},     {272, 18435}, {273, 0},
};

struct CodeName {
    EngineErrorCode code;
    const char* name;
};

// Names for codes in messages without a reason text of their own. Code 20 is shown by name through
// getReason(), whereas code 3 has a reason text, so getReason() does not use its name.
constexpr CodeName names[] = {
    {1, "ERR_INVALID_FILE_BLOCK"},    {3, "ERR_INCORRECT_BYTE_COUNT"}, {5, "ERR_ECC_CORRECTION_FAILURE"},
    {20, "ERR_EOD"},                  {22, "ERR_WRITING_TAPE_UNKNOWN"}, {23, "ERR_PROBABLE_CARRY_OVER"},
    {24, "ERR_NO_STATUS"},            {26, "ERR_SKIPPING_MARKS"},      {29, "ERR_SKIPPING_DATA"},
    {30, "ERR_SKIPPING_EOD"},         {31, "SUCCESS_BLANK_TAPE"},      {33, "ERR_NO_MEDIA_PRESENT"},
    {34, "ERR_ALLOCATING_MEMORY"},    {46, "ERR_INVALID_DIR_BLOCK"},   {53, "ERR_DOS_FILE_CREATE"},
    {156, "ERR_INVALID_TAPE"},        {165, "ERR_SEEKING"},            {175, "ERR_DRIVE_NOT_READY"},
    {176, "ERR_WRITING_TAPE"},        {177, "ERR_INVALID_BLOCK_SIZE"}, {180, "ERR_REWIND_TAPE"},
    {181, "ERR_READING_TAPE"},        {186, "ERR_NO_SETS"},            {190, "ERR_SETTING_BLOCK_SIZE"},
    {204, "ERR_WRITING_TAPE_MARK"},   {213, "ERR_DOS_FILE_OPEN"},      {214, "ERR_DOS_FILE_READ"},
    {215, "ERR_DOS_FILE_WRITE"},      {216, "ERR_DOS_FILE_INFO"},      {217, "ERR_DOS_MKDIR"},
    {240, "ERR_EOM"},                 {261, "ERR_DOS_DISK_FULL"},      {266, "ERR_DOS_WRITE_PROTECT"},
    {268, "ERR_DOS_DRIVE_NOT_READY"}, {272, "ERR_DOS_WRITE_FAULT"},    {273, "ERR_DOS_GENERAL_ERROR"},
    {279, "ERR_WRITE_PROTECT"},       {281, "ERR_EOT"},
};

const ReasonEntry* reasonOf(EngineErrorCode code)
{
    for (const ReasonEntry& r : reasons)
        if (r.code == code) return &r;
    return nullptr;
}

uint16_t headlineOf(uint16_t operation)
{
    // Headlines follow the general one in the order of the operations, so the operation is added
    // to its number. A value outside the range gets the general headline instead of some unrelated
    // text.
    return operation >= eMessageBackup && operation <= eMessageFormat ? static_cast<uint16_t>(tHeadlineGeneral + operation)
                                                                      : tHeadlineGeneral;
}

}  // namespace

// Building the object shows the message: the constructor returns after the user has closed the
// box. The owner may be null, which gives a box without an owner window.
ErrorMessage::ErrorMessage(zWindow* owner_, EngineErrorCode code_, const char* details_, uint16_t operation_)
    : owner(owner_), code(code_), operation(operation_), details(details_)
{
    RWCString text;
    build(text);
    MessageBox(owner ? owner->hwnd() : 0, text, "TavikSCSI Backup", MB_OK | MB_ICONEXCLAMATION);
}

// Only composes the text and shows nothing, for callers that display it themselves.
ErrorMessage::ErrorMessage(RWCString& text, EngineErrorCode code_, const char* details_, uint16_t operation_)
    : owner(nullptr), code(code_), operation(operation_), details(details_)
{
    build(text);
}

RWCString ErrorMessage::getReason() const
{
    RWCString reason;
    if (reasonOf(code)) {
        loadTextString(static_cast<uint16_t>(tReasonBase + code), reason);
    } else {
        loadTextString(tInternalError, reason);
        fillPlaceholders(reason, errorCodeName(code));
    }
    return reason;
}

RWCString ErrorMessage::getAdvice() const
{
    const ReasonEntry* r = reasonOf(code);
    // A code missing from the table gets the contact advice. A listed code with advice 0 gets an
    // empty string, so its message carries no advice.
    const uint16_t advice = r ? r->advice : tAdviceContact;
    RWCString text;
    if (advice != tAdviceNone) loadTextString(advice, text);
    return text;
}

void ErrorMessage::build(RWCString& text) const
{
    loadTextString(headlineOf(operation), text);
    const RWCString reason = getReason();
    const RWCString advice = getAdvice();
    // The details are appended after the placeholders are filled, so a placeholder mark inside
    // them stays as it is.
    fillPlaceholders(text, reason, advice);
    text += details;
}

const char* errorCodeName(EngineErrorCode code)
{
    for (const CodeName& n : names)
        if (n.code == code) return n.name;
    // Unnamed codes share this one buffer, so the next such call overwrites the result; copy it to
    // keep it. Code 2 gives "0x2", and eight bytes hold up to five hex digits with the prefix and
    // the terminator.
    static char buffer[8];
    std::snprintf(buffer, sizeof buffer, "0x%x", static_cast<unsigned>(code));
    return buffer;
}

// Appends to the text and keeps what is already there.
void formatSenseDetails(RWCString& text, const TapeDrive& drive)
{
    const ScsiSenseData& sense = drive.getLastError();
    char line[96];
    text += "\n\nDetailed Tape Drive Error Information\n";
    // In fixed-format SCSI sense data the key is the low four bits of byte 2, so 0x63 there shows
    // as 0x03. Bytes 12 and 13 hold the additional code and its qualifier.
    std::snprintf(line, sizeof line, "senseKey: 0x%2.2x   senseCode: 0x%2.2x   senseQualif: 0x%2.2x\n",
                  static_cast<unsigned>(sense.getByte(2) & 0x0F), static_cast<unsigned>(sense.getByte(12)),
                  static_cast<unsigned>(sense.getByte(13)));
    text += line;
    text += "Sense Data\n";
    // Dumps as many bytes as the drive reported, each as two hex digits and a blank on one running
    // line.
    for (uint32_t i = 0; i < sense.getLength(); ++i) {
        std::snprintf(line, sizeof line, "%2.2x ", static_cast<unsigned>(sense.getByte(i)));
        text += line;
    }
}
