#pragma once
// Drawing aspects: one pen, brush, font or text background colour that a visual applies
// to its pane's display before it draws. Pens, brushes and fonts are shared through one
// list per kind so that equal aspects select one display object.
#include <cstdint>
#include <vector>

#include "platform/zapp/zapp.h"

class Aspect {
public:
    explicit Aspect(uint16_t kind) : kind_(kind) {}
    virtual ~Aspect() = default;
    virtual void setup(zDisplay*) {}
    virtual Aspect* resolve() { return this; }
    bool operator==(Aspect& other) { return kind_ == other.kind_; }
    uint16_t kind() const { return kind_; }

private:
    uint16_t kind_;
};

using PenAspectDList = std::vector<class PenAspect*>;
using BrushAspectDList = std::vector<class BrushAspect*>;
using FontAspectDList = std::vector<class FontAspect*>;

class PenAspect : public Aspect {
public:
    PenAspect(zColor color, int16_t width);
    ~PenAspect() override;
    void setup(zDisplay* display) override;
    Aspect* resolve() override;
    bool operator==(const PenAspect& other) const { return color_ == other.color_ && width_ == other.width_; }
    zPen* pen() const { return pen_; }
    static void cleanup();
    static PenAspectDList* list;

private:
    zPen* pen_ = nullptr;
    zColor color_;
    int16_t width_;
};

class BrushAspect : public Aspect {
public:
    explicit BrushAspect(zColor color);
    ~BrushAspect() override;
    void setup(zDisplay* display) override;
    Aspect* resolve() override;
    bool operator==(const BrushAspect& other) const { return color_ == other.color_; }
    zBrush* brush() const { return brush_; }
    static void cleanup();
    static BrushAspectDList* list;

private:
    zBrush* brush_ = nullptr;
    zColor color_;
};

class TextBackColorAspect : public Aspect {
public:
    explicit TextBackColorAspect(zColor color) : Aspect(3), color_(color) {}
    void setup(zDisplay* display) override;

private:
    zColor color_;
};

class FontAspect : public Aspect {
public:
    // Takes the font over.
    explicit FontAspect(zFont* font);
    ~FontAspect() override;
    void setup(zDisplay* display) override;
    Aspect* resolve() override;
    zFont* font() const { return font_; }
    static void cleanup();
    static FontAspectDList* list;

private:
    zFont* font_;
};
