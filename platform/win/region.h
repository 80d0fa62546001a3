/*
 * Box does the rectangle arithmetic with the right and bottom edges excluded, and Region holds a
 * list of non-empty Boxes that do not overlap. A Region starts empty or from a single Box and
 * afterwards only shrinks or moves. Intersecting and subtracting work Box by Box into a new list,
 * which then replaces the old one, so a reference taken from boxes() shows the changed list.
 */
#pragma once
// Rectangles in host ints and regions as lists of disjoint rectangles: the visible and
// clip areas of device contexts and the update areas of windows.
#include <algorithm>
#include <vector>

#include "platform/win/types.h"

namespace win {

struct Box {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool empty() const { return left >= right || top >= bottom; }
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    Box offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    Box intersect(const Box& o) const
    {
        return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
    }
    Box unite(const Box& o) const
    {
        // Without these tests a default Box would pull the result to the origin: joined with
        // {100,100,200,200} it would give {0,0,200,200}.
        if (empty()) return o;
        if (o.empty()) return *this;
        return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
    }
    Box inflate(int dx, int dy) const { return {left - dx, top - dy, right + dx, bottom + dy}; }
    bool operator==(const Box&) const = default;

    static Box of(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
    RECT rect() const
    {
        // Edges outside -32768..32767 wrap here, so wide arithmetic must be finished before
        // converting.
        return RECT{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                    static_cast<int16_t>(bottom)};
    }
};

class Region {
public:
    Region() = default;
    explicit Region(const Box& box)
    {
        if (!box.empty()) boxes_.push_back(box);
    }

    const std::vector<Box>& boxes() const { return boxes_; }
    bool empty() const { return boxes_.empty(); }
    Box bounds() const
    {
        Box b;
        for (const Box& x : boxes_) b = b.unite(x);
        return b;
    }
    bool contains(int x, int y) const
    {
        for (const Box& b : boxes_)
            if (b.contains(x, y)) return true;
        return false;
    }

    void intersect(const Box& box)
    {
        std::vector<Box> out;
        for (const Box& b : boxes_) {
            // Parts of Boxes that did not overlap cannot overlap either, so no merging is needed.
            Box i = b.intersect(box);
            if (!i.empty()) out.push_back(i);
        }
        boxes_.swap(out);
    }

    void subtract(const Box& cut)
    {
        if (cut.empty()) return;
        std::vector<Box> out;
        for (const Box& b : boxes_) {
            Box i = b.intersect(cut);
            if (i.empty()) {
                out.push_back(b);
                continue;
            }
            // What is left of b becomes up to four pieces: full-width strips above and below the
            // cut, then the sides at the cut's height only, so that no corner is counted twice.
            // Cutting {2,3,6,7} from {0,0,10,10} leaves {0,0,10,3}, {0,7,10,10}, {0,3,2,7} and
            // {6,3,10,7}.
            if (b.top < i.top) out.push_back({b.left, b.top, b.right, i.top});
            if (i.bottom < b.bottom) out.push_back({b.left, i.bottom, b.right, b.bottom});
            if (b.left < i.left) out.push_back({b.left, i.top, i.left, i.bottom});
            if (i.right < b.right) out.push_back({i.right, i.top, b.right, i.bottom});
        }
        boxes_.swap(out);
    }

    void offset(int dx, int dy)
    {
        for (Box& b : boxes_) b = b.offset(dx, dy);
    }

private:
    std::vector<Box> boxes_;
};

}  // namespace win
