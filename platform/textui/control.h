#pragma once
// The base of every dialog control. A control sits at a row and column of its
// dialog's interior (1-based), draws itself into the dialog's canvas and gets the keys
// first while it has the focus; what it passes on goes to the dialog's key table.
#include <cstdint>

#include "platform/textui/cell_buffer.h"
#include "platform/textui/colors.h"

namespace textui {

struct KeyOutcome {
    bool consumed = false;
    uint16_t command = 0;   // a command that ends the dialog's run, or 0
};

class Control {
public:
    Control(int row, int col) : row_(row), col_(col) {}
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    int row() const { return row_; }
    int col() const { return col_; }

    virtual void draw(Canvas& canvas, const ColorSet& colors, bool focused) const = 0;
    // Whether a dialog-relative cell belongs to the control.
    virtual bool hit(int row, int col) const = 0;
    virtual bool focusable() const { return true; }
    virtual bool isButton() const { return false; }
    virtual bool takesText() const { return false; }
    virtual KeyOutcome handleKey(uint16_t) { return {}; }
    virtual KeyOutcome click(int, int) { return {true, 0}; }
    virtual void enter() {}
    virtual void leave() {}
    // The hardware cursor position while focused (dialog-relative); false for none.
    virtual bool cursor(int&, int&) const { return false; }

private:
    int row_, col_;
};

}  // namespace textui
