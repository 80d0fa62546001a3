/*
 * Implements panes that paint a row of buttons themselves and turn mouse clicks into WM_COMMAND
 * messages for the parent window. A bar owns its buttons as a linked list, and painting, hit
 * testing and command lookup all walk that list in the order of adding. A press captures the mouse
 * and saves the button's old state, moves switch between the pressed and the saved look, and the
 * release settles the new state before the command is sent. Hovering and pressing also drive the
 * help text in the status line. The derived bars supply a fixed set of buttons with a
 * mode-dependent start button, or a plain panel that forwards commands from its controls.
 */
#include "backup/ui/button_bar.h"

#include "backup/ui/texts.h"
#include "platform/dlls/glyphet/glyphet.h"
#include "uikit/owner_lists.h"
#include "uikit/status_line.h"

namespace {

constexpr int kButtonWidth = 24, kButtonHeight = 22, kImageWidth = 16, kImageHeight = 15;
constexpr int kTextButtonWidth = 94;
constexpr COLORREF kGrey = RGB(192, 192, 192);
// The start button's command and text both follow the mode: mode 2 gives command 264 + 2 = 266 and
// text 34 + 2 = 36.
constexpr UINT kStartBase = 264;
constexpr uint16_t tModeTexts = 34;
constexpr UINT kEnterInPanel = 113;

// The right and bottom edges are excluded, so a 24-pixel button at x = 10 covers columns 10 to 33.
bool contains(const RECT& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

void fillGrey(HDC dc, const RECT& r)
{
    const HBRUSH grey = CreateSolidBrush(kGrey);
    FillRect(dc, &r, grey);
    DeleteObject(grey);
}

}  // namespace

ToolButton::ToolButton(int image_, int x, int y, uint16_t kind_, UINT command_)
    : image(image_), command(command_),
      rect{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + kButtonWidth),
           static_cast<int16_t>(y + kButtonHeight)},
      kind(kind_)
{
}

void ToolButton::draw(HDC dc, HBITMAP strip) const
{
    GLYPHETDRAWBUTTON(dc, rect.left, rect.top, kButtonWidth, kButtonHeight, strip, kImageWidth, kImageHeight, image,
                      state);
}

// The base constructor makes the button 24 pixels wide, so the right edge is moved here: at x =
// 227 it goes from 251 to 321. The strip must be set before setText, which copies the icon from
// it.
TextToolButton::TextToolButton(int image_, int x, int y, const char* text_, HBITMAP strip_, uint16_t kind_,
                               UINT command_)
    : ToolButton(image_, x, y, kind_, command_), strip(strip_)
{
    rect.right = static_cast<int16_t>(x + kTextButtonWidth);
    setText(text_, 0);
}

// Frees the face alone; the strip is a borrowed handle that the bar deletes.
TextToolButton::~TextToolButton()
{
    if (face) DeleteObject(face);
}

