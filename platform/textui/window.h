#pragma once
// A raw window: an interior rectangle on the screen with an optional frame around it,
// headers on the frame, and the cells it covers kept so that erasing it puts them back.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/textui/cell_buffer.h"
#include "platform/textui/colors.h"

namespace textui {

struct FrameHeader {
    enum Where : uint8_t { eTopLeft, eTopCenter, eTopRight, eBottomCenter };
    std::string text;
    Where where = eTopCenter;
};

class RawWindow {
public:
    RawWindow(Rect interior, const ColorSet& colors, bool framed = true);
    ~RawWindow();
    RawWindow(const RawWindow&) = delete;
    RawWindow& operator=(const RawWindow&) = delete;

    Rect interior() const { return interior_; }
    Rect outer() const { return framed_ ? interior_.grown(1) : interior_; }
    const ColorSet& colors() const { return colors_; }
    // Whether the window with its frame lies on the screen.
    bool fits() const;

    // Returns the header's index, for setHeader.
    size_t addHeader(std::string text, FrameHeader::Where where);
    void setHeader(size_t index, std::string text);
    // The explosion effect: the frame grows from the centre, one step every `delay` ms.
    void setExplode(uint16_t delay) { explode_ = delay; }
    uint16_t explodeDelay() const { return explode_; }

    // Saves what the window covers, explodes and draws it; false when it does not fit.
    bool open();
    // Puts back what the window covered.
    void erase();
    bool isOpen() const { return open_; }

    void clear(uint8_t attr);
    void drawFrame(bool doubleLines);
    Canvas canvas();

private:
    void explode();

    Rect interior_;
    ColorSet colors_;
    bool framed_;
    std::vector<FrameHeader> headers_;
    uint16_t explode_ = 0;
    bool open_ = false;
    std::vector<Cell> under_;
};

}  // namespace textui
