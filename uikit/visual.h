/*
 * Declares the drawing tree and the pane that hosts it. Events enter at VisualPane, go to its root
 * and descend through nested compounds, with a nonzero return meaning that the event was handled.
 * Visuals hold their sizer and pane as plain pointers and do not free them, whereas a compound
 * deletes the children still in its list.
 */
#pragma once
// Retained drawing objects: a Visual has a rectangle from a sizer, the pane that shows it
// and its aspects; a Compound holds child visuals and hands drawing, keys and mouse events
// on to them; a VisualPane is a pane with one root compound.
#include <vector>

#include "uikit/aspect.h"

class VisualPane;

class Visual {
public:
    Visual(VisualPane* pane, zSizer* sizer) : sizer_(sizer), pane_(pane) {}
    // The destructor deletes aspects_, so a copy sharing that pointer would free the list twice.
    Visual(const Visual&) = delete;
    Visual& operator=(const Visual&) = delete;

    virtual bool checkHittable(const zRect& rect);
    virtual bool checkHittable(const zPoint& point);
    // A second test after checkHittable for mouse events, and the only one for drawing. A subclass
    // can override it to accept less than its full rectangle.
    virtual bool hit(const zRect& rect) { return checkHittable(rect); }
    virtual bool hit(const zPoint& point) { return checkHittable(point); }
    virtual int mouseButtonUp(zMouseClickEvt*) { return 0; }
    virtual int mouseButtonDown(zMouseClickEvt*) { return 0; }
    virtual int mouseMove(zMouseMoveEvt*) { return 0; }
    virtual int ch(zKeyEvt*) { return 0; }
    virtual void setup();
    virtual void draw(const zRect&) {}
    virtual ~Visual();

    void addAspect(Aspect* aspect);
    void changeAspect(Aspect* aspect);
    zSizer* sizer() const { return sizer_; }
    VisualPane* pane() const { return pane_; }
    const std::vector<Aspect*>* aspects() const { return aspects_; }

protected:
    zSizer* sizer_;
    VisualPane* pane_;
    // Stays null until the first aspect is added; setup then has nothing to apply.
    std::vector<Aspect*>* aspects_ = nullptr;
};

using VisualDList = std::vector<Visual*>;

class Compound : public Visual {
public:
    Compound(VisualPane* pane, zSizer* sizer) : Visual(pane, sizer) {}
    ~Compound() override;
    bool checkHittable(const zRect& rect) override;
    bool checkHittable(const zPoint& point) override;
    int mouseButtonUp(zMouseClickEvt* event) override;
    int mouseButtonDown(zMouseClickEvt* event) override;
    int mouseMove(zMouseMoveEvt* event) override;
    int ch(zKeyEvt* event) override;
    void draw(const zRect& rect) override;

    Visual* append(Visual* visual);
    Visual* insert(Visual* visual);
    Visual* current() const;
    void remove(Visual* visual);
    void alwaysHittable(uint16_t flag) { alwaysHittable_ = flag; }
    Visual* grabbed() const { return grabbed_; }

private:
    VisualDList* children_ = nullptr;
    // Only the value 1 switches the rectangle test off; other values leave it on.
    uint16_t alwaysHittable_ = 0;
    // Not owned; set from an accepted button press until the release, or until that child is
    // removed.
    Visual* grabbed_ = nullptr;
};

class VisualPane : public zPane {
public:
    VisualPane(zWindow* parent, zSizer* sizer, ulong style = 0);
    ~VisualPane() override;
    Compound* root() const { return root_; }
    void add(Visual* visual);

    int size(zSizeEvt* event) override;
    int mouseMove(zMouseMoveEvt* event) override;
    int mouseButtonUp(zMouseClickEvt* event) override;
    int mouseButtonDown(zMouseClickEvt* event) override;
    int ch(zKeyEvt* event) override;
    int draw(zDrawEvt* event) override;
    int print(zDisplay* display) override;

private:
    // Owned by the pane and built on the pane's own sizer, so it covers the same rectangle.
    Compound* root_;
};
