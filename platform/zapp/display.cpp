/*
 * Draws through a device context that is either borrowed from a window or supplied by the caller.
 * For a window, the first lock() gets the context and the last unlock() releases it, except during
 * a paint, when beginPaint() lends the paint's own context until endPaint(). The drawing calls use
 * hdc_ as it stands, so a window's display has to be locked or painting before them. Pens, brushes
 * and fonts are selected with the context's original objects remembered, and forget() puts those
 * back before the context is given up.
 */
#include "platform/zapp/display.h"

#include <cstring>

#include "platform/zapp/window.h"

zDisplay::zDisplay(zWindow* window) : window_(window) {}

zDisplay::zDisplay(HDC hdc) : hdc_(hdc) {}

zDisplay::~zDisplay()
{
    // Only a context obtained with GetDC is released; one passed in by the caller or by a paint
    // stays theirs.
    if (ownsDc_ && hdc_) {
        forget();
        ReleaseDC(window_->hwnd(), hdc_);
    }
}

void zDisplay::lock()
{
    // Locks nest, and only the outermost one fetches a context. During a paint, or over a caller's
    // context, locking just counts.
    if (locks_++ == 0 && window_ && !painting_ && !hdc_) {
        hdc_ = GetDC(window_->hwnd());
        ownsDc_ = true;
    }
}

void zDisplay::unlock()
{
    // An unlock without a lock is ignored. After two locks, the first unlock leaves the count at 1
    // and the context in place.
    if (locks_ == 0 || --locks_ > 0) return;
    if (ownsDc_ && !painting_) {
        forget();
        ReleaseDC(window_->hwnd(), hdc_);
        hdc_ = 0;
        ownsDc_ = false;
    }
}

// A context given back loses the selections made in it.
void zDisplay::forget()
{
    // GDI does not properly delete a pen, brush or font that is still selected, so the originals
    // go back in to free the program's objects for destruction.
    if (hdc_) {
        if (oldPen_) SelectObject(hdc_, oldPen_);
        if (oldBrush_) SelectObject(hdc_, oldBrush_);
        if (oldFont_) SelectObject(hdc_, oldFont_);
    }
    oldPen_ = oldBrush_ = oldFont_ = 0;
    pen_ = nullptr;
    brush_ = nullptr;
    font_ = nullptr;
}

bool zDisplay::isPrinter() const { return hdc_ && GetDeviceCaps(hdc_, TECHNOLOGY) == DT_RASPRINTER; }

// Returns the pen set before, so a caller can put it back. Only the first selection records what
// the context held: after pen A and then pen B, oldPen_ is still the context's own, and null
// restores that one.
zPen* zDisplay::pen(zPen* pen)
{
    zPen* old = pen_;
    pen_ = pen;
    if (hdc_ && pen) {
        const HGDIOBJ previous = SelectObject(hdc_, pen->handle());
        if (!oldPen_) oldPen_ = previous;
    } else if (hdc_ && oldPen_) {
        SelectObject(hdc_, oldPen_);
        oldPen_ = 0;
    }
    return old;
}

// Works as pen() does, with its own remembered original.
zBrush* zDisplay::brush(zBrush* brush)
{
    zBrush* old = brush_;
    brush_ = brush;
    if (hdc_ && brush) {
        const HGDIOBJ previous = SelectObject(hdc_, brush->handle());
        if (!oldBrush_) oldBrush_ = previous;
    } else if (hdc_ && oldBrush_) {
        SelectObject(hdc_, oldBrush_);
        oldBrush_ = 0;
    }
    return old;
}

zFont* zDisplay::font(zFont* font)
{
    zFont* old = font_;
    font_ = font;
    if (hdc_ && font) {
        const HGDIOBJ previous = SelectObject(hdc_, font->handle());
        if (!oldFont_) oldFont_ = previous;
    } else if (hdc_ && oldFont_) {
        SelectObject(hdc_, oldFont_);
        oldFont_ = 0;
    }
    return old;
}

zColor zDisplay::textColor(zColor color) { return zColor(SetTextColor(hdc_, color.value())); }
zColor zDisplay::textColor() const { return zColor(GetTextColor(hdc_)); }
zColor zDisplay::backColor(zColor color) { return zColor(SetBkColor(hdc_, color.value())); }
zColor zDisplay::backColor() const { return zColor(GetBkColor(hdc_)); }
int zDisplay::backMode(int mode) { return SetBkMode(hdc_, mode); }

