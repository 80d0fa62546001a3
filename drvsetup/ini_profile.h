#pragma once
// Gantry's own profile-file routines: what the Windows profile functions do elsewhere
// in the system, done on plain text files. No state is kept between calls; every call
// opens and closes the file.
//
// Every write rewrites the whole file: blank lines disappear and each section header
// after the first gets one empty line before it; all other lines keep their text and
// order. The new text is written to a temporary file beside the settings file, checked,
// and renamed over it, so a failed write leaves the old file in place.
#include <cstdint>
#include <cstdio>
#include <string>

int ReadIniString(const char* section, const char* key, const char* defaultText, char* result, int size,
                  const char* path);
int16_t ReadIniInt(const char* section, const char* key, int16_t defaultValue, const char* path);
// 1 when the file was rewritten, 0 when not. A NULL value removes the key, a NULL key
// the whole section.
int WriteIniString(const char* section, const char* key, const char* value, const char* path);

bool IsBlankIniLine(const std::string& line);
// The backup copy kept beside the settings file while it is rewritten.
std::string IniBackupPath(const std::string& path);
bool SaveIniBackup(const std::string& path);
bool RestoreIniBackup(const std::string& path);
void RemoveIniBackup(const std::string& path);
// Copies a text file line by line; the target is left alone when the source does not open.
bool CopyTextFile(const std::string& target, const std::string& source);
// Reads lines until one beginning with "[" (0, the line in `line`) or the end (1).
int SkipToNextSection(FILE* input, std::string& line);
// Reads one whole line without its newline and a trailing CR; false at the end.
bool ReadIniLine(FILE* input, std::string& line);
