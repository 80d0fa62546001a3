/*
 * Draws the bar and scales a value to a slider row between the arrows.
 */
#include "platform/textui/scroll_bar.h"

namespace textui {

int ScrollBar::sliderRow(int value, int length) const {
    int track = length - 2;
    if (track <= 0) return 0;
    if (value < low_) value = low_;
    if (value > high_) value = high_;
    int span = high_ - low_;
    // The range's ends fall on the track's end cells. For range 1 to 10 and length 6, value 5
    // gives 4 * 3 / 9 = 1, hence row 2.
    int offset = span == 0 ? 0 : (value - low_) * (track - 1) / span;
    return 1 + offset;
}

void ScrollBar::draw(Canvas& canvas, int row, int col, int length, int value, uint8_t attr) const {
    if (length < 2) return;
    canvas.put(row, col, 0x18, attr);
    for (int i = 1; i < length - 1; ++i) canvas.put(row + i, col, 0xB0, attr);
    canvas.put(row + length - 1, col, 0x19, attr);
    if (length > 2) canvas.put(row + sliderRow(value, length), col, 0xFE, attr);
}

}  // namespace textui
