#pragma once
// The player's program start, its main window and the window procedure, the command
// table and the poll of the drive on timer 1.
#include "platform/win/windows.h"

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);
// WinMain's steps up to the message loop: 0 with the main window shown, or -1 when the
// program ends before its loop (the reason has been shown).
int StartPlayer(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);
// The message loop with the accelerators and the end of the program; the quit code.
int RunPlayer();

// The window class "Vinyra" and the brush of the system window colour; -1 when the class
// cannot be registered.
int RegisterMainClass();
// The window procedure of class "Vinyra" (the platform's WNDPROC type takes that name).
LRESULT VINYRAWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void Command(HWND window, WPARAM id, LPARAM lParam);
void Poll(HWND window);

void EnableControls(HWND window, bool enable);
void EnableSearchButtons(HWND window, bool enable);
// Timer 1 again, at the play interval or the idle one; a failure is reported with `context`.
void SetPollTimer(HWND window, bool playing, const char* context);
void SetPauseMenuText(HWND window, bool paused);
void CloseSearchDialog();
