// Utilon's texts: padding, centring, character positions, thousands separators, and the
// file and volume checks.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/dlls/utilon/utilon.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_paths.h"
#include "platform/win/kernel.h"

namespace {

// The texts are built in a std::string and copied into the caller's buffer by put, so a null text
// counts as empty and the padding calls may write over their own input. Widths are minimums: a
// longer text comes out whole. STRCHINSERT differs by editing its buffer in place.
char* put(char* out, const std::string& text)
{
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

// A negative width must become 0 before the cast, or it would turn into a huge unsigned width.
size_t widthOf(int width) { return width > 0 ? static_cast<size_t>(width) : 0; }

}  // namespace

char* PADCH(char* out, const char* text, char fill, int width)
{
    std::string s = text ? text : "";
    if (s.size() < widthOf(width)) s.append(widthOf(width) - s.size(), fill);
    return put(out, s);
}

char* CENTERCH(char* out, const char* text, char fill, int width)
{
    std::string s = text ? text : "";
    if (s.size() < widthOf(width)) {
        const size_t room = widthOf(width) - s.size();
        // "ab" in width 5 leaves room 3: one fill character before, two after.
        s = std::string(room / 2, fill) + s + std::string(room - room / 2, fill);
    }
    return put(out, s);
}

char* LEFTPAD(char* out, const char* text, int width)
{
    std::string s = text ? text : "";
    if (s.size() < widthOf(width)) s.insert(0, widthOf(width) - s.size(), ' ');
    return put(out, s);
}

int STRCHPOS(const char* text, char c)
{
    // strchr would find the terminator for '\0', so that character is ruled out first.
    const char* at = text && c != '\0' ? std::strchr(text, c) : nullptr;
    return at ? static_cast<int>(at - text) : -1;
}

char* STRCHINSERT(char* text, char c, int position)
{
    const size_t length = std::strlen(text);
    const size_t at = position < 0 ? 0 : std::min(length, static_cast<size_t>(position));
    // The count includes the terminator, so the buffer needs one spare byte. A position past the
    // end appends.
    std::memmove(text + at + 1, text + at, length - at + 1);
    text[at] = c;
    return text;
}

char* COMMAIZE(char* out, uint32_t value)
{
    char separator[4] = ",";
    GetProfileString("intl", "sThousand", ",", separator, sizeof separator);
    const std::string digits = std::to_string(value);
    std::string s;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A separator goes in where the digits left are a multiple of three: 1234567 gets them at
        // i = 1 and i = 4.
        if (i > 0 && (digits.size() - i) % 3 == 0) s += separator;
        s += digits[i];
    }
    return put(out, s);
}

int EXISTFILE(const char* dosPath)
{
    dos::ResolvedPath resolved;
    return dosPath && dos::resolvePath(dosPath, resolved) == 0 && resolved.exists && !resolved.entry.isDirectory();
}

char* GETVOLUMELABEL(char* out, char driveLetter)
{
    const dos::Drive* drive =
        dos::drives().byLetter(static_cast<char>(std::toupper(static_cast<unsigned char>(driveLetter))));
    return put(out, drive && drive->mediaPresent ? drive->label : std::string());
}
