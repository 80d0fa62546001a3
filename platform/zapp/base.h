/*
 * Wraps the plain values that Windows calls take in small classes with ordinary C++ value
 * behaviour. Numbers are held as int and narrowed only at the border: zRect::toRECT cuts edges to
 * 16 bits, and zResId does the same to a resource number. zString and zResId turn null text into
 * empty text, so the pointers they hand out can go straight to a system call. Those pointers lead
 * into the object itself and last only as long as it does.
 */
#pragma once
// The framework's small value types: colours, rectangles, strings and resource ids.
#include <cstdint>
#include <string>

#include "platform/win/windows.h"

// ulong is the system headers' unsigned long, as the framework's signatures have it.
#include <sys/types.h>

class zColor {
public:
    zColor() = default;
    zColor(int r, int g, int b) : value_(RGB(r, g, b)) {}
    explicit zColor(COLORREF value) : value_(value) {}
    COLORREF value() const { return value_; }
    bool operator==(const zColor& other) const { return value_ == other.value_; }

private:
    COLORREF value_ = 0;
};

class zPoint {
public:
    zPoint() = default;
    zPoint(int x, int y) : x_(x), y_(y) {}
    int x() const { return x_; }
    int y() const { return y_; }
    void x(int v) { x_ = v; }
    void y(int v) { y_ = v; }

private:
    int x_ = 0;
    int y_ = 0;
};

class zRect {
public:
    zRect() = default;
    zRect(int left, int top, int right, int bottom) : left_(left), top_(top), right_(right), bottom_(bottom) {}
    explicit zRect(const RECT& r) : left_(r.left), top_(r.top), right_(r.right), bottom_(r.bottom) {}
    int left() const { return left_; }
    int top() const { return top_; }
    int right() const { return right_; }
    int bottom() const { return bottom_; }
    void left(int v) { left_ = v; }
    void top(int v) { top_ = v; }
    void right(int v) { right_ = v; }
    void bottom(int v) { bottom_ = v; }
    int width() const { return right_ - left_; }
    int height() const { return bottom_ - top_; }
    // Right and bottom lie just outside the area, so equal edges already mean empty, and so do
    // reversed ones: (5, 5, 5, 9) has width 0.
    bool isEmpty() const { return right_ <= left_ || bottom_ <= top_; }
    RECT toRECT() const
    {
        // Each edge keeps its low 16 bits and wraps instead of stopping at the limit: 40000 comes
        // out as -25536. Coordinates must stay within -32768 to 32767 to survive the trip.
        return RECT{static_cast<int16_t>(left_), static_cast<int16_t>(top_), static_cast<int16_t>(right_),
                    static_cast<int16_t>(bottom_)};
    }
    bool operator==(const zRect&) const = default;

private:
    int left_ = 0;
    int top_ = 0;
    int right_ = 0;
    int bottom_ = 0;
};

class zString {
public:
    zString() = default;
    zString(const char* text) : text_(text ? text : "") {}
    zString(const std::string& text) : text_(text) {}
    // The pointer is good until the string is next changed or destroyed, so don't keep one taken
    // from a temporary.
    operator const char*() const { return text_.c_str(); }
    const char* c_str() const { return text_.c_str(); }
    int length() const { return static_cast<int>(text_.size()); }
    bool isEmpty() const { return text_.empty(); }
    zString& operator+=(const char* more)
    {
        text_ += more ? more : "";
        return *this;
    }
    zString& operator+=(char c)
    {
        text_ += c;
        return *this;
    }
    bool operator==(const zString& other) const { return text_ == other.text_; }
    const std::string& str() const { return text_; }

private:
    std::string text_;
};

// A resource named by number or by text, as the resource calls take it.
class zResId {
public:
    zResId(int id) : id_(static_cast<uint16_t>(id)) {}
    zResId(const char* name) : name_(name ? name : "") {}
    // MAKEINTRESOURCE hides the number in a pointer value, which the resource calls tell apart
    // from real text. An empty name therefore selects the number.
    LPCSTR name() const { return name_.empty() ? MAKEINTRESOURCE(id_) : name_.c_str(); }
    uint16_t id() const { return id_; }

private:
    uint16_t id_ = 0;
    std::string name_;
};
