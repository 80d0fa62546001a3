#pragma once
// Sizers: the layout tree. A window's sizer gives its rectangle in the parent's client
// area; the sizers inside it share out that client area by gravity, in insertion order.
#include <vector>

#include "platform/zapp/base.h"

class zWindow;

// Where a child sizer goes inside its parent: a strip along one edge, or what is left.
enum zGrav : uint16_t { zGravNone = 0, zGravTop = 1, zGravBottom = 2, zGravLeft = 3, zGravRight = 4, zGravCenter = 5 };

// What a sizer asks of the layout: smallest, largest and preferred size.
struct zReqGeom {
    int minWidth = 0, minHeight = 0;
    int maxWidth = 0x7FFF, maxHeight = 0x7FFF;
    int prefWidth = 0, prefHeight = 0;
    void setMin(int w, int h) { minWidth = w, minHeight = h; }
    void setMax(int w, int h) { maxWidth = w, maxHeight = h; }
    void setPreferred(int w, int h) { prefWidth = w, prefHeight = h; }
};

// A sizer owns the sizers inside it; a window owns the sizer it was made with.
class zSizer {
public:
    // A sizer at a fixed place (a top-level window's, or a free rectangle).
    zSizer(int x, int y, int width, int height);
    explicit zSizer(zSizer* parent, zGrav gravity = zGravNone);
    zSizer(const zSizer&) = delete;
    zSizer& operator=(const zSizer&) = delete;
    virtual ~zSizer();

    int x() const { return rect_.left(); }
    int y() const { return rect_.top(); }
    int width() const { return rect_.width(); }
    int height() const { return rect_.height(); }
    const zRect& rect() const { return rect_; }
    void setRect(const zRect& rect) { rect_ = rect; }
    void setSize(int width, int height);
    zGrav gravity() const { return gravity_; }
    zSizer* parent() const { return parent_; }

    void append(zSizer* child);
    void remove(zSizer* child);
    // Shares out the given area (in the coordinates the children live in) among the children.
    virtual void layout(const zRect& area);
    // Shares out this sizer's own area (a window's client area) among the children.
    void layoutChildren();
    // Lays out again from the top of the tree.
    void relayout();
    virtual void reqArea(zReqGeom& geom);
    virtual void setArea(const zRect& rect, int flags);

    // The window this sizer places, if any: its children then live in its client area.
    void bind(zWindow* window) { window_ = window; }
    zWindow* window() const { return window_; }

protected:
    zRect rect_;
    zSizer* parent_ = nullptr;
    zGrav gravity_ = zGravNone;
    std::vector<zSizer*> children_;
    zWindow* window_ = nullptr;
    int fixedWidth_ = 0;
    int fixedHeight_ = 0;
};

class zGravSizer : public zSizer {
public:
    zGravSizer(zGrav gravity, zSizer* parent, int width = 0, int height = 0);
};

// A sizer with no children of its own that asks someone else for its size.
class zLeafSizer : public zSizer {
public:
    explicit zLeafSizer(zSizer* parent, zGrav gravity = zGravLeft) : zSizer(parent, gravity) {}
};
