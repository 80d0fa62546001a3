/*
 * Draws the check boxes and flips the caller's booleans through the stored pointers, so each bound
 * variable must outlive the cluster. No copy of the values is kept, and a change made elsewhere
 * shows at the next draw. current_ is the item that keys act on, and a click moves it too.
 */
#include "platform/textui/check_cluster.h"

#include "platform/textui/keys.h"

namespace textui {

void CheckCluster::draw(Canvas& canvas, const ColorSet& colors, bool focused) const {
    int height = static_cast<int>(items_.size());
    // The canvas starts one cell up and left to take in the frame, which puts item 0 at its row 2,
    // column 2.
    Canvas frame = canvas.sub(row() - 1, col() - 1, width_ + 2, height + 2);
    frame.fill(1, 1, width_ + 2, height + 2, ' ', colors.cluster);
    frame.frame(1, 1, width_ + 2, height + 2, kSingleFrame, colors.frame);
    for (size_t i = 0; i < items_.size(); ++i) {
        int r = static_cast<int>(i) + 2;
        uint8_t attr = focused && i == current_ ? colors.clusterFocused : colors.cluster;
        std::string line = std::string(*items_[i].value ? "[X] " : "[ ] ") + items_[i].text;
        // A longer line would overwrite the right border.
        if (static_cast<int>(line.size()) > width_) line.resize(static_cast<size_t>(width_));
        frame.text(r, 2, line, attr);
    }
}

bool CheckCluster::hit(int r, int c) const {
    return r >= row() && r < row() + static_cast<int>(items_.size()) && c >= col() && c < col() + width_;
}

KeyOutcome CheckCluster::handleKey(uint16_t key) {
    if (items_.empty()) return {};
    if (key == kSpace) {
        *items_[current_].value = !*items_[current_].value;
        return {true, 0};
    }
    // At the last item Down is not consumed, nor is Up at the first, so the dialog can use the
    // key.
    if (key == kDown && current_ + 1 < items_.size()) {
        ++current_;
        return {true, 0};
    }
    if (key == kUp && current_ > 0) {
        --current_;
        return {true, 0};
    }
    return {};
}

KeyOutcome CheckCluster::click(int r, int) {
    // A row above the first item wraps to a huge index and fails the test below.
    size_t i = static_cast<size_t>(r - row());
    if (i < items_.size()) {
        current_ = i;
        *items_[i].value = !*items_[i].value;
    }
    return {true, 0};
}

bool CheckCluster::cursor(int& r, int& c) const {
    if (items_.empty()) return false;
    r = row() + static_cast<int>(current_);
    // Between the brackets, on the X.
    c = col() + 1;
    return true;
}

}  // namespace textui
