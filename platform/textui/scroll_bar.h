#pragma once
// A vertical scroll bar: arrows at both ends, a track and a slider whose place shows
// a value within a range.
#include <cstdint>

#include "platform/textui/cell_buffer.h"

namespace textui {

class ScrollBar {
public:
    void setRange(int low, int high) { low_ = low; high_ = high < low ? low : high; }
    int low() const { return low_; }
    int high() const { return high_; }
    // The slider's row inside a bar of `length` cells (0 = the up arrow).
    int sliderRow(int value, int length) const;
    // Draws the bar down column `col` from `row`, `length` cells long.
    void draw(Canvas& canvas, int row, int col, int length, int value, uint8_t attr) const;

private:
    int low_ = 0, high_ = 100;
};

}  // namespace textui
