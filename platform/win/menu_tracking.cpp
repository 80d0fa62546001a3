// Menu bars and popup menus on the screen, and the modal loop that tracks them with the
// mouse and the keyboard, sending WM_INITMENU, WM_INITMENUPOPUP and WM_MENUSELECT.
#include <cctype>

#include "platform/win/controls/controls.h"
#include "platform/win/draw3d.h"
#include "platform/win/input.h"
#include "platform/win/message_loop.h"
#include "platform/win/window_manager.h"

namespace win {

Menu* menuOf(HMENU menu);

namespace {

// Added on both sides of a bar label, so a text 30 pixels wide takes 46.
constexpr int barPadding = 8;
// The left margin holds the check mark, the right one the submenu arrow.
constexpr int popupLeft = 16;
constexpr int popupRight = 16;

struct Label {
    std::string text;    // without the accelerator part
    std::string accel;   // after a tab
    bool right = false;  // "\b" or MF_HELP: right-aligned on the bar
};

// Splits an item's text into its drawn parts: "&Close\tAlt+F4" gives "&Close" and "Alt+F4". Layout
// and painting both go through here, so what is measured is also what is drawn.
Label label(const MenuItem& it)
{
    Label l;
    l.text = it.text;
    if (!l.text.empty() && l.text[0] == '\b') {
        l.right = true;
        l.text.erase(0, 1);
    }
    if (it.flags & MF_HELP) l.right = true;
    const size_t tab = l.text.find('\t');
    if (tab != std::string::npos) {
        l.accel = l.text.substr(tab + 1);
        l.text.resize(tab);
    }
    return l;
}

// Used for measuring, because DrawText shows a single '&' as an underline without width. "Save &&
// E&xit" becomes "Save & Exit"; an '&' at the very end is kept.
std::string stripped(const std::string& s)
{
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size()) ++i;
        r += s[i];
    }
    return r;
}

// Lower case, to compare with the character charForKey gives without shift. Zero means that no
// letter is marked; the tracker drops keys without a character first, so the two zeros don't meet
// there.
char mnemonic(const std::string& s)
{
    for (size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == '&' && s[i + 1] != '&') return static_cast<char>(std::tolower(static_cast<unsigned char>(s[i + 1])));
    return 0;
}

const fonts::BitmapFace& menuFace()
{
    return systemFace();
}

// Item boxes of a menu bar, in window coordinates.
std::vector<Box> barLayout(const Window& w, HMENU menu)
{
    std::vector<Box> boxes;
    const Menu* m = menuOf(menu);
    if (!m) return boxes;
    const FrameLayout f = frameLayout(w);
    const int left = f.border, right = w.rect.width() - f.border;
    const int top = f.border + f.captionHeight;
    const int rowHeight = GetSystemMetrics(SM_CYMENU);
    int x = left, y = top;
    for (const MenuItem& it : m->items) {
        const Label l = label(it);
        const int width = textWidth(menuFace(), stripped(l.text)) + 2 * barPadding;
        // An item too wide for the row stays where it is when it is the first there; without that
        // test it would leave an empty row behind.
        if ((x + width > right && x > left) || (it.flags & MF_MENUBARBREAK)) {
            x = left;
            y += rowHeight;
        }
        boxes.push_back(Box{x, y, x + width, y + rowHeight});
        x += width;
    }
    // Right-aligned items move to the end of their row.
    for (size_t i = 0; i < boxes.size(); ++i) {
        // The first right-aligned item starts the shift and the later ones in its row move along
        // with it, so the loop ends after one.
        if (!label(m->items[i]).right) continue;
        int shift = right - boxes.back().right;
        for (size_t k = i; k < boxes.size(); ++k)
            if (boxes[k].top == boxes[i].top) boxes[k] = boxes[k].offset(shift, 0);
        break;
    }
    return boxes;
}

