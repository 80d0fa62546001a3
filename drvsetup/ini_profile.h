#pragma once
// Gantry's own profile-file routines: what the Windows profile functions do elsewhere
// in the system, done on plain text files. No state is kept between calls; every call
// opens and closes the file.
//
// Every write rewrites the whole file: blank lines disappear and each section header
// after the first gets one empty line before it; all other lines keep their bytes, line
// ends and order, and new lines take the file's line end (CR LF in a new file). A save
// of many keys is one rewrite, locked against other programs and published by renaming
// a checked copy over the file, so a kill, a full disk or a second program leaves the
// old file or the new one whole. A read-only or unreadable file is never replaced.
#include <optional>
#include <string>
#include <vector>

int ReadIniString(const char* section, const char* key, const char* defaultText, char* result, int size,
                  const char* path);
int16_t ReadIniInt(const char* section, const char* key, int16_t defaultValue, const char* path);

// One change of a rewrite: no value removes the key, no key the whole section.
struct IniEdit {
    std::string section;
    std::optional<std::string> key;
    std::optional<std::string> value;
};

// 1 when the file was rewritten with every edit, in order, and reads back so; 0 when it
// was left as it was.
int WriteIniStrings(const std::vector<IniEdit>& edits, const char* path);
// A NULL value removes the key, a NULL key the whole section.
int WriteIniString(const char* section, const char* key, const char* value, const char* path);

bool IsBlankIniLine(const std::string& line);
