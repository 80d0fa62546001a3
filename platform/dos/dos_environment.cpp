/*
 * Holds the DOS variables in one process-wide map and fills it from a batch file's SET lines.
 * Names are capitalised on storing and on lookup, so both meet at the same key.
 */
#include "platform/dos/dos_environment.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace dos {

namespace {

std::string upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    // The blank case has returned already, so a last character is certain to be found.
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

// An empty value removes the variable, so "SET NAME=" in a batch file clears it.
void Environment::set(const std::string& name, const std::string& value)
{
    if (value.empty())
        variables_.erase(upper(name));
    else
        variables_[upper(name)] = value;
}

std::string Environment::get(const std::string& name) const
{
    const auto found = variables_.find(upper(name));
    return found == variables_.end() ? std::string() : found->second;
}

void Environment::readBatchFile(const std::string& hostPath)
{
    std::ifstream in(hostPath, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        line = trimmed(line);
        if (!line.empty() && line[0] == '@')
            line = trimmed(line.substr(1));
        // The length test guards line[3], which must be a space or tab so that "SETUP X=1" is not
        // taken.
        if (line.size() < 4 || upper(line.substr(0, 3)) != "SET" || !std::isspace(static_cast<unsigned char>(line[3])))
            continue;
        const std::string assignment = trimmed(line.substr(4));
        // The first "=" splits the line, so a value may contain more of them.
        const size_t equals = assignment.find('=');
        if (equals == std::string::npos || equals == 0)
            continue;
        set(trimmed(assignment.substr(0, equals)), trimmed(assignment.substr(equals + 1)));
    }
}

Environment& environment()
{
    static Environment e;
    return e;
}

}  // namespace dos
