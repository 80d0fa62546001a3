// KERNEL and USER string helpers: wsprintf with Win16 argument widths, lstr*, Ansi*.
#include <cctype>
#include <cstdarg>
#include <cstring>
#include <string>
#include <strings.h>

#include "platform/win/kernel.h"
#include "platform/win/user.h"

namespace {

// Windows' own limit for the output of wsprintf.
constexpr size_t maxOutput = 1024;

// Handles one conversion per turn of the loop: flags, width, precision and 'l' are read in that
// order, the argument becomes `piece`, and `piece` is padded and appended. The result holds at
// most 1023 characters, so with its terminator it fits in 1024 bytes.
std::string format(const char* f, va_list args)
{
    std::string out;
    while (*f && out.size() < maxOutput - 1) {
        if (*f != '%') {
            out += *f++;
            continue;
        }
        ++f;
        bool left = false, zero = false, alt = false;
        // Flags may come in any order and may repeat. In "%08d" the 0 is taken here and only the 8
        // is left to be the width.
        for (;; ++f) {
            if (*f == '-') left = true;
            else if (*f == '0') zero = true;
            else if (*f == '#') alt = true;
            else break;
        }
        int width = 0, precision = -1;
        while (std::isdigit(static_cast<unsigned char>(*f))) width = width * 10 + (*f++ - '0');
        if (*f == '.') {
            ++f;
            precision = 0;
            while (std::isdigit(static_cast<unsigned char>(*f))) precision = precision * 10 + (*f++ - '0');
        }
        const bool isLong = *f == 'l' || *f == 'L';
        if (isLong) ++f;
        std::string piece;
        // At the end of the format the pointer stays on the terminator, so a lone '%' at the end
        // cannot carry the loop past it.
        const char conv = *f ? *f++ : 0;
        char buf[40];
        switch (conv) {
        case 'd': case 'i': {
            // Without 'l' an argument is a 16-bit int, as on Windows 3.1.
            const long v = isLong ? static_cast<int32_t>(va_arg(args, long)) : static_cast<int16_t>(va_arg(args, int));
            snprintf(buf, sizeof buf, "%ld", v);
            piece = buf;
            break;
        }
        // The cast keeps the low 16 bits: under %u 70000 prints as 4464 and -1 as 65535. With 'l'
        // the low 32 bits are kept.
        case 'u': case 'x': case 'X': {
            const unsigned long v = isLong ? static_cast<uint32_t>(va_arg(args, unsigned long)) : static_cast<uint16_t>(va_arg(args, unsigned));
            snprintf(buf, sizeof buf, conv == 'u' ? "%lu" : conv == 'x' ? "%lx" : "%lX", v);
            // The prefix is joined before padding, so it counts towards the width: "%#6x" of 31
            // gives two spaces and "0x1f".
            piece = (alt && conv != 'u') ? std::string(conv == 'x' ? "0x" : "0X") + buf : buf;
            break;
        }
        case 'c': piece = std::string(1, static_cast<char>(va_arg(args, int))); break;
        case 's': {
            const char* s = va_arg(args, const char*);
            piece = s ? s : "(null)";
            // A precision is the most characters taken: "%.3s" of "hello" gives "hel".
            if (precision >= 0 && piece.size() > static_cast<size_t>(precision)) piece.resize(static_cast<size_t>(precision));
            break;
        }
        case '%': piece = "%"; break;
        default: piece = std::string(1, conv); break;
        }
        // The width is a minimum and never cuts a longer piece. A '-' flag wins over '0'.
        if (static_cast<int>(piece.size()) < width) {
            const size_t pad = static_cast<size_t>(width) - piece.size();
            if (left) piece.append(pad, ' ');
            else if (zero && conv != 's' && conv != 'c') {
                // Zeros go in after a minus sign: "%05d" of -42 becomes "-0042".
                const size_t sign = (!piece.empty() && piece[0] == '-') ? 1 : 0;
                piece.insert(sign, pad, '0');
            } else {
                piece.insert(0, pad, ' ');
            }
        }
        out += piece;
    }
    // The loop tests the length only between pieces, so one long %s can overshoot the limit and is
    // cut here.
    if (out.size() > maxOutput - 1) out.resize(maxOutput - 1);
    return out;
}

}  // namespace

// Returns the length without the terminator, or 0 with nothing written for a null pointer. The
// buffer must have room for the whole result. As the text is built apart and copied last, the
// buffer may itself be an argument for %s.
int wsprintf(LPSTR buffer, LPCSTR fmt, ...)
{
    if (!buffer || !fmt) return 0;
    va_list args;
    va_start(args, fmt);
    const std::string s = format(fmt, args);
    va_end(args);
    std::memcpy(buffer, s.c_str(), s.size() + 1);
    return static_cast<int>(s.size());
}

int lstrlen(LPCSTR s)
{
    return s ? static_cast<int>(std::strlen(s)) : 0;
}

// The destination needs strlen(src) + 1 bytes. A null source counts as an empty string, so just
// the terminator is written; memmove allows the two to overlap.
LPSTR lstrcpy(LPSTR dest, LPCSTR src)
{
    if (!dest) return nullptr;
    std::memmove(dest, src ? src : "", src ? std::strlen(src) + 1 : 1);
    return dest;
}

// The length of `src` is taken before any byte moves, so appending a string to itself works: "ab"
// becomes "abab".
LPSTR lstrcat(LPSTR dest, LPCSTR src)
{
    if (!dest || !src) return dest;
    std::memmove(dest + std::strlen(dest), src, std::strlen(src) + 1);
    return dest;
}

// Compares bytes, case included; null compares equal to an empty string.
int lstrcmp(LPCSTR a, LPCSTR b)
{
    return std::strcmp(a ? a : "", b ? b : "");
}

int lstrcmpi(LPCSTR a, LPCSTR b)
{
    return strcasecmp(a ? a : "", b ? b : "");
}

// Changes the string in place. The unsigned cast matters for characters above 127, which would be
// negative as plain char and outside what toupper accepts.
LPSTR AnsiUpper(LPSTR s)
{
    for (char* p = s; p && *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    return s;
}

LPSTR AnsiLower(LPSTR s)
{
    for (char* p = s; p && *p; ++p) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    return s;
}

// Steps one byte, but stays on the terminator, so repeated calls cannot run off the end.
LPSTR AnsiNext(LPCSTR s)
{
    return const_cast<LPSTR>(s && *s ? s + 1 : s);
}

// Never goes back past `start`, which is also the answer when `s` is already there.
LPSTR AnsiPrev(LPCSTR start, LPCSTR s)
{
    return const_cast<LPSTR>(s > start ? s - 1 : start);
}

// Bytes are copied unchanged, and nothing is done when source and destination are the same.
void AnsiToOem(LPCSTR src, LPSTR dest)
{
    if (src && dest && src != dest) std::memmove(dest, src, std::strlen(src) + 1);
}

void OemToAnsi(LPCSTR src, LPSTR dest)
{
    AnsiToOem(src, dest);
}

// These four tests go through unsigned char for the same reason as AnsiUpper.
BOOL IsCharAlpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
BOOL IsCharAlphaNumeric(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
BOOL IsCharUpper(char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; }
BOOL IsCharLower(char c) { return std::islower(static_cast<unsigned char>(c)) != 0; }
