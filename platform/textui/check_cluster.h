#pragma once
// A cluster of check boxes in a single-line frame, each bound to a boolean that the
// cluster reads and toggles in place. Up and Down move inside, Space toggles.
#include <string>
#include <vector>

#include "platform/textui/control.h"

namespace textui {

class CheckCluster : public Control {
public:
    // The first check box at (row, col), `width` columns wide; the frame lies around
    // the boxes, one cell outside.
    CheckCluster(int row, int col, int width) : Control(row, col), width_(width < 1 ? 1 : width) {}

    void add(std::string text, bool& value) { items_.push_back({std::move(text), &value}); }
    size_t size() const { return items_.size(); }
    size_t current() const { return current_; }

    void draw(Canvas& canvas, const ColorSet& colors, bool focused) const override;
    bool hit(int row, int col) const override;
    KeyOutcome handleKey(uint16_t key) override;
    KeyOutcome click(int row, int col) override;
    bool cursor(int& row, int& col) const override;

private:
    struct Item {
        std::string text;
        bool* value;
    };
    std::vector<Item> items_;
    int width_;
    size_t current_ = 0;
};

}  // namespace textui
