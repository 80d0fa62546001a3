/*
 * Turns failures into message boxes. Critical reports pass a gate, reportShown, that lets one
 * through until it is opened again, while drive error codes become texts from the string table and
 * a question whether to exit.
 */
#include "cdplayer/error_reports.h"

#include <cstdio>
#include <cstring>

#include "cdplayer/player_ids.h"
#include "cdplayer/player_state.h"

namespace {

bool reportShown = false;

const char* const kindTags[] = {
    "[GENERIC] ",   "[MENU] ",      "[ACCEL] ",     "[FONT] ",      "[PROC] ",       "[COL TEXT] ",  "[COL BK] ",
    "[HDC] ",       "[ICON] ",      "[TIMER] ",     "[SEL FONT] ",  "[MAK BRUSH] ",  "[SEL BRUSH] ", "[DEL BRUSH] ",
    "[MAK PEN] ",   "[SEL PEN] ",   "[DEL PEN] ",   "[MAK BITMAP] ", "[SEL BITMAP] ", "[DEL BITMAP] ", "[PROFILE] ",
};

// String ids by the driver's error code 0 to 15.
const uint16_t errorStrings[] = {120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 134, 134, 133};

}  // namespace

// Returns 0 when the report is suppressed, otherwise the MessageBox result. A kind outside the
// table gets the generic tag.
int ReportCriticalError(HWND window, int kind, int line, const char* sourceFile, const char* context)
{
    if (reportShown)
        return 0;
    // Set before the box opens, because painting behind it can fail again and would stack up
    // further boxes.
    reportShown = true;
    const char* tag = kind >= 1 && kind <= eKindProfile ? kindTags[kind] : kindTags[0];
    char text[256];
    std::snprintf(text, sizeof text, "[%4X] [%s] Line:[%d] %s%s", window, sourceFile, line, tag, context);
    return MessageBox(MainWindow, text, "Critical error - Close Vinyra", MB_SYSTEMMODAL | MB_ICONERROR);
}

void AllowCriticalReports() { reportShown = false; }

void DeviceErrorText(int code, char* text, int size)
{
    if (code >= 0 && code < 16) {
        LoadString(Instance, errorStrings[code], text, size);
        return;
    }
    // Codes outside 0 to 15 show their number in hexadecimal.
    char unknown[64] = {};
    LoadString(Instance, 135, unknown, sizeof unknown);
    std::snprintf(text, static_cast<size_t>(size), "%s Error Code: 0x%x", unknown, static_cast<unsigned>(code));
}

// Returns IDYES or IDNO and leaves exiting to the caller. The flag marks the time the question is
// open, as messages still run then.
int AskOnDeviceError(HWND window, int code)
{
    Flags.deviceQuestionOpen = true;
    char headline[64] = {}, reason[96] = {}, caption[64] = {};
    LoadString(Instance, IDS_IOCTL_ERROR, headline, sizeof headline);
    DeviceErrorText(code, reason, sizeof reason);
    GetWindowText(window, caption, sizeof caption);
    char text[256];
    std::snprintf(text, sizeof text, "%s\n%s\nExit Vinyra", headline, reason);
    const int answer = MessageBox(window, text, caption, MB_ICONQUESTION | MB_YESNO);
    Flags.deviceQuestionOpen = false;
    return answer;
}
