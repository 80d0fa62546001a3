/*
 * Keeps a cursor and a scrolled view over numbered items: cur_ is the item under the cursor and
 * top_ the first one shown. Keys and clicks go through moveTo, which lets setCurrent clamp and
 * scroll, then calls the callback only if the cursor changed. Calls to setCurrent or setItemCount
 * from outside move it silently. Drawing, clicks and the hardware cursor all work out rows from
 * top_.
 */
#include "platform/textui/pick_list.h"

#include <algorithm>

#include "platform/textui/keys.h"

namespace textui {

PickList::PickList(int row, int col, int width, int rows, int count, ItemText itemText)
    : Control(row, col), width_(width), rows_(rows < 1 ? 1 : rows), count_(count < 0 ? 0 : count),
      itemText_(std::move(itemText)) {}

void PickList::setItemCount(int count) {
    count_ = count < 0 ? 0 : count;
    int want = std::clamp(cur_, 1, std::max(count_, 1));
    cur_ = want;
    // Keeps the last page full where possible: 10 items in 4 rows allow top_ to be at most 7.
    top_ = std::clamp(top_, 1, std::max(1, count_ - rows_ + 1));
    if (cur_ < top_) top_ = cur_;
}

void PickList::setCurrent(int item) {
    if (count_ == 0) return;
    cur_ = std::clamp(item, 1, count_);
    if (cur_ < top_) top_ = cur_;
    // Scrolls just far enough to put the item on the last row: with 5 rows, moving from top_ 1 to
    // item 8 makes top_ 4.
    if (cur_ >= top_ + rows_) top_ = cur_ - rows_ + 1;
}

void PickList::moveTo(int item) {
    if (count_ == 0) return;
    int before = cur_;
    setCurrent(item);
    if (cur_ != before && moved_) moved_(cur_);
}

void PickList::draw(Canvas& canvas, const ColorSet& colors, bool focused) const {
    Canvas frame = canvas.sub(row(), col(), width_ + 2, rows_ + 2);
    const FrameChars& f = focused ? kDoubleFrame : kSingleFrame;
    frame.frame(1, 1, width_ + 2, rows_ + 2, f, colors.frame);
    for (int i = 0; i < rows_; ++i) {
        int item = top_ + i;
        uint8_t attr = colors.list;
        if (item == cur_ && count_ > 0) attr = focused ? colors.listCursor : colors.listMark;
        frame.fill(i + 2, 2, width_, 1, ' ', item <= count_ ? attr : colors.list);
        if (item <= count_) {
            std::string t = itemText_ ? itemText_(item) : std::string();
            if (static_cast<int>(t.size()) > width_) t.resize(static_cast<size_t>(width_));
            frame.text(i + 2, 2, t, attr);
        }
    }
    if (scrollBar_ && rows_ >= 2) {
        ScrollBar bar;
        bar.setRange(1, std::max(count_, 1));
        bar.draw(frame, 2, width_ + 2, rows_, cur_, colors.scrollBar);
    }
}

bool PickList::hit(int r, int c) const {
    return r >= row() && r <= row() + rows_ + 1 && c >= col() && c <= col() + width_ + 1;
}

KeyOutcome PickList::handleKey(uint16_t key) {
    switch (key) {
    case kUp: moveTo(cur_ - 1); return {true, 0};
    case kDown: moveTo(cur_ + 1); return {true, 0};
    // Paging needs no range check here, since setCurrent clamps: from item 3 with 5 rows the
    // target -2 becomes 1.
    case kPgUp: moveTo(cur_ - rows_); return {true, 0};
    case kPgDn: moveTo(cur_ + rows_); return {true, 0};
    case kHome: moveTo(1); return {true, 0};
    case kEnd: moveTo(count_); return {true, 0};
    default: return {};
    }
}

KeyOutcome PickList::click(int r, int c) {
    // The bar lies on the frame's right column. Its end cells step by one item, and clicks on the
    // track between them are consumed without moving.
    if (scrollBar_ && c == col() + width_ + 1) {
        if (r == row() + 1) moveTo(cur_ - 1);
        else if (r == row() + rows_) moveTo(cur_ + 1);
        return {true, 0};
    }
    // The frame takes the first row, so a click on row() + 1 means item top_.
    int item = top_ + (r - row() - 1);
    if (r > row() && r <= row() + rows_ && item <= count_) moveTo(item);
    return {true, 0};
}

bool PickList::cursor(int& r, int& c) const {
    if (count_ == 0) return false;
    r = row() + 1 + (cur_ - top_);
    c = col() + 1;
    return true;
}

}  // namespace textui
