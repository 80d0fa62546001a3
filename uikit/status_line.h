#pragma once
// The status line along the bottom of a frame: one sunken text field that the programs
// print into, showing menu help for the highlighted item while a menu is open.
#include "platform/zapp/text_stream.h"
#include "uikit/visual.h"

class StatusLine;

class StatusItem : public Visual, public zTextStream {
public:
    StatusItem(StatusLine* line, zSizer* sizer);
    void draw(const zRect& rect) override;
    void put(const char* text) override;
    void setBackgroundMessage(const char* text);
    void refreshBackgroundMessage();
    const zString& text() const { return text_; }

private:
    zString text_;
    zString background_;
    StatusLine* line_;
    int16_t lastWidth_ = 0;
};

class StatusLine : public VisualPane {
public:
    StatusLine(zFrameWin* frame, zGravSizer* sizer, zFont* font = nullptr, ulong style = 0);
    ~StatusLine() override;
    void setupHilite(int16_t count, const char** texts);
    void setupHilite(zFrameWin* frame, int16_t count, const char** texts);
    void removeHilite();
    void font(zFont* font);
    zFont* font() const { return font_; }
    int hilite(zEvent* event);
    int draw(zDrawEvt* event) override;
    int charWidth() const { return extent_.cx; }
    StatusItem* item() const { return item_; }

private:
    zFont* font_ = nullptr;
    SIZE extent_{};
    const char** table_ = nullptr;
    int16_t count_ = 0;
    StatusItem* item_ = nullptr;
    zFrameWin* hiliteFrame_ = nullptr;
    void measure();
};
