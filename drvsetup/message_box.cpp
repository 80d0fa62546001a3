/*
 * Shows a text box with word-wrapped lines and a row of push buttons, and returns the result code
 * of the button chosen. The layout is worked out first, without drawing, and the dialog is then
 * built from it. While the box is open it uses its own key table, and the caller's tables come
 * back at the end. The word splitter keeps its place in shared state, so only one split can be
 * under way at a time.
 */
#include "drvsetup/message_box.h"

#include <cstring>

#include "platform/textui/dialog.h"
#include "platform/textui/keys.h"
#include "platform/textui/kit.h"

namespace {

struct ButtonDef {
    const char* text;
    int16_t result;
};

// The button sets of the type's low byte; the first of each is the default.
const std::vector<ButtonDef> kButtonSets[6] = {
    {{"&OK", IDOK}},
    {{"&OK", IDOK}, {"&Cancel", IDCANCEL}},
    {{"&Abort", IDABORT}, {"&Retry", IDRETRY}, {"&Ignore", IDIGNORE}},
    {{"&Yes", IDYES}, {"&No", IDNO}, {"&Cancel", IDCANCEL}},
    {{"&Yes", IDYES}, {"&No", IDNO}},
    {{"&Retry", IDRETRY}, {"&Cancel", IDCANCEL}},
};

constexpr int kButtonWidth = 8;
// The offset keeps button commands apart from the kit's own; IDNO, the largest result, becomes
// kResultCommand + 7 and marks the upper end of the range ShowMessageBox accepts.
constexpr uint16_t kResultCommand = textui::ccUser;   // a button's command is this plus its result

textui::KeyTable MessageBoxKeys() {
    using namespace textui;
    return KeyTable({{kEnter, kaAccept},
                     {kEsc, kaQuit},
                     {kTab, kaNextField},
                     {kRight, kaNextField},
                     {kDown, kaNextField},
                     {kShiftTab, kaPrevField},
                     {kLeft, kaPrevField},
                     {kUp, kaPrevField}});
}

// Points into the caller's text, which must stay alive until the split ends. A returned word lives
// in the string below and lasts only until the next word replaces it.
const char* splitText = nullptr;
std::string word;

}  // namespace

// A newline ends a word and is never skipped as a delimiter, so empty lines survive: "a\n\nb"
// gives "a" and then an empty word, both with endsLine set, and then "b".
const char* NextWord(const char* text, const char* delimiters, bool* endsLine) {
    if (text) splitText = text;
    if (endsLine) *endsLine = false;
    if (!splitText) return nullptr;
    while (*splitText && *splitText != '\n' && std::strchr(delimiters, *splitText)) ++splitText;
    if (!*splitText) {
        splitText = nullptr;
        return nullptr;
    }
    const char* start = splitText;
    while (*splitText && *splitText != '\n' && !std::strchr(delimiters, *splitText)) ++splitText;
    word.assign(start, splitText);
    if (*splitText == '\n') {
        if (endsLine) *endsLine = true;
        ++splitText;
    }
    return word.c_str();
}

int MessageBoxLayout::textCol(size_t line) const {
    int boxWidth = lastCol - firstCol + 1;
    if (leftText) return 2;
    int len = static_cast<int>(lines[line].size());
    // In a normal box, 39 columns wide with its frame, a line of 2 characters starts at (39 - 2) /
    // 2 + 1 = 19.
    int col = (boxWidth - len) / 2 + 1;
    return col < 1 ? 1 : col;
}

