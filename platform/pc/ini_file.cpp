/*
 * Cuts INI text into sections and entries in one pass, line by line, and stops at the first
 * malformed line. An entry goes into the section opened last, so a header must come before the
 * first key. Repeated names are kept as they come, for the reader of the sections to judge.
 */
#include "platform/pc/ini_file.h"

#include <cctype>

namespace pc {

namespace {

std::string_view trim(std::string_view s)
{
    // std::isspace needs an unsigned char value; a negative char would be undefined behaviour.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

}  // namespace

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool parseIni(std::string_view text, std::vector<IniSection>& sections, IniError& error)
{
    sections.clear();
    unsigned line = 0;
    while (!text.empty()) {
        ++line;
        const size_t end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        // Without a final newline the rest is the last line; a carriage return before the newline
        // goes with trim().
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (raw.find('\0') != std::string_view::npos) {
            error = IniError{line, "the line holds a NUL character"};
            return false;
        }
        const std::string_view s = trim(raw);
        if (s.empty() || s.front() == ';' || s.front() == '#')
            continue;
        if (s.front() == '[') {
            // A lone "[" fails here too, so the substr below has at least two characters.
            if (s.back() != ']') {
                error = IniError{line, "a section header must end with ']'"};
                return false;
            }
            const std::string_view name = trim(s.substr(1, s.size() - 2));
            if (name.empty()) {
                error = IniError{line, "the section has no name"};
                return false;
            }
            sections.push_back(IniSection{std::string(name), line, {}});
            continue;
        }
        // The first '=' divides the line: "A = b=c" gives key A and value "b=c".
        const size_t eq = s.find('=');
        if (eq == std::string_view::npos) {
            error = IniError{line, "expected \"Key = Value\" or a [Section]"};
            return false;
        }
        if (sections.empty()) {
            error = IniError{line, "a key before the first [Section]"};
            return false;
        }
        const std::string_view key = trim(s.substr(0, eq));
        if (key.empty()) {
            error = IniError{line, "the key is missing before '='"};
            return false;
        }
        // An empty value is accepted here.
        sections.back().entries.push_back(IniEntry{std::string(key), std::string(trim(s.substr(eq + 1))), line});
    }
    return true;
}

}  // namespace pc
