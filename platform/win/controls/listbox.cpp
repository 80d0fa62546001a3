// The "ListBox" class (and the list of combo boxes): strings or owner-drawn items of
// fixed or variable height, item data, sorting, single, multiple and extended
// selection, multiple columns, horizontal extent, scrolling and the caret.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "platform/win/controls/controls.h"
#include "platform/win/controls/listbox_data.h"
#include "platform/win/draw3d.h"
#include "platform/win/window_manager.h"

namespace win {

namespace {

// Runs a list box as a window procedure over a vector of items, with helpers for layout, painting,
// selection and notification. The procedure bundles the window and its list state into this
// context for the message at hand, and the helpers work on that shared state. Geometry is computed
// from the index of the first shown item, so scrolling means changing that index and repainting.
// Mouse and key input goes through userSelect, which tells the owner of a new selection; selection
// messages sent by the program change the state silently. Scroll bars are brought up to date at
// the end of painting, not where items change.
struct Ctx {
    HWND hwnd;
    Window* w;
    ListData* d;
};

bool ownerDraw(const Window& w) { return (w.style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
bool variable(const Window& w) { return (w.style & LBS_OWNERDRAWVARIABLE) != 0; }
// An owner-drawn list without LBS_HASSTRINGS keeps only a 32-bit value per item, so text lookups,
// sorting and LB_GETTEXT have to branch on this.
bool hasStrings(const Window& w) { return !ownerDraw(w) || (w.style & LBS_HASSTRINGS); }
bool multiSel(const Window& w) { return (w.style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
bool multiColumn(const Window& w) { return (w.style & LBS_MULTICOLUMN) != 0; }

// Where owner-draw messages and notifications go: the parent, or for a combo box's list
// the combo box's parent in its name.
HWND ownerOf(const Ctx& c)
{
    if (c.d->combo) return GetParent(c.d->combo);
    // A child list reports to its parent window; a popup one has no such parent role and reports
    // to its owner.
    return (c.w->style & WS_CHILD) ? c.w->parent : c.w->owner;
}

// The owner knows a combo box by the combo's own identifier, so owner-draw structures carry that
// one rather than the inner list's.
UINT ctlId(const Ctx& c)
{
    if (c.d->combo) return static_cast<UINT>(GetDlgCtrlID(c.d->combo));
    return static_cast<UINT>(c.w->id);
}

const fonts::BitmapFace& faceFor(HWND hwnd)
{
    // Falls back to the system face when no font is set or the font has no face, so callers can
    // use the metrics without a null check.
    const Font* f = system().get<Font>(controlFont(hwnd), Kind::Font);
    return f && f->face ? *f->face : systemFace();
}

int clientHeight(const Ctx& c) { return c.w->client.height(); }
int clientWidth(const Ctx& c) { return c.w->client.width(); }

int rows(const Ctx& c)
{
    // Counts whole rows only: a client height of 100 with 16-pixel items gives 6. The result is at
    // least 1 because callers divide by it, and the inner max guards against a zero item height.
    return std::max(1, clientHeight(c) / std::max(1, c.d->itemHeight));
}

// The index must be valid when heights vary, since it goes straight into the vector.
int heightOf(const Ctx& c, int i)
{
    return variable(*c.w) ? c.d->items[static_cast<size_t>(i)].height : c.d->itemHeight;
}

// Gives the item's place in client coordinates relative to the first shown item. Items before that
// one get positions above or left of the client area rather than an error.
Box itemBox(const Ctx& c, int i)
{
    if (multiColumn(*c.w)) {
        const int r = rows(c);
        const int rel = i - c.d->top;
        // Rounds toward minus infinity, which plain integer division would not do for items before
        // the top. With 4 rows, top 8 and item 6, rel is -2, the column is -1 and the row is 2, so
        // the item sits in the column just left of the view.
        const int col = rel >= 0 ? rel / r : -((-rel + r - 1) / r);
        const int row = rel - col * r;
        const int x = col * c.d->columnWidth;
        return Box{x, row * c.d->itemHeight, x + c.d->columnWidth, (row + 1) * c.d->itemHeight};
    }
    // Heights may differ from item to item, so the offset is summed between the top item and this
    // one, downward or upward.
    int y = 0;
    if (i >= c.d->top)
        for (int k = c.d->top; k < i; ++k) y += heightOf(c, k);
    else
        for (int k = i; k < c.d->top; ++k) y -= heightOf(c, k);
    // The box is as wide as the larger of the client area and the horizontal extent, so the
    // highlight still covers the row once the list is scrolled sideways.
    const int width = std::max(clientWidth(c), c.d->hExtent);
    return Box{-c.d->hScroll, y, width - c.d->hScroll, y + heightOf(c, i)};
}

// Inverse of itemBox for points in the client area. Returns -1 for the empty space behind the last
// item, which callers take as no hit.
int itemAt(const Ctx& c, int x, int y)
{
    const int n = static_cast<int>(c.d->items.size());
    if (multiColumn(*c.w)) {
        // Items run down a column before the next one starts. With top 0, 4 rows, 16-pixel items
        // and 50-pixel columns, the point (60, 20) gives 1 * 4 + 1, item 5.
        const int i = c.d->top + (x / std::max(1, c.d->columnWidth)) * rows(c) + y / std::max(1, c.d->itemHeight);
        return i < n ? i : -1;
    }
    int top = 0;
    for (int i = c.d->top; i < n; ++i) {
        const int h = heightOf(c, i);
        if (y >= top && y < top + h) return i;
        top += h;
    }
    return -1;
}

// Counts the items that fit completely from the current top on, so the answer can change as top
// moves through items of different height. It is at least 1, even if the first item is taller than
// the client area.
int visibleCount(const Ctx& c)
{
    if (multiColumn(*c.w)) return rows(c) * std::max(1, clientWidth(c) / std::max(1, c.d->columnWidth));
    int h = 0, k = 0;
    for (int i = c.d->top; i < static_cast<int>(c.d->items.size()); ++i) {
        h += heightOf(c, i);
        // An item cut off at the bottom is not counted: with 16-pixel items in 50 pixels, three
        // fit in 48 and the fourth would end at 64.
        if (h > clientHeight(c)) break;
        ++k;
    }
    return std::max(1, k);
}

void updateScroll(const Ctx& c)
{
    if (!(c.w->style & (WS_VSCROLL | WS_HSCROLL))) return;
    const int n = static_cast<int>(c.d->items.size());
    if (multiColumn(*c.w)) {
        // In a multi-column list the bar counts columns, not items, so the column total is rounded
        // up: 10 items in rows of 4 need 3 columns.
        const int cols = (n + rows(c) - 1) / rows(c);
        const int shown = std::max(1, clientWidth(c) / std::max(1, c.d->columnWidth));
        SetScrollRange(c.hwnd, SB_HORZ, 0, std::max(0, cols - shown), FALSE);
        SetScrollPos(c.hwnd, SB_HORZ, c.d->top / rows(c), TRUE);
        return;
    }
    if (c.w->style & WS_VSCROLL) {
        // The range ends at the top index that still leaves a full page in view; when everything
        // fits, it collapses to 0.
        SetScrollRange(c.hwnd, SB_VERT, 0, std::max(0, n - rows(c)), FALSE);
        SetScrollPos(c.hwnd, SB_VERT, c.d->top, TRUE);
    }
    if (c.w->style & WS_HSCROLL) {
        SetScrollRange(c.hwnd, SB_HORZ, 0, std::max(0, c.d->hExtent - clientWidth(c)), FALSE);
        SetScrollPos(c.hwnd, SB_HORZ, c.d->hScroll, TRUE);
    }
}

void drawItem(const Ctx& c, HDC hdc, int i, UINT action)
{
    const Box b = itemBox(c, i);
    const Item& it = c.d->items[static_cast<size_t>(i)];
    // Single selection lives in one index and multiple selection in a flag on each item, so only
    // the one that belongs to the style is read.
    const bool selected = multiSel(*c.w) ? it.selected : i == c.d->cur;
    const bool focus = c.d->focused && i == c.d->caret;
    if (ownerDraw(*c.w)) {
        // For a combo box's list the structure names the combo as type, identifier and window,
        // because the owner has no dealings with the inner list.
        DRAWITEMSTRUCT dis{static_cast<UINT>(c.d->combo ? ODT_COMBOBOX : ODT_LISTBOX), ctlId(c), static_cast<UINT>(i), action,
                           static_cast<UINT>((selected ? ODS_SELECTED : 0) | (focus ? ODS_FOCUS : 0) |
                                             ((c.w->style & WS_DISABLED) ? ODS_DISABLED : 0)),
                           c.d->combo ? c.d->combo : c.hwnd, hdc, b.rect(), it.data};
        // The owner does all the drawing, including selection and focus; nothing is drawn over its
        // work afterwards.
        SendMessage(ownerOf(c), WM_DRAWITEM, static_cast<WPARAM>(dis.CtlID), reinterpret_cast<LPARAM>(&dis));
        return;
    }
    RECT r = b.rect();
    if (selected) {
        // FillRect accepts a system colour index plus one in place of a brush; the added one keeps
        // index 0 distinct from a null brush.
        FillRect(hdc, &r, COLOR_HIGHLIGHT + 1);
        SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
        SetTextColor(hdc, GetSysColor((c.w->style & WS_DISABLED) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
    }
    SetBkMode(hdc, TRANSPARENT);
    RECT tr = Box{b.left + 2, b.top, b.right, b.bottom}.rect();
    if (c.w->style & LBS_USETABSTOPS)
        TabbedTextOut(hdc, tr.left, tr.top, it.text.c_str(), static_cast<int>(it.text.size()), 0, nullptr, tr.left);
    else
        DrawText(hdc, it.text.c_str(), -1, &tr, DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
    // Drawn last, as the background fill and text would otherwise cover the focus frame.
    if (focus) DrawFocusRect(hdc, &r);
}

// Fills the whole client area before drawing the items, which is why WM_ERASEBKGND can claim the
// background is already done.
void paint(const Ctx& c, HDC hdc)
{
    // The font goes in before the owner is asked for colours and before any item is drawn, so both
    // see the control's font in the device context.
    SelectObject(hdc, controlFont(c.hwnd));
    const HWND owner = ownerOf(c);
    HBRUSH brush = 0;
    if (owner)
        brush = static_cast<HBRUSH>(SendMessage(owner, WM_CTLCOLOR, hdc, MAKELPARAM(c.d->combo ? c.d->combo : c.hwnd, CTLCOLOR_LISTBOX)));
    // An owner that returns no brush, or a list without an owner, gets the standard window
    // background.
    if (!brush) brush = system().colorBrushes[COLOR_WINDOW];
    RECT rc = Box{0, 0, clientWidth(c), clientHeight(c)}.rect();
    FillRect(hdc, &rc, brush);
    const int n = static_cast<int>(c.d->items.size());
    for (int i = c.d->top; i < n; ++i) {
        const Box b = itemBox(c, i);
        // Items are laid out in order, so the first one beyond the right or bottom edge ends the
        // loop. One that is partly visible is still drawn.
        if (multiColumn(*c.w) ? b.left >= clientWidth(c) : b.top >= clientHeight(c)) break;
        drawItem(c, hdc, i, ODA_DRAWENTIRE);
    }
    // With no item to carry the focus frame, an empty list shows it where the first item would be.
    if (c.d->focused && n == 0 && !ownerDraw(*c.w)) {
        RECT f = Box{0, 0, clientWidth(c), c.d->itemHeight}.rect();
        DrawFocusRect(hdc, &f);
    }
    updateScroll(c);
}

void refresh(const Ctx& c)
{
    // With redraw switched off, a program can add many items without a repaint for each;
    // WM_SETREDRAW repaints once when it is switched on again.
    if (!c.w->redraw || !IsWindowVisible(c.hwnd)) return;
    InvalidateRect(c.hwnd, nullptr, TRUE);
    // Paints at once instead of waiting for the message loop, so the change is on screen before
    // the helper returns.
    UpdateWindow(c.hwnd);
}

void notify(const Ctx& c, UINT code)
{
    // Focus changes are reported even without LBS_NOTIFY, and a combo box hears about everything
    // its list does; other codes need the style.
    if (!(c.w->style & LBS_NOTIFY) && !c.d->combo && code != LBN_SETFOCUS && code != LBN_KILLFOCUS) return;
    if (c.d->combo) {
        SendMessage(c.d->combo, WM_COMMAND, static_cast<WPARAM>(c.w->id), MAKELPARAM(c.hwnd, static_cast<uint16_t>(code)));
        return;
    }
    notifyParent(c.hwnd, code);
}

// Moves the top index by the least needed to show the item. It only changes state; the caller has
// to refresh.
void ensureVisible(const Ctx& c, int i)
{
    const int n = static_cast<int>(c.d->items.size());
    if (i < 0 || i >= n) return;
    if (multiColumn(*c.w)) {
        const int r = rows(c), shown = std::max(1, clientWidth(c) / std::max(1, c.d->columnWidth));
        if (i < c.d->top) c.d->top = i / r * r;
        else if (i >= c.d->top + shown * r) c.d->top = (i / r - shown + 1) * r;
        return;
    }
    // Going down, top advances one item at a time, because the number that fits must be counted
    // again for each new top. It stops at the item itself if that is taller than the view.
    if (i < c.d->top) c.d->top = i;
    while (i >= c.d->top + visibleCount(c) && c.d->top < i) ++c.d->top;
}

// Text is compared without regard to case. Items without strings can only be ordered by the owner,
// who gets both data values and is told -1 as the index of an item not yet in the list.
int compare(const Ctx& c, const Item& a, const Item& b, int ia, int ib)
{
    if (hasStrings(*c.w)) return strcasecmp(a.text.c_str(), b.text.c_str());
    COMPAREITEMSTRUCT cis{static_cast<UINT>(c.d->combo ? ODT_COMBOBOX : ODT_LISTBOX), ctlId(c), c.d->combo ? c.d->combo : c.hwnd,
                          static_cast<UINT>(ia), a.data, static_cast<UINT>(ib), b.data};
    // The answer is read as a signed 16-bit number, so a reply of 0xFFFF counts as -1, that is,
    // less than.
    return static_cast<int>(static_cast<int16_t>(SendMessage(ownerOf(c), WM_COMPAREITEM, static_cast<WPARAM>(cis.CtlID), reinterpret_cast<LPARAM>(&cis))));
}

// Adds one item and returns its index. A sorted insert ignores the given index and works only if
// the existing items are already in order.
int insert(const Ctx& c, int index, LPARAM lParam, bool sorted)
{
    // Messages carry item indices as signed 16-bit values, so an item past 0x7FFE could not be
    // addressed.
    if (c.d->items.size() >= 0x7FFF) return LB_ERRSPACE;
    Item it;
    if (hasStrings(*c.w)) it.text = lParam ? reinterpret_cast<const char*>(lParam) : "";
    else it.data = static_cast<DWORD>(lParam);
    const int n = static_cast<int>(c.d->items.size());
    if (sorted) {
        index = n;
        // Binary search, as the comparisons an owner answers must stay few.
        int lo = 0, hi = n;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            // An equal item sends the search to the right, so duplicates keep their order of
            // arrival. Adding "b" to a, b, c tests index 1, then 2, and lands at 2, behind the
            // existing "b".
            if (compare(c, it, c.d->items[static_cast<size_t>(mid)], -1, mid) < 0) hi = mid;
            else lo = mid + 1;
        }
        index = lo;
    } else if (index < 0 || index > n) {
        if (index != -1 && index > n) return LB_ERR;
        // A negative index means append, which is how LB_ADDSTRING adds to an unsorted list.
        index = n;
    }
    it.height = c.d->itemHeight;
    if (variable(*c.w)) {
        // With variable heights the owner is asked once per item, at insertion. The structure
        // starts with the list's default height, which stands if the owner leaves it alone.
        MEASUREITEMSTRUCT mis{static_cast<UINT>(c.d->combo ? ODT_COMBOBOX : ODT_LISTBOX), ctlId(c), static_cast<UINT>(index), 0,
                              static_cast<UINT>(c.d->itemHeight), hasStrings(*c.w) ? 0 : it.data};
        SendMessage(ownerOf(c), WM_MEASUREITEM, static_cast<WPARAM>(mis.CtlID), reinterpret_cast<LPARAM>(&mis));
        // A height of zero would make an item that no click could ever hit.
        it.height = std::max<int>(1, mis.itemHeight);
    }
    c.d->items.insert(c.d->items.begin() + index, it);
    // Keeps the selection on the same item: inserting at 2 while 2 is selected moves it to 3.
    // Without a selection the value is -1, below any index, and stays so.
    if (c.d->cur >= index) ++c.d->cur;
    if (c.d->caret > index && c.d->caret < static_cast<int>(c.d->items.size())) ++c.d->caret;
    refresh(c);
    return index;
}

// Passing -1 clears the selection but leaves caret and anchor where they were, so the scroll
// position does not jump either. The caller refreshes, and no notification is sent.
void setCur(const Ctx& c, int i)
{
    c.d->cur = i;
    if (i >= 0) {
        c.d->caret = i;
        c.d->anchor = i;
        ensureVisible(c, i);
    }
}

// A click or a key press moved to item i: the selection follows the list box's kind.
void userSelect(const Ctx& c, int i, bool shift, bool ctrl, bool toggle)
{
    const int n = static_cast<int>(c.d->items.size());
    if (i < 0 || i >= n) return;
    auto& items = c.d->items;
    if (c.w->style & LBS_EXTENDEDSEL) {
        if (shift) {
            // Shift selects from the anchor to item i, and Ctrl keeps what was selected before.
            // The anchor stays put: with anchor 3, a shift-click on 6 selects 3 to 6, and another
            // on 1 selects 1 to 3.
            if (!ctrl) for (Item& it : items) it.selected = false;
            for (int k = std::min(c.d->anchor, i); k <= std::max(c.d->anchor, i); ++k) items[static_cast<size_t>(k)].selected = true;
        } else if (ctrl) {
            items[static_cast<size_t>(i)].selected = !items[static_cast<size_t>(i)].selected;
            c.d->anchor = i;
        } else {
            for (Item& it : items) it.selected = false;
            items[static_cast<size_t>(i)].selected = true;
            c.d->anchor = i;
        }
        c.d->caret = i;
    } else if (c.w->style & LBS_MULTIPLESEL) {
        // Only a click or the space bar toggles here; otherwise just the caret moves.
        if (toggle) items[static_cast<size_t>(i)].selected = !items[static_cast<size_t>(i)].selected;
        c.d->caret = i;
    } else {
        // Choosing the selected item again scrolls it into view but sends no LBN_SELCHANGE, since
        // nothing changed.
        if (c.d->cur == i) {
            ensureVisible(c, i);
            refresh(c);
            return;
        }
        setCur(c, i);
    }
    ensureVisible(c, i);
    refresh(c);
    // Sent last, so an owner that queries the list in its handler finds the new selection, already
    // painted.
    notify(c, LBN_SELCHANGE);
}

void keyDown(const Ctx& c, WPARAM vk)
{
    const int n = static_cast<int>(c.d->items.size());
    if (n == 0) return;
    if (c.w->style & LBS_WANTKEYBOARDINPUT) {
        // The owner may take over the key: -2 means it has handled it fully, an index of 0 or more
        // selects that item, and another negative value goes on to the default action.
        const LRESULT r = SendMessage(ownerOf(c), WM_VKEYTOITEM, vk, MAKELPARAM(c.hwnd, static_cast<uint16_t>(c.d->caret)));
        if (r == -2) return;
        if (r >= 0) {
            userSelect(c, static_cast<int>(r), false, false, false);
            return;
        }
    }
    // Multiple selection moves from the caret, single selection from the selected item; without
    // one, movement starts at 0.
    const int from = multiSel(*c.w) ? c.d->caret : std::max(0, c.d->cur);
    // One item less than fits, so a page step leaves one item of the old page in view.
    const int page = std::max(1, visibleCount(c) - 1);
    int to = from;
    switch (vk) {
    case VK_UP: to = from - 1; break;
    // The first Down in a list without a selection picks item 0; from + 1 would skip it.
    case VK_DOWN: to = c.d->cur < 0 && !multiSel(*c.w) ? 0 : from + 1; break;
    case VK_LEFT: to = multiColumn(*c.w) ? from - rows(c) : from - 1; break;
    case VK_RIGHT: to = multiColumn(*c.w) ? from + rows(c) : from + 1; break;
    case VK_PRIOR: to = from - page; break;
    case VK_NEXT: to = from + page; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    case VK_SPACE:
        if (c.w->style & LBS_MULTIPLESEL) userSelect(c, from, false, false, true);
        return;
    default: return;
    }
    // Steps past either end stop at the first or last item. The list is known not to be empty
    // here, so the range is valid.
    to = std::clamp(to, 0, n - 1);
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    // In a multiple-selection list the keys move only the caret; the selection stays untouched and
    // no LBN_SELCHANGE goes out until the space bar toggles.
    if (c.w->style & LBS_MULTIPLESEL) {
        c.d->caret = to;
        ensureVisible(c, to);
        refresh(c);
        return;
    }
    userSelect(c, to, shift, false, false);
}

}  // namespace

// Dispatches messages for plain list boxes and for the lists of combo boxes, which differ by
// whether d.combo is set. Index parameters are cut to signed 16 bits, so 0xFFFF in the low word
// reads as -1.
LRESULT listBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* w = system().window(hwnd);
    if (!w) return 0;
    Ctx c{hwnd, w, controlData<ListData>(hwnd)};
    ListData& d = *c.d;
    // Counted once on entry, and what valid() checks against; the helpers that insert or select
    // count for themselves.
    const int n = static_cast<int>(d.items.size());
    auto valid = [&](int i) { return i >= 0 && i < n; };
    switch (message) {
    case WM_CREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        // A combo box passes its own window as the creation parameter. This must be stored first,
        // because ctlId and ownerOf below depend on it.
        if (cs && cs->lpCreateParams && w->cls && strcasecmp(w->cls->name.c_str(), "ComboLBox") == 0)
            d.combo = static_cast<HWND>(reinterpret_cast<uintptr_t>(cs->lpCreateParams));
        d.itemHeight = faceFor(hwnd).height;
        // Fixed-height owner-drawn lists are measured once, here; variable ones are measured item
        // by item in insert.
        if (w->style & LBS_OWNERDRAWFIXED) {
            MEASUREITEMSTRUCT mis{static_cast<UINT>(d.combo ? ODT_COMBOBOX : ODT_LISTBOX), ctlId(c), 0, 0, static_cast<UINT>(d.itemHeight), 0};
            SendMessage(ownerOf(c), WM_MEASUREITEM, static_cast<WPARAM>(mis.CtlID), reinterpret_cast<LPARAM>(&mis));
            d.itemHeight = std::max<int>(1, mis.itemHeight);
        }
        d.columnWidth = std::max(1, w->client.width() / 2);
        // Without LBS_NOINTEGRALHEIGHT the box shrinks to show whole items only.
        if (!(w->style & LBS_NOINTEGRALHEIGHT) && !variable(*w) && !d.combo) {
            // A client height of 100 with 16-pixel items leaves 4 over, so the bottom edge moves
            // up by 4 and six whole rows remain. A box no taller than one item is left alone.
            const int extra = w->client.height() % d.itemHeight;
            if (extra && w->client.height() > d.itemHeight) {
                w->rect.bottom -= extra;
                recalcClient(*w);
            }
        }
        return 0;
    }
    // Makes a dialog hand arrow keys and characters to the list instead of using them for its own
    // navigation.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        const HDC hdc = BeginPaint(hwnd, &ps);
        paint(c, hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETFOCUS:
        d.focused = true;
        refresh(c);
        notify(c, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        d.focused = false;
        // Losing the focus ends a drag in progress. With tracking cleared, a later button release
        // does nothing, so a combo box gets no comboListReleased.
        if (d.tracking) {
            d.tracking = false;
            ReleaseCapture();
        }
        // Repainted by the loop: the focus often moves while a new window is being built.
        InvalidateRect(hwnd, nullptr, TRUE);
        notify(c, LBN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN: {
        // The list of a combo box does not take the focus on a click.
        if (!d.combo) SetFocus(hwnd);
        // Changing the focus runs other windows' handlers, and one of them may destroy this
        // window; w and d must not be touched after that.
        if (!IsWindow(hwnd)) return 0;
        const POINT p = MAKEPOINT(lParam);
        // A combo box's list can receive clicks beyond its own edges. The point is in client
        // coordinates, so the client origin is added before testing the whole window; a click on
        // its border or scroll bar does not count as outside.
        if (d.combo && !Box{0, 0, w->client.width(), w->client.height()}.contains(p.x, p.y) &&
            !windowScreenBox(*w).contains(p.x + clientScreenBox(*w).left, p.y + clientScreenBox(*w).top)) {
            SendMessage(d.combo, WM_COMMAND, static_cast<WPARAM>(w->id), MAKELPARAM(hwnd, comboListOutside));
            return 0;
        }
        const int i = itemAt(c, p.x, p.y);
        // Tracking starts even on empty space, so a drag that begins below the last item can still
        // select one.
        d.tracking = true;
        SetCapture(hwnd);
        if (i >= 0) userSelect(c, i, (wParam & MK_SHIFT) != 0, (wParam & MK_CONTROL) != 0, true);
        return 0;
    }
    case WM_MOUSEMOVE:
        // Dragging moves a single selection along with the pointer. Points outside the client area
        // are ignored, so dragging past an edge does not scroll.
        if (d.tracking && !multiSel(*w)) {
            const POINT p = MAKEPOINT(lParam);
            if (p.y >= 0 && p.y < w->client.height() && p.x >= 0 && p.x < w->client.width()) {
                const int i = itemAt(c, p.x, p.y);
                if (i >= 0 && i != d.cur) userSelect(c, i, false, false, false);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (d.tracking) {
            d.tracking = false;
            ReleaseCapture();
            // Tells the combo box that the mouse choice is finished, after the capture has been
            // given back.
            if (d.combo) SendMessage(d.combo, WM_COMMAND, static_cast<WPARAM>(w->id), MAKELPARAM(hwnd, comboListReleased));
        }
        return 0;
    case WM_LBUTTONDBLCLK: notify(c, LBN_DBLCLK); return 0;
    case WM_KEYDOWN: keyDown(c, wParam); return 0;
    case WM_CHAR: {
        if (w->style & LBS_WANTKEYBOARDINPUT) {
            // Same contract as for keys in keyDown: -2 for handled, an index to select, other
            // negative values for the default search.
            const LRESULT r = SendMessage(ownerOf(c), WM_CHARTOITEM, wParam, MAKELPARAM(hwnd, static_cast<uint16_t>(d.caret)));
            if (r == -2) return 0;
            if (r >= 0) {
                userSelect(c, static_cast<int>(r), false, false, false);
                return 0;
            }
        }
        if (!hasStrings(*w) || n == 0 || wParam < 32) return 0;
        const char ch = static_cast<char>(std::tolower(static_cast<int>(wParam)));
        const int from = multiSel(*w) ? d.caret : d.cur;
        for (int k = 1; k <= n; ++k) {
            // Looks for the next item starting with the letter, wrapping round and trying the
            // current one last. With 5 items and 3 current the order is 4, 0, 1, 2, 3; without a
            // selection, from is -1 and (-1 + 1 + 5) % 5 starts at 0.
            const int i = (from + k + n) % n;
            const std::string& t = d.items[static_cast<size_t>(i)].text;
            if (!t.empty() && std::tolower(static_cast<unsigned char>(t[0])) == ch) {
                userSelect(c, i, false, false, false);
                break;
            }
        }
        return 0;
    }
    case WM_VSCROLL: case WM_HSCROLL: {
        const bool cols = multiColumn(*w);
        // Only single-column lists scroll sideways by pixels. In multi-column ones the horizontal
        // bar moves the top index by whole columns, further down.
        if (message == WM_HSCROLL && !cols) {
            int x = d.hScroll;
            const int step = faceFor(hwnd).aveCharWidth;
            switch (wParam) {
            case SB_LINEUP: x -= step; break;
            case SB_LINEDOWN: x += step; break;
            case SB_PAGEUP: x -= w->client.width(); break;
            case SB_PAGEDOWN: x += w->client.width(); break;
            case SB_THUMBTRACK: case SB_THUMBPOSITION: x = LOWORD(static_cast<uint32_t>(lParam)); break;
            default: return 0;
            }
            d.hScroll = std::clamp(x, 0, std::max(0, d.hExtent - w->client.width()));
            refresh(c);
            return 0;
        }
        // A column holds rows(c) items, so moving by that unit shifts the view by one column. The
        // thumb position counts columns as well, as set in updateScroll, and is multiplied back.
        const int unit = cols ? rows(c) : 1;
        const int page = cols ? unit * std::max(1, w->client.width() / std::max(1, d.columnWidth)) : std::max(1, visibleCount(c) - 1);
        int top = d.top;
        switch (wParam) {
        case SB_LINEUP: top -= unit; break;
        case SB_LINEDOWN: top += unit; break;
        case SB_PAGEUP: top -= page; break;
        case SB_PAGEDOWN: top += page; break;
        case SB_THUMBTRACK: case SB_THUMBPOSITION: top = LOWORD(static_cast<uint32_t>(lParam)) * unit; break;
        case SB_TOP: top = 0; break;
        case SB_BOTTOM: top = n; break;
        default: return 0;
        }
        // The furthest top is the start of the last column, or the item that leaves a full page
        // below it. For 10 items in rows of 4 that is 9 / 4 * 4 = 8. An empty list gives 0, and
        // SB_BOTTOM relies on this limit.
        const int last = cols ? std::max(0, (n - 1) / unit * unit) : std::max(0, n - rows(c));
        d.top = std::clamp(top, 0, last);
        refresh(c);
        return 0;
    }
    case WM_SETFONT:
        d.font = static_cast<HFONT>(wParam);
        // Owner-drawn lists keep the height their owner gave; otherwise it follows the new font.
        if (!ownerDraw(*w)) d.itemHeight = faceFor(hwnd).height;
        if (lParam) refresh(c);
        return 0;
    case WM_GETFONT: return d.font;
    case WM_SETREDRAW:
        w->redraw = wParam != 0;
        // Brings the screen up to date with changes whose repaint was skipped while redraw was
        // off.
        if (wParam) refresh(c);
        return 0;
    case WM_ENABLE: refresh(c); return 0;
    case LB_ADDSTRING: return insert(c, -1, lParam, (w->style & LBS_SORT) != 0);
    // Places the item at the given index even in a list with LBS_SORT; only LB_ADDSTRING sorts.
    case LB_INSERTSTRING: return insert(c, static_cast<int16_t>(wParam), lParam, false);
    case LB_DELETESTRING: {
        const int i = static_cast<int16_t>(wParam);
        if (!valid(i)) return LB_ERR;
        // The owner hears of the deletion while the item is still in the list, so it can release
        // whatever the item data refers to.
        if (ownerDraw(*w)) {
            DELETEITEMSTRUCT dis{static_cast<UINT>(d.combo ? ODT_COMBOBOX : ODT_LISTBOX), ctlId(c), static_cast<UINT>(i),
                                 d.combo ? d.combo : hwnd, d.items[static_cast<size_t>(i)].data};
            SendMessage(ownerOf(c), WM_DELETEITEM, static_cast<WPARAM>(dis.CtlID), reinterpret_cast<LPARAM>(&dis));
            // The owner's handler may have destroyed the list, so its state is fetched again and d
            // is not used from here on.
            c.d = controlData<ListData>(hwnd);
            if (!c.d) return LB_ERR;
        }
        c.d->items.erase(c.d->items.begin() + i);
        // Deleting the selected item leaves no selection; deleting one before it moves the index
        // down, so with 5 selected, removing 2 gives 4.
        if (c.d->cur == i) c.d->cur = -1;
        else if (c.d->cur > i) --c.d->cur;
        if (c.d->caret >= static_cast<int>(c.d->items.size())) c.d->caret = std::max(0, static_cast<int>(c.d->items.size()) - 1);
        if (c.d->top > 0 && c.d->top >= static_cast<int>(c.d->items.size())) c.d->top = std::max(0, static_cast<int>(c.d->items.size()) - 1);
        refresh(c);
        return static_cast<LRESULT>(c.d->items.size());
    }
    case LB_RESETCONTENT:
        if (ownerDraw(*w))
            for (int i = 0; i < n; ++i) {
                DELETEITEMSTRUCT dis{static_cast<UINT>(d.combo ? ODT_COMBOBOX : ODT_LISTBOX), ctlId(c), static_cast<UINT>(i),
                                     d.combo ? d.combo : hwnd, d.items[static_cast<size_t>(i)].data};
                SendMessage(ownerOf(c), WM_DELETEITEM, static_cast<WPARAM>(dis.CtlID), reinterpret_cast<LPARAM>(&dis));
            }
        // Fetched again because the owner ran code for each item. Only items, selection and
        // position are reset; item height, column width and horizontal extent remain.
        if ((c.d = controlData<ListData>(hwnd))) {
            c.d->items.clear();
            c.d->cur = -1;
            c.d->caret = c.d->anchor = c.d->top = 0;
            refresh(c);
        }
        return 0;
    case LB_SETSEL: {
        if (!multiSel(*w)) return LB_ERR;
        // Here the index is in lParam and wParam says whether to select. An index of -1 applies to
        // all items and leaves the caret alone.
        const int i = static_cast<int16_t>(LOWORD(static_cast<uint32_t>(lParam)));
        if (i == -1) {
            for (Item& it : d.items) it.selected = wParam != 0;
        } else if (valid(i)) {
            d.items[static_cast<size_t>(i)].selected = wParam != 0;
            d.caret = i;
        } else {
            return LB_ERR;
        }
        refresh(c);
        return 0;
    }
    case LB_SETCURSEL: {
        if (multiSel(*w)) return LB_ERR;
        const int i = static_cast<int16_t>(wParam);
        // An invalid index, -1 included, clears the selection and returns LB_ERR, so that result
        // does not mean nothing happened.
        setCur(c, valid(i) ? i : -1);
        refresh(c);
        return valid(i) ? i : LB_ERR;
    }
    case LB_GETSEL:
        if (!valid(static_cast<int16_t>(wParam))) return LB_ERR;
        return multiSel(*w) ? d.items[wParam].selected : static_cast<int>(wParam) == d.cur;
    // Multiple-selection lists have no single current item, so the caret index is returned
    // instead.
    case LB_GETCURSEL: return multiSel(*w) ? d.caret : d.cur;
    case LB_GETTEXT: {
        const int i = static_cast<int16_t>(wParam);
        auto* buffer = reinterpret_cast<char*>(lParam);
        if (!valid(i) || !buffer) return LB_ERR;
        if (!hasStrings(*w)) {
            std::memcpy(buffer, &d.items[static_cast<size_t>(i)].data, sizeof(DWORD));
            return sizeof(DWORD);
        }
        const std::string& t = d.items[static_cast<size_t>(i)].text;
        // Copies the terminating zero too, so the caller's buffer needs one byte more than
        // LB_GETTEXTLEN reports. Items without strings write their four data bytes instead.
        std::memcpy(buffer, t.c_str(), t.size() + 1);
        return static_cast<LRESULT>(t.size());
    }
    case LB_GETTEXTLEN: {
        const int i = static_cast<int16_t>(wParam);
        if (!valid(i)) return LB_ERR;
        return hasStrings(*w) ? static_cast<LRESULT>(d.items[static_cast<size_t>(i)].text.size()) : static_cast<LRESULT>(sizeof(DWORD));
    }
    case LB_GETCOUNT: return n;
    case LB_FINDSTRING: case LB_FINDSTRINGEXACT: case LB_SELECTSTRING: {
        if (n == 0) return LB_ERR;
        const int start = static_cast<int16_t>(wParam);
        const char* key = reinterpret_cast<const char*>(lParam);
        const bool exact = message == LB_FINDSTRINGEXACT;
        for (int k = 1; k <= n; ++k) {
            // The search starts after the given index, wraps, and tries that index last: with 4
            // items and start 2 the order is 3, 0, 1, 2. A negative start begins at item 0.
            const int i = ((start < 0 ? -1 : start) + k + n) % n;
            const Item& it = d.items[static_cast<size_t>(i)];
            bool hit;
            // Without strings there is no text to match, so lParam itself is compared with the
            // item data.
            if (!hasStrings(*w)) hit = it.data == static_cast<DWORD>(lParam);
            else if (!key) hit = false;
            else if (exact) hit = strcasecmp(it.text.c_str(), key) == 0;
            else hit = strncasecmp(it.text.c_str(), key, std::strlen(key)) == 0;
            if (!hit) continue;
            if (message == LB_SELECTSTRING) {
                // In a multiple-selection list the hit is added to the selection and the others
                // stay selected; a single selection is replaced and scrolled into view.
                if (multiSel(*w)) d.items[static_cast<size_t>(i)].selected = true, d.caret = i;
                else setCur(c, i);
                refresh(c);
            }
            return i;
        }
        return LB_ERR;
    }
    case LB_GETTOPINDEX: return d.top;
    case LB_SETTOPINDEX: {
        const int i = static_cast<int16_t>(wParam);
        if (!valid(i) && !(i == 0 && n == 0)) return LB_ERR;
        // Rounds down to the start of a column, so columns stay whole: with 4 rows, index 6 gives
        // 4.
        d.top = multiColumn(*w) ? i / rows(c) * rows(c) : i;
        refresh(c);
        return 0;
    }
    case LB_GETSELCOUNT: {
        if (!multiSel(*w)) return LB_ERR;
        return std::count_if(d.items.begin(), d.items.end(), [](const Item& it) { return it.selected; });
    }
    case LB_GETSELITEMS: {
        if (!multiSel(*w)) return LB_ERR;
        auto* out = reinterpret_cast<int16_t*>(lParam);
        int k = 0;
        // wParam is the room in the caller's array, counted in entries; further selected items are
        // left out and the number written is returned.
        for (int i = 0; i < n && k < static_cast<int>(wParam); ++i)
            if (d.items[static_cast<size_t>(i)].selected) out[k++] = static_cast<int16_t>(i);
        return k;
    }
    case LB_SELITEMRANGE: {
        if (!multiSel(*w)) return LB_ERR;
        const int a = LOWORD(static_cast<uint32_t>(lParam)), b = HIWORD(static_cast<uint32_t>(lParam));
        // The two ends may come in either order, both are included, and a range beyond the last
        // item is cut off there.
        for (int i = std::min(a, b); i <= std::max(a, b) && i < n; ++i) d.items[static_cast<size_t>(i)].selected = wParam != 0;
        refresh(c);
        return 0;
    }
    case LB_SETCOLUMNWIDTH: d.columnWidth = std::max(1, static_cast<int>(wParam)); refresh(c); return 0;
    case LB_GETHORIZONTALEXTENT: return d.hExtent;
    case LB_SETHORIZONTALEXTENT: d.hExtent = static_cast<int>(wParam); refresh(c); return 0;
    case LB_GETITEMRECT: {
        const int i = static_cast<int16_t>(wParam);
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!valid(i) || !r) return LB_ERR;
        *r = itemBox(c, i).rect();
        return 0;
    }
    case LB_GETITEMDATA: {
        const int i = static_cast<int16_t>(wParam);
        return valid(i) ? static_cast<LRESULT>(d.items[static_cast<size_t>(i)].data) : LB_ERR;
    }
    case LB_SETITEMDATA: {
        const int i = static_cast<int16_t>(wParam);
        if (!valid(i)) return LB_ERR;
        d.items[static_cast<size_t>(i)].data = static_cast<DWORD>(lParam);
        return 0;
    }
    case LB_SETCARETINDEX: {
        const int i = static_cast<int16_t>(wParam);
        if (!valid(i)) return LB_ERR;
        d.caret = i;
        // In a single-selection list, caret and selection go together, so moving the caret selects
        // the item too, without notifying the owner.
        if (!multiSel(*w)) setCur(c, i);
        ensureVisible(c, i);
        refresh(c);
        return 0;
    }
    case LB_GETCARETINDEX: return d.caret;
    case LB_SETITEMHEIGHT: {
        const int h = LOWORD(static_cast<uint32_t>(lParam));
        if (h <= 0 || h > 255) return LB_ERR;
        // With variable heights wParam names the item to change; otherwise it is ignored and the
        // height applies to the whole list.
        if (variable(*w)) {
            const int i = static_cast<int16_t>(wParam);
            if (!valid(i)) return LB_ERR;
            d.items[static_cast<size_t>(i)].height = h;
        } else {
            d.itemHeight = h;
        }
        refresh(c);
        return 0;
    }
    case LB_GETITEMHEIGHT: {
        const int i = static_cast<int16_t>(wParam);
        if (variable(*w)) return valid(i) ? d.items[static_cast<size_t>(i)].height : LB_ERR;
        return d.itemHeight;
    }
    case LB_DIR: case LB_SETTABSTOPS: return LB_ERR;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// Separate entry point for the list inside a combo box; the shared procedure tells the two apart
// by the combo window stored at creation.
LRESULT comboListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return listBoxProc(hwnd, message, wParam, lParam);
}

}  // namespace win
