// Private profile files: real INI files, read and written at once, sections and keys
// found case-insensitively, CR line ends tolerated and written back as DOS files. A write
// is one locked rewrite of the whole file (platform/dos/file_rewrite.h).
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <strings.h>
#include <vector>

#include "platform/dos/file_rewrite.h"
#include "platform/win/kernel_paths.h"
#include "platform/win/system.h"

using namespace win;

namespace {

std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> readLines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return splitLines(text.str());
}

std::string joinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    return text;
}

std::string trim(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    const size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

bool isSection(const std::string& line, std::string* name)
{
    const std::string t = trim(line);
    if (t.size() < 2 || t[0] != '[') return false;
    const size_t close = t.find(']');
    if (close == std::string::npos) return false;
    if (name) *name = trim(t.substr(1, close - 1));
    return true;
}

bool isKey(const std::string& line, std::string* key, std::string* value)
{
    const std::string t = trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '[') return false;
    const size_t eq = t.find('=');
    if (eq == std::string::npos) return false;
    if (key) *key = trim(t.substr(0, eq));
    if (value) *value = trim(t.substr(eq + 1));
    return true;
}

// Lines [begin, end) of a section's body; begin is npos when there is no such section.
std::pair<size_t, size_t> sectionRange(const std::vector<std::string>& lines, const char* section)
{
    size_t begin = std::string::npos;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string name;
        if (!isSection(lines[i], &name)) continue;
        if (begin != std::string::npos) return {begin, i};
        if (strcasecmp(name.c_str(), section) == 0) begin = i + 1;
    }
    return {begin, lines.size()};
}

int copyOut(const std::string& text, LPSTR buffer, int size, bool list)
{
    if (!buffer || size <= 0) return 0;
    if (!list) {
        const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
        std::memcpy(buffer, text.data(), n);
        buffer[n] = 0;
        return static_cast<int>(n);
    }
    // A list of names, each ending in a null, the whole ending in a second null; what does
    // not fit is left out and the answer is size - 2, as Windows reported it.
    if (size < 2) {
        buffer[0] = 0;
        return 0;
    }
    const size_t n = std::min(text.size(), static_cast<size_t>(size - 2));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    buffer[n + 1] = 0;
    return static_cast<int>(text.size() > n ? static_cast<size_t>(size - 2) : n);
}

}  // namespace

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size, LPCSTR file)
{
    const std::vector<std::string> lines = file ? readLines(profilePath(file)) : std::vector<std::string>{};
    if (!section) {
        std::string all;
        for (const std::string& l : lines) {
            std::string name;
            if (isSection(l, &name)) all += name + '\0';
        }
        return copyOut(all, buffer, size, true);
    }
    const auto [begin, end] = sectionRange(lines, section);
    if (!key) {
        std::string all;
        if (begin != std::string::npos)
            for (size_t i = begin; i < end; ++i) {
                std::string k;
                if (isKey(lines[i], &k, nullptr)) all += k + '\0';
            }
        return copyOut(all, buffer, size, true);
    }
    if (begin != std::string::npos)
        for (size_t i = begin; i < end; ++i) {
            std::string k, v;
            if (isKey(lines[i], &k, &v) && strcasecmp(k.c_str(), key) == 0) return copyOut(v, buffer, size, false);
        }
    return copyOut(defaultValue ? trim(defaultValue) : std::string(), buffer, size, false);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR file)
{
    char buf[64];
    if (GetPrivateProfileString(section, key, "\x01", buf, sizeof buf, file) == 1 && buf[0] == 1) return static_cast<UINT>(defaultValue);
    const char* p = buf;
    while (*p == ' ' || *p == '\t') ++p;
    const bool negative = *p == '-';
    if (negative) ++p;
    long v = 0;
    while (*p >= '0' && *p <= '9') v = (v * 10 + (*p++ - '0')) & 0xFFFF;
    return static_cast<UINT>(negative ? -v : v);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file)
{
    if (!file) return FALSE;
    // All three null asks for the cache to be written out; nothing is cached here.
    if (!section) return key == nullptr && value == nullptr;
    // Locked from the read to the rename, so a second writer never works on a stale copy;
    // a file that cannot be read or is read-only is left alone.
    dos::FileRewrite rewrite(profilePath(file));
    if (!rewrite.writable()) return FALSE;
    std::vector<std::string> lines = splitLines(rewrite.text());
    const auto save = [&] { return rewrite.commit(joinLines(lines)) ? TRUE : FALSE; };
    auto [begin, end] = sectionRange(lines, section);
    if (!key) {
        if (begin == std::string::npos) return TRUE;
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(begin - 1), lines.begin() + static_cast<std::ptrdiff_t>(end));
        return save();
    }
    if (begin == std::string::npos) {
        if (!value) return TRUE;
        // A new section goes before an end-of-file mark (^Z), where DOS readers still see it.
        auto at = lines.end();
        if (!lines.empty() && !lines.back().empty() && lines.back()[0] == '\x1A') --at;
        if (at != lines.begin() && !trim(*(at - 1)).empty()) at = lines.insert(at, "") + 1;
        lines.insert(at, {std::string("[") + section + "]", std::string(key) + "=" + value});
        return save();
    }
    size_t lastKey = begin - 1;
    for (size_t i = begin; i < end; ++i) {
        std::string k;
        if (!isKey(lines[i], &k, nullptr)) continue;
        lastKey = i;
        if (strcasecmp(k.c_str(), key) != 0) continue;
        if (value) lines[i] = k + "=" + value;
        else lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
        return save();
    }
    if (!value) return TRUE;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastKey + 1), std::string(key) + "=" + value);
    return save();
}

int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size)
{
    return GetPrivateProfileString(section, key, defaultValue, buffer, size, "WIN.INI");
}

UINT GetProfileInt(LPCSTR section, LPCSTR key, int defaultValue)
{
    return GetPrivateProfileInt(section, key, defaultValue, "WIN.INI");
}

BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value)
{
    return WritePrivateProfileString(section, key, value, "WIN.INI");
}
