#pragma once
// The title database: the disc file DVINYRA.DBF (index DVINYRA.NDX on SIGNATURE, unique)
// and the track file TVINYRA.DBF (index TVINYRA.NDX on KEY) in the program directory,
// both data files copied to .BAK before every save.
#include "platform/win/windows.h"

int OpenDatabase(HWND window);
void CloseDatabase();
int LoadDisc();
int SaveDisc();
void AskSaveTrackList(HWND window);
int RebuildIndexes();
int BackupDatabaseFile(const char* path);
