/*
 * Changes the line mode and dumps the cells as text, one line per row, for characters and
 * attributes separately.
 */
#include "platform/textui/screen.h"

#include "platform/textui/cp437.h"

namespace textui {

void Screen::setRows(int rows) { resize(validRows(rows), kColumns); }

std::string Screen::rowText(int row) const {
    std::string line;
    // Characters outside ASCII take several bytes in UTF-8, so a byte offset in the line is not a
    // column.
    for (int col = 1; col <= cols(); ++col) appendUtf8(line, cp437ToUnicode(at(row, col).ch));
    return line;
}

std::string Screen::text() const {
    std::string out;
    for (int row = 1; row <= rows(); ++row) {
        out += rowText(row);
        out += '\n';
    }
    return out;
}

std::string Screen::attributes() const {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (int row = 1; row <= rows(); ++row) {
        for (int col = 1; col <= cols(); ++col) {
            uint8_t a = at(row, col).attr;
            // The high nibble comes first, so attribute 1Fh is written as "1F".
            out += hex[a >> 4];
            out += hex[a & 15];
        }
        out += '\n';
    }
    return out;
}

}  // namespace textui