int rowsOf(const std::vector<Box>& boxes)
{
    // An empty menu still counts as one row, which keeps the bar's height. Boxes come in row
    // order, so a changed top means a new row.
    int rows = boxes.empty() ? 1 : 0, last = -1;
    for (const Box& b : boxes)
        if (b.top != last) {
            ++rows;
            last = b.top;
        }
    return rows;
}

void drawLabel(HDC hdc, const Box& box, const Label& l, bool disabled, bool selected, int textLeft, int accelRight)
{
    SetBkMode(hdc, TRANSPARENT);
    SelectObject(hdc, GetStockObject(SYSTEM_FONT));
    SetTextColor(hdc, GetSysColor(disabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    RECT r = Box{box.left + textLeft, box.top, box.right, box.bottom}.rect();
    DrawText(hdc, l.text.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    if (!l.accel.empty()) {
        RECT a = Box{box.left, box.top, box.right - accelRight, box.bottom}.rect();
        // DT_NOPREFIX makes an '&' in the shortcut text appear as itself.
        DrawText(hdc, l.accel.c_str(), -1, &a, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
    }
}

// Popup layout: item boxes relative to the popup's client area.
struct PopupLayout {
    // Has the same indexes as the menu's items, separators included.
    std::vector<Box> items;
    int width = 0;
    int height = 0;
};

int itemHeight()
{
    return menuFace().height + 2;
}

// Worked out anew from the menu at each use, so painting, hit testing and opening agree as long as
// the items don't change in between.
PopupLayout popupLayout(HMENU menu)
{
    PopupLayout p;
    const Menu* m = menuOf(menu);
    if (!m) return p;
    int textW = 0, accelW = 0;
    for (const MenuItem& it : m->items) {
        const Label l = label(it);
        textW = std::max(textW, textWidth(menuFace(), stripped(l.text)));
        if (!l.accel.empty()) accelW = std::max(accelW, textWidth(menuFace(), l.accel));
    }
    // With the widest text at 60 and the widest shortcut at 40 pixels this gives 16 + 60 + 56 + 16
    // = 148. Without shortcuts their column and its gap disappear.
    p.width = popupLeft + textW + (accelW ? accelW + 16 : 0) + popupRight;
    int y = 0;
    for (const MenuItem& it : m->items) {
        const int h = (it.flags & MF_SEPARATOR) ? 8 : itemHeight();
        p.items.push_back(Box{0, y, p.width, y + h});
        y += h;
    }
    // Keeps a menu without items from getting a window of no height.
    p.height = std::max(y, 2);
    return p;
}

struct PopupData : WindowData {
    HMENU menu = 0;
    // Index into the menu's items; -1 while none is highlighted.
    int selected = -1;
};

void paintPopup(HWND hwnd, HDC hdc)
{
    PopupData* d = controlData<PopupData>(hwnd);
    Dc& dc = *dcOf(hdc);
    const Menu* m = menuOf(d->menu);
    RECT rc;
    GetClientRect(hwnd, &rc);
    // The whole client area is filled here because the window procedure reports background erasing
    // as done without painting.
    fillSys(dc, deviceBox(dc, rc), COLOR_MENU);
    if (!m) return;
    const PopupLayout p = popupLayout(d->menu);
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        // Direct fills need device coordinates, while drawLabel draws through the HDC and takes
        // the box without the offset.
        const Box b = p.items[i].offset(dc.dx(), dc.dy());
        if (it.flags & MF_SEPARATOR) {
            fillSys(dc, Box{b.left, b.top + 3, b.right, b.top + 4}, COLOR_MENUTEXT);
            continue;
        }
        const bool selected = static_cast<int>(i) == d->selected;
        if (selected) fillSys(dc, b, COLOR_HIGHLIGHT);
        const bool disabled = (it.flags & (MF_GRAYED | MF_DISABLED)) != 0;
        drawLabel(hdc, p.items[i], label(it), (it.flags & MF_GRAYED) != 0, selected, popupLeft, popupRight);
        const uint32_t mark = sysPixel(selected ? COLOR_HIGHLIGHTTEXT : disabled ? COLOR_GRAYTEXT : COLOR_MENUTEXT);
        if (it.flags & MF_CHECKED) {
            static const char* rows[7] = {"......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#...."};
            // Centers the seven rows of the mark: in an item 18 pixels high they start 5 pixels
            // down.
            const int y0 = b.top + (b.height() - 7) / 2;
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 7; ++x)
                    if (rows[y][x] == '#') fillBox(dc, Box{b.left + 4 + x, y0 + y, b.left + 5 + x, y0 + y + 1}, mark);
        }
        if (it.flags & MF_POPUP) arrowGlyph(dc, Box{b.right - 12, b.top, b.right - 4, b.bottom}, Arrow::Right, mark);
    }
}

void redrawPopup(HWND hwnd)
{
    // Painted at once instead of being invalidated, since the tracking loop takes raw input and
    // doesn't dispatch messages itself.
    const HDC hdc = GetDC(hwnd);
    paintPopup(hwnd, hdc);
    ReleaseDC(hwnd, hdc);
}

// One tracking session: the bar (if any) and the open popups.
class Tracker {
public:
    Tracker(HWND owner, HMENU bar, bool systemMenu) : owner_(owner), bar_(bar), system_(systemMenu) {}

    // Runs the session to its end and returns the chosen id, or 0. Without a bar the popup opens
    // at the given screen point.
    int run(int item, HMENU popup, POINT at, bool keyboard);

private:
    struct Level {
        HMENU menu;
        HWND window;
    };
    HWND owner_;
    HMENU bar_;
    // Adds MF_SYSMENU to the notifications and makes the choice a WM_SYSCOMMAND instead of a
    // WM_COMMAND.
    bool system_;
    int barItem_ = -1;
    // Outermost popup first; the last one takes the keyboard. Each level owns its window, which
    // closeFrom destroys.
    std::vector<Level> levels_;
    // Zero means nothing chosen, so an item whose id is 0 ends the session without a command.
    UINT chosen_ = 0;
    bool done_ = false;
    // Set while the press that started the session is still held. It keeps a press on the
    // highlighted bar item from closing the popup until a release has been seen.
    bool pressOnBarItem_ = false;

    // Tells the owner what is highlighted through WM_MENUSELECT. A popup item is named by its menu
    // handle, any other by its command id, and MF_POPUP in the flags tells the two apart.
    void select(HMENU menu, int index)
    {
        const Menu* m = menuOf(menu);
        if (!m) return;
        if (index < 0 || index >= static_cast<int>(m->items.size())) return;
        const MenuItem& it = m->items[static_cast<size_t>(index)];
        const UINT flags = (it.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR | MF_HELP)) | MF_HILITE |
                           (system_ ? MF_SYSMENU : 0);
        const WPARAM id = (it.flags & MF_POPUP) ? it.popup : static_cast<WPARAM>(it.id);
        SendMessage(owner_, WM_MENUSELECT, id, MAKELPARAM(static_cast<uint16_t>(flags), menu));
    }

    void setBarItem(int i)
    {
        barItem_ = i;
        drawBar();
        if (i >= 0) select(bar_, i);
    }

    void drawBar()
    {
        if (!bar_) return;
        drawMenuBarState(owner_, barItem_);
    }

    void closeFrom(size_t level)
    {
        // The innermost popup goes first, and its window is destroyed before the entry.
        // closeFrom(1) leaves the outermost popup, closeFrom(0) none.
        while (levels_.size() > level) {
            DestroyWindow(levels_.back().window);
            levels_.pop_back();
        }
    }

    void open(HMENU menu, POINT at, int index, bool selectFirst)
    {
        if (!menuOf(menu)) return;
        // Sent before the layout is computed, because the owner may add, gray or rename items in
        // its handler.
        SendMessage(owner_, WM_INITMENUPOPUP, menu, MAKELPARAM(static_cast<uint16_t>(std::max(index, 0)), system_ ? 1 : 0));
        const PopupLayout p = popupLayout(menu);
        int x = at.x, y = at.y;
        // One pixel of border on each side around the client area that popupLayout measures.
        const int w = p.width + 2, h = p.height + 2;
        const System& s = system();
        // Moved back onto the screen: on a screen 640 wide, a popup 100 wide asked for at 600
        // opens at 540. One larger than the screen starts at 0.
        if (x + w > s.screen.width) x = std::max(0, s.screen.width - w);
        if (y + h > s.screen.height) y = std::max(0, s.screen.height - h);
        const HWND win = CreateWindowEx(WS_EX_TOPMOST, "#32768", "", WS_POPUP | WS_BORDER, x, y, w, h, 0, 0, 0, nullptr);
        // Must be set before the window is shown, because UpdateWindow paints from it.
        controlData<PopupData>(win)->menu = menu;
        levels_.push_back({menu, win});
        // Shown without activation, so the owner keeps its active title bar and the focus.
        ShowWindow(win, SW_SHOWNA);
        UpdateWindow(win);
        if (selectFirst) move(1);
    }

    void openBarPopup(bool selectFirst)
    {
        // Closed before the checks, so moving to a bar item that has no popup, or a gray one,
        // leaves nothing open.
        closeFrom(0);
        const Menu* m = menuOf(bar_);
        if (!m || barItem_ < 0) return;
        const MenuItem& it = m->items[static_cast<size_t>(barItem_)];
        if (!(it.flags & MF_POPUP) || (it.flags & (MF_GRAYED | MF_DISABLED))) return;
        Window* w = windowOf(owner_);
        // The layout is in window coordinates; adding the window's screen position puts the popup
        // right under its bar item.
        const Box b = barLayout(*w, bar_)[static_cast<size_t>(barItem_)].offset(windowScreenBox(*w).left, windowScreenBox(*w).top);
        open(it.popup, POINT{static_cast<int16_t>(b.left), static_cast<int16_t>(b.bottom)}, barItem_, selectFirst);
    }

    PopupData* top() { return levels_.empty() ? nullptr : controlData<PopupData>(levels_.back().window); }

    void setSelected(size_t level, int index)
    {
        PopupData* d = controlData<PopupData>(levels_[level].window);
        // Without this test, moving the mouse within one item would repaint the popup and notify
        // the owner again each time.
        if (d->selected == index) return;
        d->selected = index;
        redrawPopup(levels_[level].window);
        if (index >= 0) select(levels_[level].menu, index);
    }

    void move(int delta)
    {
        PopupData* d = top();
        if (!d) return;
        const Menu* m = menuOf(d->menu);
        const int n = static_cast<int>(m->items.size());
        if (n == 0) return;
        int i = d->selected;
        for (int k = 0; k < n; ++k) {
            // Wraps at both ends. With five items and no selection, down gives (-1 + 1 + 5) % 5 =
            // 0 and up gives (0 - 1 + 5) % 5 = 4. Separators are stepped over, and the loop bound
            // stops a menu made of nothing else.
            i = ((i < 0 ? (delta > 0 ? -1 : 0) : i) + delta + n) % n;
            if (!(m->items[static_cast<size_t>(i)].flags & MF_SEPARATOR)) break;
        }
        setSelected(levels_.size() - 1, i);
    }

    // The common end of click, Enter and mnemonic. A grayed, disabled or separator item is ignored
    // and the menu stays open; a popup item opens its submenu; any other item ends the session.
    void choose(size_t level, int index)
    {
        const Menu* m = menuOf(levels_[level].menu);
        const MenuItem& it = m->items[static_cast<size_t>(index)];
        if (it.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)) return;
        if (it.flags & MF_POPUP) {
            closeFrom(level + 1);
            const Box b = popupLayout(levels_[level].menu).items[static_cast<size_t>(index)];
            const Box pw = clientScreenBox(*windowOf(levels_[level].window));
            // The submenu overlaps its parent by four pixels on the right and starts level with
            // the item that opened it.
            open(it.popup, POINT{static_cast<int16_t>(pw.left + b.right - 4), static_cast<int16_t>(pw.top + b.top)}, index, true);
            return;
        }
        chosen_ = it.id;
        done_ = true;
    }

    // The popup level and item under a screen point; level -1 when none.
    std::pair<int, int> popupAt(POINT p)
    {
        // Innermost first, because a submenu covers part of its parent and must win there.
        for (int l = static_cast<int>(levels_.size()) - 1; l >= 0; --l) {
            Window* w = windowOf(levels_[static_cast<size_t>(l)].window);
            const Box c = clientScreenBox(*w);
            if (!windowScreenBox(*w).contains(p.x, p.y)) continue;
            const PopupLayout lay = popupLayout(levels_[static_cast<size_t>(l)].menu);
            for (size_t i = 0; i < lay.items.size(); ++i)
                if (lay.items[i].offset(c.left, c.top).contains(p.x, p.y)) return {l, static_cast<int>(i)};
            // Inside the window but on no item, as on the border. Reporting the level keeps the
            // caller from taking it for a point outside.
            return {l, -1};
        }
        return {-1, -1};
    }

    int barAt(POINT p)
    {
        if (!bar_) return -1;
        return menuBarItemAt(owner_, p);
    }

    // Popups come before the bar, which is asked only when no popup lies under the pointer.
    // Pressing opens or dismisses; choosing happens on release, which serves both click and click,
    // and press, drag and release.
    void mouse(const InputEvent& e)
    {
        const auto [level, index] = popupAt(e.pt);
        const int bar = level < 0 ? barAt(e.pt) : -1;
        if (e.type == InputEvent::MouseMove) {
            if (level >= 0 && index >= 0) {
                // Submenus deeper than the level under the pointer close before the highlight
                // moves, so that those left open match the pointer.
                closeFrom(static_cast<size_t>(level) + 1);
                setSelected(static_cast<size_t>(level), index);
                const Menu* m = menuOf(levels_[static_cast<size_t>(level)].menu);
                if (m->items[static_cast<size_t>(index)].flags & MF_POPUP) choose(static_cast<size_t>(level), index);
            } else if (bar >= 0 && bar != barItem_ && (!levels_.empty() || (system().keys[VK_LBUTTON] & 0x80))) {
                setBarItem(bar);
                openBarPopup(false);
            }
            return;
        }
        if (e.type == InputEvent::ButtonDown) {
            if (level >= 0) return;
            if (bar >= 0) {
                // A second click on the item whose popup is open closes the menu, provided the
                // first press has been released.
                if (bar == barItem_ && !levels_.empty() && !pressOnBarItem_) {
                    done_ = true;
                    return;
                }
                setBarItem(bar);
                openBarPopup(false);
                pressOnBarItem_ = false;
                return;
            }
            // A press outside ends the session with nothing chosen. The event has already been
            // taken from the queue, so the window below doesn't receive it.
            done_ = true;
            return;
        }
        if (e.type == InputEvent::ButtonUp) {
            // A release anywhere else leaves the menu open, which lets a plain click on the bar
            // keep its popup.
            if (level >= 0 && index >= 0) choose(static_cast<size_t>(level), index);
            pressOnBarItem_ = false;
        }
    }

    void key(uint16_t vk)
    {
        const Menu* barMenu = menuOf(bar_);
        const int barCount = barMenu ? static_cast<int>(barMenu->items.size()) : 0;
        switch (vk) {
        case VK_ESCAPE:
            // Escape goes back one step at a time. With a bar, closing the last popup keeps the
            // bar item highlighted and a further Escape ends the session; without a bar, closing
            // the last popup ends it.
            if (levels_.size() > 1 || (!bar_ && !levels_.empty())) {
                closeFrom(levels_.size() - 1);
                if (levels_.empty()) done_ = true;
            } else if (!levels_.empty()) {
                closeFrom(0);
                if (barItem_ >= 0) select(bar_, barItem_);
            } else {
                done_ = true;
            }
            return;
        case VK_MENU: case VK_F10: done_ = true; return;
        case VK_LEFT: case VK_RIGHT:
            if (vk == VK_RIGHT && top()) {
                PopupData* d = top();
                const Menu* m = menuOf(d->menu);
                if (d->selected >= 0 && (m->items[static_cast<size_t>(d->selected)].flags & MF_POPUP)) {
                    choose(levels_.size() - 1, d->selected);
                    return;
                }
            }
            // Left first goes back out of a submenu; from the outermost popup it moves along the
            // bar.
            if (vk == VK_LEFT && levels_.size() > 1) {
                closeFrom(levels_.size() - 1);
                return;
            }
            if (barCount > 0) {
                const bool wasOpen = !levels_.empty();
                // Adding barCount before the modulo keeps the left step from going negative: with
                // four items, left from 0 gives 3. An open popup is replaced by the neighbor's.
                setBarItem(((barItem_ < 0 ? 0 : barItem_) + (vk == VK_RIGHT ? 1 : -1) + barCount) % barCount);
                if (wasOpen) openBarPopup(true);
            }
            return;
        case VK_UP: case VK_DOWN:
            if (levels_.empty() && bar_) {
                openBarPopup(true);
                return;
            }
            move(vk == VK_UP ? -1 : 1);
            return;
        case VK_RETURN:
            if (levels_.empty() && bar_) {
                openBarPopup(true);
                return;
            }
            if (PopupData* d = top(); d && d->selected >= 0) choose(levels_.size() - 1, d->selected);
            return;
        default: break;
        }
        // Other keys are mnemonics, compared without shift. While a popup is open its items alone
        // are searched; the bar's letters count when none is open.
        const char ch = charForKey(vk, false);
        if (!ch) return;
        if (PopupData* d = top()) {
            const Menu* m = menuOf(d->menu);
            for (size_t i = 0; i < m->items.size(); ++i)
                if (mnemonic(m->items[i].text) == ch) {
                    setSelected(levels_.size() - 1, static_cast<int>(i));
                    choose(levels_.size() - 1, static_cast<int>(i));
                    return;
                }
            return;
        }
        for (int i = 0; i < barCount; ++i)
            if (mnemonic(barMenu->items[static_cast<size_t>(i)].text) == ch) {
                setBarItem(i);
                openBarPopup(true);
                return;
            }
    }
};

