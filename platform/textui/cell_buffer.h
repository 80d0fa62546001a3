#pragma once
// The text screen's storage: cells of (character, PC attribute), addressed by 1-based
// row and column like the video BIOS, with every write clipped to a rectangle.
#include <cstdint>
#include <string_view>
#include <vector>

namespace textui {

struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = 0x07;
    bool operator==(const Cell&) const = default;
};

// Inclusive 1-based rectangle: columns x1..x2, rows y1..y2.
struct Rect {
    int x1 = 1, y1 = 1, x2 = 0, y2 = 0;
    int width() const { return x2 - x1 + 1; }
    int height() const { return y2 - y1 + 1; }
    bool contains(int row, int col) const { return row >= y1 && row <= y2 && col >= x1 && col <= x2; }
    bool empty() const { return x2 < x1 || y2 < y1; }
    Rect intersect(const Rect& o) const;
    Rect grown(int by) const { return {x1 - by, y1 - by, x2 + by, y2 + by}; }
};

class CellBuffer {
public:
    CellBuffer(int rows, int cols) { resize(rows, cols); }
    void resize(int rows, int cols);

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    Rect bounds() const { return {1, 1, cols_, rows_}; }

    Cell at(int row, int col) const;
    void put(int row, int col, Cell cell);
    void fill(const Rect& r, Cell cell);

    // Copies a rectangle out and back (windows save what they cover).
    std::vector<Cell> save(const Rect& r) const;
    void restore(const Rect& r, const std::vector<Cell>& cells);

private:
    int rows_ = 0, cols_ = 0;
    std::vector<Cell> cells_;
};

// Box-drawing characters of code page 437.
struct FrameChars {
    uint8_t topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};
inline constexpr FrameChars kSingleFrame{0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
inline constexpr FrameChars kDoubleFrame{0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};

// A view's drawing surface: writes land in the buffer at an origin and are clipped.
class Canvas {
public:
    Canvas(CellBuffer& buffer, Rect clip, int originRow, int originCol)
        : buffer_(buffer), clip_(clip.intersect(buffer.bounds())), row0_(originRow), col0_(originCol) {}

    // Row and column are relative to the origin, 1-based.
    void put(int row, int col, uint8_t ch, uint8_t attr);
    void text(int row, int col, std::string_view s, uint8_t attr);
    void fill(int row, int col, int width, int height, uint8_t ch, uint8_t attr);
    void setAttr(int row, int col, uint8_t attr);
    // A frame whose top-left corner is at (row, col), `width` by `height` cells with it.
    void frame(int row, int col, int width, int height, const FrameChars& chars, uint8_t attr);
    int absRow(int row) const { return row0_ + row - 1; }
    int absCol(int col) const { return col0_ + col - 1; }
    Canvas sub(int row, int col, int width, int height) const;

private:
    CellBuffer& buffer_;
    Rect clip_;
    int row0_, col0_;
};

// Draws a frame on the rectangle's border cells.
void drawFrame(CellBuffer& buffer, const Rect& outer, const FrameChars& chars, uint8_t attr, const Rect& clip);

}  // namespace textui
