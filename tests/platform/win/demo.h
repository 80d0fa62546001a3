#pragma once
// A small program on the Windows layer that shows what it offers: a frame with a menu,
// a toolbar-like owner-drawn child, an owner-draw list box, a timer, a dialog of every
// standard control and a message box. The tests drive it like a user.
#include <string>
#include <vector>

#include "platform/win/windows.h"

namespace demo {

constexpr UINT IDM_CONTROLS = 101, IDM_EXIT = 102, IDM_TICKING = 201, IDM_ABOUT = 301;
constexpr int IDC_NAME = 1001, IDC_NOTES = 1002, IDC_VERIFY = 1003, IDC_FAST = 1004, IDC_SAFE = 1005,
              IDC_DRIVES = 1006, IDC_DEVICE = 1007, IDC_LEVEL = 1008, IDC_SPEED = 1009, IDC_HINT = 1010,
              IDC_APPLY = 1011, IDC_TARGET = 1012;
constexpr int IDC_TOOLBAR = 10, IDC_COLORS = 11, IDC_TICKS = 12;

// What the dialog reported when it ended with OK.
struct Choices {
    std::string name;
    std::string notes;
    bool verify = false;
    bool safe = false;
    std::string drive;
    std::string device;
    std::string target;
    int speed = 0;
};

struct State {
    HINSTANCE instance = 0;
    HWND frame = 0;
    HWND toolbar = 0;
    HWND colors = 0;
    HWND ticks = 0;
    HACCEL keys = 0;
    int tickCount = 0;
    int dialogResult = 0;
    int aboutResult = 0;
    Choices choices;
    std::vector<std::string> events;   // messages and notifications in the order they came
};

State& state();
// Registers the classes and opens the frame; the caller runs the message loop.
HWND start(HINSTANCE instance);
// The program's message loop with its accelerators; returns the quit code.
int run();

}  // namespace demo
