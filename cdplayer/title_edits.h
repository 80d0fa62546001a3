#pragma once
// The three title edits of the options panel: Enter stores and moves on, Esc undoes.
#include "platform/win/windows.h"

// The edit procedure that the three title edits had before EDITWNDPROC.
extern WNDPROC OriginalEditProc;
LRESULT EDITWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Stores the track-title edit's text as the edited track's title when it was modified.
void StoreTrackTitle();
// Reads an artist or disc edit back into its title when it was modified.
void StoreDiscTitle(HWND edit);
// The focus one step around artist edit, disc edit, track list and track-title edit.
void MoveTitleFocus();
