#pragma once
// What the panes, fields and split bar ask of the program's main frame: its window (the
// target of their commands), the focus step of its tab order and the folder tree's width.
#include "platform/zapp/zapp.h"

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

// Owner-draw messages for list and combo children go to the child with that identifier.
int routeOwnerDraw(zWindow* parent, zEvent* event);
