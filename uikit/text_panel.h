#pragma once
// A line of text that can size its layout slot to itself, and a grey panel with an outer
// and an inner bevel and an engraved caption.
#include "uikit/button.h"

class VisText : public Visual {
public:
    VisText(VisualPane* pane, zSizer* sizer, const char* text, uint16_t autoSize);
    int ch(zKeyEvt* event) override;
    void draw(const zRect& rect) override;
    void message(const char* text);
    void reqArea(zReqGeom& geom);
    const zString& text() const { return text_; }

private:
    zString text_;
    int length_ = -1;
    uint16_t autoSize_;
    void relayout();
};

class VisPanel : public Visual {
public:
    VisPanel(VisualPane* pane, zSizer* sizer) : Visual(pane, sizer) {}
    ~VisPanel() override;
    void draw(const zRect& rect) override;

    int bevWidth() const { return (flags_ >> 10) & 7; }
    void bevWidth(int n) { flags_ = static_cast<uint16_t>((flags_ & ~0x1C00) | ((n & 7) << 10)); }
    int borderWidth() const { return (flags_ >> 13) & 7; }
    void borderWidth(int n) { flags_ = static_cast<uint16_t>((flags_ & ~0xE000) | ((n & 7) << 13)); }
    void black() { flags_ &= static_cast<uint16_t>(~0x80); }
    void gray() { flags_ |= 0x80; }
    void styleSet(int which, int depth);
    void textLocation(uint16_t location) { flags_ = static_cast<uint16_t>((flags_ & ~0x78) | (location & 0x78)); }
    void shading(int depth, int weight);
    void message(const char* text);
    zPoint inside() const;
    uint16_t flags() const { return flags_; }
    // The caption's place in the text rectangle for a text of the given extent.
    zPoint captionAt(const zRect& text, SIZE extent) const;

    static constexpr COLORREF noColor = RGB(0, 0, 255);

private:
    zColor highlight_{noColor};
    zColor shadow_{noColor};
    const char* caption_ = nullptr;
    zFont* font_ = nullptr;
    uint16_t flags_ = 0x2528;
    void bevel(zDisplay* d, const zRect& r, int width, bool raised);
};
