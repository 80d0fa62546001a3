// DrawText and tabbed text: lines, word breaks, alignment, mnemonic prefixes, clipping.
#include <cstring>
#include <string>
#include <vector>

#include "platform/win/dc.h"

using namespace win;

namespace {

// One line as it will be drawn: the prefixes are already gone from text, and underline counts
// within that shortened text.
struct Line {
    std::string text;
    int underline = -1;   // index of the character after a '&' prefix
};

// Measures text with tabs and, when pieces is given, also records each run between tabs with its
// pixel offset, so measuring and drawing share the same positions. The tab stops come from a list,
// from one repeated interval or from the face's default.
int tabbedWidth(const fonts::BitmapFace& f, std::string_view s, int tabCount, const int16_t* tabs,
                std::vector<std::pair<int, std::string>>* pieces, int extra = 0)
{
    int x = 0, tabIndex = 0;
    std::string cur;
    auto flush = [&] {
        if (pieces) pieces->push_back({x, cur});
        x += textWidth(f, cur, extra);
        cur.clear();
    };
    for (char c : s) {
        if (c != '\t') {
            cur += c;
            continue;
        }
        flush();
        // The stops must be in ascending order, as tabIndex only moves forward. With stops 40 and
        // 80, a tab at x = 50 goes to 80; past the last stop a tab adds the first width in the
        // face's table.
        if (tabCount > 1 && tabs) {
            while (tabIndex < tabCount && tabs[tabIndex] <= x) ++tabIndex;
            x = tabIndex < tabCount ? tabs[tabIndex] : x + f.widths[0];
        } else if (tabCount == 1 && tabs) {
            // A single value is an interval, and a tab always moves on: with 40, x = 39 goes to 40
            // and x = 40 goes to 80.
            x = tabs[0] > 0 ? (x / tabs[0] + 1) * tabs[0] : x;
        } else {
            x = nextTabStop(f, x);
        }
    }
    // The text after the last tab still has to be counted and recorded.
    flush();
    return x;
}

// A line's width; with DT_EXPANDTABS each tab advances to the next tab stop in pixels.
int lineWidth(const fonts::BitmapFace& f, std::string_view s, int extra, bool expandTabs)
{
    return expandTabs ? tabbedWidth(f, s, 0, nullptr, nullptr, extra) : textWidth(f, s, extra);
}

// Removes mnemonic markers: "&&" becomes a plain '&', a lone '&' at the end is dropped, and the
// first marked character is remembered. "Save && E&xit" becomes "Save & Exit" with underline 8,
// the 'x'.
Line stripPrefix(const std::string& s, bool prefix)
{
    Line l;
    if (!prefix) {
        l.text = s;
        return l;
    }
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size()) {
            ++i;
            if (s[i] != '&' && l.underline < 0) l.underline = static_cast<int>(l.text.size());
        } else if (s[i] == '&') {
            continue;
        }
        l.text += s[i];
    }
    return l;
}