zPoint zDisplay::origin() const
{
    const DWORD org = hdc_ ? GetViewportOrg(hdc_) : 0;
    // The origin is the viewport origin negated: origin (0, 100) sets the viewport to -100, so
    // logical y 100 lands on pixel row 0. The packed word then holds 65436, and the signed cast
    // turns it back into -100 before the negation gives 100.
    return zPoint(-static_cast<int16_t>(LOWORD(org)), -static_cast<int16_t>(HIWORD(org)));
}

void zDisplay::origin(zPoint point)
{
    if (hdc_) SetViewportOrg(hdc_, -point.x(), -point.y());
}

void zDisplay::getDirty(zRect& rect) const
{
    rect = painting_ ? zRect(dirty_) : extent();
}

zRect zDisplay::extent() const
{
    // A window's client rectangle starts at (0, 0) whatever origin() is set to. With neither
    // window nor context the result is an empty rectangle.
    if (window_) {
        RECT r{};
        GetClientRect(window_->hwnd(), &r);
        return zRect(r);
    }
    return hdc_ ? zRect(0, 0, GetDeviceCaps(hdc_, HORZRES), GetDeviceCaps(hdc_, VERTRES)) : zRect();
}

void zDisplay::moveTo(int x, int y) { MoveTo(hdc_, x, y); }
void zDisplay::lineTo(int x, int y) { LineTo(hdc_, x, y); }
void zDisplay::rectangle(const zRect& r) { Rectangle(hdc_, r.left(), r.top(), r.right(), r.bottom()); }

void zDisplay::fill(const zRect& rect, zBrush* brush)
{
    // FillRect leaves out the right and bottom edges, which matches zRect's width and height. The
    // brush must not be null.
    const RECT r = rect.toRECT();
    FillRect(hdc_, &r, static_cast<HBRUSH>(brush->handle()));
}

void zDisplay::text(int x, int y, const char* text)
{
    TextOut(hdc_, x, y, text, static_cast<int>(std::strlen(text)));
}

SIZE zDisplay::getTextExtent(const char* text) const
{
    SIZE size{};
    GetTextExtentPoint(hdc_, text, static_cast<int>(std::strlen(text)), &size);
    return size;
}

TEXTMETRIC zDisplay::getTextMetrics() const
{
    TEXTMETRIC tm{};
    GetTextMetrics(hdc_, &tm);
    return tm;
}

void zDisplay::bitmap(zBitmap* bitmap, int x, int y, DWORD rop)
{
    if (!bitmap || !bitmap->isValid()) return;
    const HDC memory = CreateCompatibleDC(hdc_);
    // BitBlt copies between contexts, so the bitmap needs a memory context of its own. It is
    // deselected before that context is deleted, because a bitmap can be selected into only one
    // context at a time.
    const HGDIOBJ old = SelectObject(memory, bitmap->handle());
    BitBlt(hdc_, x, y, bitmap->width(), bitmap->height(), memory, 0, 0, rop);
    SelectObject(memory, old);
    DeleteDC(memory);
}

void zDisplay::icon(zIcon* icon, int x, int y)
{
    if (icon && icon->handle()) DrawIcon(hdc_, x, y, icon->handle());
}

void zDisplay::beginPaint(HDC hdc, const RECT& dirty)
{
    // A lock taken before the paint may still hold a GetDC context. It is released here while
    // locks_ keeps its count, so endPaint() knows whether to fetch another.
    if (ownsDc_ && hdc_) {
        forget();
        ReleaseDC(window_->hwnd(), hdc_);
        ownsDc_ = false;
    }
    hdc_ = hdc;
    dirty_ = dirty;
    painting_ = true;
}

void zDisplay::endPaint()
{
    // This has to come before hdc_ is cleared, since the originals are selected back into the
    // paint's context.
    forget();
    painting_ = false;
    hdc_ = 0;
    // Locks still open after the paint get a fresh context, so their holders can go on drawing
    // until they unlock. Pen, brush and font start again from that context's defaults.
    if (locks_ > 0 && window_) {
        hdc_ = GetDC(window_->hwnd());
        ownsDc_ = true;
    }
}
