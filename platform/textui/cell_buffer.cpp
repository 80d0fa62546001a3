/*
 * Turns drawing calls in a view's own coordinates into cells of a row-major array. A Canvas shifts
 * each position by its origin, tests it against the clip and hands it to CellBuffer, which checks
 * the buffer's bounds again. text(), fill() and frame() go through Canvas::put, so a shape that
 * lies partly outside is drawn in part. save() and restore() work on the buffer directly, past any
 * canvas clip.
 */
#include "platform/textui/cell_buffer.h"

#include <algorithm>

namespace textui {

// Rectangles that do not meet give an inverted result, which empty() recognizes and the loops
// skip: columns 1..5 and 8..10 give 8..5.
Rect Rect::intersect(const Rect& o) const {
    return {std::max(x1, o.x1), std::max(y1, o.y1), std::min(x2, o.x2), std::min(y2, o.y2)};
}

void CellBuffer::resize(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
    // Old contents are dropped, not carried over to the new size.
    cells_.assign(static_cast<size_t>(rows) * static_cast<size_t>(cols), Cell{});
}

Cell CellBuffer::at(int row, int col) const {
    if (row < 1 || row > rows_ || col < 1 || col > cols_) return Cell{};
    // With 80 columns, row 2, column 3 is index 1 * 80 + 2 = 82.
    return cells_[static_cast<size_t>((row - 1) * cols_ + (col - 1))];
}

void CellBuffer::put(int row, int col, Cell cell) {
    if (row < 1 || row > rows_ || col < 1 || col > cols_) return;
    cells_[static_cast<size_t>((row - 1) * cols_ + (col - 1))] = cell;
}

void CellBuffer::fill(const Rect& r, Cell cell) {
    Rect c = r.intersect(bounds());
    for (int row = c.y1; row <= c.y2; ++row)
        for (int col = c.x1; col <= c.x2; ++col) put(row, col, cell);
}

// Cells outside the buffer are read as default cells instead of being left out, so the result has
// width * height entries, the size restore() insists on.
std::vector<Cell> CellBuffer::save(const Rect& r) const {
    std::vector<Cell> out;
    if (r.empty()) return out;
    out.reserve(static_cast<size_t>(r.width() * r.height()));
    for (int row = r.y1; row <= r.y2; ++row)
        for (int col = r.x1; col <= r.x2; ++col) out.push_back(at(row, col));
    return out;
}

void CellBuffer::restore(const Rect& r, const std::vector<Cell>& cells) {
    // A copy of another size is ignored whole, since its cells would land in the wrong columns.
    if (r.empty() || cells.size() != static_cast<size_t>(r.width() * r.height())) return;
    size_t i = 0;
    for (int row = r.y1; row <= r.y2; ++row)
        for (int col = r.x1; col <= r.x2; ++col) put(row, col, cells[i++]);
}

void Canvas::put(int row, int col, uint8_t ch, uint8_t attr) {
    int r = absRow(row), c = absCol(col);
    if (!clip_.contains(r, c)) return;
    buffer_.put(r, c, Cell{ch, attr});
}

void Canvas::text(int row, int col, std::string_view s, uint8_t attr) {
    for (size_t i = 0; i < s.size(); ++i)
        put(row, col + static_cast<int>(i), static_cast<uint8_t>(s[i]), attr);
}

void Canvas::fill(int row, int col, int width, int height, uint8_t ch, uint8_t attr) {
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) put(row + r, col + c, ch, attr);
}

void Canvas::setAttr(int row, int col, uint8_t attr) {
    int r = absRow(row), c = absCol(col);
    if (!clip_.contains(r, c)) return;
    // Read and written back so that the character stays as it was.
    Cell cell = buffer_.at(r, c);
    cell.attr = attr;
    buffer_.put(r, c, cell);
}

void Canvas::frame(int row, int col, int width, int height, const FrameChars& f, uint8_t attr) {
    // The edges stop short of the corners: a frame 10 wide at column 1 has its horizontal line in
    // columns 2..9.
    for (int c = col + 1; c < col + width - 1; ++c) {
        put(row, c, f.horizontal, attr);
        put(row + height - 1, c, f.horizontal, attr);
    }
    for (int r = row + 1; r < row + height - 1; ++r) {
        put(r, col, f.vertical, attr);
        put(r, col + width - 1, f.vertical, attr);
    }
    put(row, col, f.topLeft, attr);
    put(row, col + width - 1, f.topRight, attr);
    put(row + height - 1, col, f.bottomLeft, attr);
    put(row + height - 1, col + width - 1, f.bottomRight, attr);
}

Canvas Canvas::sub(int row, int col, int width, int height) const {
    // The origin is left unclipped while the clip shrinks to the parent's, so coordinates inside
    // keep their meaning even when the top or left part is hidden.
    Rect r{absCol(col), absRow(row), absCol(col) + width - 1, absRow(row) + height - 1};
    return Canvas(buffer_, r.intersect(clip_), absRow(row), absCol(col));
}

void drawFrame(CellBuffer& buffer, const Rect& outer, const FrameChars& f, uint8_t attr, const Rect& clip) {
    // An origin of (1, 1) makes canvas coordinates equal to buffer coordinates.
    Canvas canvas(buffer, clip, 1, 1);
    canvas.frame(outer.y1, outer.x1, outer.width(), outer.height(), f, attr);
}

}  // namespace textui
