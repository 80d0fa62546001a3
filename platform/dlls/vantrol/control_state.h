#pragma once
// What each Vantrol control keeps: its check and press state, meter and spin values, and
// the attributes handed over during the current attribute request.
#include <map>

#include "platform/dlls/vantrol/vantrol.h"

namespace vantrol {

struct Handed {
    HBITMAP bitmap = 0;
    HBRUSH brush = 0;
    HFONT font = 0;
    bool hasFont = false;
    COLORREF color = 0;
};

struct ControlState {
    uint16_t kind = VTK_STATIC;
    bool canvas = false;
    bool checked = false;
    bool pressed = false;       // mouse held inside (buttons) or on an arrow (spin)
    bool tracking = false;
    int arrow = 0;              // spin: 0 increase, 1 decrease
    uint16_t repeat = 0;
    uint16_t period = 100;
    uint16_t limit = 100;
    uint16_t progress = 0;
    HFONT font = 0;             // from WM_SETFONT: the text's font where the parent hands none
    Handed handed;
};

// The state of a control window, null for any other window.
ControlState* stateOf(HWND hwnd);
ControlState& makeState(HWND hwnd);
void dropState(HWND hwnd);
// Asks the parent for one part's attributes; the answer lands in the state's handed set.
Handed request(HWND hwnd, uint16_t part, uint16_t kind);
void registerClasses();

}  // namespace vantrol
