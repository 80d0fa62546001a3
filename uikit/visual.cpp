/*
 * Implements the tree of visuals and its link to a window pane. The pane receives draw, key and
 * mouse events and passes them to its root Compound, which offers them to its children from front
 * to back of the list. Drawing visits each child that meets the dirty rectangle, while keys and
 * button presses stop at the first child returning nonzero. A child that accepts a press is
 * remembered in grabbed_ and gets the moves and the release that follow.
 */
#include "uikit/visual.h"

#include <algorithm>

bool Visual::checkHittable(const zRect& r)
{
    const zRect& me = sizer_->rect();
    // The strict comparison means that touching edges do not overlap and an empty rectangle hits
    // nothing. The point test below does include the right and bottom edges.
    return std::max(me.left(), r.left()) < std::min(me.right(), r.right()) &&
           std::max(me.top(), r.top()) < std::min(me.bottom(), r.bottom());
}

bool Visual::checkHittable(const zPoint& p)
{
    const zRect& me = sizer_->rect();
    return me.left() <= p.x() && p.x() <= me.right() && me.top() <= p.y() && p.y() <= me.bottom();
}

void Visual::setup()
{
    if (!aspects_) return;
    for (Aspect* a : *aspects_) a->setup(pane_->canvas());
}

// Frees the list but not the aspects in it, since resolve() may have supplied shared ones.
Visual::~Visual() { delete aspects_; }

// The passed aspect is released when an equal shared one takes its place.
void Visual::addAspect(Aspect* aspect)
{
    if (!aspects_) aspects_ = new std::vector<Aspect*>;
    // The caller gives up its aspect here: it may be deleted in favour of the resolved one.
    Aspect* resolved = aspect->resolve();
    if (resolved != aspect) delete aspect;
    aspects_->push_back(resolved);
}

void Visual::changeAspect(Aspect* aspect)
{
    if (!aspects_) {
        aspects_ = new std::vector<Aspect*>;
        Aspect* resolved = aspect->resolve();
        if (resolved != aspect) delete aspect;
        aspects_->push_back(resolved);
        return;
    }
    for (auto it = aspects_->begin(); it != aspects_->end(); ++it)
        if ((*it)->kind() == aspect->kind()) {
            // erase invalidates the iterator, so the loop must end here. The replacement goes to
            // the end and is therefore applied last by setup.
            aspects_->erase(it);
            aspects_->push_back(aspect);
            return;
        }
}

Compound::~Compound()
{
    if (!children_) return;
    // The children are moved to a local list first, so one that calls remove() while being deleted
    // searches an empty list and cannot disturb this loop.
    VisualDList kids;
    kids.swap(*children_);
    for (Visual* v : kids) delete v;
    delete children_;
}

bool Compound::checkHittable(const zRect& rect) { return alwaysHittable_ == 1 || Visual::checkHittable(rect); }

bool Compound::checkHittable(const zPoint& point) { return alwaysHittable_ == 1 || Visual::checkHittable(point); }

Visual* Compound::append(Visual* visual)
{
    if (!children_) children_ = new VisualDList;
    children_->push_back(visual);
    return visual;
}

Visual* Compound::insert(Visual* visual)
{
    if (!children_) children_ = new VisualDList;
    // The front of the list is drawn first, hence underneath, yet is offered keys and mouse events
    // first.
    children_->insert(children_->begin(), visual);
    return visual;
}

Visual* Compound::current() const { return children_ && !children_->empty() ? children_->back() : nullptr; }

void Compound::remove(Visual* visual)
{
    if (!children_ || !visual) return;
    auto it = std::find(children_->begin(), children_->end(), visual);
    // Unlinks without deleting, so the visual is the caller's to free. Dropping the grab as well
    // keeps later mouse moves from reaching it.
    if (it != children_->end()) children_->erase(it);
    if (grabbed_ == visual) grabbed_ = nullptr;
}

void Compound::draw(const zRect& rect)
{
    if (!children_) return;
    setup();
    for (Visual* v : *children_)
        if (v->hit(rect)) v->draw(rect);
}

