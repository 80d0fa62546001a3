#pragma once
// The program-wide values of the backup program set at its start: the driver settings file
// that holds the program's own section, and the helpers that read and write that section.
#include <cstdint>
#include <string>

// The program's section, and the caption of every message box of the program.
constexpr char kStowbySection[] = "TavikSCSI Backup";
constexpr char kStowbyVersion[] = "0.1";

// The full path that Panora gave for the driver settings file; empty before the start.
const char* getSettingsFile();
void setSettingsFile(const char* path);

int readSettingInt(const char* key, int defaultValue);
std::string readSettingText(const char* key, const char* defaultValue, int size);
void writeSettingFlag(const char* key, bool on);
void writeSettingText(const char* key, const char* value);
// Ends a group of writes: the profile cache is flushed.
void flushSettings();

// The drive table beside the program: its module file name up to the last "\", then TAPEDRV.DAT.
void makeDriveTablePath();
