#pragma once
// Finding the CD-ROM drives, the checks of a drive at start or after another was chosen,
// and reading the disc in it.
#include <cstdint>

#include "platform/win/windows.h"

// The drive numbers the CD-ROM extensions report and, per drive that passed the drive
// check, its name "D:" (empty for the others).
extern uint8_t DriveNumbers[26];
extern uint16_t DriveCount;
extern char DriveNames[26][3];

// 0, or the id of the message string that ends the program.
int FindCdromDrives();
// 0, or -1 when the user declines to go on with this drive.
int CheckDriveAtStartup(HWND window);
// 0, or -1 when the disc cannot be read.
int ReadDisc(HWND window);
