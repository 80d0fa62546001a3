#pragma once
// The title database: the disc file DVINYRA.DBF (index DVINYRA.NDX on SIGNATURE, unique)
// and the track file TVINYRA.DBF (index TVINYRA.NDX on KEY) in the program directory,
// both data files copied to .BAK before every save; and the subclass procedure of the
// three title edits.
#include "platform/win/windows.h"

int OpenDatabase(HWND window);
void CloseDatabase();
int LoadDisc();
int SaveDisc();
void AskSaveTrackList(HWND window);
int RebuildIndexes();
int BackupDatabaseFile(const char* path);

// The edit procedure that the three title edits had before EDITWNDPROC.
extern WNDPROC OriginalEditProc;
LRESULT EDITWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Stores the track-title edit's text as the edited track's title when it was modified.
void StoreTrackTitle();
// Reads an artist or disc edit back into its title when it was modified.
void StoreDiscTitle(HWND edit);
// The focus one step around artist edit, disc edit, track list and track-title edit.
void MoveTitleFocus();
