#pragma once
// A string entry field of a fixed width with a picture that says which characters
// each position takes, and an optional prompt drawn elsewhere in the dialog.
//
// Picture characters: X any character, ! any character made upper-case, 9 a digit,
// # a digit, sign or blank, A a letter. A picture shorter than the field repeats its
// last character. The first character typed after the field gains the focus replaces
// its whole text, so a value is typed over rather than edited by default.
#include <string>

#include "platform/textui/control.h"

namespace textui {

class EntryField : public Control {
public:
    EntryField(int row, int col, int width, std::string picture, std::string text);

    void setPrompt(std::string text, int row, int col);
    const std::string& text() const { return text_; }
    void setText(std::string text);

    void draw(Canvas& canvas, const ColorSet& colors, bool focused) const override;
    bool hit(int row, int col) const override;
    bool takesText() const override { return true; }
    KeyOutcome handleKey(uint16_t key) override;
    KeyOutcome click(int row, int col) override;
    void enter() override;
    bool cursor(int& row, int& col) const override;

private:
    bool accepts(size_t pos, char& ch) const;

    int width_;
    std::string picture_;
    std::string text_;
    std::string prompt_;
    int promptRow_ = 0, promptCol_ = 0;
    size_t pos_ = 0;
    bool fresh_ = false;
};

}  // namespace textui
