#pragma once
// Panes of bitmap buttons drawn by Glyphet: the main window's toolbar, and the same pane
// without buttons as the options panel.
#include <cstdint>
#include <memory>
#include <string>

#include "backup/ui/item_drawing.h"
#include "platform/zapp/zapp.h"

class StatusLine;

// Button states (4 added marks a disabled button) and kinds.
constexpr uint16_t kButtonUp = 2, kButtonPressed = 3, kButtonDown = 11, kButtonDisabled = 4;
constexpr uint16_t kPushButton = 0, kToggleButton = 1, kRadioButton = 2;

class ToolButton {
public:
    ToolButton(int image, int x, int y, uint16_t kind, UINT command);
    virtual ~ToolButton() = default;

    virtual void draw(HDC dc, HBITMAP strip) const;

    int image;
    uint16_t state = kButtonUp;
    UINT command;
    RECT rect;
    uint16_t kind;
    ToolButton* next = nullptr;
};

class TextToolButton : public ToolButton {
public:
    TextToolButton(int image, int x, int y, const char* text, HBITMAP strip, uint16_t kind, UINT command);
    ~TextToolButton() override;

    // Rebuilds the face: the image at the left and the text 18 pixels in.
    void setText(const char* text, HFONT font);
    const std::string& getText() const { return text; }
    void draw(HDC dc, HBITMAP strip) const override;

private:
    std::string text;
    HBITMAP strip;
    HBITMAP face = 0;
    int faceWidth = 0;
};

// Line flags.
constexpr uint16_t kLineTop = 1, kLineBottom = 2;

class ButtonBar : public zPane {
public:
    // The strip may be null (no buttons).
    ButtonBar(zWindow* parent, zSizer* sizer, const char* strip, uint16_t lines, StatusLine* status);
    ~ButtonBar() override;

    // The bar owns the button.
    void addButton(ToolButton* button);
    ToolButton* findButton(UINT command) const;
    void setButtonDown(UINT command, bool down, bool repaintNow);
    // Deletes the child window objects (the options panel's fields, which the frame makes
    // with new and hands to the bar).
    void removeChildren();
    HBITMAP getStrip() const { return strip; }
    void repaintButton(const ToolButton* button, bool now);

    int draw(zDrawEvt* event) override;
    int mouseButtonDown(zMouseClickEvt* event) override;
    int mouseButtonUp(zMouseClickEvt* event) override;
    int mouseMove(zMouseMoveEvt* event) override;
    int dispatch(zEvent* event) override;

private:
    ToolButton* buttonAt(int x, int y) const;
    void showHelp(UINT command);
    void clearHelp();

    HBITMAP strip = 0;
    ToolButton* buttons = nullptr;
    uint16_t lines;
    StatusLine* status;
    ToolButton* captured = nullptr;
    uint16_t capturedState = 0;
    bool capturing = false;
    ToolButton* helpShown = nullptr;
};

class MainButtonBar : public ButtonBar {
public:
    MainButtonBar(zWindow* parent, zSizer* sizer, StatusLine* status, int mode);
    ~MainButtonBar() override;
    // The text button reads the mode's text and sends 264 + mode.
    void setMode(int mode);
    int getMode() const { return mode; }

private:
    static HFONT createButtonFont();

    int mode;
    HFONT font;
};

class OptionsBar : public ButtonBar {
public:
    OptionsBar(zWindow* parent, zSizer* sizer, StatusLine* status);
    // Of the commands only 113 (Enter in a field) goes on to the frame; the notifications of
    // the fields go to it as well, since the frame answers them.
    int command(zCommandEvt* event) override;
};
