/*
 * Sizes, places and paints two kinds of text visual on the pane's canvas. An auto-sized VisText
 * swaps the caller's sizer for one that calls back into reqArea, so after each change of the
 * string relayout lets the slot be measured anew. VisPanel packs bevel widths, relief, edge colour
 * and caption position into flags_. Its style setters only change state, and draw turns that state
 * into nested rectangles, two bevels and up to three offset copies of the caption.
 */
#include "uikit/text_panel.h"

#include <cstring>

VisText::VisText(VisualPane* pane, zSizer* sizer, const char* text, uint16_t autoSize)
    : Visual(pane, sizer), text_(text), autoSize_(autoSize)
{
    if (!autoSize_ || !sizer) return;
    zSizer* parent = sizer->parent();
    // The caller's sizer is unlinked, replaced by a redirecting one under the same parent and then
    // deleted, so the caller must not use it afterwards. Without autoSize the given sizer stays in
    // place.
    if (parent) parent->remove(sizer);
    sizer_ = new zRedirSizer(parent, this, static_cast<zRedirSizer::ReqArea>(&VisText::reqArea));
    if (parent) sizer_->relayout();
    delete sizer;
}

void VisText::relayout()
{
    length_ = text_.length();
    if (autoSize_ && sizer_->parent()) sizer_->relayout();
}

int VisText::ch(zKeyEvt* event)
{
    if (!event->isCharacter()) return 0;
    text_ += event->ch();
    relayout();
    const RECT r = sizer_->rect().toRECT();
    InvalidateRect(pane_->hwnd(), &r, TRUE);
    return 1;
}

void VisText::message(const char* text)
{
    text_ = zString(text);
    relayout();
    if (!text_.isEmpty()) draw(zRect());
}

void VisText::draw(const zRect&)
{
    if (text_.isEmpty()) return;
    zDisplay* d = pane_->canvas();
    d->lock();
    setup();
    d->text(sizer_->x(), sizer_->y(), text_);
    d->unlock();
}

void VisText::reqArea(zReqGeom& geom)
{
    zDisplay* d = pane_->canvas();
    d->lock();
    // Aspects are applied before measuring, just as draw applies them before painting, so a font
    // set by one of them counts in the extent.
    setup();
    const SIZE s = d->getTextExtent(text_);
    d->unlock();
    // Equal minimum, maximum and preferred sizes leave the layout no room to stretch or squeeze
    // the slot.
    geom.setMin(s.cx, s.cy);
    geom.setMax(s.cx, s.cy);
    geom.setPreferred(s.cx, s.cy);
}

VisPanel::~VisPanel() { delete font_; }

void VisPanel::styleSet(int which, int depth)
{
    // A set bit means raised, so a nonzero depth clears it. The initial 0x2528 has 0x100 set and
    // 0x200 clear: outer bevel raised, inner one sunken.
    const uint16_t bit = which == 1 ? 0x100 : 0x200;
    if (depth) flags_ &= static_cast<uint16_t>(~bit);
    else flags_ |= bit;
}

void VisPanel::shading(int depth, int weight)
{
    // draw skips a copy whose colour is noColor, so a weight other than 1 or 2 leaves just the
    // black caption.
    highlight_ = zColor(noColor);
    shadow_ = zColor(noColor);
    uint16_t kind = 0;
    if (weight == 1) {
        if (depth) shadow_ = zColor(255, 255, 255), kind = 3;
        else highlight_ = zColor(255, 255, 255), kind = 1;
    } else if (weight == 2) {
        if (depth) highlight_ = zColor(128, 128, 128), shadow_ = zColor(255, 255, 255), kind = 4;
        else highlight_ = zColor(255, 255, 255), shadow_ = zColor(128, 128, 128), kind = 2;
    }
    flags_ = static_cast<uint16_t>((flags_ & ~7) | kind);
}

void VisPanel::message(const char* text)
{
    // Only the pointer is kept, so the caller's text must outlive its use here; null turns the
    // caption off.
    caption_ = text;
    if (caption_) draw(zRect());
}

zPoint VisPanel::inside() const
{
    // Follows draw's way to the text rectangle: margin, bevel, border, bevel. With the initial
    // flags both widths are 1, which gives 2 * 1 + 1 + 10 = 13.
    const int d = 2 * bevWidth() + borderWidth() + 10;
    return zPoint(sizer_->x() + d, sizer_->y() + d);
}

