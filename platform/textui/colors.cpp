/*
 * Fills in the colour sets as plain values that the caller owns and may change. In a PC attribute
 * the high digit is the background and the low digit the foreground, so 0x1F is bright white on
 * blue.
 */
#include "platform/textui/colors.h"

namespace textui {

ColorSet defaultColors() {
    // Zeroed first: a field added to ColorSet but not set here would be 0, black on black.
    ColorSet c{};
    c.text = 0x1F;
    c.frame = 0x1F;
    c.header = 0x1E;
    c.button = 0x30;
    c.buttonDefault = 0x3F;
    c.buttonFocused = 0x70;
    c.hotkey = 0x3E;
    c.prompt = 0x1F;
    c.field = 0x30;
    c.fieldFocused = 0x70;
    c.cluster = 0x1F;
    c.clusterFocused = 0x70;
    c.list = 0x1F;
    c.listCursor = 0x70;
    c.listMark = 0x1E;
    c.scrollBar = 0x13;
    c.xref = 0x1E;
    c.xrefFocused = 0x70;
    return c;
}

ColorSet greyDialogColors() {
    ColorSet c{};
    c.text = 0x71;
    c.frame = 0x70;
    c.header = 0x70;
    c.button = 0x70;
    c.buttonDefault = 0x7F;
    c.buttonFocused = 0x1F;
    c.hotkey = 0x74;
    c.prompt = 0x71;
    c.field = 0x1F;
    c.fieldFocused = 0x1E;
    c.cluster = 0x70;
    c.clusterFocused = 0x1F;
    c.list = 0x70;
    c.listCursor = 0x1F;
    c.listMark = 0x78;
    c.scrollBar = 0x78;
    c.xref = 0x74;
    c.xrefFocused = 0x1E;
    return c;
}

ColorSet monoDialogColors() {
    // Fields not set below keep their grey values, such as frame 0x70 and scrollBar 0x78, so a
    // change to the grey set reaches this one.
    ColorSet c = greyDialogColors();
    c.text = 0x70;
    c.prompt = 0x70;
    c.hotkey = 0x70;
    c.field = 0x0F;
    c.fieldFocused = 0x0F;
    c.buttonFocused = 0x0F;
    c.clusterFocused = 0x0F;
    c.listCursor = 0x0F;
    c.xref = 0x70;
    c.xrefFocused = 0x0F;
    return c;
}

}  // namespace textui