int Tracker::run(int item, HMENU popup, POINT at, bool keyboard)
{
    System& s = system();
    // Kept and put back at the end, so a session started while another runs leaves the outer one's
    // owner in place.
    const HWND previousOwner = s.menuOwner;
    s.menuOwner = owner_;
    const HWND capture = s.capture;
    s.capture = 0;
    // Sent before anything is measured or opened, so that the owner can bring the menu up to date.
    SendMessage(owner_, WM_INITMENU, bar_ ? bar_ : popup, 0);
    if (bar_) {
        setBarItem(item);
        if (!keyboard) {
            pressOnBarItem_ = true;
            openBarPopup(false);
        } else if (item >= 0 && menuOf(bar_)) {
            const MenuItem& it = menuOf(bar_)->items[static_cast<size_t>(item)];
            if (it.flags & MF_POPUP) openBarPopup(true);
        }
    } else {
        open(popup, at, 0, keyboard);
    }
    while (!done_ && IsWindow(owner_)) {
        // False ends the session through the same cleanup as a normal end, with nothing chosen.
        if (!waitForRawInput()) break;
        const InputEvent e = s.rawInput.front();
        s.rawInput.pop_front();
        if (e.type == InputEvent::KeyDown || e.type == InputEvent::KeyUp) {
            const bool down = e.type == InputEvent::KeyDown;
            // The events are taken raw here, so the key table must be kept up by hand; GetKeyState
            // would otherwise lag behind after the menu closes.
            if (down) s.keys[e.vk & 0xFF] |= 0x80;
            else s.keys[e.vk & 0xFF] &= 0x7F;
            // Shift and Ctrl are recorded but don't act on the menu. Alt is passed on, since it
            // closes it.
            if (down && e.vk != VK_SHIFT && e.vk != VK_CONTROL) key(e.vk);
            continue;
        }
        s.cursor = e.pt;
        const uint16_t vk = e.button == 0 ? VK_LBUTTON : e.button == 1 ? VK_RBUTTON : VK_MBUTTON;
        if (e.type == InputEvent::ButtonDown) s.keys[vk] |= 0x80;
        if (e.type == InputEvent::ButtonUp) s.keys[vk] &= 0x7F;
        mouse(e);
    }
    closeFrom(0);
    barItem_ = -1;
    if (IsWindow(owner_)) {
        drawBar();
        // The flags 0xFFFF with a zero menu tell the owner that the menu has closed, which is when
        // programs clear their status line.
        SendMessage(owner_, WM_MENUSELECT, 0, MAKELPARAM(0xFFFF, 0));
    }
    s.menuOwner = previousOwner;
    // The window that had the capture may have been destroyed by a handler during tracking.
    if (IsWindow(capture)) s.capture = capture;
    // Posted, not sent, so the command runs from the owner's message loop after the popups are
    // gone and the earlier state is back.
    if (chosen_ && IsWindow(owner_)) PostMessage(owner_, system_ ? WM_SYSCOMMAND : WM_COMMAND, static_cast<WPARAM>(chosen_), 0);
    return static_cast<int>(chosen_);
}

}  // namespace

