/*
 * A VisButton keeps the state of a click and offers it first to a clicked handler, then to a
 * command handler, and last to its pane's window. VisBmpButton overrides the show methods to paint
 * a bitmap for each state. zRedirSizer works the other way round from a plain sizer: it calls
 * members of a visual for the layout request and the assigned area.
 */
#pragma once
// Visual push buttons with four looks, bitmap buttons, the toolbar that hands their
// commands to its frame, and the sizer that lets a visual answer the layout itself.
#include <functional>

#include "uikit/visual.h"

class VisButton : public Visual {
public:
    VisButton(VisualPane* pane, zSizer* sizer, uint16_t command) : Visual(pane, sizer), command_(command) {}
    int mouseButtonUp(zMouseClickEvt* event) override;
    int mouseButtonDown(zMouseClickEvt* event) override;
    int mouseMove(zMouseMoveEvt* event) override;
    void draw(const zRect& rect) override;
    // The base versions only record the state; a subclass that paints must set state_ too, since
    // the mouse handling and draw() rely on it.
    virtual void showOn() { state_ = 0; }
    virtual void showOff() { state_ = 1; }
    virtual void showDepressed() { state_ = 2; }
    virtual void showHidden() { state_ = 3; }

    template <class T>
    void setNotifyClicked(T* handler, int (T::*member)(VisButton*))
    {
        clicked_ = [handler, member](VisButton* b) { return (handler->*member)(b); };
    }
    template <class T, class E>
    void setCommand(T* handler, int (T::*member)(E*))
    {
        command_handler_ = [handler, member](zCommandEvt* e) { return (handler->*member)(e); };
    }
    uint16_t command() const { return command_; }
    int16_t state() const { return state_; }

protected:
    uint16_t command_;
    // 0 is on, 1 off, 2 depressed and 3 hidden; a new button starts off.
    int16_t state_ = 1;
    // The state before the press, put back when the mouse is released outside the button.
    int16_t savedState_ = 1;

private:
    std::function<int(VisButton*)> clicked_;
    std::function<int(zCommandEvt*)> command_handler_;
};

class VisBmpButton : public VisButton {
public:
    VisBmpButton(VisualPane* pane, zGravSizer* sizer, uint16_t command, zBitmap* up, zBitmap* depressed, zBitmap* on);
    VisBmpButton(VisualPane* pane, zGravSizer* sizer, uint16_t command, int upId, int depressedId, int onId);
    // Makes its own gravity sizer in the parent sizer: the form the toolbars use.
    VisBmpButton(VisualPane* pane, zGrav gravity, zSizer* parent, uint16_t command, int upId, int depressedId, int onId);
    ~VisBmpButton() override;
    void showOn() override;
    void showOff() override;
    void showDepressed() override;
    void reqArea(zReqGeom& geom);

private:
    // The button owns all three bitmaps, including those passed in ready made, and deletes them.
    zBitmap* up_;
    zBitmap* on_;
    zBitmap* depressed_;
    void fit();
    void show(zBitmap* bitmap);
};

class Toolbar : public VisualPane {
public:
    Toolbar(zWindow* parent, zSizer* sizer, ulong style = 0) : VisualPane(parent, sizer, style) {}
    int command(zCommandEvt* event) override;
};

class zRedirSizer : public zLeafSizer {
public:
    using ReqArea = void (Visual::*)(zReqGeom&);
    using SetArea = void (Visual::*)(const zRect&, int);
    // Either member may be null: a null request member leaves the size to zLeafSizer, a null area
    // member means the rectangle is only stored.
    zRedirSizer(zSizer* parent, Visual* visual, ReqArea req, SetArea set)
        : zLeafSizer(parent), visual_(visual), req_(req), set_(set)
    {
    }
    zRedirSizer(zSizer* parent, Visual* visual, ReqArea req) : zRedirSizer(parent, visual, req, nullptr) {}
    zRedirSizer(zSizer* parent, Visual* visual, SetArea set) : zRedirSizer(parent, visual, nullptr, set) {}
    void reqArea(zReqGeom& geom) override;
    void setArea(const zRect& rect, int flags) override;

private:
    // Not owned; it must live as long as the sizer is laid out.
    Visual* visual_;
    ReqArea req_;
    SetArea set_;
};
