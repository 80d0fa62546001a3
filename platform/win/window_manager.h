#pragma once
// The layer's own operations on windows: geometry in screen coordinates, visibility,
// invalidation of screen areas, hit-testing, the non-client layout and painting.
#include "platform/win/system.h"

namespace win {

Window* windowOf(HWND hwnd);
Box windowScreenBox(const Window& w);
Box clientScreenBox(const Window& w);
// Whether the window and all its ancestors are shown.
bool reallyVisible(const Window& w);
bool isTopLevel(const Window& w);
HWND topLevelOf(HWND hwnd);
// Invalidates everything shown in a screen area: desktop, frames and clients.
void invalidateScreen(const Box& area);
// Marks a client area invalid; with children the part of each child it covers.
void invalidateClient(Window& w, const Box& clientArea, bool erase, bool children);
// The deepest enabled-or-not visible window under a screen point.
HWND windowAt(POINT screenPoint);

// Non-client layout of a window: thickness of the frame and heights of caption and menu.
struct FrameLayout {
    int border = 0;
    bool caption = false;
    int captionHeight = 0;
    int menuHeight = 0;
    int vscroll = 0;
    int hscroll = 0;
};
FrameLayout frameLayout(const Window& w);
void recalcClient(Window& w);
bool hasThickFrame(const Window& w);
bool hasDialogFrame(const Window& w);

// The painting cycle used by GetMessage and UpdateWindow.
HWND nextWindowToPaint(HWND within);
void paintNonClient(Window& w);
void paintDesktop(const Box& area);

// Window creation helpers for the built-in classes and the dialog manager.
Class* findClass(const char* name, HINSTANCE instance);
void sendSize(Window& w);

// Menu bar layout and drawing (menus.cpp): the bar lies in window coordinates.
int menuBarHeight(HMENU menu, int width);
void drawMenuBar(HWND hwnd);
void drawMenuBarState(HWND hwnd, int hilite);
int menuBarItemAt(HWND hwnd, POINT screenPoint);
void trackMenuBar(HWND hwnd, int item, bool byKeyboard);
void trackSystemMenu(HWND hwnd);
int menuBarMnemonic(HWND hwnd, char ch);

// Activation and focus (focus.cpp).
void activateWindow(HWND hwnd, int how);
void windowGoingAway(HWND hwnd);

}  // namespace win

namespace win {

// Non-client hit-testing and drawing (nonclient.cpp); the DefWindowProc answers.
int nonClientHitTest(const Window& w, POINT screenPoint);
Box captionButtonBox(const Window& w, int hit);
void drawCaptionButton(HWND hwnd, int hit, bool pressed);
void drawFrame(HWND hwnd);

}  // namespace win
