#pragma once
// A window's drawing surface: locked around every drawing step, it keeps the current
// pen, brush and font, the origin and the rectangle the current paint has to draw.
#include "platform/zapp/gdi_objects.h"

class zWindow;

class zDisplay {
public:
    explicit zDisplay(zWindow* window);
    // A display over a device context the caller owns (printers, memory contexts).
    explicit zDisplay(HDC hdc);
    zDisplay(const zDisplay&) = delete;
    zDisplay& operator=(const zDisplay&) = delete;
    ~zDisplay();

    void lock();
    void unlock();
    HDC hdc() const { return hdc_; }
    bool isPrinter() const;

    // Selecting null puts back what the context held before the first selection.
    zPen* pen() const { return pen_; }
    zPen* pen(zPen* pen);
    zBrush* brush() const { return brush_; }
    zBrush* brush(zBrush* brush);
    zFont* font() const { return font_; }
    zFont* font(zFont* font);
    zColor textColor(zColor color);
    zColor textColor() const;
    zColor backColor(zColor color);
    zColor backColor() const;
    int backMode(int mode);

    // The logical point shown at the client area's top-left corner.
    zPoint origin() const;
    void origin(zPoint point);
    // The area the running paint must cover; outside a paint, the whole surface.
    void getDirty(zRect& rect) const;
    // The size of the surface: a window's client area or a printer's page.
    zRect extent() const;

    void moveTo(int x, int y);
    void lineTo(int x, int y);
    void rectangle(const zRect& rect);
    void fill(const zRect& rect, zBrush* brush);
    void text(int x, int y, const char* text);
    SIZE getTextExtent(const char* text) const;
    TEXTMETRIC getTextMetrics() const;
    void bitmap(zBitmap* bitmap, int x, int y, DWORD rop = SRCCOPY);
    void icon(zIcon* icon, int x, int y);

    // The window's paint hands its context in for the length of the paint.
    void beginPaint(HDC hdc, const RECT& dirty);
    void endPaint();

private:
    zWindow* window_ = nullptr;
    HDC hdc_ = 0;
    bool ownsDc_ = false;
    int locks_ = 0;
    bool painting_ = false;
    RECT dirty_{};
    zPen* pen_ = nullptr;
    zBrush* brush_ = nullptr;
    zFont* font_ = nullptr;
    HGDIOBJ oldPen_ = 0;
    HGDIOBJ oldBrush_ = 0;
    HGDIOBJ oldFont_ = 0;

    void forget();
};
