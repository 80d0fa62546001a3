/*
 * Separates the hot key mark from the label once, in the constructor, so that drawing needs only
 * the plain text and an index into it. Pressing Space returns the button's command in the outcome.
 */
#include "platform/textui/push_button.h"

#include <cctype>

#include "platform/textui/keys.h"

namespace textui {

PushButton::PushButton(std::string text, int row, int col, int width, uint16_t command, bool isDefault)
    : Control(row, col), width_(width), command_(command), default_(isDefault) {
    for (size_t i = 0; i < text.size(); ++i) {
        // Just the first "&" with a character after it is a mark: "E&xit" gives the label "Exit",
        // hotIndex_ 1 and hotkey_ 'X'. Later ones, or one at the very end, stay in the label.
        if (text[i] == '&' && i + 1 < text.size() && hotIndex_ < 0) {
            hotIndex_ = static_cast<int>(label_.size());
            hotkey_ = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
            continue;
        }
        label_ += text[i];
    }
}

void PushButton::draw(Canvas& canvas, const ColorSet& colors, bool focused) const {
    uint8_t attr = focused ? colors.buttonFocused : default_ ? colors.buttonDefault : colors.button;
    canvas.fill(row(), col(), width_, 1, ' ', attr);
    int len = static_cast<int>(label_.size());
    int start = col() + (width_ - len) / 2;
    // A label wider than the bar would start left of it, so it begins at the edge and is cut on
    // the right.
    if (start < col()) start = col();
    canvas.text(row(), start, label_.substr(0, static_cast<size_t>(width_)), attr);
    if (hotIndex_ >= 0 && hotIndex_ < width_ && !focused) canvas.setAttr(row(), start + hotIndex_, colors.hotkey);
    if (focused && width_ >= 2) {
        canvas.put(row(), col(), 0x10, attr);
        canvas.put(row(), col() + width_ - 1, 0x11, attr);
    }
}

bool PushButton::hit(int r, int c) const { return r == row() && c >= col() && c < col() + width_; }

KeyOutcome PushButton::handleKey(uint16_t key) {
    if (key == kSpace) return {true, command_};
    return {};
}

}  // namespace textui
