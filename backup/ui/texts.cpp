/*
 * Loads the program's strings, fills their numbered marks and cuts DOS paths. Each load goes
 * through loadText and its one static buffer; each fill is a run of replacePlaceholder calls on
 * the same string. Widths are measured in the font selected into the caller's context, so that
 * font must be the one the text is later drawn with.
 */
#include "backup/ui/texts.h"

#include <cstring>

#include "platform/win/gdi.h"
#include "platform/win/user.h"
#include "platform/zapp/app.h"

namespace {

int textWidth(HDC dc, const RWCString& text)
{
    return LOWORD(GetTextExtent(dc, text.data(), static_cast<int>(text.length())));
}

}  // namespace

const char* loadText(uint16_t number)
{
    static char buffer[256];
    // LoadString returns 0 for a missing text and cuts a longer one to 255 characters and the
    // terminator.
    if (LoadString(zApp::resourceInstance(), number, buffer, sizeof buffer) <= 0) return nullptr;
    return buffer;
}

void loadTextString(uint16_t number, RWCString& text)
{
    const char* loaded = loadText(number);
    text = loaded ? loaded : "";
}

int replacePlaceholder(RWCString& text, int digit, const char* argument)
{
    // The digit must lie in 0 to 9: 3 gives the mark "@3".
    const char mark[3] = {'@', static_cast<char>('0' + digit), 0};
    const size_t at = text.index(mark);
    if (at != RW_NPOS) text.replace(at, 2, argument ? argument : "");
    return 1;
}

void fillPlaceholders(RWCString& text, const char* a1, const char* a2, const char* a3)
{
    replacePlaceholder(text, 1, a1);
    replacePlaceholder(text, 2, a2);
    replacePlaceholder(text, 3, a3);
}

void fillPlaceholders(RWCString& text, const char* a1, const char* a2, const char* a3, const char* a4,
                      const char* a5, const char* a6)
{
    const char* const arguments[6] = {a1, a2, a3, a4, a5, a6};
    for (int n = 0; n < 6; ++n) replacePlaceholder(text, n + 1, arguments[n]);
}

void setWindowTextId(HWND window, uint16_t number)
{
    const char* text = loadText(number);
    SetWindowText(window, text ? text : "");
}

RWCString fileNamePart(const RWCString& path)
{
    const size_t slash = path.str().rfind('\\');
    // For C:\DOS\A.TXT the last backslash is at 6, so the name is the 5 characters from 7.
    return slash == std::string::npos ? path : path(slash + 1, path.length() - slash - 1);
}

RWCString directoryPart(const RWCString& path)
{
    const size_t slash = path.str().rfind('\\');
    return slash == std::string::npos ? RWCString() : path(0, slash + 1);
}

RWCString shortenPath(const RWCString& path, HDC dc, int width)
{
    if (textWidth(dc, path) <= width) return path;
    const size_t firstSlash = path.str().find('\\');
    // Without a first component there is nothing to stand for the dropped folders.
    if (firstSlash == std::string::npos) return path;
    RWCString result = path(0, firstSlash + 1);
    result += "...";
    const std::string& full = path.str();
    const size_t afterFirst = firstSlash + 1;
    size_t restAt = full.find('\\', afterFirst);
    if (restAt == std::string::npos) return result;
    auto slashesFrom = [&](size_t at) {
        size_t n = 0;
        for (size_t i = at; i < full.size(); ++i) n += full[i] == '\\';
        return n;
    };
    const int room = width - textWidth(dc, result);
    // Drops leading folders one by one until the rest fits or only the last component is left. For
    // C:\A\B\F.TXT the rest goes from \B\F.TXT to \F.TXT, giving C:\...\F.TXT.
    while (textWidth(dc, path(restAt, full.size() - restAt)) > room && slashesFrom(restAt) > 1)
        restAt = full.find('\\', restAt + 1);
    result += path(restAt, full.size() - restAt);
    return result;
}

void shortenPath(const char* path, HDC dc, int width, char* buffer, size_t size)
{
    if (!buffer || size == 0) return;
    const RWCString shortened = shortenPath(RWCString(path), dc, width);
    // Leaves a byte for the terminator: a size of 8 takes at most 7 characters.
    const size_t n = std::min(shortened.length(), size - 1);
    std::memcpy(buffer, shortened.data(), n);
    buffer[n] = 0;
}
