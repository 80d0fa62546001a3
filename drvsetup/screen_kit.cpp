/*
 * Builds text-mode screens on textui dialogs and runs their command loop. Texts are fetched by
 * number through LibraryString, so the library has to be open first or they come out empty. A
 * caller creates a dialog, writes its title, labels and controls into it, then passes it to
 * RunScreenDialog, whose non-zero result tells how the screen ended.
 */
#include "drvsetup/screen_kit.h"

#include <cstdio>

#include "drvsetup/message_box.h"
#include "drvsetup/string_library.h"

std::unique_ptr<textui::Dialog> NewScreen(int x1, int y1, int x2, int y2) {
    auto d = std::make_unique<textui::Dialog>(textui::Rect{x1, y1, x2, y2}, textui::greyDialogColors());
    d->window().setExplode(20);
    return d;
}

void WriteTitleBar(textui::Dialog& d, int titleString) {
    // Seventy blanks paint the whole bar in the title colours first; the centred text then goes
    // over them.
    d.writeText(1, 1, std::string(70, ' '), kTitleAttr);
    d.writeCentered(1, LibraryString(titleString), kTitleAttr);
}

void WriteLabel(textui::Dialog& d, int str, int row, int col, uint8_t attr) {
    d.writeText(row, col, LibraryString(str), attr);
}

textui::PushButton& AddButton(textui::Dialog& d, int str, int row, int col, int width, uint16_t command,
                              bool isDefault) {
    return d.addButton(LibraryString(str), row, col, width, command, isDefault);
}

textui::EntryField& AddField(textui::Dialog& d, int row, int col, int width, const std::string& text, int promptStr,
                             int promptRow, int promptCol) {
    textui::EntryField& f = d.addEntry(row, col, width, "X", text);
    f.setPrompt(LibraryString(promptStr), promptRow, promptCol);
    return f;
}

int RunScreenDialog(textui::Dialog& d, bool askDiscard, const std::function<int(uint16_t)>& onCommand) {
    for (;;) {
        uint16_t cmd = d.process();
        if (cmd == kCmdError) return DialogError(d);
        if (cmd == kCmdQuit) {
            if (!askDiscard || AskDiscard()) return kLeftScreen;
            // After No the same dialog is processed again, so what it holds is not rebuilt.
            continue;
        }
        if (int result = onCommand(cmd); result != kStay) return result;
    }
}

int DialogError(textui::Dialog& d) {
    d.getLastError();
    return kEndProgram;
}

// Blanks around the number are ignored, and a blank field gives false. A five-digit number out of
// range, such as 40000, is stored in `value` before false is returned, so use `value` only after
// true.
bool FieldNumber(const textui::EntryField& field, long& value) {
    const std::string& t = field.text();
    size_t start = t.find_first_not_of(' ');
    size_t end = t.find_last_not_of(' ');
    if (start == std::string::npos) return false;
    std::string digits = t.substr(start, end - start + 1);
    size_t first = digits[0] == '-' ? 1 : 0;
    // Five digits at most reach std::stol, so it can neither overflow nor throw. A lone "-" is
    // refused here, and so is "000012" for its six digits, while "00012" passes as 12.
    if (digits.size() == first || digits.size() - first > 5 ||
        digits.find_first_not_of("0123456789", first) != std::string::npos)
        return false;
    value = std::stol(digits);
    return value >= -32768 && value <= 32767;
}

std::string PadText(const std::string& text, size_t width) {
    std::string s = text;
    if (s.size() < width) s.append(width - s.size(), ' ');
    return s;
}

std::string FormatNumber(const char* format, int value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

bool AskQuit() {
    // Copied because the next LibraryString call overwrites the one result buffer; with bare
    // pointers, text and caption would be the same string.
    std::string text = LibraryString(4);
    std::string caption = LibraryString(5);
    return ShowMessageBox(nullptr, text.c_str(), caption.c_str(), MB_YESNO) == IDYES;
}

bool AskDiscard() {
    std::string text = LibraryString(105);
    std::string caption = LibraryString(104);
    return ShowMessageBox(nullptr, text.c_str(), caption.c_str(), MB_YESNO) == IDYES;
}

void ReportSaveFailure(bool saved) {
    if (saved) return;
    std::string text = LibraryString(130);
    std::string caption = LibraryString(131);
    ShowMessageBox(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_EXPLODE);
}