void drawMenuBarState(HWND hwnd, int hilite)
{
    Window* w = windowOf(hwnd);
    if (!w || !w->menu || (w->style & WS_CHILD) || !reallyVisible(*w)) return;
    const Menu* m = menuOf(w->menu);
    if (!m) return;
    const HDC hdc = GetWindowDC(hwnd);
    Dc& dc = *dcOf(hdc);
    const FrameLayout f = frameLayout(*w);
    // In window coordinates, as the bar lies outside the client area; hence the window DC.
    const Box band = Box{f.border, f.border + f.captionHeight, w->rect.width() - f.border, f.border + f.captionHeight + f.menuHeight};
    fillSys(dc, Box{band.left, band.top, band.right, band.bottom - 1}.offset(dc.dx(), dc.dy()), COLOR_MENU);
    fillSys(dc, Box{band.left, band.bottom - 1, band.right, band.bottom}.offset(dc.dx(), dc.dy()), COLOR_WINDOWFRAME);
    const std::vector<Box> boxes = barLayout(*w, w->menu);
    for (size_t i = 0; i < boxes.size(); ++i) {
        const MenuItem& it = m->items[i];
        // The tracker's highlight comes in as an index, HiliteMenuItem's as a flag on the item;
        // either is enough.
        const bool selected = static_cast<int>(i) == hilite || (it.flags & MF_HILITE);
        if (selected) fillSys(dc, boxes[i].offset(dc.dx(), dc.dy()), COLOR_HIGHLIGHT);
        drawLabel(hdc, boxes[i], label(it), (it.flags & MF_GRAYED) != 0, selected, barPadding, 0);
    }
    ReleaseDC(hwnd, hdc);
}

