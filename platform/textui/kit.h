#pragma once
// The text kit's one machine state: the screen, the host under it, the dialog key
// tables, the text attribute, the mouse and the error beep. Reached through kit();
// startKit builds a fresh one on a host (tests build one per case).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/textui/host.h"
#include "platform/textui/key_table.h"
#include "platform/textui/screen.h"

namespace textui {

// Commands that the kit's run loops return; programs use 200 and up for their own.
enum KitCommand : uint16_t {
    ccNone = 0,
    ccSelect = 2,   // a help cross-reference or index entry was chosen
    ccQuit = 4,     // Esc, or a button standing for quit, cancel or back
    ccError = 5,    // the kit failed (the error code tells why)
    ccHelp = 6,     // the help key
    ccUser = 200,
};

// Error codes fetched after ccError.
enum KitError : uint16_t {
    keNone = 0,
    keInputClosed = 1,   // the keyboard will deliver no more keys
    keNoRoom = 2,        // the window does not fit on the screen
};

class Kit {
public:
    explicit Kit(Host& host);

    Screen& screen() { return screen_; }
    Host& host() { return host_; }

    KeyTable& dialogKeys() { return dialogKeys_; }
    void saveKeyTables() { savedKeys_.push_back(dialogKeys_); }
    void restoreKeyTables();

    uint8_t textAttr() const { return textAttr_; }
    void setTextAttr(uint8_t attr) { textAttr_ = attr; }
    // Fills the screen with blanks in the text attribute.
    void clearScreen();

    // The line mode through the video BIOS; the screen is cleared.
    void setRows(int rows) { screen_.setRows(rows); }

    // A colour screen, or a monochrome one (programs pick their attributes by it).
    bool colorScreen() const { return color_; }
    void setColorScreen(bool color) { color_ = color; }

    void errorBeep();
    int beepCount() const { return beeps_; }

    bool mouseInstalled() const { return host_.hasMouse(); }
    void showMouse() { mouseShown_ = mouseInstalled(); }
    void hideMouse() { mouseShown_ = false; }
    bool mouseShown() const { return mouseShown_; }

    void present() { host_.present(screen_); }
    // Shows the screen and waits for input.
    Event nextEvent();

private:
    Host& host_;
    Screen screen_;
    KeyTable dialogKeys_ = standardDialogKeys();
    std::vector<KeyTable> savedKeys_;
    uint8_t textAttr_ = 0x07;
    int beeps_ = 0;
    bool mouseShown_ = false;
    bool color_ = true;
};

Kit& kit();
void startKit(Host& host);
void stopKit();
bool kitStarted();

}  // namespace textui