// Raised: white on the top and left, the panel colour on the bottom and right; sunken swaps them.
void VisPanel::bevel(zDisplay* d, const zRect& r, int width, bool raised)
{
    const zColor panel = (flags_ & 0x80) ? zColor(128, 128, 128) : zColor(0, 0, 0);
    const zColor white(255, 255, 255);
    zPen light(raised ? white : panel);
    zPen dark(raised ? panel : white);
    zPen* old = d->pen(&light);
    for (int i = 0; i < width; ++i) {
        d->pen(&light);
        d->moveTo(r.right() - i, r.top() + i);
        d->lineTo(r.left() + i, r.top() + i);
        d->lineTo(r.left() + i, r.bottom() - i + 1);
        d->pen(&dark);
        d->moveTo(r.right() - i, r.top() + i);
        d->lineTo(r.right() - i, r.bottom() - i);
        d->lineTo(r.left() + i, r.bottom() - i);
    }
    // light and dark are locals, so the previous pen must be back in the display before they are
    // destroyed.
    d->pen(old);
}

zPoint VisPanel::captionAt(const zRect& t, SIZE e) const
{
    const int mid = t.top() + (t.bottom() - t.top()) / 2 - 1;
    const int center = t.left() + (t.right() - t.left()) / 2 - e.cx / 2;
    const bool b3 = flags_ & 0x08, b4 = flags_ & 0x10, b5 = flags_ & 0x20, b6 = flags_ & 0x40;
    // Bit 0x40 is tested first and overrides 0x10 and 0x20. For 0x28, a 100 by 40 rectangle at the
    // origin and a 30 by 10 text, mid is 19 and the result is (35, 14).
    if (b6) return b3 ? zPoint(t.right() - e.cx, t.bottom() - e.cy) : zPoint(center, t.bottom() - e.cy);
    if (b3 && b4 && b5) return zPoint(t.left(), t.bottom() - e.cy);
    if (b3 && b4) return zPoint(t.right() - e.cx, t.top());
    if (b3 && b5) return zPoint(t.left() + (t.right() - t.left() - e.cx) / 2, mid - e.cy / 2);
    if (b3) return zPoint(t.left(), t.top());
    if (b4 && b5) return zPoint(t.right() - e.cx, mid - e.cy / 2);
    if (b4) return zPoint(center, t.top());
    return zPoint(t.left(), mid - e.cy / 2);
}

void VisPanel::draw(const zRect&)
{
    zDisplay* d = pane_->canvas();
    d->lock();
    const zRect& r = sizer_->rect();
    d->fill(r, zBrush::stock(LTGRAY_BRUSH));
    const int bw = bevWidth(), border = borderWidth();
    const zRect outer(r.left() + 10, r.top() + 10, r.right() - 10, r.bottom() - 10);
    bevel(d, outer, bw, flags_ & 0x100);
    const zRect inner(outer.left() + bw + border, outer.top() + bw + border, outer.right() - bw - border,
                      outer.bottom() - bw - border);
    bevel(d, inner, bw, flags_ & 0x200);
    const zRect text(inner.left() + bw, inner.top() + bw, inner.right() - border, inner.bottom() - border);
    if (caption_) {
        if (!font_) font_ = new zFont("Helv", zPrPoint{60, 125}, FW_LIGHT);
        zFont* oldFont = d->font(font_);
        const zPoint at = captionAt(text, d->getTextExtent(caption_));
        const zColor oldColor = d->textColor(zColor(0, 0, 0));
        // Transparent mode keeps the background of a later copy from wiping out the copies under
        // it; black goes last, between the other two.
        const int oldMode = d->backMode(TRANSPARENT);
        if (!(highlight_ == zColor(noColor))) {
            d->textColor(highlight_);
            d->text(at.x(), at.y(), caption_);
        }
        if (!(shadow_ == zColor(noColor))) {
            d->textColor(shadow_);
            d->text(at.x() + 2, at.y() + 2, caption_);
        }
        d->textColor(zColor(0, 0, 0));
        d->text(at.x() + 1, at.y() + 1, caption_);
        d->textColor(oldColor);
        d->backMode(oldMode);
        d->font(oldFont);
    }
    d->unlock();
}