int menuBarHeight(HMENU menu, int width)
{
    Window probe;
    probe.rect = Box{0, 0, width, 100};
    // The temporary window lends barLayout a width to wrap at. The extra pixel is the line under
    // the bar: two rows at 18 pixels give 37.
    return rowsOf(barLayout(probe, menu)) * GetSystemMetrics(SM_CYMENU) + 1;
}

void drawMenuBar(HWND hwnd)
{
    drawMenuBarState(hwnd, -1);
}

// Takes a screen point and gives the item's index, or -1 between items, outside the bar or without
// a menu.
int menuBarItemAt(HWND hwnd, POINT p)
{
    Window* w = windowOf(hwnd);
    if (!w || !w->menu) return -1;
    const Box wb = windowScreenBox(*w);
    const std::vector<Box> boxes = barLayout(*w, w->menu);
    for (size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i].offset(wb.left, wb.top).contains(p.x, p.y)) return static_cast<int>(i);
    return -1;
}

int menuBarMnemonic(HWND hwnd, char ch)
{
    Window* w = windowOf(hwnd);
    const Menu* m = w ? menuOf(w->menu) : nullptr;
    if (!m) return -1;
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (size_t i = 0; i < m->items.size(); ++i)
        if (mnemonic(m->items[i].text) == lower) return static_cast<int>(i);
    return -1;
}

