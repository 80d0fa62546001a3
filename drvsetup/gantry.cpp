/*
 * Runs the program from start to end: it starts the text-mode kit, opens the string library, reads
 * both drivers' settings into the shared model and then moves from screen to screen until one ends
 * the program. Each screen returns a result code, and NextState turns that code into the number of
 * the next screen. The three menus share one loop that works from a table of buttons, labels and
 * results.
 */
#include "drvsetup/gantry.h"

#include <memory>

#include "drvsetup/driver_settings.h"
#include "drvsetup/host_paths.h"
#include "drvsetup/message_box.h"
#include "drvsetup/screen_kit.h"
#include "drvsetup/string_library.h"
#include "platform/textui/help_window.h"
#include "platform/textui/kit.h"

namespace {

std::string programDrive, programDir, programName;
// Stays empty when the window does not fit or the help file does not open; ShowHelpTopic then
// shows a message instead.
std::unique_ptr<textui::HelpWindow> helpWindow;
// The state NextState runs next; -1 ends the loop in RunGantry.
int screenState = 0;

struct MenuButton {
    int str, row, col, width;
    uint16_t command;
    bool isDefault;
};
struct MenuLabel {
    int str, row, col;
};
// What a menu command does: end the menu with a result, or show help topic 1.
struct MenuAction {
    uint16_t command;
    int result;   // kShowHelp: show help and stay
};
constexpr int kShowHelp = -100;

struct MenuDef {
    int title;
    std::initializer_list<MenuButton> buttons;
    std::initializer_list<MenuLabel> labels;
    std::initializer_list<MenuAction> actions;
};

// Shows one menu until a command has a result to return. Errors and quitting are handled before
// the table is searched, so a quit button needs no entry in the actions, and a command without an
// entry leaves the menu open.
int RunMenu(const MenuDef& m) {
    auto d = NewScreen(12, 6, 67, 21);
    if (!d->init()) return kEndProgram;
    WriteTitleBar(*d, m.title);
    for (const MenuLabel& l : m.labels) WriteLabel(*d, l.str, l.row, l.col, kLabelAttr);
    for (const MenuButton& b : m.buttons) AddButton(*d, b.str, b.row, b.col, b.width, b.command, b.isDefault);
    for (;;) {
        uint16_t cmd = d->process();
        if (cmd == kCmdError) return DialogError(*d);
        if (cmd == kCmdQuit) {
            if (AskQuit()) return kEndProgram;
            continue;
        }
        for (const MenuAction& a : m.actions) {
            if (a.command != cmd) continue;
            if (a.result != kShowHelp) return a.result;
            ShowHelpTopic(1);
        }
    }
}

}  // namespace

bool ShowWelcome() {
    auto d = NewScreen(20, 8, 60, 16);
    if (!d->init()) return false;
    d->writeCentered(2, LibraryString(0), kTextAttr);
    d->writeCentered(3, LibraryString(1), kTextAttr);
    d->writeCentered(5, LibraryString(2), kTextAttr);
    d->writeCentered(6, LibraryString(3), kTextAttr);
    AddButton(*d, 78, 8, 8, 10, 200, true);
    AddButton(*d, 79, 8, 22, 10, kCmdQuit);
    for (;;) {
        uint16_t cmd = d->process();
        if (cmd == 200) return true;
        if (cmd == kCmdError) {
            d->getLastError();
            return false;
        }
        if (cmd == kCmdQuit && AskQuit()) return false;
    }
}

// NextState takes 0 to the CD-ROM menu and 1 to the optical menu; other results end the program.
int RunMainMenu() {
    return RunMenu({16,
                    {{10, 6, 3, 13, 200, true}, {89, 10, 3, 13, 201, false}, {79, 14, 18, 8, kCmdQuit, false},
                     {80, 14, 31, 8, 202, false}},
                    {{6, 6, 20}, {7, 10, 20}},
                    {{200, 0}, {201, 1}, {202, kShowHelp}}});
}

int RunCdromMenu() {
    return RunMenu({12,
                    {{8, 6, 3, 13, 200, true}, {9, 10, 3, 13, 201, false}, {79, 14, 18, 8, kCmdQuit, false},
                     {77, 14, 31, 8, 202, false}},
                    {{84, 6, 20}, {85, 10, 20}},
                    {{200, 2}, {201, 3}, {202, kLeftScreen}}});
}

int RunOpticalMenu() {
    return RunMenu({13,
                    {{8, 6, 3, 13, 200, false}, {9, 8, 3, 13, 201, false}, {14, 10, 3, 13, 202, false},
                     {79, 14, 18, 8, kCmdQuit, false}, {77, 14, 31, 8, 203, true}},
                    {{86, 6, 20}, {87, 8, 20}, {88, 10, 20}},
                    {{200, 4}, {201, 5}, {202, 6}, {203, kLeftScreen}}});
}

