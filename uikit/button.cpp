/*
 * Runs a button from press to release and paints its look. A press saves the current look and
 * captures the mouse, moves switch between depressed and the earlier look, and a release over the
 * button offers the click to the handlers before it is posted as a command. The show methods both
 * paint and set state_, so drawing again from state_ repeats the same look.
 */
#include "uikit/button.h"

int VisButton::mouseButtonDown(zMouseClickEvt*)
{
    savedState_ = state_;
    // With the mouse captured, moves and the release arrive here even outside the pane; both ends
    // of mouseButtonUp release it.
    SetCapture(pane_->hwnd());
    showDepressed();
    return 1;
}

int VisButton::mouseMove(zMouseMoveEvt* event)
{
    const bool inside = checkHittable(event->pos()) && hit(event->pos());
    if (inside && state_ != 2) showDepressed();
    else if (!inside && state_ == 2) {
        // Dragging off the button shows its earlier look, dragging back on depresses it again.
        if (savedState_ != 0) showOff();
        else showOn();
    }
    return 1;
}

int VisButton::mouseButtonUp(zMouseClickEvt*)
{
    if (state_ == 2) {
        // A completed click leaves the button in state 0, whatever it was before, and the handlers
        // already see that state.
        showOn();
        ReleaseCapture();
        // Only a handler that took the click stops the paths after it.
        if (clicked_ && clicked_(this)) return 1;
        if (command_handler_) {
            zCommandEvt e(command_);
            if (command_handler_(&e)) return 1;
        }
        // Reached when no handler returned nonzero; the command then goes to the pane's window,
        // from where a Toolbar passes it to its parent.
        SendMessage(pane_->hwnd(), WM_COMMAND, command_, 0);
        return 1;
    }
    // mouseMove can bring back only 0 or 1. A saved 3 was shown as off, so here state 1 differs
    // from 3, 3 is put back and the button's rectangle repainted.
    if (state_ != savedState_) {
        state_ = savedState_;
        const RECT r = sizer_->rect().toRECT();
        InvalidateRect(pane_->hwnd(), &r, TRUE);
    }
    ReleaseCapture();
    return 1;
}

void VisButton::draw(const zRect&)
{
    switch (state_) {
    case 0: showOn(); break;
    case 1: showOff(); break;
    case 2: showDepressed(); break;
    default: showHidden(); break;
    }
}

namespace {

// Id 0 means no bitmap; the on and depressed looks then fall back to the up bitmap.
zBitmap* load(int id) { return id ? new zBitmap(zResId(id)) : nullptr; }

}  // namespace

VisBmpButton::VisBmpButton(VisualPane* pane, zGravSizer* sizer, uint16_t command, zBitmap* up, zBitmap* depressed,
                           zBitmap* on)
    : VisButton(pane, sizer, command), up_(up), on_(on), depressed_(depressed)
{
    fit();
}

VisBmpButton::VisBmpButton(VisualPane* pane, zGravSizer* sizer, uint16_t command, int upId, int depressedId, int onId)
    : VisBmpButton(pane, sizer, command, load(upId), load(depressedId), load(onId))
{
}

VisBmpButton::VisBmpButton(VisualPane* pane, zGrav gravity, zSizer* parent, uint16_t command, int upId,
                           int depressedId, int onId)
    : VisButton(pane, nullptr, command), up_(load(upId)), on_(load(onId)), depressed_(load(depressedId))
{
    // The parent sizer owns the new one.
    sizer_ = new zGravSizer(gravity, parent);
    // Must follow the creation of the sizer, since the base was constructed with a null one and
    // fit() uses sizer_.
    fit();
}

VisBmpButton::~VisBmpButton()
{
    delete up_;
    delete on_;
    delete depressed_;
}

void VisBmpButton::fit()
{
    if (up_) sizer_->setSize(up_->width(), up_->height());
}

void VisBmpButton::reqArea(zReqGeom& geom)
{
    const int w = up_ ? up_->width() : 0;
    const int h = up_ ? up_->height() : 0;
    // Minimum, maximum and preferred size are all that of the up bitmap, so the layout cannot
    // stretch the button.
    geom.setMin(w, h);
    geom.setMax(w, h);
    geom.setPreferred(w, h);
}

void VisBmpButton::show(zBitmap* bitmap)
{
    zDisplay* d = pane_->canvas();
    d->lock();
    setup();
    d->bitmap(bitmap, sizer_->x(), sizer_->y(), SRCCOPY);
    d->unlock();
}

void VisBmpButton::showOn()
{
    show(on_ ? on_ : up_);
    state_ = 0;
}

void VisBmpButton::showOff()
{
    show(up_);
    state_ = 1;
}

void VisBmpButton::showDepressed()
{
    show(depressed_ ? depressed_ : up_);
    state_ = 2;
}

int Toolbar::command(zCommandEvt* event)
{
    const HWND parent = GetParent(hwnd());
    // Returning 0 reports the command as not handled when there is no parent window to take it.
    if (!parent || !IsWindow(parent)) return 0;
    return static_cast<int>(SendMessage(parent, event->msg(), event->parm1(), event->parm2()));
}

void zRedirSizer::reqArea(zReqGeom& geom)
{
    if (visual_ && req_) (visual_->*req_)(geom);
    else zLeafSizer::reqArea(geom);
}

void zRedirSizer::setArea(const zRect& rect, int flags)
{
    // Stored even when the visual has no member to receive the area.
    rect_ = rect;
    if (visual_ && set_) (visual_->*set_)(rect, flags);
}
