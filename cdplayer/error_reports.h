#pragma once
// The player's two kinds of error message: the critical-error report of a failed Windows
// resource call (only the first one is shown until a disc has been read), and the
// question after a device error of the CD-ROM driver.
#include "platform/win/windows.h"

enum : int {
    eKindMenu = 1,
    eKindAccel = 2,
    eKindFont = 3,
    eKindProc = 4,
    eKindColText = 5,
    eKindColBk = 6,
    eKindHdc = 7,
    eKindIcon = 8,
    eKindTimer = 9,
    eKindSelFont = 10,
    eKindMakBrush = 11,
    eKindSelBrush = 12,
    eKindDelBrush = 13,
    eKindMakPen = 14,
    eKindSelPen = 15,
    eKindDelPen = 16,
    eKindMakBitmap = 17,
    eKindSelBitmap = 18,
    eKindDelBitmap = 19,
    eKindProfile = 20,
};

// The message box's answer, 0 when a report has been shown already; callers go on.
int ReportCriticalError(HWND window, int kind, int line, const char* sourceFile, const char* context);
// Shows reports again (program start, and every disc read).
void AllowCriticalReports();
// The text of a device error code (the low byte of a failed request's status word).
void DeviceErrorText(int code, char* text, int size);
// IDYES or IDNO.
int AskOnDeviceError(HWND window, int code);
