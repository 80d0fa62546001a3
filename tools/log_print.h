#pragma once
// Printing of the log file: the common print dialogs, then the file page by page in the
// printer's fixed-pitch font while a small modeless dialog offers Cancel.
#include <cstdint>

#include "platform/win/windows.h"

constexpr int ePrintingDialogTemplate = 9044;

// Fills the print dialog's record; once, at start.
void printInit(HWND owner);
// The Print Setup dialog; the printer chosen serves the next print.
void printSetup();
// The Print dialog's printer context: -1 when cancelled, 0 when there is no printer.
int16_t getPrinterDc();
// 1 when printed, cancelled in the Print dialog or stopped by the user, else 0.
uint16_t printLog(HINSTANCE instance, HWND owner, const char* fileName);

// The printing abort procedure (the Windows layer's name for its type is ABORTPROC): runs the
// abort dialog's messages between pages.
BOOL AbortProc(HDC hdc, int code);
// The abort dialog's procedure: any command stops the job.
BOOL AbortDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
