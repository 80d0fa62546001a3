/*
 * Keeps one shared list per kind of pen, brush and font aspect, so that equal aspects can be
 * replaced by a single one. resolve() looks an aspect up or enters it, setup() selects its display
 * object, and cleanup() frees the display objects but leaves the aspects listed. The lists hold
 * plain pointers and do not own the aspects; each destructor takes its own entry out.
 */
#include "uikit/aspect.h"

#include <algorithm>

PenAspectDList* PenAspect::list = nullptr;
BrushAspectDList* BrushAspect::list = nullptr;
FontAspectDList* FontAspect::list = nullptr;

namespace {

// Does nothing when no list was made or the aspect was not entered, so destructors can call it for
// aspects that were never resolved.
template <class T>
void unlist(std::vector<T*>*& list, T* aspect)
{
    if (list) list->erase(std::remove(list->begin(), list->end(), aspect), list->end());
}

}  // namespace

PenAspect::PenAspect(zColor color, int16_t width) : Aspect(1), color_(color), width_(width) {}

PenAspect::~PenAspect()
{
    unlist(list, this);
    delete pen_;
}

void PenAspect::setup(zDisplay* display)
{
    // Made on first use, and again after cleanup() has set the pointer to null.
    if (!pen_) pen_ = new zPen(color_, width_, PS_SOLID);
    if (display->pen() != pen_) display->pen(pen_);
}

// Returns the first equal aspect in the list, which may be another object than this one. Only an
// aspect without an equal is entered, so two pens of the same colour and width yield the first of
// them.
Aspect* PenAspect::resolve()
{
    if (!list) list = new PenAspectDList;
    for (PenAspect* p : *list)
        if (p == this || *p == *this) return p;
    list->push_back(this);
    return this;
}

void PenAspect::cleanup()
{
    if (!list) return;
    for (PenAspect* p : *list) {
        delete p->pen_;
        // Cleared so that the next setup() makes a new pen and the destructor does not delete the
        // old one twice.
        p->pen_ = nullptr;
    }
}

BrushAspect::BrushAspect(zColor color) : Aspect(2), color_(color) {}

BrushAspect::~BrushAspect()
{
    unlist(list, this);
    delete brush_;
}

void BrushAspect::setup(zDisplay* display)
{
    if (!brush_) brush_ = new zBrush(color_);
    if (display->brush() != brush_) display->brush(brush_);
}

Aspect* BrushAspect::resolve()
{
    if (!list) list = new BrushAspectDList;
    for (BrushAspect* b : *list)
        if (b == this || *b == *this) return b;
    list->push_back(this);
    return this;
}

void BrushAspect::cleanup()
{
    if (!list) return;
    for (BrushAspect* b : *list) {
        delete b->brush_;
        b->brush_ = nullptr;
    }
}

void TextBackColorAspect::setup(zDisplay* display)
{
    if (!(display->backColor() == color_)) display->backColor(color_);
}

FontAspect::FontAspect(zFont* font) : Aspect(5), font_(font) {}

FontAspect::~FontAspect()
{
    unlist(list, this);
    delete font_;
}

void FontAspect::setup(zDisplay* display)
{
    display->lock();
    // After cleanup() the font is null and the display keeps the font it has: unlike a pen, a font
    // cannot be made again from stored values.
    if (font_ && display->font() != font_) display->font(font_);
    display->unlock();
}

Aspect* FontAspect::resolve()
{
    if (!list) list = new FontAspectDList;
    for (FontAspect* f : *list)
        if (f == this || f->font_ == font_) return f;
    list->push_back(this);
    return this;
}

void FontAspect::cleanup()
{
    if (!list) return;
    for (FontAspect* f : *list) {
        delete f->font_;
        f->font_ = nullptr;
    }
}
