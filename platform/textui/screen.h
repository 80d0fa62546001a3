#pragma once
// The PC's text screen: 80 columns and 25, 43 or 50 rows of cells, the hardware
// cursor and the line mode (43 and 50 rows use the 8x8 font).
#include <string>

#include "platform/textui/cell_buffer.h"

namespace textui {

class Screen : public CellBuffer {
public:
    static constexpr int kColumns = 80;
    explicit Screen(int rows = 25) : CellBuffer(validRows(rows), kColumns) {}

    // Switches the line mode; the screen is cleared as by the video BIOS.
    void setRows(int rows);
    bool font8x8() const { return rows() != 25; }
    static int validRows(int rows) { return rows == 43 || rows == 50 ? rows : 25; }

    void setCursor(int row, int col, bool visible) { curRow_ = row; curCol_ = col; curVisible_ = visible; }
    int cursorRow() const { return curRow_; }
    int cursorCol() const { return curCol_; }
    bool cursorVisible() const { return curVisible_; }

    // The characters, one line per row, as UTF-8.
    std::string text() const;
    // The attributes, one line per row, two hex digits per cell.
    std::string attributes() const;
    std::string rowText(int row) const;

private:
    int curRow_ = 1, curCol_ = 1;
    bool curVisible_ = false;
};

}  // namespace textui
