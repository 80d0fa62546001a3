#pragma once
// What every Gantry screen shares: a kit dialog with a fixed rectangle on the grey
// colour set, opened with the explosion effect; the title bar in row 1; labels,
// buttons and entry fields whose texts come from the string library by number.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/textui/dialog.h"

constexpr uint8_t kTextAttr = 0x71;    // body text, blue on light grey
constexpr uint8_t kLabelAttr = 0x70;   // menu labels, black on light grey
constexpr uint8_t kTitleAttr = 0x1F;   // title bar, white on blue
constexpr uint16_t kCmdQuit = 4;
constexpr uint16_t kCmdError = 5;

// Screen results.
constexpr int kEndProgram = -1;
constexpr int kLeftScreen = 7;
constexpr int kSavedScreen = 8;

// A command handler's answer that keeps the screen's dialog running.
constexpr int kStay = 0;

// Runs a screen's dialog: the kit's error command ends the program; Esc and the quit
// buttons leave the screen (when `askDiscard`, only after Yes to the discard question);
// every other command goes to `onCommand`, which answers a screen result or kStay.
int RunScreenDialog(textui::Dialog& d, bool askDiscard, const std::function<int(uint16_t)>& onCommand);

// A screen's dialog, columns x1..x2 and rows y1..y2 of its interior.
std::unique_ptr<textui::Dialog> NewScreen(int x1, int y1, int x2, int y2);
void WriteTitleBar(textui::Dialog& d, int titleString);
void WriteLabel(textui::Dialog& d, int str, int row, int col, uint8_t attr = kTextAttr);
textui::PushButton& AddButton(textui::Dialog& d, int str, int row, int col, int width, uint16_t command,
                              bool isDefault = false);
// An entry field whose picture takes any character, with its prompt from the library.
textui::EntryField& AddField(textui::Dialog& d, int row, int col, int width, const std::string& text, int promptStr,
                             int promptRow, int promptCol);
// The screen's answer to the kit's error command: the error is fetched and dropped.
int DialogError(textui::Dialog& d);

// A number typed into a field: true with its value when the text is a decimal number
// (an optional minus sign and digits, within 16 bits).
bool FieldNumber(const textui::EntryField& field, long& value);
// A text padded with blanks to `width` characters.
std::string PadText(const std::string& text, size_t width);
std::string FormatNumber(const char* format, int value);

// The two questions; true on Yes.
bool AskQuit();
bool AskDiscard();
// Tells the user that a save did not reach the settings file.
void ReportSaveFailure(bool saved);