// Renders icon and text once into a bitmap of its own, which draw then uses as a ready image. A
// null text counts as empty, a null font leaves the default one of the device context, and without
// a strip the icon area stays grey.
void TextToolButton::setText(const char* text_, HFONT font)
{
    text = text_ ? text_ : "";
    if (face) DeleteObject(face);
    const HDC screen = GetDC(0);
    const HDC dc = CreateCompatibleDC(screen);
    const HGDIOBJ oldFont = font ? SelectObject(dc, font) : 0;
    const DWORD extent = GetTextExtent(dc, text.c_str(), static_cast<int>(text.size()));
    // 18 pixels precede the text and 8 follow it, so a text 50 pixels wide gives a face of 76. The
    // font must already be selected, or the measured width would not fit the drawn text.
    faceWidth = LOWORD(extent) + 26;
    // Made from the screen context, because a new memory context holds a monochrome bitmap and
    // would yield a face without colour.
    face = CreateCompatibleBitmap(screen, faceWidth, kImageHeight);
    const HGDIOBJ oldBitmap = SelectObject(dc, face);
    const RECT all{0, 0, static_cast<int16_t>(faceWidth), kImageHeight};
    fillGrey(dc, all);
    if (strip) {
        const HDC source = CreateCompatibleDC(dc);
        const HGDIOBJ old = SelectObject(source, strip);
        // Images lie side by side in the strip, so image 8 starts at column 128.
        BitBlt(dc, 0, 0, kImageWidth, kImageHeight, source, image * kImageWidth, 0, SRCCOPY);
        SelectObject(source, old);
        DeleteDC(source);
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    TextOut(dc, 18, (kImageHeight - HIWORD(extent)) / 2, text.c_str(), static_cast<int>(text.size()));
    // The face has to leave this context before it can be selected into another for drawing or be
    // deleted.
    SelectObject(dc, oldBitmap);
    if (oldFont) SelectObject(dc, oldFont);
    DeleteDC(dc);
    ReleaseDC(0, screen);
}

// Passes the face as a strip with a single image, index 0, and ignores the bar's strip since the
// icon is already in the face.
void TextToolButton::draw(HDC dc, HBITMAP) const
{
    GLYPHETDRAWBUTTON(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, face, faceWidth,
                      kImageHeight, 0, state);
}

ButtonBar::ButtonBar(zWindow* parent, zSizer* sizer, const char* stripName, uint16_t lines_, StatusLine* status_)
    : zPane(parent, sizer, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN), lines(lines_), status(status_)
{
    // The strip stays null when no name is given or loading fails.
    if (stripName) strip = LoadBitmap(zApp::resourceInstance(), stripName);
}

ButtonBar::~ButtonBar()
{
    while (buttons) {
        ToolButton* next = buttons->next;
        delete buttons;
        buttons = next;
    }
    if (strip) DeleteObject(strip);
}

// Takes ownership and appends, so earlier buttons win in lookups and later ones paint on top. The
// button must arrive unlinked and be added once; adding it again would close the list into a ring
// and the walks would not end.
void ButtonBar::addButton(ToolButton* button)
{
    ToolButton** end = &buttons;
    while (*end) end = &(*end)->next;
    *end = button;
}

ToolButton* ButtonBar::findButton(UINT command) const
{
    for (ToolButton* b = buttons; b; b = b->next)
        if (b->command == command) return b;
    return nullptr;
}

void ButtonBar::setButtonDown(UINT command, bool down, bool repaintNow)
{
    ToolButton* b = findButton(command);
    if (!b) return;
    // The disabled bit survives while the rest of the state is replaced, so a disabled button can
    // be set down and remain disabled.
    b->state = static_cast<uint16_t>((b->state & kButtonDisabled) | (down ? kButtonDown : kButtonUp));
    repaintButton(b, repaintNow);
}

void ButtonBar::removeChildren()
{
    // Works on a copy, so the loop does not depend on a child list that may shrink as the children
    // are deleted.
    const std::vector<zWindow*> kids = children();
    for (zWindow* kid : kids) delete kid;
}

void ButtonBar::repaintButton(const ToolButton* button, bool now)
{
    // No background erase is requested, because draw fills the dirty area with grey itself.
    InvalidateRect(hwnd(), &button->rect, FALSE);
    if (now) UpdateWindow(hwnd());
}

// Skips disabled buttons. Where two rectangles overlap, the one added first is returned, unless it
// is disabled.
ToolButton* ButtonBar::buttonAt(int x, int y) const
{
    for (ToolButton* b = buttons; b; b = b->next)
        if (!(b->state & kButtonDisabled) && contains(b->rect, x, y)) return b;
    return nullptr;
}

void ButtonBar::showHelp(UINT command)
{
    if (!status) return;
    // Imitates the message a menu sends when an item is highlighted, so the status line can treat
    // a button like the menu item with the same command.
    zEvent select(hwnd(), WM_MENUSELECT, command, MAKELPARAM(0, 0));
    status->hilite(&select);
}

void ButtonBar::clearHelp()
{
    if (!status) return;
    // Flags of 0xFFFF with a null menu are how Windows reports a closed menu.
    zEvent close(hwnd(), WM_MENUSELECT, 0, MAKELPARAM(0xFFFF, 0));
    status->hilite(&close);
}

int ButtonBar::draw(zDrawEvt*)
{
    canvas()->lock();
    const HDC dc = canvas()->hdc();
    zRect dirty;
    canvas()->getDirty(dirty);
    fillGrey(dc, dirty.toRECT());
    const zRect client = clientRect();
    const HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    const HGDIOBJ old = SelectObject(dc, pen);
    if (lines & kLineTop) {
        MoveTo(dc, 0, 0);
        // LineTo leaves out its end point, so ending at the full width still paints the last
        // column.
        LineTo(dc, client.width(), 0);
    }
    if (lines & kLineBottom) {
        MoveTo(dc, 0, client.height() - 1);
        LineTo(dc, client.width(), client.height() - 1);
    }
    SelectObject(dc, old);
    DeleteObject(pen);
    const RECT area = dirty.toRECT();
    for (ToolButton* b = buttons; b; b = b->next) {
        RECT overlap{};
        if (IntersectRect(&overlap, &area, &b->rect)) b->draw(dc, strip);
    }
    canvas()->unlock();
    return 1;
}

int ButtonBar::mouseButtonDown(zMouseClickEvt* e)
{
    // The second press of a quick pair can arrive as a double click, so it is handled as a press
    // too; otherwise fast clicking would lose every other one.
    if (e->msg() != WM_LBUTTONDOWN && e->msg() != WM_LBUTTONDBLCLK) return 0;
    SetCapture(hwnd());
    // Set even when no button was hit, so that the matching release still gives up the capture.
    capturing = true;
    captured = buttonAt(e->pos().x(), e->pos().y());
    if (!captured) return 1;
    capturedState = captured->state;
    captured->state = kButtonPressed;
    repaintButton(captured, true);
    showHelp(captured->command);
    return 1;
}

int ButtonBar::mouseMove(zMouseMoveEvt* e)
{
    const int x = e->pos().x(), y = e->pos().y();
    if (capturing) {
        if (!captured) return 1;
        // Dragging off the button brings back its saved look and dragging onto it presses it
        // again; the release reads this state to decide.
        const uint16_t want = contains(captured->rect, x, y) ? kButtonPressed : capturedState;
        if (captured->state != want) {
            captured->state = want;
            repaintButton(captured, true);
        }
        return 1;
    }
    ToolButton* over = buttonAt(x, y);
    // Help is sent when the button under the mouse changes, not for each move within it.
    if (over == helpShown) return 1;
    helpShown = over;
    if (over) showHelp(over->command);
    else clearHelp();
    return 1;
}

int ButtonBar::mouseButtonUp(zMouseClickEvt* e)
{
    if (!capturing) return 0;
    capturing = false;
    clearHelp();
    // Forgetting the hovered button lets the next move show its help again after clearHelp has
    // removed it.
    helpShown = nullptr;
    ReleaseCapture();
    ToolButton* b = captured;
    captured = nullptr;
    if (!b) return 1;
    bool fires = false;
    if (b->state != kButtonPressed || !contains(b->rect, e->pos().x(), e->pos().y())) {
        b->state = capturedState;
    } else if (b->kind == kToggleButton) {
        b->state = capturedState == kButtonDown ? kButtonUp : kButtonDown;
        fires = true;
    } else if (b->kind == kRadioButton) {
        // The other radio buttons are not raised here; the receiver of the command does that
        // through setButtonDown. Clicking one that is already down sends nothing.
        b->state = kButtonDown;
        fires = capturedState != kButtonDown;
    } else {
        b->state = capturedState;
        fires = true;
    }
    repaintButton(b, true);
    // Sent last, when capture and button state are settled, because the parent handles it before
    // send returns. Command 0 marks a button that sends nothing.
    if (fires && b->command != 0 && parent()) parent()->send(WM_COMMAND, b->command, 0);
    return 1;
}

int ButtonBar::dispatch(zEvent* e)
{
    if (e->msg() == WM_DRAWITEM || e->msg() == WM_MEASUREITEM || e->msg() == WM_COMPAREITEM)
        return routeOwnerDraw(this, e);
    return zPane::dispatch(e);
}

MainButtonBar::MainButtonBar(zWindow* parent, zSizer* sizer, StatusLine* status, int mode_)
    : ButtonBar(parent, sizer, "BMP_FILEMAN_TOOLBAR", kLineBottom, status), mode(mode_),
      font(createButtonFont())
{
    struct Entry {
        int x, image;
        uint16_t kind;
        UINT command;
    };
    // Neighbours 23 pixels apart share one column, as buttons are 24 wide; larger steps leave a
    // 10-pixel gap, as from 33 + 24 = 57 to 67.
    static constexpr Entry table[] = {
        {10, 6, kPushButton, 519},   {33, 7, kPushButton, 520},   {67, 0, kRadioButton, 1025},
        {90, 1, kRadioButton, 1026}, {124, 2, kRadioButton, 1027}, {147, 3, kRadioButton, 1028},
        {170, 4, kRadioButton, 1029}, {193, 5, kRadioButton, 1030},
    };
    for (const Entry& t : table) addButton(new ToolButton(t.image, t.x, 3, t.kind, t.command));
    auto* start = new TextToolButton(8, 227, 3, "", getStrip(), kPushButton, kStartBase + static_cast<UINT>(mode));
    const char* text = loadText(static_cast<uint16_t>(tModeTexts + mode));
    start->setText(text ? text : "", font);
    addButton(start);
}

MainButtonBar::~MainButtonBar()
{
    // The buttons still exist at this point, but their text is already drawn into bitmaps and
    // needs the font no more.
    DeleteObject(font);
}

HFONT MainButtonBar::createButtonFont()
{
    return createPaneFont(10, true);
}

void MainButtonBar::setMode(int next)
{
    // The lookup uses the old mode's command, so it must come before mode changes. Going from 0 to
    // 2 finds command 264, loads text 36 and leaves the button with command 266.
    auto* start = static_cast<TextToolButton*>(findButton(kStartBase + static_cast<UINT>(mode)));
    mode = next;
    if (!start) return;
    const char* text = loadText(static_cast<uint16_t>(tModeTexts + mode));
    start->setText(text ? text : "", font);
    start->command = kStartBase + static_cast<UINT>(mode);
    repaintButton(start, true);
}

OptionsBar::OptionsBar(zWindow* parent, zSizer* sizer, StatusLine* status)
    : ButtonBar(parent, sizer, nullptr, 0, status)
{
}

int OptionsBar::command(zCommandEvt* e)
{
    // A nonzero second parameter marks a message from a control, while menu and accelerator
    // commands carry zero. Control messages and kEnterInPanel go on to the parent, whose answer is
    // returned; the rest yield 0.
    const bool notification = e->parm2() != 0;
    if ((notification || e->cmd() == kEnterInPanel) && parent())
        return static_cast<int>(parent()->send(WM_COMMAND, e->parm1(), e->parm2()));
    return 0;
}
