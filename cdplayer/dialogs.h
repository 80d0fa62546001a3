#pragma once
// The player's modal dialogs: the search control, the drive choice and the About box.
#include "platform/win/windows.h"

void CenterDialog(HWND dialog, int verticalOffset);
HBRUSH ChangeDlgWnd(HWND dialog, HDC dc);
int SetSearchRange(HWND dialog);
int ShowSearchPosition(HWND dialog, int seconds);

BOOL SCROLLMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL DRIVEMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL ABOUTMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Runs the search dialog while the poll feeds it.
void RunSearchDialog(HWND window);
// The drive the user chose (0 = A), or -1 when the dialog was cancelled.
int RunDriveDialog(HWND window);
void RunAboutDialog(HWND window);
