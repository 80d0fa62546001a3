#pragma once
// The state of a list box, shared with the combo box that owns one.
#include <string>
#include <vector>

#include "platform/win/system.h"

namespace win {

// What a combo box's list tells its combo box when the mouse button goes up in it.
constexpr UINT comboListReleased = 0x7F00;
// And when a press lands outside it while it is dropped down.
constexpr UINT comboListOutside = 0x7F01;

struct Item {
    std::string text;
    DWORD data = 0;
    bool selected = false;
    int height = 0;
};

struct ListData : WindowData {
    std::vector<Item> items;
    int cur = -1;          // the selection of a single-selection box
    int caret = 0;
    int anchor = 0;
    int top = 0;
    int itemHeight = 0;
    int columnWidth = 1;
    int hExtent = 0;
    int hScroll = 0;
    HFONT font = 0;
    bool focused = false;
    bool tracking = false;
    HWND combo = 0;        // the combo box this list belongs to
};

}  // namespace win
