#pragma once
// The message the user sees for an engine result: a headline naming the operation, the
// reason, an advice sentence and the caller's details.
#include <cstdint>

#include "backup/engine/engine_error.h"
#include "platform/rwtools/rwcstring.h"

class zWindow;
class TapeDrive;

// Operation numbers of the headline.
constexpr uint16_t eMessageBackup = 1;
constexpr uint16_t eMessageRestore = 2;
constexpr uint16_t eMessageVerify = 3;
constexpr uint16_t eMessageScan = 4;
constexpr uint16_t eMessageFormat = 5;

class ErrorMessage {
public:
    // Builds the message and shows it at once in a warning box owned by the window.
    ErrorMessage(zWindow* owner, EngineErrorCode code, const char* details, uint16_t operation);
    // Builds the same message into the text without showing it.
    ErrorMessage(RWCString& text, EngineErrorCode code, const char* details, uint16_t operation);

    RWCString getReason() const;
    RWCString getAdvice() const;

private:
    void build(RWCString& text) const;

    zWindow* owner;
    EngineErrorCode code;
    uint16_t operation;
    RWCString details;
};

// The code's fixed name, or "0x%x" in a static buffer that the next call overwrites.
const char* errorCodeName(EngineErrorCode code);
// Appends the drive's sense key, code and qualifier and every byte of its sense data.
void formatSenseDetails(RWCString& text, const TapeDrive& drive);
