// The "Edit" class: single- and multi-line edit controls with selection, limit,
// modify flag, one level of undo, read-only and password modes and scrolling.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/win/controls/controls.h"
#include "platform/win/draw3d.h"

namespace win {

namespace {

// Implements text editing on one string per control, with the selection kept as two offsets into
// it. editProc gathers the window, its state, font and client box in a Ctx for each message, then
// hands keys to key and typed, and drawing to paint. Line breaks are not stored: lines works them
// out from the text whenever they are needed, and the hit-testing, scrolling and painting code
// builds on its result. Typing, deleting and pasting meet in replaceSel, which enforces the limit,
// saves the undo state, repaints and notifies the parent. Changes show at once through refresh,
// which paints directly instead of waiting for WM_PAINT.
constexpr size_t maxText = 32000;
constexpr int margin = 2;

// A range of offsets into the text. A wrapped line keeps the blanks at its end, so its range ends
// where the next one starts; after a hard break the two differ by the break characters.
struct Line {
    size_t start = 0;
    size_t length = 0;   // without the line break
};

struct EditData : WindowData {
    std::string text;
    // The selection runs between anchor, which stays put, and caret, which moves; either may be
    // the larger, so users take min and max. Equal values mean no selection.
    size_t anchor = 0;
    size_t caret = 0;
    size_t limit = maxText;
    bool modified = false;
    bool canUndo = false;
    // A full copy of the text from before the last edit. Undo swaps it with the current text, so
    // it then holds what a second undo brings back.
    std::string undoText;
    size_t undoAnchor = 0;
    size_t undoCaret = 0;
    // In pixels, whereas firstLine is an index into the result of lines and so counts wrapped
    // lines too.
    int scrollX = 0;
    int firstLine = 0;
    HFONT font = 0;
    char password = 0;
    bool focused = false;
    // True from a button press until its release or the loss of focus; while it is set the control
    // holds the mouse capture.
    bool tracking = false;
};

// Pointers and measurements taken at one moment. After a call that can destroy or resize the
// window, such as SetFocus, build a new one instead of using the old.
struct Ctx {
    HWND hwnd;
    Window* w;
    EditData* d;
    const fonts::BitmapFace* face;
    bool multi;
    Box client;
};

const fonts::BitmapFace& faceFor(const EditData& d)
{
    const Font* f = system().get<Font>(d.font, Kind::Font);
    return f && f->face ? *f->face : systemFace();
}

// Needs a live edit window, since it follows both pointers unchecked; editProc makes sure of that
// before calling it.
Ctx ctx(HWND hwnd)
{
    Window* w = system().window(hwnd);
    EditData* d = controlData<EditData>(hwnd);
    Ctx c{hwnd, w, d, &faceFor(*d), (w->style & ES_MULTILINE) != 0, {}};
    c.client = Box{0, 0, w->client.width(), w->client.height()};
    return c;
}

// The text as it appears: a single-line password field gives its password character once per real
// one. Measuring through this keeps the caret and clicks in line with what is drawn.
std::string shown(const Ctx& c, size_t start, size_t length)
{
    if (c.d->password && !c.multi) return std::string(length, c.d->password);
    return c.d->text.substr(start, length);
}

// Where text that starts at x (from the line's origin) ends; tabs go to the default stops.
int spanEnd(const fonts::BitmapFace& f, std::string_view t, int x = 0)
{
    // Adds up the pieces between tabs and moves to the next stop at each tab. If stops were 64
    // pixels apart, "ab\tc" with letters of 8 would go 16, 64, 72.
    size_t from = 0;
    for (size_t tab = t.find('\t'); tab != std::string_view::npos; from = tab + 1, tab = t.find('\t', from))
        x = nextTabStop(f, x + textWidth(f, t.substr(from, tab - from)));
    return x + textWidth(f, t.substr(from));
}

// Width from the start of a line.
int widthOf(const Ctx& c, size_t start, size_t length)
{
    return spanEnd(*c.face, shown(c, start, length));
}

// Returns at least one line, even for empty text, so callers can index the result after clamping.
// "ab\r\ncd" gives offsets 0 and 4, each of length 2, and text that ends in a break gives an empty
// last line. Multi-line text wraps unless ES_AUTOHSCROLL is set.
std::vector<Line> lines(const Ctx& c)
{
    std::vector<Line> out;
    const std::string& t = c.d->text;
    if (!c.multi) {
        out.push_back({0, t.size()});
        return out;
    }
    const bool wrap = !(c.w->style & ES_AUTOHSCROLL);
    const int width = std::max(1, c.client.width() - 2 * margin);
    size_t start = 0;
    while (true) {
        size_t end = t.find('\n', start);
        size_t hard = end == std::string::npos ? t.size() : end;
        size_t lineEnd = hard;
        // The '\r' belongs to the break, so it is neither measured nor drawn.
        if (lineEnd > start && t[lineEnd - 1] == '\r') --lineEnd;
        size_t s = start;
        while (wrap && lineEnd > s && spanEnd(*c.face, std::string_view(t).substr(s, lineEnd - s)) > width) {
            // Break after the last blank that fits, or inside the word when none does.
            size_t fit = s;
            int wsum = 0;
            while (fit < lineEnd && (wsum = spanEnd(*c.face, std::string_view(t).substr(fit, 1), wsum)) <= width) ++fit;
            // If 5 characters of "one two" fit, this steps back from 5 to 4, just after the blank;
            // the first line is "one " and the next starts at "two".
            size_t brk = fit;
            while (brk > s && t[brk - 1] != ' ') --brk;
            // With no blank to break at, the word is cut where it stops fitting. At least one
            // character is taken even if none fits, or the loop would never advance.
            if (brk == s) brk = std::max(fit, s + 1);
            out.push_back({s, brk - s});
            s = brk;
        }
        out.push_back({s, lineEnd - s});
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

// Finds the last line that starts at or before pos. An offset inside a line break counts to the
// line before it, an offset at a wrap point to the line after, and anything past the end to the
// last line.
int lineOf(const std::vector<Line>& ls, size_t pos)
{
    for (size_t i = 0; i + 1 < ls.size(); ++i)
        if (pos < ls[i + 1].start) return static_cast<int>(i);
    return static_cast<int>(ls.size()) - 1;
}

int visibleLines(const Ctx& c)
{
    // Counts whole lines and gives at least 1, so a box lower than the font still scrolls and
    // pages by one line.
    return std::max(1, (c.client.height() - 2) / c.face->height);
}

// A single line is centred vertically: a 16-pixel font in a 22-pixel client starts at 3.
int textTop(const Ctx& c)
{
    return c.multi ? 1 : std::max(0, (c.client.height() - c.face->height) / 2);
}

// Alignment applies to a single line that fits; a longer one starts at the margin so that it can
// scroll. With 100 pixels available and text 40 wide, centred text starts at 32 and right-aligned
// text at 62.
int lineX(const Ctx& c, const Line& l)
{
    if (c.multi) return margin;
    const int w = widthOf(c, l.start, l.length);
    const int avail = c.client.width() - 2 * margin;
    if (w < avail && (c.w->style & 3) == ES_CENTER) return margin + (avail - w) / 2;
    if (w < avail && (c.w->style & 3) == ES_RIGHT) return margin + avail - w;
    return margin;
}

size_t charAt(const Ctx& c, int x, int y)
{
    const std::vector<Line> ls = lines(c);
    int li = c.multi ? c.d->firstLine + (y - textTop(c)) / c.face->height : 0;
    // Points above or below the text fall on the first or last line, which a drag that leaves the
    // control relies on.
    li = std::clamp(li, 0, static_cast<int>(ls.size()) - 1);
    const Line& l = ls[static_cast<size_t>(li)];
    const int rel = x + c.d->scrollX - lineX(c, l);
    int acc = 0;
    for (size_t i = 0; i < l.length; ++i) {
        const int next = spanEnd(*c.face, shown(c, l.start + i, 1), acc);
        // The left half of a character puts the caret before it, the right half after it. For one
        // 8 pixels wide at 0, positions up to 3 give the place before and 4 the place after.
        if (rel < acc + (next - acc + 1) / 2) return l.start + i;
        acc = next;
    }
    return l.start + l.length;
}

// Scrolls down or up by just enough to show the caret's line, but sideways by an extra third of
// the width, so typing at the edge does not shift the text with each character.
void scrollToCaret(Ctx& c)
{
    const std::vector<Line> ls = lines(c);
    const int li = lineOf(ls, c.d->caret);
    if (c.multi) {
        const int vis = visibleLines(c);
        if (li < c.d->firstLine) c.d->firstLine = li;
        if (li >= c.d->firstLine + vis) c.d->firstLine = li - vis + 1;
    }
    const Line& l = ls[static_cast<size_t>(li)];
    const int x = lineX(c, l) + widthOf(c, l.start, c.d->caret - l.start);
    const int width = c.client.width() - 2 * margin;
    // With width 96, scrollX 0 and the caret at 110, scrollX becomes 110 - 2 - 96 + 32 = 44, and
    // the caret then appears at 66.
    if (x - c.d->scrollX > width + margin) c.d->scrollX = x - margin - width + width / 3;
    if (x - c.d->scrollX < margin) c.d->scrollX = std::max(0, x - margin - width / 3);
    // Text that fits whole needs no scrolling; an offset left from longer text would hide its
    // start and upset its alignment.
    if (!c.multi && widthOf(c, 0, c.d->text.size()) <= width) c.d->scrollX = 0;
}

// Shared by WM_PAINT and refresh. It fills the whole client area first, which also wipes out the
// old caret and selection, then draws the text, the caret and the scroll bar position.
void paint(HWND hwnd, HDC hdc)
{
    Ctx c = ctx(hwnd);
    SelectObject(hdc, controlFont(hwnd));
    const HBRUSH brush = controlBrush(hwnd, hdc, CTLCOLOR_EDIT);
    RECT rc = c.client.rect();
    FillRect(hdc, &rc, brush);
    const bool disabled = (c.w->style & WS_DISABLED) != 0;
    // Read after controlBrush, because the parent may set the text and background colours while
    // answering it.
    const COLORREF fg = disabled ? GetSysColor(COLOR_GRAYTEXT) : GetTextColor(hdc);
    const COLORREF bg = GetBkColor(hdc);
    const size_t s0 = std::min(c.d->anchor, c.d->caret), s1 = std::max(c.d->anchor, c.d->caret);
    const bool showSel = (c.d->focused || (c.w->style & ES_NOHIDESEL)) && s0 != s1;
    const std::vector<Line> ls = lines(c);
    // One more than the whole lines, so a line cut off at the bottom is still drawn.
    const int vis = visibleLines(c) + 1;
    const Box clip = c.client.inflate(-1, 0);
    const RECT clipRect = clip.rect();
    for (int i = c.d->firstLine; i < static_cast<int>(ls.size()) && i < c.d->firstLine + vis; ++i) {
        const Line& l = ls[static_cast<size_t>(i)];
        const int y = textTop(c) + (i - c.d->firstLine) * c.face->height;
        const int origin = lineX(c, l) - c.d->scrollX;
        int x = origin;
        // Draws one stretch in a single colour, tab by tab. It moves the shared x along, so the
        // stretches of a line must be drawn from left to right with none left out.
        auto piece = [&](size_t from, size_t to, bool selected) {
            if (to <= from) return;
            const std::string t = shown(c, from, to - from);
            SetTextColor(hdc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : fg);
            SetBkColor(hdc, selected ? GetSysColor(COLOR_HIGHLIGHT) : bg);
            SetBkMode(hdc, selected ? OPAQUE : TRANSPARENT);
            for (size_t a = 0;;) {
                const size_t tab = std::min(t.find('\t', a), t.size());
                ExtTextOut(hdc, x, y, ETO_CLIPPED, &clipRect, t.c_str() + a, static_cast<UINT>(tab - a), nullptr);
                x += textWidth(*c.face, std::string_view(t).substr(a, tab - a));
                if (tab == t.size()) break;
                // Stops are measured from the start of the line, not the window's edge, so they
                // scroll along with the text.
                const int stop = origin + nextTabStop(*c.face, x - origin);
                // A tab draws no glyph, so its gap would stay unhighlighted inside a selection
                // unless filled here.
                if (selected) {
                    Dc& dc = *dcOf(hdc);
                    const Box gap = Box{x, y, stop, y + c.face->height}.intersect(clip);
                    fillBox(dc, gap.offset(dc.dx(), dc.dy()), surfacePixelOf(dc, GetSysColor(COLOR_HIGHLIGHT)));
                }
                x = stop;
                a = tab + 1;
            }
        };
        const size_t a = l.start, b = l.start + l.length;
        if (!showSel) {
            piece(a, b, false);
            continue;
        }
        // Clamping turns the parts that miss this line into empty stretches, which piece skips.
        // For a line from 10 to 20 and a selection from 15 to 30, the stretches are 10 to 15, 15
        // to 20 and an empty one.
        piece(a, std::clamp(s0, a, b), false);
        piece(std::clamp(s0, a, b), std::clamp(s1, a, b), true);
        piece(std::clamp(s1, a, b), b, false);
    }
    if (c.d->focused) {
        const int li = lineOf(ls, c.d->caret);
        if (li >= c.d->firstLine && li < c.d->firstLine + vis) {
            const Line& l = ls[static_cast<size_t>(li)];
            const int x = lineX(c, l) - c.d->scrollX + widthOf(c, l.start, c.d->caret - l.start);
            const int y = textTop(c) + (li - c.d->firstLine) * c.face->height;
            Dc& dc = *dcOf(hdc);
            const Box caret = Box{x, y, x + 1, y + c.face->height}.intersect(clip);
            // The caret is a one-pixel column of inverted pixels, visible on any background.
            // Inverting twice would erase it, so it relies on the fill at the start of paint.
            ropBox(dc, caret.offset(dc.dx(), dc.dy()), R2_NOT, 0);
        }
    }
    if (c.multi && (c.w->style & WS_VSCROLL)) {
        // 30 lines with 10 visible give a range of 0 to 20, so the last position shows a full
        // page. Only the position call below redraws the bar.
        SetScrollRange(hwnd, SB_VERT, 0, std::max(0, static_cast<int>(ls.size()) - visibleLines(c)), FALSE);
        SetScrollPos(hwnd, SB_VERT, c.d->firstLine, TRUE);
    }
}

// Does nothing for a window that is not visible; a later WM_PAINT draws the current state then.
void refresh(HWND hwnd)
{
    if (!IsWindowVisible(hwnd)) return;
    const HDC hdc = GetDC(hwnd);
    paint(hwnd, hdc);
    ReleaseDC(hwnd, hdc);
}

// Offsets past the end are pulled back to it, so callers may pass rough values. Nothing is drawn
// here; the caller follows up with refresh.
void setSel(Ctx& c, size_t anchor, size_t caret, bool scroll = true)
{
    const size_t n = c.d->text.size();
    c.d->anchor = std::min(anchor, n);
    c.d->caret = std::min(caret, n);
    if (scroll) scrollToCaret(c);
}

// Overwrites the previous copy, which is what limits undo to one level. It has to run before the
// text or the selection changes.
void saveUndo(EditData& d)
{
    d.undoText = d.text;
    d.undoAnchor = d.anchor;
    d.undoCaret = d.caret;
    d.canUndo = true;
}

// Replaces the selection with text; false when the limit or the width refused part of it.
bool replaceSel(Ctx& c, std::string ins, bool notify)
{
    EditData& d = *c.d;
    // A single-line control joins pasted lines by dropping their breaks.
    if (!c.multi) std::erase_if(ins, [](char ch) { return ch == '\r' || ch == '\n'; });
    if (c.w->style & ES_UPPERCASE) for (char& ch : ins) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (c.w->style & ES_LOWERCASE) for (char& ch : ins) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const size_t s0 = std::min(d.anchor, d.caret), s1 = std::max(d.anchor, d.caret);
    bool full = false;
    // The selected text is about to go, so it does not count: with a limit of 10, 9 characters and
    // 3 of them selected, room is 4. The inner min keeps the unsigned subtraction from wrapping
    // when the limit was lowered below the present length.
    const size_t room = d.limit - std::min(d.limit, d.text.size() - (s1 - s0));
    if (ins.size() > room) {
        ins.resize(room);
        full = true;
    }
    if (!c.multi && !(c.w->style & ES_AUTOHSCROLL)) {
        const int width = c.client.width() - 2 * margin;
        // Without ES_AUTOHSCROLL a single line may not outgrow its box, so characters are dropped
        // from the end of the insertion until the whole text fits.
        while (!ins.empty() && spanEnd(*c.face, d.text.substr(0, s0) + ins + d.text.substr(s1)) > width) {
            ins.pop_back();
            full = true;
        }
    }
    // Nothing to insert and nothing to delete: the text, the modified flag and the earlier undo
    // copy all stay as they are.
    if (ins.empty() && s0 == s1) {
        if (full && notify) notifyParent(c.hwnd, EN_MAXTEXT);
        return !full;
    }
    saveUndo(d);
    d.text = d.text.substr(0, s0) + ins + d.text.substr(s1);
    d.anchor = d.caret = s0 + ins.size();
    d.modified = true;
    scrollToCaret(c);
    // EN_UPDATE goes out before the new text is drawn and EN_CHANGE after. Either handler may
    // destroy the window, hence the checks before each further notification.
    if (notify) notifyParent(c.hwnd, EN_UPDATE);
    refresh(c.hwnd);
    if (notify && IsWindow(c.hwnd)) notifyParent(c.hwnd, EN_CHANGE);
    if (full && notify && IsWindow(c.hwnd)) notifyParent(c.hwnd, EN_MAXTEXT);
    return !full;
}

// Skips blanks, then the word before them: in "one two" it goes from 7 to 4, and from 4 to 0. The
// second loop also stops at a line break.
size_t wordLeft(const std::string& t, size_t p)
{
    while (p > 0 && t[p - 1] == ' ') --p;
    while (p > 0 && t[p - 1] != ' ' && t[p - 1] != '\n') --p;
    return p;
}

// Skips the rest of the word, then the blanks after it: in "one two" it goes from 0 to 4.
size_t wordRight(const std::string& t, size_t p)
{
    while (p < t.size() && t[p] != ' ' && t[p] != '\r') ++p;
    while (p < t.size() && t[p] == ' ') ++p;
    return p;
}

// Works out the new caret position in to, then sets it at the end, keeping the anchor when Shift
// is held. Keys that edit or use the clipboard return early instead.
void key(Ctx& c, WPARAM vk)
{
    EditData& d = *c.d;
    const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    const std::vector<Line> ls = lines(c);
    const int li = lineOf(ls, d.caret);
    size_t to = d.caret;
    // Keeps the caret's horizontal pixel position rather than its character count, since
    // characters differ in width. Past the first or last line it stays on that line.
    auto moveLine = [&](int delta) {
        const int target = std::clamp(li + delta, 0, static_cast<int>(ls.size()) - 1);
        const Line& cur = ls[static_cast<size_t>(li)];
        const int x = widthOf(c, cur.start, d.caret - cur.start);
        const Line& l = ls[static_cast<size_t>(target)];
        size_t p = l.start;
        int acc = 0;
        while (p < l.start + l.length && acc + widthOf(c, p, 1) / 2 < x) acc += widthOf(c, p++, 1);
        return p;
    };
    const bool readOnly = (c.w->style & ES_READONLY) != 0;
    switch (vk) {
    case VK_LEFT:
        to = ctrl ? wordLeft(d.text, d.caret) : d.caret > 0 ? d.caret - 1 : 0;
        // The caret must not stop between '\r' and '\n'. In "ab\r\ncd", Left from 4 gives 3, which
        // is inside the break, so it goes on to 2.
        if (to > 0 && d.text[to] == '\n' && d.text[to - 1] == '\r') --to;
        // Without Shift, an existing selection just collapses to its left end; the step worked out
        // above is dropped.
        if (!shift && d.anchor != d.caret) to = std::min(d.anchor, d.caret);
        break;
    case VK_RIGHT:
        to = ctrl ? wordRight(d.text, d.caret) : std::min(d.text.size(), d.caret + 1);
        if (to < d.text.size() && d.text[to - 1] == '\r' && d.text[to] == '\n') ++to;
        if (!shift && d.anchor != d.caret) to = std::max(d.anchor, d.caret);
        break;
    case VK_HOME: to = ctrl ? 0 : ls[static_cast<size_t>(li)].start; break;
    case VK_END: to = ctrl ? d.text.size() : ls[static_cast<size_t>(li)].start + ls[static_cast<size_t>(li)].length; break;
    case VK_UP: if (!c.multi) return; to = moveLine(-1); break;
    case VK_DOWN: if (!c.multi) return; to = moveLine(1); break;
    case VK_PRIOR: if (!c.multi) return; to = moveLine(-visibleLines(c)); break;
    case VK_NEXT: if (!c.multi) return; to = moveLine(visibleLines(c)); break;
    case VK_DELETE:
        if (readOnly) return;
        if (shift) {
            // Goes through the message so that the checks in WM_CUT, such as the one for
            // passwords, apply to the key as well.
            SendMessage(c.hwnd, WM_CUT, 0, 0);
            return;
        }
        if (d.anchor == d.caret) {
            if (d.caret >= d.text.size()) return;
            // Selects the character after the caret so that replaceSel can delete it. A "\r\n"
            // pair counts as one, or half a break would be left behind.
            d.anchor = d.caret + (d.text.compare(d.caret, 2, "\r\n") == 0 ? 2 : 1);
        }
        replaceSel(c, "", true);
        return;
    case VK_INSERT:
        if (ctrl) SendMessage(c.hwnd, WM_COPY, 0, 0);
        else if (shift && !readOnly) SendMessage(c.hwnd, WM_PASTE, 0, 0);
        return;
    default: return;
    }
    setSel(c, shift ? d.anchor : to, to);
    refresh(c.hwnd);
}

// Handles characters after translation, where Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+Z arrive as 3, 22,
// 24 and 26. A read-only control lets just the copy through.
void typed(Ctx& c, char ch)
{
    EditData& d = *c.d;
    if (c.w->style & ES_READONLY) {
        if (ch == 3) SendMessage(c.hwnd, WM_COPY, 0, 0);
        return;
    }
    switch (ch) {
    case '\b':
        if (d.anchor == d.caret) {
            if (d.caret == 0) return;
            // Works like Delete, but selects backwards: the anchor moves before the caret, by 2
            // when a "\r\n" pair is there.
            d.anchor = d.caret - (d.caret >= 2 && d.text.compare(d.caret - 2, 2, "\r\n") == 0 ? 2 : 1);
        }
        replaceSel(c, "", true);
        return;
    case 3: SendMessage(c.hwnd, WM_COPY, 0, 0); return;
    case 22: SendMessage(c.hwnd, WM_PASTE, 0, 0); return;
    case 24: SendMessage(c.hwnd, WM_CUT, 0, 0); return;
    case 26: SendMessage(c.hwnd, WM_UNDO, 0, 0); return;
    case '\r':
        // Stored as the full pair, because caret movement and deletion recognise a break as
        // "\r\n".
        if (c.multi) replaceSel(c, "\r\n", true);
        return;
    case '\t':
        if (c.multi) replaceSel(c, "\t", true);
        return;
    default:
        // The unsigned cast keeps characters from 128 up from looking negative, which would shut
        // out accented letters.
        if (static_cast<unsigned char>(ch) >= 32) replaceSel(c, std::string(1, ch), true);
        return;
    }
}

}  // namespace

LRESULT editProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* w = system().window(hwnd);
    if (!w) return 0;
    Ctx c = ctx(hwnd);
    EditData& d = *c.d;
    const std::vector<Line> noLines;
    switch (message) {
    case WM_NCCREATE: {
        DefWindowProc(hwnd, message, wParam, lParam);
        // Read after DefWindowProc has handled the message, and cut to the limit.
        d.text = w->text.substr(0, d.limit);
        return TRUE;
    }
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        // Asking for every key keeps Enter from pressing the dialog's default button; only
        // multi-line controls with ES_WANTRETURN do so.
        if (c.multi && (w->style & ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        const HDC hdc = BeginPaint(hwnd, &ps);
        paint(hwnd, hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETFOCUS:
        d.focused = true;
        refresh(hwnd);
        notifyParent(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        d.focused = false;
        // Losing the focus ends a drag, or later mouse moves would go on changing the selection.
        if (d.tracking) {
            d.tracking = false;
            ReleaseCapture();
        }
        refresh(hwnd);
        notifyParent(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN: {
        SetFocus(hwnd);
        if (!IsWindow(hwnd)) return 0;
        // The focus change runs handlers that may alter the control, so the state is gathered
        // afresh before the click is placed.
        Ctx again = ctx(hwnd);
        const POINT p = MAKEPOINT(lParam);
        const size_t at = charAt(again, p.x, p.y);
        setSel(again, (wParam & MK_SHIFT) ? again.d->anchor : at, at);
        again.d->tracking = true;
        SetCapture(hwnd);
        refresh(hwnd);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (d.tracking) {
            const POINT p = MAKEPOINT(lParam);
            // The anchor stays where the button went down. The capture keeps moves coming from
            // outside the client area, and setSel scrolls to follow them.
            setSel(c, d.anchor, charAt(c, p.x, p.y));
            refresh(hwnd);
        }
        return 0;
    case WM_LBUTTONUP:
        if (d.tracking) {
            d.tracking = false;
            ReleaseCapture();
        }
        return 0;
    case WM_LBUTTONDBLCLK: {
        const POINT p = MAKEPOINT(lParam);
        const size_t at = charAt(c, p.x, p.y);
        // Grows both ways from the click to a blank or a break: at offset 5 in "one two" it
        // selects 4 to 7.
        size_t a = at, b = at;
        while (a > 0 && d.text[a - 1] != ' ' && d.text[a - 1] != '\n') --a;
        while (b < d.text.size() && d.text[b] != ' ' && d.text[b] != '\r') ++b;
        setSel(c, a, b);
        refresh(hwnd);
        return 0;
    }
    case WM_KEYDOWN: key(c, wParam); return 0;
    case WM_CHAR: typed(c, static_cast<char>(wParam)); return 0;
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer || wParam == 0) return 0;
        const size_t n = std::min<size_t>(d.text.size(), wParam - 1u);
        std::memcpy(buffer, d.text.data(), n);
        buffer[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(d.text.size());
    case WM_SETTEXT: {
        std::string t = lParam ? reinterpret_cast<const char*>(lParam) : "";
        if (t.size() > d.limit) t.resize(d.limit);
        d.text = t;
        w->text = t;
        d.anchor = d.caret = 0;
        d.scrollX = 0;
        d.firstLine = 0;
        d.modified = false;
        // The undo copy belongs to the replaced text, so it is no longer offered.
        d.canUndo = false;
        refresh(hwnd);
        if (!c.multi) notifyParent(hwnd, EN_CHANGE);
        return TRUE;
    }
    case WM_SETFONT:
        d.font = static_cast<HFONT>(wParam);
        if (lParam) refresh(hwnd);
        return 0;
    case WM_GETFONT: return d.font;
    case WM_ENABLE: refresh(hwnd); return 0;
    // A new size can move the wrap points and shorten the page, so the caret may have left the
    // view.
    case WM_SIZE: scrollToCaret(c); return 0;
    case WM_COPY: case WM_CUT: {
        const size_t s0 = std::min(d.anchor, d.caret), s1 = std::max(d.anchor, d.caret);
        // The real characters of a password must not reach the clipboard, so both copy and cut
        // stop here.
        if (s0 == s1 || d.password) return 0;
        system().clipboard = d.text.substr(s0, s1 - s0);
        if (message == WM_CUT && !(w->style & ES_READONLY)) replaceSel(c, "", true);
        return 0;
    }
    case WM_PASTE:
        if (!(w->style & ES_READONLY)) replaceSel(c, system().clipboard, true);
        return 0;
    case WM_CLEAR:
        if (!(w->style & ES_READONLY)) replaceSel(c, "", true);
        return 0;
    case WM_UNDO: case EM_UNDO: {
        if (!d.canUndo) return FALSE;
        // A swap rather than a copy, and canUndo stays set, so a second undo restores the text
        // that the first one took away.
        std::swap(d.text, d.undoText);
        std::swap(d.anchor, d.undoAnchor);
        std::swap(d.caret, d.undoCaret);
        d.modified = true;
        setSel(c, d.anchor, d.caret);
        refresh(hwnd);
        notifyParent(hwnd, EN_CHANGE);
        return TRUE;
    }
    case EM_CANUNDO: return d.canUndo;
    case EM_EMPTYUNDOBUFFER: d.canUndo = false; return 0;
    case EM_GETSEL: {
        const size_t s0 = std::min(d.anchor, d.caret), s1 = std::max(d.anchor, d.caret);
        // Each offset gets 16 bits of the result, which is enough because the text is held to
        // maxText, 32000.
        return MAKELRESULT(static_cast<uint16_t>(s0), static_cast<uint16_t>(s1));
    }
    case EM_SETSEL: {
        const uint16_t a = LOWORD(static_cast<uint32_t>(lParam)), b = HIWORD(static_cast<uint32_t>(lParam));
        const size_t n = d.text.size();
        // 0xFFFF means the end of the text: 0 and 0xFFFF select everything, while 0xFFFF twice
        // puts the caret at the end. A wParam of 0 also scrolls to the caret.
        const size_t start = a == 0xFFFF ? n : a;
        const size_t end = b == 0xFFFF || b > n ? n : b;
        setSel(c, start, end, wParam == 0);
        refresh(hwnd);
        return TRUE;
    }
    case EM_REPLACESEL:
        replaceSel(c, lParam ? reinterpret_cast<const char*>(lParam) : "", true);
        return 0;
    case EM_GETMODIFY: return d.modified;
    case EM_SETMODIFY: d.modified = wParam != 0; return 0;
    case EM_LIMITTEXT:
        // 0 asks for the largest limit allowed. Text already longer than the new limit is kept;
        // only later insertions are held to it.
        d.limit = wParam == 0 || wParam > maxText ? maxText : wParam;
        return 0;
    case EM_SETREADONLY:
        if (wParam) w->style |= ES_READONLY;
        else w->style &= ~ES_READONLY;
        refresh(hwnd);
        return TRUE;
    case EM_SETPASSWORDCHAR:
        d.password = static_cast<char>(wParam);
        if (wParam) w->style |= ES_PASSWORD;
        else w->style &= ~ES_PASSWORD;
        refresh(hwnd);
        return 0;
    case EM_GETLINECOUNT: return static_cast<LRESULT>(lines(c).size());
    case EM_GETFIRSTVISIBLELINE: return d.firstLine;
    case EM_LINEFROMCHAR: {
        const std::vector<Line> ls = lines(c);
        // 0xFFFF asks for the line on which the selection starts.
        const size_t at = wParam == 0xFFFF ? std::min(d.anchor, d.caret) : wParam;
        return lineOf(ls, std::min(at, d.text.size()));
    }
    case EM_LINEINDEX: {
        const std::vector<Line> ls = lines(c);
        const int li = wParam == 0xFFFF ? lineOf(ls, d.caret) : static_cast<int>(wParam);
        if (li < 0 || li >= static_cast<int>(ls.size())) return -1;
        return static_cast<LRESULT>(ls[static_cast<size_t>(li)].start);
    }
    case EM_LINELENGTH: {
        const std::vector<Line> ls = lines(c);
        if (wParam == 0xFFFF) {
            const size_t s0 = std::min(d.anchor, d.caret), s1 = std::max(d.anchor, d.caret);
            const Line& a = ls[static_cast<size_t>(lineOf(ls, s0))];
            const Line& b = ls[static_cast<size_t>(lineOf(ls, s1))];
            // For 0xFFFF the answer is the number of unselected characters on the lines the
            // selection touches: on a line from 0 to 10 with 3 to 7 selected, 3 + 3 = 6. The min
            // covers a selection that ends inside a line break.
            return static_cast<LRESULT>((s0 - a.start) + (b.start + b.length - std::min(s1, b.start + b.length)));
        }
        return static_cast<LRESULT>(ls[static_cast<size_t>(lineOf(ls, std::min<size_t>(wParam, d.text.size())))].length);
    }
    case EM_GETLINE: {
        const std::vector<Line> ls = lines(c);
        auto* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer || wParam >= ls.size()) return 0;
        // The caller puts the buffer's size in its first two bytes, low byte first, so it must be
        // read before the copy overwrites it. No terminating zero is added; the caller goes by the
        // returned length.
        const size_t room = static_cast<uint8_t>(buffer[0]) | (static_cast<uint8_t>(buffer[1]) << 8);
        const Line& l = ls[wParam];
        const size_t n = std::min(room, l.length);
        std::memcpy(buffer, d.text.data() + l.start, n);
        return static_cast<LRESULT>(n);
    }
    case EM_LINESCROLL: {
        // Lines are in the low word and columns in the high word, both signed, so negative values
        // scroll back. Columns are turned into pixels with the font's average width.
        const int dy = static_cast<int16_t>(LOWORD(static_cast<uint32_t>(lParam)));
        const int dx = static_cast<int16_t>(HIWORD(static_cast<uint32_t>(lParam)));
        const int count = static_cast<int>(lines(c).size());
        d.firstLine = std::clamp(d.firstLine + dy, 0, std::max(0, count - 1));
        d.scrollX = std::max(0, d.scrollX + dx * c.face->aveCharWidth);
        refresh(hwnd);
        return TRUE;
    }
    case WM_VSCROLL: {
        const int count = static_cast<int>(lines(c).size());
        const int vis = visibleLines(c);
        int line = d.firstLine;
        switch (wParam) {
        case SB_LINEUP: --line; break;
        case SB_LINEDOWN: ++line; break;
        case SB_PAGEUP: line -= vis; break;
        case SB_PAGEDOWN: line += vis; break;
        case SB_THUMBTRACK: case SB_THUMBPOSITION: line = LOWORD(static_cast<uint32_t>(lParam)); break;
        case SB_TOP: line = 0; break;
        case SB_BOTTOM: line = count; break;
        default: return 0;
        }
        // Stops where the last page is full, so 30 lines with 10 visible end at 20. This is also
        // what makes SB_BOTTOM's value of count valid.
        d.firstLine = std::clamp(line, 0, std::max(0, count - vis));
        refresh(hwnd);
        notifyParent(hwnd, EN_VSCROLL);
        return 0;
    }
    case EM_GETRECT: {
        if (auto* r = reinterpret_cast<RECT*>(lParam)) *r = c.client.inflate(-margin, 0).rect();
        return 0;
    }
    case EM_SETRECT: case EM_SETRECTNP: case EM_FMTLINES: case EM_SETWORDBREAK: return 0;
    case EM_SETTABSTOPS: return TRUE;
    case EM_GETHANDLE: case EM_SETHANDLE: return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace win
