#pragma once
// The narrow pane between the folder tree and the file list that the user drags, with
// the mouse or the arrow keys, to give the folder tree another width.
#include "platform/zapp/zapp.h"

class PaneHost;
class SplitBar;

class SplitPane : public zPane {
public:
    static constexpr int kWidth = 5;
    static constexpr int kMargin = 70;

    SplitPane(zWindow* parent, zSizer* sizer, PaneHost* frame);
    ~SplitPane() override;

    // By the mouse (true) or the keyboard (false, the frame's Split command).
    void startDrag(bool byMouse);
    bool isDragging() const { return dragging; }
    bool wasCancelled() const { return cancelled; }

    int draw(zDrawEvt* event) override;
    int mouseButtonDown(zMouseClickEvt* event) override;
    int mouseButtonUp(zMouseClickEvt* event) override;
    int mouseMove(zMouseMoveEvt* event) override;
    int dispatch(zEvent* event) override;

private:
    void invertTracking();
    void track(int screenX);
    void endDrag(bool cancel);
    void placeBar();

    PaneHost* frame;
    SplitBar* bar = nullptr;
    bool dragging = false;
    bool cancelled = false;
    HWND focusBefore = 0;
    RECT tracking{};
    int leftLimit = 0;
    int rightLimit = 0;
    HCURSOR cursor;
};

class SplitBar : public zPane {
public:
    static constexpr int kHeight = 18;
    SplitBar(SplitPane* pane, zSizer* sizer);
    int draw(zDrawEvt* event) override;
    int mouseButtonDown(zMouseClickEvt* event) override;
    int dispatch(zEvent* event) override;

private:
    SplitPane* pane;
    HCURSOR cursor;
};
