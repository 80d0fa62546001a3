// The "Button" class: push, default push, check box, radio button, three-state,
// group box and owner-drawn buttons.
#include <strings.h>

#include "platform/win/controls/controls.h"
#include "platform/win/draw3d.h"

namespace win {

namespace {

// State kept per button. "tracking" lasts from a mouse press until release or loss of focus, while
// "pushed" follows whether the button is drawn down; dragging off the button clears the second but
// not the first.
struct ButtonData : WindowData {
    UINT check = BST_UNCHECKED;
    bool pushed = false;
    bool focused = false;
    bool tracking = false;
    HFONT font = 0;
};

// The button's kind sits in the low four bits of the style; flags such as BS_LEFTTEXT lie above
// them and are masked off.
UINT kind(const Window& w)
{
    return w.style & 0x0F;
}

// Automatic and manual kinds look alike, so they are grouped here for drawing; click tells them
// apart.
bool isCheck(UINT k)
{
    return k == BS_CHECKBOX || k == BS_AUTOCHECKBOX || k == BS_3STATE || k == BS_AUTO3STATE;
}

bool isRadio(UINT k)
{
    return k == BS_RADIOBUTTON || k == BS_AUTORADIOBUTTON;
}

// Owner-drawn buttons are left out, because their parent paints them and paint returns before it
// gets to this test.
bool isPush(UINT k)
{
    return k == BS_PUSHBUTTON || k == BS_DEFPUSHBUTTON || k == BS_USERBUTTON;
}

// Check and radio marks, 13 pixels square: '#' black, 'w' white face, 'g' shadow, 'h' highlight, 'f' face.
const char* const checkBox[13] = {
    "gggggggggggg.", "g###########h", "g#wwwwwwwwwfh", "g#wwwwwwwwwfh", "g#wwwwwwwwwfh", "g#wwwwwwwwwfh",
    "g#wwwwwwwwwfh", "g#wwwwwwwwwfh", "g#wwwwwwwwwfh", "g#wwwwwwwwwfh", "g#wwwwwwwwwfh", "gfffffffffffh",
    "hhhhhhhhhhhhh"};
const char* const checkMark[7] = {"......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#...."};
const char* const radioRing[12] = {
    "....gggg....", "..gg####gg..", ".g##wwww##h.", ".g#wwwwwwfh.", "g#wwwwwwwwfh", "g#wwwwwwwwfh",
    "g#wwwwwwwwfh", "g#wwwwwwwwfh", ".g#wwwwwwfh.", ".gffwwwwffh.", "..hhffffhh..", "....hhhh...."};
const char* const radioDot[4] = {".##.", "####", "####", ".##."};

// Draws a picture one pixel at a time from rows of letters, each row ending at its null. A letter
// not in the switch, such as '.', leaves the pixel as it was. When disabled, black turns to shadow
// and white to face colour.
void art(Dc& dc, int x, int y, const char* const* rows, int count, bool disabled)
{
    for (int r = 0; r < count; ++r)
        for (int c = 0; rows[r][c]; ++c) {
            int color = -1;
            switch (rows[r][c]) {
            case '#': color = disabled ? COLOR_BTNSHADOW : COLOR_WINDOWFRAME; break;
            case 'w': color = disabled ? COLOR_BTNFACE : COLOR_WINDOW; break;
            case 'g': color = COLOR_BTNSHADOW; break;
            case 'h': color = COLOR_BTNHIGHLIGHT; break;
            case 'f': color = COLOR_BTNFACE; break;
            default: break;
            }
            if (color >= 0) fillSys(dc, Box{x + c, y + r, x + c + 1, y + r + 1}, color);
        }
}

void paint(HWND hwnd, HDC hdc)
{
    Window* w = system().window(hwnd);
    ButtonData* d = controlData<ButtonData>(hwnd);
    Dc& dc = *dcOf(hdc);
    const UINT k = kind(*w);
    RECT rc;
    GetClientRect(hwnd, &rc);
    const Box client = Box::of(rc);
    const bool disabled = (w->style & WS_DISABLED) != 0;
    if (k == BS_OWNERDRAW) {
        // The parent draws this kind and is told the whole state in one go; nothing else is
        // painted here.
        DRAWITEMSTRUCT dis{ODT_BUTTON, static_cast<UINT>(w->id), 0, ODA_DRAWENTIRE,
                           static_cast<UINT>((d->pushed ? ODS_SELECTED : 0) | (d->focused ? ODS_FOCUS : 0) | (disabled ? ODS_DISABLED : 0)),
                           hwnd, hdc, rc, 0};
        SendMessage(w->parent, WM_DRAWITEM, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&dis));
        return;
    }
    // The font has to be selected before the face is fetched, because the heights used below are
    // those of the font in the DC.
    SelectObject(hdc, controlFont(hwnd));
    const HBRUSH brush = controlBrush(hwnd, hdc, CTLCOLOR_BTN);
    const fonts::BitmapFace& face = faceOf(dc);
    SetBkMode(hdc, TRANSPARENT);
    // Enabled check boxes, radio buttons and group boxes keep the text colour found in the DC, so
    // one set there during controlBrush takes effect.
    const COLORREF textColor = disabled ? GetSysColor(COLOR_GRAYTEXT) : (isPush(k) ? GetSysColor(COLOR_BTNTEXT) : GetTextColor(hdc));
    SetTextColor(hdc, textColor);
    if (isPush(k)) {
        buttonFace(dc, deviceBox(dc, rc), d->pushed, k == BS_DEFPUSHBUTTON);
        RECT tr = rc;
        // The text moves one pixel right and down with the pushed face, and the focus rectangle
        // below gets the same shift.
        if (d->pushed) OffsetRect(&tr, 1, 1);
        DrawText(hdc, w->text.c_str(), -1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (d->focused) {
            RECT calc = rc;
            DrawText(hdc, w->text.c_str(), -1, &calc, DT_CALCRECT | DT_SINGLELINE);
            const int tw = calc.right - calc.left;
            const int left = client.left + (client.width() - tw) / 2 - 2 + (d->pushed ? 1 : 0);
            const int top = client.top + (client.height() - face.height) / 2 - 1 + (d->pushed ? 1 : 0);
            // The rectangle surrounds the text but stays 3 pixels inside the button. For an 80 by
            // 24 button, text 30 wide and a face 13 high, left is 23 and top is 4, giving (23, 4)
            // to (57, 19).
            RECT f = Box{std::max<int>(left, client.left + 3), std::max<int>(top, client.top + 3),
                         std::min<int>(left + tw + 4, client.right - 3), std::min<int>(top + face.height + 2, client.bottom - 3)}.rect();
            DrawFocusRect(hdc, &f);
        }
        return;
    }
    if (k == BS_GROUPBOX) {
        // The frame's top line runs through the middle of the caption: with a face 13 high it lies
        // 6 pixels down.
        const int y = client.top + face.height / 2;
        const Box frame{client.left, y, client.right, client.bottom};
        edge(dc, deviceBox(dc, frame.rect()), COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
        // A second edge one pixel further in, with the two colours swapped, makes the line look
        // engraved.
        edge(dc, deviceBox(dc, frame.inflate(-1, -1).rect()), COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
        if (!w->text.empty()) {
            RECT tr = Box{client.left + 8, client.top, client.right - 8, client.top + face.height}.rect();
            RECT calc = tr;
            DrawText(hdc, w->text.c_str(), -1, &calc, DT_CALCRECT | DT_SINGLELINE);
            calc.left = static_cast<int16_t>(calc.left - 2);
            calc.right = static_cast<int16_t>(std::min<int>(calc.right + 2, client.right - 6));
            // Clears the frame line behind the caption, with a margin of 2 pixels on each side, so
            // it doesn't run through the letters.
            FillRect(hdc, &calc, brush);
            DrawText(hdc, w->text.c_str(), -1, &tr, DT_LEFT | DT_SINGLELINE);
        }
        return;
    }
    FillRect(hdc, &rc, brush);
    // Check boxes and radio buttons: the mark at the left (or right with BS_LEFTTEXT), then the text.
    const int mark = isRadio(k) ? 12 : 13;
    const bool leftText = (w->style & BS_LEFTTEXT) != 0;
    const int my = client.top + (client.height() - mark) / 2;
    const int mx = leftText ? client.right - mark : client.left;
    // The marks are painted in device pixels, so the DC's offset is added by hand; the text below
    // is drawn in client coordinates and must not get it twice.
    const Box markBox = Box{mx, my, mx + mark, my + mark}.offset(dc.dx(), dc.dy());
    if (isRadio(k)) {
        art(dc, markBox.left, markBox.top, radioRing, 12, disabled);
        if (d->check) art(dc, markBox.left + 4, markBox.top + 4, radioDot, 4, disabled);
    } else {
        art(dc, markBox.left, markBox.top, checkBox, 13, disabled);
        // While held down, the 9 by 9 white inside of the box turns to face colour. This comes
        // before the check mark, which would otherwise be painted over.
        if (d->pushed) fillSys(dc, Box{markBox.left + 2, markBox.top + 2, markBox.left + 11, markBox.top + 11}, COLOR_BTNFACE);
        if (d->check == BST_CHECKED || d->check == BST_INDETERMINATE) {
            const char* const* rows = checkMark;
            // The mark is 7 pixels square and starts 3 in, so it covers 3 to 9 and leaves a pixel
            // free on each side of the inside. The third state uses the same mark in shadow
            // colour.
            for (int r = 0; r < 7; ++r)
                for (int c = 0; c < 7; ++c)
                    if (rows[r][c] == '#')
                        fillSys(dc, Box{markBox.left + 3 + c, markBox.top + 3 + r, markBox.left + 4 + c, markBox.top + 4 + r},
                                d->check == BST_INDETERMINATE || disabled ? COLOR_BTNSHADOW : COLOR_WINDOWFRAME);
        }
    }
    // Leaves 4 pixels between mark and text: with BS_LEFTTEXT and a client width of 100, the text
    // ends at 100 - 13 - 4 = 83.
    RECT tr = leftText ? Box{client.left, client.top, client.right - mark - 4, client.bottom}.rect()
                       : Box{client.left + mark + 4, client.top, client.right, client.bottom}.rect();
    DrawText(hdc, w->text.c_str(), -1, &tr, DT_SINGLELINE | DT_VCENTER | (leftText ? DT_RIGHT : DT_LEFT));
    if (d->focused && !w->text.empty()) {
        RECT calc = tr;
        DrawText(hdc, w->text.c_str(), -1, &calc, DT_CALCRECT | DT_SINGLELINE);
        const int th = calc.bottom - calc.top;
        // Measuring gives the text's size but not its centred position, so the top is worked out
        // again to match DT_VCENTER.
        const int top = tr.top + (tr.bottom - tr.top - th) / 2;
        RECT f = Box{calc.left - 1, top - 1, std::min<int>(calc.right + 1, client.right), top + th + 1}.rect();
        // The measured box starts at the left while the text is set to the right. If the text area
        // ends at 83 and the measured text at 40, the rectangle moves 43 pixels.
        if (leftText) OffsetRect(&f, tr.right - calc.right, 0);
        DrawFocusRect(hdc, &f);
    }
}

// Paints at once instead of waiting for WM_PAINT, so a press shows immediately.
void redraw(HWND hwnd)
{
    const HDC hdc = GetDC(hwnd);
    paint(hwnd, hdc);
    ReleaseDC(hwnd, hdc);
}

void setPushed(HWND hwnd, bool pushed)
{
    ButtonData* d = controlData<ButtonData>(hwnd);
    // An unchanged state returns early, so moving the mouse within a held button neither repaints
    // it nor notifies the parent again.
    if (d->pushed == pushed) return;
    d->pushed = pushed;
    Window* w = system().window(hwnd);
    if (kind(*w) == BS_USERBUTTON || kind(*w) == BS_OWNERDRAW)
        notifyParent(hwnd, pushed ? BN_HILITE : BN_UNHILITE);
    // The parent may have destroyed the button while handling the notification, so it is checked
    // before painting.
    if (IsWindow(hwnd)) redraw(hwnd);
}

void click(HWND hwnd)
{
    Window* w = system().window(hwnd);
    ButtonData* d = controlData<ButtonData>(hwnd);
    const UINT k = kind(*w);
    if (k == BS_AUTOCHECKBOX) {
        d->check = d->check ? BST_UNCHECKED : BST_CHECKED;
    } else if (k == BS_AUTO3STATE) {
        // Goes round the three states: unchecked, checked, indeterminate, then unchecked again.
        d->check = (d->check + 1) % 3;
    } else if (k == BS_AUTORADIOBUTTON) {
        // The radio buttons of the group around this one go off.
        const HWND parent = w->parent;
        HWND h = hwnd;
        // The walk round the group normally ends back at this button. The limit of 256 steps stops
        // it if the chain never returns here.
        for (int guard = 0; guard < 256; ++guard) {
            h = GetNextDlgGroupItem(parent, h, FALSE);
            if (!h || h == hwnd) break;
            Window* o = system().window(h);
            // Other controls in the group are passed over; just automatic radio buttons are
            // switched off.
            if (o && o->cls && strcasecmp(o->cls->name.c_str(), "button") == 0 && kind(*o) == BS_AUTORADIOBUTTON)
                SendMessage(h, BM_SETCHECK, BST_UNCHECKED, 0);
        }
        // The data is fetched again because messages were sent to other windows in between.
        d = controlData<ButtonData>(hwnd);
        d->check = BST_CHECKED;
    }
    if (IsWindow(hwnd)) redraw(hwnd);
    // Comes last: the new state is already set and drawn when the parent hears of the click, and
    // the parent may destroy the button in response.
    notifyParent(hwnd, BN_CLICKED);
}

}  // namespace

LRESULT buttonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* w = system().window(hwnd);
    if (!w) return 0;
    ButtonData* d = controlData<ButtonData>(hwnd);
    const UINT k = kind(*w);
    switch (message) {
    case WM_NCHITTEST:
        // Lets the mouse through to the controls that lie inside the frame.
        if (k == BS_GROUPBOX) return HTTRANSPARENT;
        return DefWindowProc(hwnd, message, wParam, lParam);
    // These codes tell the dialog code how to treat the button, such as which one is the default
    // and which belong to a radio group.
    case WM_GETDLGCODE:
        if (k == BS_GROUPBOX) return DLGC_STATIC;
        if (isRadio(k)) return DLGC_RADIOBUTTON | DLGC_BUTTON;
        if (k == BS_DEFPUSHBUTTON) return DLGC_DEFPUSHBUTTON | DLGC_BUTTON;
        if (k == BS_PUSHBUTTON || k == BS_USERBUTTON || k == BS_OWNERDRAW) return DLGC_UNDEFPUSHBUTTON | DLGC_BUTTON;
        return DLGC_BUTTON;
    // Says the background is dealt with, since paint lays down what it needs itself; erasing first
    // would make the button flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        const HDC hdc = BeginPaint(hwnd, &ps);
        paint(hwnd, hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETFOCUS:
        d->focused = true;
        redraw(hwnd);
        return 0;
    case WM_KILLFOCUS:
        d->focused = false;
        if (d->tracking) {
            d->tracking = false;
            ReleaseCapture();
        }
        // Losing the focus cancels a press: the state is cleared directly, so neither a click nor
        // an unhilite notification is sent.
        d->pushed = false;
        if (IsWindow(hwnd)) redraw(hwnd);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (isRadio(k) || k == BS_OWNERDRAW || k == BS_USERBUTTON) {
            notifyParent(hwnd, BN_DOUBLECLICKED);
            return 0;
        }
        // For the other kinds the second press of a double click counts as an ordinary one, so
        // quick clicks on a check box toggle it each time.
        [[fallthrough]];
    case WM_LBUTTONDOWN:
        if (k == BS_GROUPBOX) return 0;
        SetFocus(hwnd);
        // Moving the focus sends messages to other windows, and their handlers may destroy this
        // button. For the same reason its data is fetched again below.
        if (!IsWindow(hwnd)) return 0;
        SetCapture(hwnd);
        d = controlData<ButtonData>(hwnd);
        d->tracking = true;
        setPushed(hwnd, true);
        return 0;
    case WM_MOUSEMOVE:
        if (d->tracking) {
            RECT rc;
            GetClientRect(hwnd, &rc);
            // Dragging off the button lets it up and dragging back presses it again, while the
            // capture keeps the mouse messages coming here.
            setPushed(hwnd, PtInRect(&rc, MAKEPOINT(lParam)) != 0);
        }
        return 0;
    case WM_LBUTTONUP:
        if (d->tracking) {
            // Cleared before the capture is released, so messages sent during the release find the
            // tracking already over.
            d->tracking = false;
            ReleaseCapture();
            // Remembered because the next call clears it. The click counts if the button was still
            // down and the mouse is inside; letting go elsewhere cancels it.
            const bool was = d->pushed;
            setPushed(hwnd, false);
            RECT rc;
            GetClientRect(hwnd, &rc);
            if (was && PtInRect(&rc, MAKEPOINT(lParam)) && IsWindow(hwnd)) click(hwnd);
        }
        return 0;
    case WM_KEYDOWN:
        // Key repeat while Space is held finds the button already down and does nothing; the click
        // follows when the key is released.
        if (wParam == VK_SPACE && !d->pushed) setPushed(hwnd, true);
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE && d->pushed) {
            setPushed(hwnd, false);
            if (IsWindow(hwnd)) click(hwnd);
        }
        return 0;
    case WM_CHAR:
        // Space was already handled as key down and key up, so its character is swallowed here.
        if (wParam == ' ') return 0;
        return DefWindowProc(hwnd, message, wParam, lParam);
    case BM_GETCHECK: return d->check;
    case BM_SETCHECK:
        if (isCheck(k) || isRadio(k)) {
            // A value above 2 is taken as checked. This changes one button alone: unlike a click,
            // it doesn't switch off the rest of a radio group.
            const UINT c = wParam > 2 ? BST_CHECKED : wParam;
            if (c != d->check) {
                d->check = c;
                redraw(hwnd);
            }
        }
        return 0;
    case BM_GETSTATE:
        // The check state fills the low two bits and the others are added as flags, so a checked
        // button with the focus gives 1 + 8 = 9.
        return static_cast<LRESULT>(d->check | (d->pushed ? BST_PUSHED : 0) | (d->focused ? BST_FOCUS : 0));
    case BM_SETSTATE: setPushed(hwnd, wParam != 0); return 0;
    case BM_SETSTYLE:
        // Replaces the low 16 bits, which hold the button's kind and flags, and keeps the window
        // styles above them. A push button can become the default one this way.
        w->style = (w->style & ~0xFFFFu) | (wParam & 0xFFFF);
        if (lParam) redraw(hwnd);
        return 0;
    case WM_SETFONT:
        d->font = static_cast<HFONT>(wParam);
        if (lParam) redraw(hwnd);
        return 0;
    case WM_GETFONT: return d->font;
    case WM_ENABLE: redraw(hwnd); return 0;
    case WM_SETTEXT:
        // The default handler stores the text first; the repaint that follows reads it from the
        // window.
        DefWindowProc(hwnd, message, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace win
