#pragma once
// Gantry's text-mode message box: the arguments and result codes of the Windows
// message box on one of the kit's dialogs with push buttons.
#include <cstdint>
#include <string>
#include <vector>

enum MessageBoxType : uint16_t {
    MB_OK = 0,
    MB_OKCANCEL = 1,
    MB_ABORTRETRYIGNORE = 2,
    MB_YESNOCANCEL = 3,
    MB_YESNO = 4,
    MB_RETRYCANCEL = 5,
    MB_WIDE = 0x100,
    MB_EXPLODE = 0x1000,
    MB_LEFTTEXT = 0x2000,
};

enum MessageBoxResult : int16_t { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// Where the box and its parts go on a screen, 1-based; rows and columns of the
// lines and buttons are relative to the box's interior.
struct MessageBoxLayout {
    int width = 35;                   // line width W
    std::vector<std::string> lines;
    int firstRow = 0, lastRow = 0, firstCol = 0, lastCol = 0;
    int buttonRow = 0;
    std::vector<int> buttonCols;
    std::vector<int16_t> buttonResults;
    int textCol(size_t line) const;   // start of a line: centred, or 2 for MB_LEFTTEXT
    bool leftText = false;
    bool explode = false;
};

MessageBoxLayout LayOutMessageBox(const char* text, uint16_t type, int screenRows, int screenCols);
int16_t ShowMessageBox(void* owner, const char* text, const char* caption, uint16_t type);
// The splitter of the message box: NextWord(text, ...) starts a split, NextWord(NULL, ...)
// goes on; NULL when the text is used up. `endsLine` tells that the word ended at a newline.
const char* NextWord(const char* text, const char* delimiters, bool* endsLine);
