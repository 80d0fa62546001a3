#pragma once
// The dialog base of the programs: a grey background, owner-draw routing to the owner-drawn
// list and combo boxes by control id, and the custom controls' attribute requests handed
// to their wrappers. The roll-up dialog rolls up to its caption and down again.
#include "platform/zapp/zapp.h"

class zDorvexDialog : public zDialogFrame {
public:
    zDorvexDialog(zWindow* parent, zResId id);
    zDorvexDialog(zWindow* parent, zSizer* sizer, ulong style, const char* title);
    ~zDorvexDialog() override;
    int setControlAttributes(zEvent* event);
    int spinCycleHandler(zEvent* event);
    void centerDialog();
    int onOwnerDraw(zEvent* event);
    int dispatch(zEvent* event) override;
    // The backup program's dialogs take their background from the system button face, or
    // from the custom controls' solid dialog brush (default 42) when there is one; the
    // tools program's are always grey 192, 192, 192.
    static void useVantrolBackground(bool on);
    COLORREF backgroundColor() const { return color_; }

private:
    void install();
    COLORREF color_ = RGB(192, 192, 192);
    HBRUSH background_ = 0;
};

class zDorvexRollup : public zDorvexDialog {
public:
    zDorvexRollup(zWindow* parent, zResId id);
    zDorvexRollup(zWindow* parent, zSizer* sizer, ulong style, const char* title);
    ~zDorvexRollup() override;
    virtual void init();
    virtual void create();
    int dispatch(zEvent* event) override;

    void rollUp();
    void rollDown();
    void ncDraw();
    bool ncInButton(zEvent* event);
    int ncLeftButtonDown(zEvent* event);
    int ncLeftButtonUp(zEvent* event);

    void setMinWidth(uint16_t v) { minWidth_ = v; }
    void setMinHeight(uint16_t v) { minHeight_ = v; }
    void setMaxWidth(uint16_t v) { maxWidth_ = v; }
    void setMaxHeight(uint16_t v) { maxHeight_ = v; }
    uint16_t getMinWidth() const { return minWidth_; }
    uint16_t getMinHeight() const { return minHeight_; }
    uint16_t getMaxWidth() const { return maxWidth_; }
    uint16_t getMaxHeight() const { return maxHeight_; }
    void setAccelerationFactor(uint16_t numerator, uint16_t denominator);
    void getAccelerationFactor(uint16_t& numerator, uint16_t& denominator) const;
    bool isRolledUp() const { return rolledUp_ != 0; }

private:
    uint16_t rolledUp_ = 0;
    uint16_t pressed_ = 0;
    uint16_t closing_ = 0;
    uint16_t minWidth_ = 0, minHeight_ = 0, maxWidth_ = 0, maxHeight_ = 0;
    uint16_t numerator_ = 1, denominator_ = 1;
    void resizeTo(int height);
    void repaintFrame();
};