MessageBoxLayout LayOutMessageBox(const char* text, uint16_t type, int screenRows, int screenCols) {
    MessageBoxLayout box;
    bool wide = (type & MB_WIDE) != 0;
    box.width = wide ? 65 : 35;
    // MB_WIDE wins over MB_LEFTTEXT and MB_EXPLODE, which are ignored when it is set.
    box.leftText = !wide && (type & MB_LEFTTEXT);
    box.explode = !wide && (type & MB_EXPLODE);
    const size_t w = static_cast<size_t>(box.width);
    std::string line;
    bool open = false;
    bool endsLine = false;
    for (const char* wd = NextWord(text ? text : "", " ", &endsLine); wd; wd = NextWord(nullptr, " ", &endsLine)) {
        std::string piece = wd;
        // A word wider than the box is carried over in pieces rather than cut.
        while (piece.size() > w) {
            // The line under way is closed first to keep the words in order; the rest of the long
            // word then starts a new line.
            if (open) box.lines.push_back(line);
            box.lines.push_back(piece.substr(0, w));
            piece.erase(0, w);
            line.clear();
            open = false;
        }
        if (!open) {
            line = piece;
            open = true;
        } else if (line.size() + piece.size() <= w) {
            line += " " + piece;
        } else {
            box.lines.push_back(line);
            line = piece;
        }
        if (endsLine) {
            box.lines.push_back(line);
            line.clear();
            open = false;
        }
    }
    if (open) box.lines.push_back(line);
    int L = static_cast<int>(box.lines.size());
    // Three lines on a 25 by 80 screen give J = 7, rows 9 to 16 and columns 23 to 61. The text
    // takes interior rows 2 to 4 and the buttons row 6.
    int J = L + 4;
    box.firstRow = screenRows / 2 - J / 2;
    box.lastRow = box.firstRow + J;
    box.firstCol = screenCols / 2 - box.width / 2;
    box.lastCol = box.firstCol + box.width + 3;
    box.buttonRow = J - 1;
    const auto& set = kButtonSets[(type & 0xFF) < 6 ? (type & 0xFF) : 0];
    int span = box.width + 3;
    // In a normal box span is 38, so one button starts at column 16, two at 9 and 24, and three at
    // 5, 16 and 27.
    if (set.size() == 1) box.buttonCols = {span / 2 - 3};
    else if (set.size() == 2) box.buttonCols = {span / 3 - 3, 2 * span / 3 - 1};
    else box.buttonCols = {span / 4 - 4, span / 2 - 3, 3 * span / 4 - 1};
    for (const ButtonDef& b : set) box.buttonResults.push_back(b.result);
    return box;
}

int16_t ShowMessageBox(void*, const char* text, const char* caption, uint16_t type) {
    using namespace textui;
    Kit& k = kit();
    MessageBoxLayout box = LayOutMessageBox(text, type, k.screen().rows(), k.screen().cols());
    k.saveKeyTables();
    k.dialogKeys() = MessageBoxKeys();
    if (k.mouseInstalled()) k.showMouse();
    int16_t result = 0;
    {
        // The enclosing block destroys the dialog before the caller's key tables are restored.
        Dialog d({box.firstCol, box.firstRow, box.lastCol, box.lastRow}, greyDialogColors());
        if (d.init()) {
            if (caption) d.window().addHeader(std::string(" ") + caption + " ", FrameHeader::eTopCenter);
            if (box.explode) d.window().setExplode(10);
            // This must pick the same set as LayOutMessageBox, because buttonCols has one entry
            // for each button of that set.
            const auto& set = kButtonSets[(type & 0xFF) < 6 ? (type & 0xFF) : 0];
            for (size_t i = 0; i < set.size(); ++i)
                d.addButton(set[i].text, box.buttonRow, box.buttonCols[i], kButtonWidth,
                            static_cast<uint16_t>(kResultCommand + set[i].result), i == 0);
            uint8_t attr = k.colorScreen() ? 0x71 : 0x70;
            for (size_t i = 0; i < box.lines.size(); ++i)
                d.writeText(2 + static_cast<int>(i), box.textCol(i), box.lines[i], attr);
            for (;;) {
                uint16_t cmd = d.process();
                if (cmd > kResultCommand && cmd <= kResultCommand + IDNO) {
                    result = static_cast<int16_t>(cmd - kResultCommand);
                    break;
                }
                // Quitting counts as IDCANCEL even in a box without a Cancel button, so callers
                // must expect it from MB_OK and MB_YESNO too.
                if (cmd == ccQuit) {
                    result = IDCANCEL;
                    break;
                }
                if (cmd == ccError) {
                    d.getLastError();
                    result = 0;
                    break;
                }
            }
        }
    }
    k.restoreKeyTables();
    return result;
}