int Compound::ch(zKeyEvt* event)
{
    if (!children_) return 0;
    for (Visual* v : *children_)
        if (v->ch(event)) return 1;
    return 0;
}

int Compound::mouseButtonDown(zMouseClickEvt* event)
{
    grabbed_ = nullptr;
    if (children_)
        for (Visual* v : *children_)
            if (v->checkHittable(event->pos()) && v->hit(event->pos())) {
                // Set before the call, so that a child removing itself in its handler also clears
                // the grab. A child that declines is overwritten by the next one hit, or cleared
                // after the loop.
                grabbed_ = v;
                if (v->mouseButtonDown(event)) return 1;
            }
    grabbed_ = nullptr;
    return 0;
}

int Compound::mouseMove(zMouseMoveEvt* event)
{
    // The grabbing child gets moves even outside its rectangle. With no grab, moves count only
    // while the left button is down.
    if (grabbed_) return grabbed_->mouseMove(event);
    if (!event->lButton() || !children_) return 0;
    for (Visual* v : *children_)
        if (v->checkHittable(event->pos()) && v->hit(event->pos()) && v->mouseMove(event)) return 1;
    return 0;
}

int Compound::mouseButtonUp(zMouseClickEvt* event)
{
    if (!grabbed_) return 0;
    Visual* v = grabbed_;
    // The grab ends before the handler runs, so the handler already sees the compound released.
    grabbed_ = nullptr;
    return v->mouseButtonUp(event);
}

VisualPane::VisualPane(zWindow* parent, zSizer* sizer, ulong style)
    : zPane(parent, sizer, style), root_(new Compound(this, this->sizer()))
{
}

VisualPane::~VisualPane()
{
    // Deletes the whole tree while the zPane base still exists, because this body runs before the
    // base destructor.
    delete root_;
    root_ = nullptr;
}

void VisualPane::add(Visual* visual)
{
    root_->append(visual);
    canvas()->lock();
    visual->draw(zRect());
    canvas()->unlock();
}

int VisualPane::draw(zDrawEvt*)
{
    canvas()->lock();
    zRect dirty;
    canvas()->getDirty(dirty);
    root_->draw(dirty);
    canvas()->unlock();
    return 1;
}

int VisualPane::size(zSizeEvt* event)
{
    zPane::size(event);
    InvalidateRect(hwnd(), nullptr, TRUE);
    return 1;
}

namespace {

template <class E>
void shift(E* event, zDisplay* display)
{
    display->lock();
    const zPoint o = display->origin();
    display->unlock();
    // Changes the event in place from window to canvas coordinates: with origin (0, 100), a click
    // at (5, 20) becomes (5, 120).
    event->pos(zPoint(event->pos().x() + o.x(), event->pos().y() + o.y()));
}

}  // namespace

int VisualPane::mouseButtonDown(zMouseClickEvt* event)
{
    shift(event, canvas());
    return root_->mouseButtonDown(event);
}

int VisualPane::mouseMove(zMouseMoveEvt* event)
{
    shift(event, canvas());
    return root_->mouseMove(event);
}

int VisualPane::mouseButtonUp(zMouseClickEvt* event) { return root_->mouseButtonUp(event); }

int VisualPane::ch(zKeyEvt* event) { return root_->ch(event); }

int VisualPane::print(zDisplay* display)
{
    zDisplay* own = canvas();
    // Visuals fetch the canvas from their pane at each use, so swapping it here sends their output
    // to the printer. The canvas and the sizer's rectangle must both be put back afterwards.
    setCanvas(display);
    display->lock();
    const zRect saved = sizer()->rect();
    const zRect page = display->extent();
    sizer()->setRect(zRect(saved.left(), saved.top(), saved.left() + page.width(), saved.top() + page.height()));
    // The whole page: with an empty rectangle no child would take part.
    root_->draw(zRect(0, 0, page.width(), page.height()));
    sizer()->setRect(saved);
    display->unlock();
    setCanvas(own);
    return zPane::print(display);
}
