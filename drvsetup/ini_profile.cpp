/*
 * Reads and edits section-and-key text files by splitting the whole text into lines that each keep
 * their own line end. Reading and writing share the same line splitter and key search, so a write
 * can test its new text exactly as a later read would see it, before anything is committed. Names
 * match without regard to case, and where a section or key occurs twice, the first one counts.
 */
#include "drvsetup/ini_profile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <utility>

#include "drvsetup/host_paths.h"
#include "platform/dos/file_rewrite.h"

namespace {

// A line without its end; a last line without a newline has an empty end.
struct IniLine {
    std::string text;
    std::string end;
};

// The bracket must be the line's first character, and text after the closing bracket is ignored.
// The length test comes first because it keeps line[1 + n] within the string.
bool IsSectionHeader(const std::string& line, const std::string& section) {
    const size_t n = section.size();
    return line.size() >= n + 2 && line[0] == '[' && strncasecmp(line.c_str() + 1, section.c_str(), n) == 0 &&
           line[1 + n] == ']';
}

// The equals sign must follow the name directly, so a line with a space before it does not match.
bool IsKeyLine(const std::string& line, const std::string& key) {
    const size_t n = key.size();
    return line.size() > n && strncasecmp(line.c_str(), key.c_str(), n) == 0 && line[n] == '=';
}

// Whole lines, however long and whatever bytes they hold, so that reader and writer
// always see the same lines.
std::vector<IniLine> SplitLines(const std::string& text) {
    std::vector<IniLine> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t nl = text.find('\n', at);
        const size_t stop = nl == std::string::npos ? text.size() : nl;
        const size_t cut = stop > at && text[stop - 1] == '\r' ? stop - 1 : stop;
        // For "a=1\r\nb" the first pass has stop 4 and cut 3, giving text "a=1" and end "\r\n";
        // the second gives "b" with an empty end.
        lines.push_back({text.substr(at, cut - at), text.substr(cut, nl == std::string::npos ? 0 : nl + 1 - cut)});
        at = nl == std::string::npos ? text.size() : nl + 1;
    }
    return lines;
}

// The line end new lines get: the file's first, CR LF for a file that has none.
std::string LineEndOf(const std::vector<IniLine>& lines) {
    for (const IniLine& l : lines)
        if (!l.end.empty()) return l.end;
    return "\r\n";
}

// The key's value, or nothing when the section or the key is not there.
std::optional<std::string> FindValue(const std::vector<IniLine>& lines, const std::string& section,
                                     const std::string& key) {
    bool inSection = false;
    for (const IniLine& l : lines) {
        if (!inSection) {
            inSection = IsSectionHeader(l.text, section);
            continue;
        }
        if (!l.text.empty() && l.text[0] == '[') break;
        // The value is everything after the equals sign, with its spaces kept.
        if (IsKeyLine(l.text, key)) return l.text.substr(key.size() + 1);
    }
    return std::nullopt;
}

bool IsHeaderLine(const IniLine& l) { return !l.text.empty() && l.text[0] == '['; }

// One edit on the file's non-blank lines.
void Apply(std::vector<IniLine>& lines, const IniEdit& e, const std::string& end) {
    auto header = lines.begin();
    while (header != lines.end() && !(IsHeaderLine(*header) && IsSectionHeader(header->text, e.section))) ++header;
    if (header == lines.end()) {
        lines.push_back({"[" + e.section + "]", end});
        if (e.key && e.value) lines.push_back({*e.key + "=" + *e.value, end});
        return;
    }
    auto bodyEnd = header + 1;
    while (bodyEnd != lines.end() && !IsHeaderLine(*bodyEnd)) ++bodyEnd;
    if (!e.key) {
        lines.erase(header, bodyEnd);
        return;
    }
    // Only the first line with the key is changed, as that is the one FindValue reads. The loop
    // must be left right after an erase, which makes its iterators invalid.
    for (auto it = header + 1; it != bodyEnd; ++it) {
        if (!IsKeyLine(it->text, *e.key)) continue;
        if (e.value) it->text = *e.key + "=" + *e.value;
        else lines.erase(it);
        return;
    }
    // A new key goes after the section's last line; with the blank lines already gone, it directly
    // follows the existing keys.
    if (e.value) lines.insert(bodyEnd, {*e.key + "=" + *e.value, end});
}