// Splits at line breaks first, then wraps at spaces, and strips prefixes last. Even empty text
// gives one line, so its height is never zero lines.
std::vector<Line> layout(const std::string& all, UINT format, const fonts::BitmapFace& f, int width)
{
    std::vector<std::string> raw;
    if (format & DT_SINGLELINE) {
        raw.push_back(all);
    } else {
        std::string cur;
        for (char c : all) {
            // Dropping '\r' makes "\r\n" count as one break.
            if (c == '\r') continue;
            if (c == '\n') {
                raw.push_back(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
        raw.push_back(cur);
    }
    const bool prefix = !(format & DT_NOPREFIX), expandTabs = format & DT_EXPANDTABS;
    std::vector<Line> out;
    for (const std::string& text : raw) {
        if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
            out.push_back(stripPrefix(text, prefix));
            continue;
        }
        // Break between words where the next word would pass the right edge.
        size_t start = 0;
        // Adds a word at a time and remembers in lastFit the last space that still fitted. If "one
        // two three" has room for "one two", lastFit ends at 7, that line is stored, and the next
        // starts at 8. A first word that is too wide is kept whole, as there is no earlier place
        // to break.
        while (start <= text.size()) {
            size_t end = start, lastFit = std::string::npos;
            while (end < text.size()) {
                size_t next = text.find(' ', end);
                if (next == std::string::npos) next = text.size();
                // Measured without the prefixes, because they take no room when drawn.
                if (lineWidth(f, stripPrefix(text.substr(start, next - start), prefix).text, 0, expandTabs) > width &&
                    lastFit != std::string::npos)
                    break;
                lastFit = next;
                end = next + 1;
            }
            if (lastFit == std::string::npos || lastFit >= text.size()) {
                out.push_back(stripPrefix(text.substr(start), prefix));
                break;
            }
            out.push_back(stripPrefix(text.substr(start, lastFit - start), prefix));
            start = lastFit + 1;
            while (start < text.size() && text[start] == ' ') ++start;
            // Only spaces were left after the break, so no empty line is added.
            if (start >= text.size()) break;
        }
    }
    return out;
}

}  // namespace

// Stops lie every 8 average characters, and the result is always past x: with an average of 7, x =
// 55 gives 56 and x = 56 gives 112. A face with no average width leaves x unchanged.
int win::nextTabStop(const fonts::BitmapFace& f, int x)
{
    const int stop = 8 * f.aveCharWidth;
    return stop > 0 ? (x / stop + 1) * stop : x;
}

// Lays out the text, then either measures or draws it. Both ways return the total height of the
// lines.
int DrawText(HDC hdc, LPCSTR text, int count, RECT* rect, UINT format)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !text || !rect) return 0;
    const std::string all(text, count < 0 ? std::strlen(text) : static_cast<size_t>(count));
    const fonts::BitmapFace& f = faceOf(*dc);
    const Box r = Box::of(*rect);
    const std::vector<Line> lines = layout(all, format, f, r.width());
    const bool expandTabs = format & DT_EXPANDTABS;
    const int lineHeight = f.height;
    const int total = lineHeight * static_cast<int>(lines.size());
    // Measuring only: the rectangle's right and bottom are rewritten to fit the text, and nothing
    // is drawn.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const Line& l : lines) widest = std::max(widest, lineWidth(f, l.text, dc->state.charExtra, expandTabs));
        rect->right = static_cast<int16_t>(r.left + widest);
        rect->bottom = static_cast<int16_t>(r.top + total);
        return total;
    }
    int y = r.top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER) y = r.top + (r.height() - lineHeight) / 2;
        else if (format & DT_BOTTOM) y = r.bottom - lineHeight;
    }
    const UINT savedAlign = dc->state.textAlign;
    // The positions below are top-left corners, so the DC's own alignment is put aside while
    // drawing and restored at the end.
    dc->state.textAlign = TA_LEFT | TA_TOP;
    const RECT clip = r.rect();
    for (const Line& l : lines) {
        std::vector<std::pair<int, std::string>> pieces;
        const int w = expandTabs ? tabbedWidth(f, l.text, 0, nullptr, &pieces, dc->state.charExtra)
                                 : textWidth(f, l.text, dc->state.charExtra);
        // Without tabs the whole line is a single piece at offset 0, so one loop draws both cases.
        if (!expandTabs) pieces.push_back({0, l.text});
        int x = r.left;
        if (format & DT_CENTER) x = r.left + (r.width() - w) / 2;
        else if (format & DT_RIGHT) x = r.right - w;
        for (const auto& [px, piece] : pieces)
            ExtTextOut(hdc, x + px, y, (format & DT_NOCLIP) ? 0 : ETO_CLIPPED, &clip, piece.c_str(), static_cast<UINT>(piece.size()), nullptr);
        if (l.underline >= 0 && l.underline < static_cast<int>(l.text.size())) {
            const int ux = x + lineWidth(f, std::string_view(l.text).substr(0, static_cast<size_t>(l.underline)), dc->state.charExtra,
                                         expandTabs);
            const int uw = textWidth(f, std::string_view(l.text).substr(static_cast<size_t>(l.underline), 1));
            Box ub = Box{ux, y + f.ascent + 1, ux + uw, y + f.ascent + 2};
            // fillBox knows only the DC's clip, so the underline has to be cut to the rectangle
            // here, as ETO_CLIPPED does for the text.
            if (!(format & DT_NOCLIP)) ub = ub.intersect(r);
            fillBox(*dc, ub.offset(dc->dx(), dc->dy()), surfacePixelOf(*dc, dc->state.textColor));
        }
        y += lineHeight;
    }
    dc->state.textAlign = savedAlign;
    return total;
}

DWORD GetTabbedTextExtent(HDC hdc, LPCSTR text, int count, int tabCount, const int16_t* tabs)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !text) return 0;
    const fonts::BitmapFace& f = faceOf(*dc);
    const std::string_view s(text, count < 0 ? std::strlen(text) : static_cast<size_t>(count));
    const int w = tabbedWidth(f, s, tabCount, tabs, nullptr);
    // Width goes in the low word and height in the high word, the same packing as TabbedTextOut
    // returns.
    return static_cast<DWORD>(MAKELONG(static_cast<uint16_t>(w), static_cast<uint16_t>(f.height)));
}

LONG TabbedTextOut(HDC hdc, int x, int y, LPCSTR text, int count, int tabCount, const int16_t* tabs, int)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !text) return 0;
    const fonts::BitmapFace& f = faceOf(*dc);
    const std::string s(text, count < 0 ? std::strlen(text) : static_cast<size_t>(count));
    std::vector<std::pair<int, std::string>> pieces;
    const int w = tabbedWidth(f, s, tabCount, tabs, &pieces);
    // Each run is drawn on its own at the offset found while measuring, so the tab characters
    // themselves never reach TextOut.
    for (const auto& [px, piece] : pieces) TextOut(hdc, x + px, y, piece.c_str(), static_cast<int>(piece.size()));
    return MAKELONG(static_cast<uint16_t>(w), static_cast<uint16_t>(f.height));
}

// Treats data as a pointer to the text and draws it in the system's grey text colour, then puts
// the old colour back. A count of 0 is passed on as -1.
BOOL GrayString(HDC hdc, HBRUSH, void*, LPARAM data, int count, int x, int y, int, int)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !data) return FALSE;
    const COLORREF old = SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    TextOut(hdc, x, y, reinterpret_cast<LPCSTR>(data), count == 0 ? -1 : count);
    SetTextColor(hdc, old);
    return TRUE;
}
