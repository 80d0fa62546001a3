/*
 * Holds one line of text, at most width_ characters long, and edits it by insertion under a
 * picture. enter() marks the text as fresh, and the next character key wipes it before going in;
 * another key or a click drops the mark, so the text is then edited in place. Typing, editing keys
 * and clicks move pos_, the insertion point, which stays between 0 and the text's length. draw()
 * and cursor() turn the text and that position into cells.
 */
#include "platform/textui/entry_field.h"

#include <cctype>

#include "platform/textui/keys.h"
#include "platform/textui/kit.h"

namespace textui {

EntryField::EntryField(int row, int col, int width, std::string picture, std::string text)
    : Control(row, col), width_(width < 1 ? 1 : width), picture_(picture.empty() ? "X" : std::move(picture)) {
    setText(std::move(text));
}

void EntryField::setPrompt(std::string text, int row, int col) {
    prompt_ = std::move(text);
    promptRow_ = row;
    promptCol_ = col;
}

void EntryField::setText(std::string text) {
    if (static_cast<int>(text.size()) > width_) text.resize(static_cast<size_t>(width_));
    text_ = std::move(text);
    pos_ = 0;
}

void EntryField::draw(Canvas& canvas, const ColorSet& colors, bool focused) const {
    if (!prompt_.empty()) canvas.text(promptRow_, promptCol_, prompt_, colors.prompt);
    uint8_t attr = focused ? colors.fieldFocused : colors.field;
    canvas.fill(row(), col(), width_, 1, ' ', attr);
    canvas.text(row(), col(), text_, attr);
}

bool EntryField::hit(int r, int c) const { return r == row() && c >= col() && c < col() + width_; }

// May change ch ('!' raises it to upper case), so the caller inserts ch after this call. back()
// has a character to return because the constructor replaces an empty picture with "X".
bool EntryField::accepts(size_t pos, char& ch) const {
    char p = pos < picture_.size() ? picture_[pos] : picture_.back();
    // The cctype functions are undefined for negative values other than EOF, which a plain char
    // above 0x7F can be.
    unsigned char u = static_cast<unsigned char>(ch);
    switch (p) {
    case '9': return std::isdigit(u) != 0;
    case '#': return std::isdigit(u) != 0 || ch == '-' || ch == '+' || ch == ' ';
    case 'A': return std::isalpha(u) != 0;
    case '!': ch = static_cast<char>(std::toupper(u)); return true;
    default: return true;
    }
}

KeyOutcome EntryField::handleKey(uint16_t key) {
    if (isCharKey(key)) {
        char ch = static_cast<char>(key);
        // Wiping comes before the length test, so a full field can still be typed over.
        if (fresh_) {
            text_.clear();
            pos_ = 0;
        }
        fresh_ = false;
        if (static_cast<int>(text_.size()) >= width_ || !accepts(pos_, ch)) {
            kit().errorBeep();
            return {true, 0};
        }
        text_.insert(pos_, 1, ch);
        ++pos_;
        return {true, 0};
    }
    fresh_ = false;
    switch (key) {
    case kBackspace:
        if (pos_ > 0) text_.erase(--pos_, 1);
        return {true, 0};
    case kDel:
        if (pos_ < text_.size()) text_.erase(pos_, 1);
        return {true, 0};
    case kLeft:
        if (pos_ > 0) --pos_;
        return {true, 0};
    case kRight:
        if (pos_ < text_.size()) ++pos_;
        return {true, 0};
    case kHome: pos_ = 0; return {true, 0};
    case kEnd: pos_ = text_.size(); return {true, 0};
    default: return {};
    }
}

KeyOutcome EntryField::click(int, int c) {
    fresh_ = false;
    // The cast relies on c not being left of col(), as hit() requires. A click beyond the text
    // goes to its end.
    size_t at = static_cast<size_t>(c - col());
    pos_ = at < text_.size() ? at : text_.size();
    return {true, 0};
}

void EntryField::enter() {
    pos_ = 0;
    fresh_ = true;
}

bool EntryField::cursor(int& r, int& c) const {
    r = row();
    // In a full field pos_ can equal width_, one past the last cell; the cursor then rests on the
    // last cell, for width 5 at col() + 4.
    size_t p = pos_ < static_cast<size_t>(width_) ? pos_ : static_cast<size_t>(width_ - 1);
    c = col() + static_cast<int>(p);
    return true;
}

}  // namespace textui