std::string Render(const std::vector<IniLine>& lines, const std::string& end) {
    std::string out;
    bool firstHeader = true;
    for (const IniLine& l : lines) {
        // The exchange runs only for header lines, so lines ahead of the first header do not use
        // up its exemption from the empty line.
        if (IsHeaderLine(l) && !std::exchange(firstHeader, false)) out += end;
        out += l.text;
        out += l.end.empty() ? end : l.end;
    }
    return out;
}

// A missing key stands for the whole section and so matches every key in it.
bool SameName(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    return !a || !b || strcasecmp(a->c_str(), b->c_str()) == 0;
}

// True when every key's last edit reads back from the new text as it was meant.
bool ReadsBack(const std::vector<IniLine>& lines, const std::vector<IniEdit>& edits) {
    for (size_t i = 0; i < edits.size(); ++i) {
        const IniEdit& e = edits[i];
        bool overtaken = false;
        for (size_t j = i + 1; j < edits.size() && !overtaken; ++j)
            overtaken = strcasecmp(edits[j].section.c_str(), e.section.c_str()) == 0 && SameName(edits[j].key, e.key);
        if (!overtaken && e.key && FindValue(lines, e.section, *e.key) != e.value) return false;
    }
    return true;
}

}  // namespace

int ReadIniString(const char* section, const char* key, const char* defaultText, char* result, int size,
                  const char* path) {
    std::string value = defaultText ? defaultText : "";
    if (FILE* f = std::fopen(HostPath(path).c_str(), "rb")) {
        std::string text;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        std::fclose(f);
        if (auto found = FindValue(SplitLines(text), section, key)) value = *found;
    }
    if (size <= 0) return 0;
    // The result is a C string: a value holding a NUL ends there.
    value.resize(std::strlen(value.c_str()));
    // One byte is kept for the ending NUL: with size 5, "GANTRY" becomes "GANT" and the result is
    // 4.
    size_t n = value.size() < static_cast<size_t>(size - 1) ? value.size() : static_cast<size_t>(size - 1);
    std::memcpy(result, value.data(), n);
    result[n] = 0;
    return static_cast<int>(n);
}

int16_t ReadIniInt(const char* section, const char* key, int16_t defaultValue, const char* path) {
    char buf[256];
    // The marker tells a missing key from a present one. An empty value also gives the default,
    // while text that does not start with a number gives 0.
    ReadIniString(section, key, "__DEF__", buf, 255, path);
    if (buf[0] == 0 || std::strcmp(buf, "__DEF__") == 0) return defaultValue;
    return static_cast<int16_t>(std::atoi(buf));
}

int WriteIniStrings(const std::vector<IniEdit>& edits, const char* path) {
    dos::FileRewrite file(HostPath(path));
    if (!file.writable()) return 0;
    std::vector<IniLine> lines = SplitLines(file.text());
    // Taken before the blank lines are dropped, so that a file holding nothing else still decides
    // the line end.
    const std::string end = LineEndOf(lines);
    std::erase_if(lines, [](const IniLine& l) { return IsBlankIniLine(l.text); });
    for (const IniEdit& e : edits) Apply(lines, e, end);
    const std::string text = Render(lines, end);
    // The rendered text is split afresh, so the check covers what would be stored and not the
    // edited lines in memory.
    if (!ReadsBack(SplitLines(text), edits)) return 0;
    return file.commit(text) ? 1 : 0;
}

int WriteIniString(const char* section, const char* key, const char* value, const char* path) {
    IniEdit e{section, std::nullopt, std::nullopt};
    if (key) e.key = key;
    if (value) e.value = value;
    return WriteIniStrings({e}, path);
}

bool IsBlankIniLine(const std::string& line) {
    return line.find_first_not_of(" \t\r\n") == std::string::npos;
}
