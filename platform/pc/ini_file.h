#pragma once
// The INI syntax of the simulated PC's files: "[Section]" headers, "Key = Value" lines,
// comment lines beginning with ';' or '#'. Every piece keeps its line number so that
// whoever interprets the file can say where it went wrong.
#include <string>
#include <string_view>
#include <vector>

namespace pc {

struct IniEntry {
    std::string key;
    std::string value;
    unsigned line = 0;
};

struct IniSection {
    std::string name;
    unsigned line = 0;
    std::vector<IniEntry> entries;
};

struct IniError {
    unsigned line = 0;
    std::string what;
};

// Splits `text` into sections; on a malformed line gives false and says where and why.
// Keys and section names keep their spelling; values are trimmed, never cut at ';'.
bool parseIni(std::string_view text, std::vector<IniSection>& sections, IniError& error);

bool equalsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace pc
