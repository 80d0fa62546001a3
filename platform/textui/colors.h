#pragma once
// A colour set: the PC attributes with which a window and its controls are drawn.
#include <cstdint>

namespace textui {

struct ColorSet {
    uint8_t text;            // body text and labels
    uint8_t frame;           // window frame
    uint8_t header;          // frame headers
    uint8_t button;          // push button
    uint8_t buttonDefault;   // the default push button
    uint8_t buttonFocused;   // the push button with the focus
    uint8_t hotkey;          // the marked letter of a button
    uint8_t prompt;          // entry field prompts
    uint8_t field;           // entry field
    uint8_t fieldFocused;
    uint8_t cluster;         // check boxes
    uint8_t clusterFocused;  // the check box under the cursor
    uint8_t list;            // pick list items
    uint8_t listCursor;      // item under the cursor while the list has the focus
    uint8_t listMark;        // item under the cursor while it has not
    uint8_t scrollBar;
    uint8_t xref;            // help cross-references
    uint8_t xrefFocused;
};

// The kit's default set: white and yellow on blue, for programs to copy and change.
ColorSet defaultColors();
// Grey dialogs: black on light grey frames and buttons, blue text.
ColorSet greyDialogColors();
// The same with black text, for monochrome screens.
ColorSet monoDialogColors();

}  // namespace textui
