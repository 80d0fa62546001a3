#pragma once
// A pick list: items from an item-text routine (item numbers start at 1) in a frame
// with a scroll bar on its right side. The frame is single while the list is not
// focused and double while it is. A cursor-move routine hears of every move.
#include <functional>
#include <string>

#include "platform/textui/control.h"
#include "platform/textui/scroll_bar.h"

namespace textui {

class PickList : public Control {
public:
    using ItemText = std::function<std::string(int item)>;
    using CursorMoved = std::function<void(int item)>;

    // The frame's top-left corner at (row, col); `width` columns and `rows` rows inside.
    PickList(int row, int col, int width, int rows, int count, ItemText itemText);

    void setCursorMoved(CursorMoved fn) { moved_ = std::move(fn); }
    void setScrollBar(bool on) { scrollBar_ = on; }

    int count() const { return count_; }
    // Changes the number of items; the cursor stays on a valid item.
    void setItemCount(int count);
    // The item under the cursor, 0 when the list is empty.
    int current() const { return count_ == 0 ? 0 : cur_; }
    void setCurrent(int item);
    int top() const { return top_; }

    void draw(Canvas& canvas, const ColorSet& colors, bool focused) const override;
    bool hit(int row, int col) const override;
    KeyOutcome handleKey(uint16_t key) override;
    KeyOutcome click(int row, int col) override;
    bool cursor(int& row, int& col) const override;

private:
    void moveTo(int item);

    int width_, rows_, count_;
    ItemText itemText_;
    CursorMoved moved_;
    ScrollBar bar_;
    bool scrollBar_ = true;
    int cur_ = 1, top_ = 1;
};

}  // namespace textui