// The new window reaches helpWindow only after it fits and its file opens, so a failure at either
// step leaves no help window rather than a half-made one. programDrive and programDir must be set
// first.
void CreateHelp() {
    helpWindow.reset();
    int rows = textui::kit().screen().rows();
    auto w = std::make_unique<textui::HelpWindow>(textui::Rect{4, 3, 76, rows / 2}, textui::greyDialogColors());
    if (!w->fits() || !w->open(programDrive + programDir + "GANTRY.HLP")) return;
    w->setScrollBars(true, true);
    w->topicListBar().setRange(0, 100);
    helpWindow = std::move(w);
}

void ShowHelpTopic(int topic) {
    if (!helpWindow) {
        std::string text = LibraryString(36);
        ShowMessageBox(nullptr, text.c_str(), "GANTRY", MB_EXPLODE);
        return;
    }
    // A topic chosen inside the help window becomes the next one shown; another outcome ends the
    // loop.
    uint16_t current = static_cast<uint16_t>(topic);
    while (helpWindow->showTopic(current) == textui::ccSelect) current = helpWindow->chosenTopic();
    helpWindow->getLastError();
    helpWindow->erase();
}

namespace {

// One step of the state machine: the screen of the state and where its result leads.
int NextState(int state) {
    int r;
    switch (state) {
    case 0:
        r = RunMainMenu();
        return r == 0 ? 1 : r == 1 ? 2 : -1;
    case 1:
        r = RunCdromMenu();
        return r == 2 ? 4 : r == kLeftScreen ? 0 : r == kEndProgram ? -1 : 3;
    case 2:
        r = RunOpticalMenu();
        return r == 4 ? 6 : r == 5 ? 5 : r == kLeftScreen ? 0 : r == kEndProgram ? -1 : 7;
    case 3: r = RunCdromDevices(); break;
    case 4: r = RunCdromOptions(); break;
    case 5: r = RunOpticalDevices(); break;
    case 6: r = RunOpticalOptions(); break;
    case 7: r = RunOpticalAdvanced(); break;
    default: return -1;
    }
    if (r == kEndProgram) return -1;
    // States 3 and 4 belong to the CD-ROM menu, state 1, and states 5 to 7 to the optical menu,
    // state 2. Optical options saved in state 6 therefore lead back to 2. Other results show the
    // same screen again.
    if (r == kLeftScreen || r == kSavedScreen) return state <= 4 ? 1 : 2;
    return state;
}

}  // namespace

int RunGantry(const std::string& programPath, const std::string& settingsPath, textui::Host& host) {
    SplitProgramPath(programPath, programDrive, programDir, programName);
    textui::startKit(host);
    textui::Kit& k = textui::kit();
    uint8_t savedAttr = k.textAttr();
    int startRows = k.screen().rows();
    // A screen in the 8x8 font is switched to 25 rows for the run and gets its old row count back
    // at the end.
    bool switched = k.screen().font8x8();
    if (switched) k.setRows(25);
    k.setTextAttr(0x10);
    k.clearScreen();
    if (!OpenStringLibrary(programPath.c_str())) {
        ShowMessageBox(nullptr, "Can't load string file", "Error", MB_OK);
        textui::stopKit();
        return 1;
    }
    if (k.mouseInstalled()) k.showMouse();
    driverSettings = DriverSettings{};
    // ReadCdromSettings sets the settings path from the location and the override, so both are
    // stored before it runs.
    SetProgramLocation(programDrive, programDir);
    SetSettingsFileOverride(settingsPath);
    ReadCdromSettings();
    ReadOpticalSettings();
    CreateHelp();
    if (ShowWelcome()) {
        textui::RawWindow title({1, 1, 80, 1}, textui::greyDialogColors(), false);
        title.open();
        title.clear(kTitleAttr);
        textui::Canvas c = title.canvas();
        std::string t = LibraryString(0);
        // Centres the title on 80 columns: 20 characters start at column 1 + 60 / 2 = 31.
        c.text(1, 1 + (80 - static_cast<int>(t.size())) / 2, t, kTitleAttr);
        screenState = 0;
        while (screenState != -1) screenState = NextState(screenState);
        title.erase();
    }
    k.hideMouse();
    k.setTextAttr(savedAttr);
    k.clearScreen();
    if (switched) k.setRows(startRows);
    k.present();
    // As a global the window would otherwise outlive the kit, so it is released before stopKit.
    helpWindow.reset();
    CloseStringLibrary();
    textui::stopKit();
    return 0;
}
