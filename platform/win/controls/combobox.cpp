// The "ComboBox" class: simple, drop-down and drop-down list combo boxes over an edit
// and a list box, owner-drawn or not.
#include <algorithm>
#include <cstring>

#include "platform/win/controls/controls.h"
#include "platform/win/controls/listbox_data.h"
#include "platform/win/draw3d.h"
#include "platform/win/window_manager.h"

namespace win {

namespace {

// Splits the work of a combo box between the window itself, a list window that holds the items and
// the selection, and, except in the drop-down list kind, an edit child that holds the text.
// comboBoxProc creates them in WM_CREATE, forwards CB_ messages to the list as their LB_
// counterparts, and turns the children's WM_COMMAND notifications into CBN_ codes for its own
// parent. dropDown and closeUp run the open state through ComboData: the dropped flag, the
// selection to fall back to and the mouse capture. A notification can lead the parent to destroy
// the combo, so code that goes on after one checks IsWindow and fetches its pointers again.
constexpr UINT listId = 1000;
constexpr UINT editId = 1001;

struct ComboData : WindowData {
    HWND edit = 0;
    HWND list = 0;
    // The edit's procedure from before editHook was put in front; the hook hands on to it whatever
    // it does not take for the combo.
    WNDPROC editProc = nullptr;
    bool dropped = false;
    // Set just for the kind without an edit; with one, WM_SETFOCUS passes the focus on and returns
    // before reaching this flag.
    bool focused = false;
    // Window height asked for at creation, field included. It is stored before the window shrinks
    // to its field and later bounds the height of the open list.
    int dropHeight = 0;
    int fieldHeight = 0;
    // Selection when the list opened, put back by closeUp when the choice is cancelled; -1 stands
    // for none.
    int selectionAtDrop = -1;
    HFONT font = 0;
};

// The kind is a number in the low two bits, not a set of flags: CBS_DROPDOWNLIST (3) contains the
// bits of CBS_SIMPLE (1) and CBS_DROPDOWN (2), so compare the result with == and don't test single
// bits.
UINT kind(const Window& w) { return w.style & 3; }

// Gives null once the window is gone, which is why callers check IsWindow before fetching again
// after a notification.
ComboData* dataOf(HWND hwnd) { return controlData<ComboData>(hwnd); }

int buttonWidth() { return GetSystemMetrics(SM_CXVSCROLL); }

int currentSelection(HWND hwnd)
{
    return static_cast<int>(SendMessage(dataOf(hwnd)->list, LB_GETCURSEL, 0, 0));
}

// Returns an empty string when the list reports an error for the index. The spare bytes leave room
// for the terminating zero, and the result is then cut at it: "Red" gives length 3, a buffer of
// 11, and 3 characters after the resize.
std::string itemText(HWND list, int i)
{
    const LRESULT len = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    if (len < 0) return {};
    std::string t(static_cast<size_t>(len) + 8, '\0');
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(t.data()));
    t.resize(std::strlen(t.c_str()));
    return t;
}

// An owner-drawn list without CBS_HASSTRINGS stores only item data, so asking it for text would
// not give anything fit for the edit.
bool listHasStrings(HWND hwnd)
{
    Window* w = system().window(hwnd);
    return !(w->style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) || (w->style & CBS_HASSTRINGS);
}

// Brings the field in line with the list's selection and sends no CBN_SELCHANGE; callers that act
// for the user send that themselves. With no selection, or no strings, the edit is emptied.
void showSelection(HWND hwnd)
{
    ComboData* d = dataOf(hwnd);
    const int sel = currentSelection(hwnd);
    if (d->edit) {
        const std::string t = sel >= 0 && listHasStrings(hwnd) ? itemText(d->list, sel) : std::string();
        SendMessage(d->edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t.c_str()));
        // Start 0 and end 0xFFFF, which the edit takes as the end of the text, select everything,
        // so the next typed character replaces the item's text.
        SendMessage(d->edit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    } else {
        InvalidateRect(hwnd, nullptr, FALSE);
        UpdateWindow(hwnd);
    }
}

// Does nothing when the list is not open, so focus loss, keys and clicks can each call it without
// checking first. With accept false the selection goes back to what it was at opening.
void closeUp(HWND hwnd, bool accept)
{
    ComboData* d = dataOf(hwnd);
    if (!d->dropped) return;
    // Cleared before the capture, the window and the parent are touched, so a nested call from any
    // of those returns at once and CBN_CLOSEUP is sent once.
    d->dropped = false;
    if (system().capture == d->list) ReleaseCapture();
    ShowWindow(d->list, SW_HIDE);
    // Opened on item 2, moved to item 5 and cancelled: 2 differs from 5, so item 2 is selected
    // again and shown. An old value of -1 clears the selection.
    if (!accept && d->selectionAtDrop != currentSelection(hwnd)) {
        SendMessage(d->list, LB_SETCURSEL, static_cast<WPARAM>(d->selectionAtDrop), 0);
        showSelection(hwnd);
    }
    notifyParent(hwnd, CBN_CLOSEUP);
    if (IsWindow(hwnd)) {
        InvalidateRect(hwnd, nullptr, FALSE);
        UpdateWindow(hwnd);
    }
}

void dropDown(HWND hwnd)
{
    ComboData* d = dataOf(hwnd);
    Window* w = system().window(hwnd);
    if (d->dropped || kind(*w) == CBS_SIMPLE) return;
    // Sent before anything is measured, so a parent that fills the list in answer to CBN_DROPDOWN
    // gets a list sized for the new items.
    notifyParent(hwnd, CBN_DROPDOWN);
    if (!IsWindow(hwnd)) return;
    d = dataOf(hwnd);
    w = system().window(hwnd);
    const Box box = windowScreenBox(*w);
    const int itemHeight = static_cast<int>(SendMessage(d->list, LB_GETITEMHEIGHT, 0, 0));
    const int count = static_cast<int>(SendMessage(d->list, LB_GETCOUNT, 0, 0));
    // The room asked for at creation is an upper bound, and the list shrinks to its items; the 2
    // covers its borders. With dropHeight 120, fieldHeight 23 and rows of 16, the bound is 97;
    // three items need 50, so 50 is used. An empty list still gets one row.
    int height = std::max(d->dropHeight - d->fieldHeight, itemHeight + 2);
    height = std::min(height, std::max(1, count) * itemHeight + 2);
    int y = box.bottom;
    // Opens upwards when it would pass the bottom of the screen: a field at 440 to 463 with a
    // 50-pixel list on a 480-pixel screen puts the list at 390.
    if (y + height > system().screen.height) y = box.top - height;
    d->selectionAtDrop = currentSelection(hwnd);
    // SWP_NOACTIVATE leaves the activation where it is, so showing the list does not count as
    // leaving the combo, which would close it.
    SetWindowPos(d->list, HWND_TOPMOST, box.left, y, box.width(), height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    d->dropped = true;
    const int sel = currentSelection(hwnd);
    if (sel >= 0) {
        // The list shows from its top while the selection is on the first page, else from the selection.
        SendMessage(d->list, LB_SETTOPINDEX, 0, 0);
        RECT item, page;
        GetClientRect(d->list, &page);
        // Measured with the list at its top: with rows of 16 and a 48-pixel page, item 2 ends at
        // 48 and nothing moves, while item 3 ends at 64 and becomes the top row.
        if (SendMessage(d->list, LB_GETITEMRECT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(&item)) == 0 && item.bottom > page.bottom)
            SendMessage(d->list, LB_SETTOPINDEX, static_cast<WPARAM>(sel), 0);
    }
    UpdateWindow(d->list);
    // With the capture the list also receives mouse input from outside its own area, which it
    // needs to report a click elsewhere or a release over the button.
    SetCapture(d->list);
}

// Draws the button and, where there is no edit child, the field with the selected item. A simple
// combo has neither, so it only fills the background behind its children.
void paint(HWND hwnd, HDC hdc)
{
    Window* w = system().window(hwnd);
    ComboData* d = dataOf(hwnd);
    Dc& dc = *dcOf(hdc);
    RECT rc;
    GetClientRect(hwnd, &rc);
    const Box client = Box::of(rc);
    if (kind(*w) == CBS_SIMPLE) {
        FillRect(hdc, &rc, controlBrush(hwnd, hdc, CTLCOLOR_DLG));
        return;
    }
    const int bw = buttonWidth();
    const Box button{client.right - bw, client.top, client.right, client.bottom};
    // The drawing helpers take coordinates shifted by the device context's offset, while GDI calls
    // such as FillRect take client coordinates; the two sets of boxes must not be mixed.
    const Box bd = button.offset(dc.dx(), dc.dy());
    fillSys(dc, bd, COLOR_WINDOWFRAME);
    const Box face = bd.inflate(-1, -1);
    fillSys(dc, face, COLOR_BTNFACE);
    if (d->dropped) {
        edge(dc, face, COLOR_BTNSHADOW, COLOR_BTNFACE);
    } else {
        edge(dc, face, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
        edge(dc, face.inflate(-1, -1), COLOR_BTNFACE, COLOR_BTNSHADOW);
    }
    const int o = d->dropped ? 1 : 0;
    arrowGlyph(dc, bd.offset(o, o), Arrow::Down, sysPixel((w->style & WS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    if (d->edit) return;
    const Box field{client.left, client.top, client.right - bw, client.bottom};
    sunkenField(dc, field.offset(dc.dx(), dc.dy()));
    const Box inner = field.inflate(-2, -2);
    SelectObject(hdc, controlFont(hwnd));
    // Asked for before any text colour is set below, because the parent may choose colours in the
    // device context while answering; the highlight and disabled colours must come after to win.
    const HBRUSH brush = controlBrush(hwnd, hdc, CTLCOLOR_EDIT);
    RECT ir = inner.rect();
    FillRect(hdc, &ir, brush);
    const int sel = currentSelection(hwnd);
    // The highlight is left off while the list is open.
    const bool focused = d->focused && !d->dropped;
    const Box textBox = inner.inflate(-1, -1);
    RECT tr = textBox.rect();
    // The owner draws the selected item straight into the field, with the same rectangle the
    // built-in text would use. With no selection it is not asked, and the field stays blank.
    if (w->style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
        if (sel >= 0) {
            DRAWITEMSTRUCT dis{ODT_COMBOBOX, static_cast<UINT>(w->id), static_cast<UINT>(sel), ODA_DRAWENTIRE,
                               static_cast<UINT>((focused ? ODS_SELECTED | ODS_FOCUS : 0) | ((w->style & WS_DISABLED) ? ODS_DISABLED : 0)),
                               hwnd, hdc, tr, static_cast<DWORD>(SendMessage(d->list, LB_GETITEMDATA, static_cast<WPARAM>(sel), 0))};
            SendMessage(w->parent, WM_DRAWITEM, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&dis));
        }
        return;
    }
    if (focused) {
        // A system colour index plus one is accepted by FillRect in place of a brush.
        FillRect(hdc, &tr, COLOR_HIGHLIGHT + 1);
        SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else if (w->style & WS_DISABLED) {
        SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    }
    SetBkMode(hdc, TRANSPARENT);
    if (sel >= 0) {
        const std::string t = itemText(d->list, sel);
        RECT pr = Box{textBox.left + 1, textBox.top, textBox.right, textBox.bottom}.rect();
        DrawText(hdc, t.c_str(), -1, &pr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    if (focused) DrawFocusRect(hdc, &tr);
}

// While the list is down, Enter and Escape are the combo's (they close the list), not the
// dialog's default and Cancel buttons.
UINT withListKeys(const ComboData* d, LPARAM lParam, UINT code)
{
    // For WM_GETDLGCODE lParam points to the message being asked about, or is null when the
    // question is general; then the code goes back unchanged.
    const auto* msg = reinterpret_cast<const MSG*>(lParam);
    if (d != nullptr && d->dropped && msg != nullptr && msg->message == WM_KEYDOWN &&
        (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        code |= DLGC_WANTMESSAGE;
    return code;
}

// Runs for the edit child but works on the state of its parent, the combo. Up, Down and F4 go to
// the combo, which moves the selection or toggles the list; other input falls through to the
// edit's own procedure.
LRESULT editHook(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND combo = GetParent(hwnd);
    ComboData* d = dataOf(combo);
    if (message == WM_GETDLGCODE)
        return withListKeys(d, lParam, static_cast<UINT>(CallWindowProc(d->editProc, hwnd, message, wParam, lParam)));
    if (message == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_F4))
        return SendMessage(combo, message, wParam, lParam);
    if (message == WM_SYSKEYDOWN && wParam == VK_DOWN) return SendMessage(combo, WM_KEYDOWN, VK_F4, 0);
    // Enter keeps the choice and Escape drops it. The character is swallowed so the edit does not
    // also act on it.
    if (message == WM_CHAR && (wParam == VK_RETURN || wParam == VK_ESCAPE) && d->dropped) {
        closeUp(combo, wParam == VK_RETURN);
        return 0;
    }
    return CallWindowProc(d->editProc, hwnd, message, wParam, lParam);
}

// Moves by delta and stops at the ends; with nothing selected, any delta lands on item 0. Of 5
// items with item 3 selected, End passes +5, giving 8, clamped to 4; Home passes -5, giving -2,
// clamped to 0.
void moveSelection(HWND hwnd, int delta)
{
    ComboData* d = dataOf(hwnd);
    const int count = static_cast<int>(SendMessage(d->list, LB_GETCOUNT, 0, 0));
    if (count == 0) return;
    const int sel = currentSelection(hwnd);
    const int next = std::clamp(sel < 0 ? 0 : sel + delta, 0, count - 1);
    // At either end nothing changes, so the parent gets no CBN_SELCHANGE.
    if (next == sel) return;
    SendMessage(d->list, LB_SETCURSEL, static_cast<WPARAM>(next), 0);
    // Done before the notification, so a parent that reads the text in its handler gets the new
    // item.
    showSelection(hwnd);
    notifyParent(hwnd, CBN_SELCHANGE);
}

}  // namespace

LRESULT comboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* w = system().window(hwnd);
    if (!w) return 0;
    ComboData* d = dataOf(hwnd);
    // Captures by reference, so it uses the current d. LB_ERR and CB_ERR are both -1, which lets
    // the list's results go back to the caller unchanged.
    auto toList = [&](UINT msg) { return SendMessage(d->list, msg, wParam, lParam); };
    switch (message) {
    case WM_CREATE: {
        const fonts::BitmapFace& face = systemFace();
        const Font* f = system().get<Font>(controlFont(hwnd), Kind::Font);
        const int fh = f && f->face ? f->face->height : face.height;
        int itemHeight = fh;
        if (w->style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
            // The owner sizes the selection field as item -1, so what it draws there fits.
            MEASUREITEMSTRUCT mis{ODT_COMBOBOX, static_cast<UINT>(w->id), 0xFFFF, 0, static_cast<UINT>(fh), 0};
            SendMessage(w->parent, WM_MEASUREITEM, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&mis));
            itemHeight = std::max<int>(1, mis.itemHeight);
            // The parent may have destroyed the window while measuring; -1 then makes the creation
            // fail.
            if (!(w = system().window(hwnd))) return -1;
            d = dataOf(hwnd);
        }
        // A 16-pixel item gives a 23-pixel field. In a client area of that height, paint takes 3
        // pixels off the top and bottom, leaving 17 for the text.
        d->fieldHeight = itemHeight + 7;
        // The scroll bar styles are the list's; the combo box itself has none.
        w->style &= ~(WS_VSCROLL | WS_HSCROLL);
        recalcClient(*w);
        d->dropHeight = w->rect.height();
        // The owner-draw bits have the same values in CBS_ and LBS_ styles and are copied as they
        // are; sorting and strings have different values and are translated.
        const DWORD listStyle = WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | (w->style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) |
                                ((w->style & CBS_SORT) ? LBS_SORT : 0) | ((w->style & CBS_HASSTRINGS) ? LBS_HASSTRINGS : 0);
        auto* self = reinterpret_cast<LPVOID>(static_cast<uintptr_t>(hwnd));
        const int width = w->rect.width();
        if (kind(*w) == CBS_SIMPLE) {
            d->list = CreateWindowEx(0, "ComboLBox", "", WS_CHILD | WS_VISIBLE | listStyle, 0, d->fieldHeight, width,
                                     std::max(d->fieldHeight, w->rect.height() - d->fieldHeight), hwnd, listId, w->instance, self);
        } else {
            // From here the window is just the field. dropHeight was taken above, before this line
            // loses the full height.
            w->rect.bottom = w->rect.top + d->fieldHeight;
            recalcClient(*w);
            // A popup, since a child would be clipped to the combo's now small area. It has no id
            // at creation, so the id is set below; WM_COMMAND tells list from edit by that id.
            d->list = CreateWindowEx(WS_EX_TOPMOST, "ComboLBox", "", WS_POPUP | listStyle, 0, 0, width, d->dropHeight, hwnd, 0,
                                     w->instance, self);
        }
        if (Window* lw = system().window(d->list)) lw->id = listId;
        if (kind(*w) != CBS_DROPDOWNLIST) {
            const int ew = kind(*w) == CBS_SIMPLE ? width : width - buttonWidth();
            d->edit = CreateWindow("Edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ((w->style & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0), 0, 0, ew,
                                   d->fieldHeight, hwnd, editId, w->instance, nullptr);
            d->editProc = SubclassWindow(d->edit, editHook);
        }
        return 0;
    }
    case WM_DESTROY:
        // A child list goes with its parent, but the popup list is no child and has to be
        // destroyed here.
        if (Window* lw = system().window(d->list); lw && !(lw->style & WS_CHILD)) DestroyWindow(d->list);
        return 0;
    case WM_GETDLGCODE: return withListKeys(d, lParam, DLGC_WANTARROWS | DLGC_WANTCHARS);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        const HDC hdc = BeginPaint(hwnd, &ps);
        paint(hwnd, hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETFOCUS:
        // The edit reports the focus it gets as EN_SETFOCUS, and that becomes CBN_SETFOCUS, so
        // sending it here too would notify the parent twice.
        if (d->edit) {
            SetFocus(d->edit);
            return 0;
        }
        d->focused = true;
        InvalidateRect(hwnd, nullptr, FALSE);
        notifyParent(hwnd, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        closeUp(hwnd, true);
        if (!IsWindow(hwnd)) return 0;
        d = dataOf(hwnd);
        if (!d->edit) {
            d->focused = false;
            InvalidateRect(hwnd, nullptr, FALSE);
            notifyParent(hwnd, CBN_KILLFOCUS);
        }
        return 0;
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: {
        if (!d->edit) SetFocus(hwnd);
        else if (system().focus != d->edit) SetFocus(d->edit);
        if (!IsWindow(hwnd)) return 0;
        d = dataOf(hwnd);
        const POINT p = MAKEPOINT(lParam);
        // With a client width of 120 and a 16-pixel button, x from 104 on is the button. Without
        // an edit the whole field toggles the list, not just this part.
        const bool onButton = p.x >= w->client.width() - buttonWidth();
        if (kind(*w) != CBS_SIMPLE && (onButton || kind(*w) == CBS_DROPDOWNLIST)) {
            if (d->dropped) closeUp(hwnd, true);
            else dropDown(hwnd);
        }
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_F4) {
            if (d->dropped) closeUp(hwnd, true);
            else dropDown(hwnd);
        } else if (wParam == VK_UP || wParam == VK_DOWN) {
            moveSelection(hwnd, wParam == VK_UP ? -1 : 1);
        } else if (wParam == VK_HOME || wParam == VK_END) {
            const int count = static_cast<int>(SendMessage(d->list, LB_GETCOUNT, 0, 0));
            moveSelection(hwnd, wParam == VK_HOME ? -count : count);
        }
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_DOWN || wParam == VK_UP) {
            if (d->dropped) closeUp(hwnd, true);
            else dropDown(hwnd);
            return 0;
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_CHAR:
        if ((wParam == VK_RETURN || wParam == VK_ESCAPE) && d->dropped) closeUp(hwnd, wParam == VK_RETURN);
        else if (!d->edit && wParam >= 32) {
            SendMessage(d->list, WM_CHAR, wParam, lParam);
        }
        return 0;
    case WM_COMMAND: {
        // Win16 layout: wParam is the child's id, and the notification code is in the high word of
        // lParam.
        const UINT code = HIWORD(static_cast<uint32_t>(lParam));
        if (wParam == editId) {
            switch (code) {
            case EN_CHANGE: notifyParent(hwnd, CBN_EDITCHANGE); break;
            case EN_UPDATE: notifyParent(hwnd, CBN_EDITUPDATE); break;
            case EN_SETFOCUS: notifyParent(hwnd, CBN_SETFOCUS); break;
            case EN_KILLFOCUS:
                // The edit loses the focus in place of the combo, so the list has to close here
                // too, with the current selection kept.
                closeUp(hwnd, true);
                if (IsWindow(hwnd)) notifyParent(hwnd, CBN_KILLFOCUS);
                break;
            default: break;
            }
            return 0;
        }
        if (wParam == listId) {
            switch (code) {
            case LBN_SELCHANGE:
                showSelection(hwnd);
                notifyParent(hwnd, CBN_SELCHANGE);
                break;
            case LBN_DBLCLK: notifyParent(hwnd, CBN_DBLCLK); break;
            case comboListReleased: {
                Window* lw = system().window(d->list);
                const POINT cur = system().cursor;
                // A release over the list accepts the choice. Anywhere else, such as the button on
                // the click that opened it, the list stays open and takes the capture back.
                if (d->dropped && lw && windowScreenBox(*lw).contains(cur.x, cur.y)) closeUp(hwnd, true);
                else if (d->dropped) SetCapture(d->list);
                break;
            }
            case comboListOutside: closeUp(hwnd, false); break;
            default: break;
            }
        }
        return 0;
    }
    case WM_SETFONT:
        d->font = static_cast<HFONT>(wParam);
        if (d->edit) SendMessage(d->edit, WM_SETFONT, wParam, lParam);
        SendMessage(d->list, WM_SETFONT, wParam, lParam);
        if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return d->font;
    case WM_ENABLE:
        if (d->edit) EnableWindow(d->edit, static_cast<BOOL>(wParam));
        EnableWindow(d->list, static_cast<BOOL>(wParam));
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETTEXT:
        if (d->edit) return SendMessage(d->edit, WM_SETTEXT, wParam, lParam);
        {
            // A drop-down list can only show one of its items, so setting its text means selecting
            // the item that matches exactly; without a match the selection stays and CB_ERR is
            // returned.
            const LRESULT i = SendMessage(d->list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lParam);
            if (i < 0) return CB_ERR;
            SendMessage(d->list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
            showSelection(hwnd);
            return TRUE;
        }
    case WM_GETTEXT: case WM_GETTEXTLENGTH: {
        if (d->edit) return SendMessage(d->edit, message, wParam, lParam);
        const int sel = currentSelection(hwnd);
        const std::string t = sel >= 0 ? itemText(d->list, sel) : std::string();
        if (message == WM_GETTEXTLENGTH) return static_cast<LRESULT>(t.size());
        auto* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer || wParam == 0) return 0;
        // wParam counts the terminating zero: "Green" into a buffer of 4 stores "Gre" and returns
        // 3.
        const size_t n = std::min<size_t>(t.size(), wParam - 1u);
        std::memcpy(buffer, t.data(), n);
        buffer[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case CB_ADDSTRING: return toList(LB_ADDSTRING);
    case CB_INSERTSTRING: return toList(LB_INSERTSTRING);
    case CB_DELETESTRING: return toList(LB_DELETESTRING);
    case CB_GETCOUNT: return toList(LB_GETCOUNT);
    case CB_GETCURSEL: return toList(LB_GETCURSEL);
    case CB_SETCURSEL: {
        // A selection set by message updates the field but sends no CBN_SELCHANGE, unlike one made
        // with the keys.
        const LRESULT r = toList(LB_SETCURSEL);
        showSelection(hwnd);
        return r;
    }
    case CB_GETLBTEXT: return toList(LB_GETTEXT);
    case CB_GETLBTEXTLEN: return toList(LB_GETTEXTLEN);
    case CB_RESETCONTENT: {
        toList(LB_RESETCONTENT);
        showSelection(hwnd);
        return CB_OKAY;
    }
    case CB_FINDSTRING: return toList(LB_FINDSTRING);
    case CB_FINDSTRINGEXACT: return toList(LB_FINDSTRINGEXACT);
    case CB_SELECTSTRING: {
        const LRESULT r = toList(LB_SELECTSTRING);
        showSelection(hwnd);
        return r;
    }
    case CB_GETITEMDATA: return toList(LB_GETITEMDATA);
    case CB_SETITEMDATA: return toList(LB_SETITEMDATA);
    case CB_SETITEMHEIGHT: return toList(LB_SETITEMHEIGHT);
    case CB_GETITEMHEIGHT:
        // Index -1, which may arrive as 0xFFFF, asks for the field rather than a list row; the
        // cast makes both forms equal.
        if (static_cast<int16_t>(wParam) == -1) return d->fieldHeight;
        return toList(LB_GETITEMHEIGHT);
    case CB_SHOWDROPDOWN:
        if (wParam) dropDown(hwnd);
        else closeUp(hwnd, true);
        return TRUE;
    case CB_GETDROPPEDSTATE: return d->dropped;
    case CB_GETDROPPEDCONTROLRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r) return CB_ERR;
        Box b = windowScreenBox(*w);
        // Describes the combo as if open, from the top of the field over the full height asked
        // for, whether or not the list is showing.
        b.bottom = b.top + std::max(d->dropHeight, d->fieldHeight);
        *r = b.rect();
        return CB_OKAY;
    }
    case CB_LIMITTEXT: return d->edit ? SendMessage(d->edit, EM_LIMITTEXT, wParam, 0) : CB_ERR;
    case CB_GETEDITSEL: return d->edit ? SendMessage(d->edit, EM_GETSEL, 0, 0) : CB_ERR;
    case CB_SETEDITSEL: return d->edit ? SendMessage(d->edit, EM_SETSEL, 0, lParam) : CB_ERR;
    case CB_SETEXTENDEDUI: case CB_GETEXTENDEDUI: return 0;
    case CB_DIR: return CB_ERR;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace win
