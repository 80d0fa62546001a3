// A Windows profile file of any content: every section and key it lists reads within its
// buffer, and a key written into any section reads back while the other keys stay as they were.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/win/kernel.h"

namespace {

constexpr char kFile[] = "C:\\FUZZ.INI";

// The names of a list answer: each ends in a null, the list in a second one.
std::vector<std::string> names(const char* section)
{
    static char list[4096];
    const int got = GetPrivateProfileString(section, nullptr, "", list, sizeof list, kFile);
    fuzz::require(got >= 0 && got <= static_cast<int>(sizeof list) - 2);
    std::vector<std::string> out;
    for (const char* p = list; *p != '\0'; p += std::strlen(p) + 1)
        out.emplace_back(p);
    return out;
}

std::string value(const std::string& section, const std::string& key)
{
    char text[256];
    const int got = GetPrivateProfileString(section.c_str(), key.c_str(), "", text, sizeof text, kFile);
    fuzz::require(got >= 0 && got < static_cast<int>(sizeof text) && text[got] == '\0');
    return std::string(text, static_cast<size_t>(got));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::writeScratchFile("FUZZ.INI", fuzz::asText(data, size));
    const std::vector<std::string> sections = names(nullptr);
    for (size_t s = 0; s < std::min<size_t>(sections.size(), 16); ++s)
        for (const std::string& key : names(sections[s].c_str())) {
            value(sections[s], key);
            GetPrivateProfileInt(sections[s].c_str(), key.c_str(), 7, kFile);
        }
    // Programs name sections without blanks around them; a name the list cut at a NUL may have one.
    if (sections.empty() || sections.back().empty() || std::isspace(static_cast<unsigned char>(sections.back().front())) ||
        std::isspace(static_cast<unsigned char>(sections.back().back())))
        return 0;

    const std::string& section = sections.back();
    std::vector<std::pair<std::string, std::string>> before;
    for (const std::string& key : names(section.c_str()))
        if (strcasecmp(key.c_str(), "FuzzKey") != 0)
            before.emplace_back(key, value(section, key));
    if (WritePrivateProfileString(section.c_str(), "FuzzKey", "written", kFile)) {
        fuzz::require(value(section, "FuzzKey") == "written");
        for (const auto& [key, text] : before)
            fuzz::require(value(section, key) == text);
    }
    return 0;
}