void trackMenuBar(HWND hwnd, int item, bool byKeyboard)
{
    Window* w = windowOf(hwnd);
    if (!w || !w->menu || (w->style & WS_CHILD)) return;
    // A mouse press must hit an item, while the keyboard may enter the bar with none highlighted.
    if (item < 0 && !byKeyboard) return;
    Tracker(hwnd, w->menu, false).run(item, 0, POINT{}, byKeyboard);
}

void trackSystemMenu(HWND hwnd)
{
    Window* w = windowOf(hwnd);
    if (!w || !(w->style & WS_SYSMENU)) return;
    const HMENU menu = GetSystemMenu(hwnd, FALSE);
    const bool iconic = (w->style & WS_MINIMIZE) != 0, zoomed = (w->style & WS_MAXIMIZE) != 0;
    // The states are set from the window's style at each opening, not when it changes. For a
    // maximized window Restore is enabled while Move, Size and Maximize are gray.
    EnableMenuItem(menu, SC_RESTORE, (iconic || zoomed) ? MF_ENABLED : MF_GRAYED);
    EnableMenuItem(menu, SC_MOVE, zoomed ? MF_GRAYED : MF_ENABLED);
    EnableMenuItem(menu, SC_SIZE, (hasThickFrame(*w) && !iconic && !zoomed) ? MF_ENABLED : MF_GRAYED);
    EnableMenuItem(menu, SC_MINIMIZE, ((w->style & WS_MINIMIZEBOX) && !iconic) ? MF_ENABLED : MF_GRAYED);
    EnableMenuItem(menu, SC_MAXIMIZE, ((w->style & WS_MAXIMIZEBOX) && !zoomed) ? MF_ENABLED : MF_GRAYED);
    const Box wb = windowScreenBox(*w);
    const FrameLayout f = frameLayout(*w);
    const POINT at{static_cast<int16_t>(wb.left + f.border), static_cast<int16_t>(wb.top + f.border + f.captionHeight)};
    // Without a bar the session ends when its one popup closes, and left and right don't lead to
    // other menus.
    Tracker(hwnd, 0, true).run(-1, menu, at, false);
}

LRESULT menuWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND: return 1;
    // Clicking in a popup must not take the activation away from the owner.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        const HDC hdc = BeginPaint(hwnd, &ps);
        paintPopup(hwnd, hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace win

using namespace win;

// Returns after tracking has ended. TRUE says that the menu was shown, even when nothing was
// chosen; the choice itself arrives as a posted WM_COMMAND. The unnamed arguments have no effect.
BOOL TrackPopupMenu(HMENU menu, UINT, int x, int y, int, HWND owner, const RECT*)
{
    if (!menuOf(menu) || !IsWindow(owner)) return FALSE;
    Tracker(owner, 0, false).run(-1, menu, POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)}, false);
    return TRUE;
}
