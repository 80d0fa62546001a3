#pragma once
// A push button: a text (an "&" marks its hot key) in a bar of a given width that
// ends the dialog's run with its command when pressed.
#include <string>

#include "platform/textui/control.h"

namespace textui {

class PushButton : public Control {
public:
    PushButton(std::string text, int row, int col, int width, uint16_t command, bool isDefault);

    uint16_t command() const { return command_; }
    bool isDefault() const { return default_; }
    char hotkey() const { return hotkey_; }
    const std::string& label() const { return label_; }

    void draw(Canvas& canvas, const ColorSet& colors, bool focused) const override;
    bool hit(int row, int col) const override;
    bool isButton() const override { return true; }
    KeyOutcome handleKey(uint16_t key) override;
    KeyOutcome click(int, int) override { return {true, command_}; }

private:
    std::string label_;   // the text without the "&"
    int hotIndex_ = -1;
    char hotkey_ = 0;
    int width_;
    uint16_t command_;
    bool default_;
};

}  // namespace textui
