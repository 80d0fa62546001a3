#pragma once
// Owners of GDI objects: each deletes its handle when it goes, unless it only borrows it.
#include "platform/zapp/base.h"

class zGdiObject {
public:
    zGdiObject(const zGdiObject&) = delete;
    zGdiObject& operator=(const zGdiObject&) = delete;
    virtual ~zGdiObject();
    HGDIOBJ handle() const { return handle_; }
    bool isValid() const { return handle_ != 0; }

protected:
    zGdiObject(HGDIOBJ handle, bool owned) : handle_(handle), owned_(owned) {}
    HGDIOBJ handle_;
    bool owned_;
};

class zPen : public zGdiObject {
public:
    zPen(zColor color, int width = 1, int style = PS_SOLID);
    zPen(HPEN pen, bool owned) : zGdiObject(pen, owned) {}
};

class zBrush : public zGdiObject {
public:
    explicit zBrush(zColor color);
    zBrush(HBRUSH brush, bool owned) : zGdiObject(brush, owned) {}
    // A stock brush (LTGRAY_BRUSH, ...), never deleted.
    static zBrush* stock(int index);
};

// Font sizes as the framework's printer points: tenths of a point, width then height.
struct zPrPoint {
    int width;
    int height;
};

class zFont : public zGdiObject {
public:
    zFont(const char* face, zPrPoint size, int weight = FW_NORMAL, bool underline = false);
    // Sizes in pixels (logical units of the screen).
    zFont(const char* face, int width, int height, int weight = FW_NORMAL, bool underline = false);
    zFont(HFONT font, bool owned) : zGdiObject(font, owned) {}
};

class zBitmap : public zGdiObject {
public:
    explicit zBitmap(zResId id, HINSTANCE instance = 0);
    zBitmap(HBITMAP bitmap, bool owned) : zGdiObject(bitmap, owned) {}
    int width() const;
    int height() const;
};

class zIcon {
public:
    explicit zIcon(zResId id, HINSTANCE instance = 0);
    zIcon(HICON icon, bool owned) : handle_(icon), owned_(owned) {}
    zIcon(const zIcon&) = delete;
    zIcon& operator=(const zIcon&) = delete;
    ~zIcon();
    HICON handle() const { return handle_; }

private:
    HICON handle_;
    bool owned_;
};
