/*
 * Shares a rectangle out among a tree of sizers. layout() stores the area, moves the bound window
 * if there is one, then has layoutChildren() ask each child for its preferred size, cut its part
 * from the remaining space and lay the child out in turn. A sizer deletes its children, so they
 * must come from new.
 */
#include "platform/zapp/sizer.h"

#include <algorithm>

#include "platform/zapp/window.h"

zSizer::zSizer(int x, int y, int width, int height) : rect_(x, y, x + width, y + height) {}

zSizer::zSizer(zSizer* parent, zGrav gravity) : parent_(parent), gravity_(gravity)
{
    if (parent_) parent_->append(this);
}

zSizer::~zSizer()
{
    if (parent_) parent_->remove(this);
    std::vector<zSizer*> kids;
    kids.swap(children_);
    for (zSizer* child : kids) {
        // With its parent link cleared the child does not call back into remove(), and its window
        // drops the pointer so that it will not delete the sizer a second time.
        child->parent_ = nullptr;
        if (child->window_) child->window_->forgetSizer();
        delete child;
    }
}

void zSizer::setSize(int width, int height)
{
    rect_ = zRect(rect_.left(), rect_.top(), rect_.left() + width, rect_.top() + height);
    fixedWidth_ = width;
    fixedHeight_ = height;
}

void zSizer::append(zSizer* child)
{
    children_.push_back(child);
    child->parent_ = this;
}

void zSizer::remove(zSizer* child)
{
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) children_.erase(it);
    child->parent_ = nullptr;
}

void zSizer::reqArea(zReqGeom& geom)
{
    geom.setPreferred(fixedWidth_, fixedHeight_);
}

void zSizer::setArea(const zRect& rect, int)
{
    rect_ = rect;
    if (window_) window_->placeAt(rect);
}

void zSizer::layout(const zRect& area)
{
    setArea(area, 0);
    layoutChildren();
}

void zSizer::layoutChildren()
{
    zRect left = rect_;
    // Children of a bound window live in its client coordinates, which start at 0,0, not in those
    // of rect_.
    if (window_) {
        RECT client{};
        GetClientRect(window_->hwnd(), &client);
        left = zRect(client);
    }
    for (zSizer* child : children_) {
        zReqGeom geom;
        child->reqArea(geom);
        zRect part = left;
        switch (child->gravity_) {
        case zGravTop:
            // With rows 0 to 100 left, a child wanting 20 gets 0 to 20 and the next starts at 20;
            // one wanting 200 is held to 100.
            part.bottom(std::min(left.bottom(), left.top() + geom.prefHeight));
            left.top(part.bottom());
            break;
        case zGravBottom:
            part.top(std::max(left.top(), left.bottom() - geom.prefHeight));
            left.bottom(part.top());
            break;
        case zGravLeft:
            part.right(std::min(left.right(), left.left() + geom.prefWidth));
            left.left(part.right());
            break;
        case zGravRight:
            part.left(std::max(left.left(), left.right() - geom.prefWidth));
            left.right(part.left());
            break;
        case zGravCenter:
            // Takes all that remains without reducing it, so edge strips have to be appended
            // before it.
            break;
        case zGravNone:
            part = child->rect_;
            break;
        }
        child->layout(part);
    }
}

void zSizer::relayout()
{
    zSizer* top = this;
    while (top->parent_) top = top->parent_;
    top->layout(top->rect_);
}

zGravSizer::zGravSizer(zGrav gravity, zSizer* parent, int width, int height) : zSizer(parent, gravity)
{
    if (width || height) setSize(width, height);
}
