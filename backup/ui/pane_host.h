#pragma once
// What the panes, fields and split bar ask of the program's main frame: its window (the
// target of their commands), the focus step of its tab order and the folder tree's width.
#include <functional>

#include "platform/zapp/zapp.h"

// The frame commands the panes send: tag and untag what has the focus.
constexpr UINT kCommandTag = 519, kCommandUntag = 520;

class PaneHost {
public:
    virtual ~PaneHost() = default;

    virtual zWindow* frameWindow() = 0;
    // Tab (+1) or Shift+Tab (-1) in one of the frame's fields.
    virtual void moveFocus(zWindow* focused, int step) = 0;
    // The folder tree's width becomes x (the frame's client coordinates).
    virtual void setTreeWidth(int x) = 0;

    // The program's main frame, which registers itself when it is made (null before).
    static PaneHost* mainFrame();
    static void setMainFrame(PaneHost* frame);
    // Sends a command to the main frame's command handler; nothing without a frame.
    static void sendCommand(UINT command);
};

// A space without Alt, Shift or Ctrl: its key or its character.
bool isPlainSpace(zEvent* event);
// Takes the Tab key (and its character) for the main frame's focus step, +1 or -1 with
// Shift; false for any other message.
bool stepFocusOnTab(zWindow* field, zEvent* event);
// Passes a mouse press to a single-selection list; a press on the item already selected
// changes nothing and is told to the parent as LBN_SELCHANGE all the same, so that a click
// on that item's tag box reaches the frame.
int pressInList(zWindow* list, zEvent* event, const std::function<int(zEvent*)>& standard);
