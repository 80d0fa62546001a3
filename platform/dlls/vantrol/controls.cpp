// The control window classes: input, state messages and drawing in the 3-D grey style.
#include <cstring>
#include <string>

#include "platform/dlls/vantrol/control_state.h"

namespace vantrol {

namespace {

// A window's messages reach controlProc through a small procedure that carries its kind, and the
// control's state lives from WM_NCCREATE to WM_NCDESTROY. Input only changes that state and
// invalidates the window; the look is produced later in WM_PAINT, where each painter first asks
// the parent for attributes and falls back to the grey style for what it did not hand over. Clicks
// go to the parent as WM_COMMAND, spin steps as VTM_SPINCYCLE. Capture, the tracking flag and the
// pressed flag together decide whether a mouse release counts as a click.
constexpr COLORREF face = RGB(192, 192, 192), shadow = RGB(128, 128, 128), white = RGB(255, 255, 255),
                   black = RGB(0, 0, 0);
constexpr UINT spinTimer = 1;

// LineTo leaves out the end point, so callers pass an end one pixel beyond the last one they want
// drawn. The old pen must be back in the DC before the new one can be deleted.
void line(HDC hdc, int x0, int y0, int x1, int y1, COLORREF color)
{
    const HPEN pen = CreatePen(PS_SOLID, 1, color);
    const HGDIOBJ old = SelectObject(hdc, pen);
    MoveTo(hdc, x0, y0);
    LineTo(hdc, x1, y1);
    SelectObject(hdc, old);
    DeleteObject(pen);
}

// A bevel inside r: light on the top and left, dark on the bottom and right.
void bevel(HDC hdc, const RECT& r, int width, COLORREF light, COLORREF dark)
{
    // Each pass draws one ring further in. The dark lines come after the light ones and cover the
    // shared corners, so the bottom left and top right pixels end up dark.
    for (int i = 0; i < width; ++i) {
        line(hdc, r.left + i, r.bottom - 1 - i, r.left + i, r.top + i, light);
        line(hdc, r.left + i, r.top + i, r.right - 1 - i, r.top + i, light);
        line(hdc, r.right - 1 - i, r.top + i, r.right - 1 - i, r.bottom - i, dark);
        line(hdc, r.left + i, r.bottom - 1 - i, r.right - 1 - i, r.bottom - 1 - i, dark);
    }
}

// A handed brush still belongs to whoever handed it and is only used here; just the brush made
// from the fallback colour is deleted.
void fill(HDC hdc, const RECT& r, HBRUSH handed, COLORREF fallback)
{
    if (handed) {
        FillRect(hdc, &r, handed);
        return;
    }
    const HBRUSH b = CreateSolidBrush(fallback);
    FillRect(hdc, &r, b);
    DeleteObject(b);
}

void blit(HDC hdc, HBITMAP bitmap, int x, int y)
{
    BITMAP bm{};
    GetObject(bitmap, sizeof bm, &bm);
    const HDC memory = CreateCompatibleDC(hdc);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(hdc, x, y, bm.bmWidth, bm.bmHeight, memory, 0, 0, SRCCOPY);
    // The bitmap has to leave the memory DC before that DC goes, because a bitmap can be selected
    // into only one DC at a time and would otherwise not be free for the next paint.
    SelectObject(memory, old);
    DeleteDC(memory);
}

SIZE bitmapSize(HBITMAP bitmap)
{
    BITMAP bm{};
    GetObject(bitmap, sizeof bm, &bm);
    return SIZE{bm.bmWidth, bm.bmHeight};
}

std::string textOf(HWND hwnd)
{
    // At most 255 characters are taken; a longer window text is cut, both for drawing and for
    // measuring the focus rectangle.
    char buffer[256] = {};
    GetWindowText(hwnd, buffer, sizeof buffer);
    return buffer;
}

// The handed font, else the one set on the control, else the default.
HFONT textFont(HWND hwnd, const Handed& h)
{
    // A handed set may carry a colour with a null font. The search then goes on to the WM_SETFONT
    // font, while label still uses the handed colour.
    if (h.hasFont && h.font) return h.font;
    const ControlState* s = stateOf(hwnd);
    return s && s->font ? s->font : static_cast<HFONT>(VTGETDEFAULT(VTD_FONT));
}

// Text with the handed font and colour, else the defaults; transparent over what is drawn.
void label(HDC hdc, const Handed& h, HWND hwnd, RECT r, UINT format, bool enabled = true)
{
    const std::string text = textOf(hwnd);
    if (text.empty()) return;
    const HFONT font = textFont(hwnd, h);
    const HGDIOBJ old = font ? SelectObject(hdc, font) : 0;
    SetBkMode(hdc, TRANSPARENT);
    // Disabled text is drawn twice for an engraved look: a white copy one pixel right and down,
    // then the grey text over it. The order matters, as the white copy would otherwise cover the
    // grey one. A handed colour is ignored here.
    if (!enabled) {
        SetTextColor(hdc, white);
        RECT shifted = r;
        OffsetRect(&shifted, 1, 1);
        DrawText(hdc, text.c_str(), -1, &shifted, format);
    }
    // The colour arrives together with the font call, so hasFont tells whether color was really
    // handed over or is just its initial 0.
    SetTextColor(hdc, !enabled ? shadow : h.hasFont ? h.color : black);
    DrawText(hdc, text.c_str(), -1, &r, format);
    if (old) SelectObject(hdc, old);
}

bool inside(HWND hwnd, LPARAM lParam)
{
    RECT r{};
    GetClientRect(hwnd, &r);
    return PtInRect(&r, MAKEPOINT(lParam));
}

void notify(HWND hwnd, uint16_t code)
{
    const HWND parent = GetParent(hwnd);
    // This is the 16-bit WM_COMMAND layout: the control's id in wParam, its window handle in the
    // low word of lParam and the notification code in the high word.
    if (parent) SendMessage(parent, WM_COMMAND, static_cast<WPARAM>(GetWindowWord(hwnd, GWW_ID)), MAKELPARAM(hwnd, code));
}

DWORD styleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }

void paintButton(HWND hwnd, HDC hdc, ControlState& s)
{
    RECT r{};
    GetClientRect(hwnd, &r);
    const bool enabled = IsWindowEnabled(hwnd);
    const bool focused = GetFocus() == hwnd;
    // The part number names the look the parent is asked for: 0 normal, 1 pressed, 2 focused, 3
    // disabled. Disabled wins over pressed, and pressed over focused.
    const uint16_t part = !enabled ? 3 : s.pressed ? 1 : focused ? 2 : 0;
    const Handed h = request(hwnd, part, VTK_BUTTON);
    // A handed bitmap stands for the whole button, so frame, bevel, text and focus rectangle are
    // left out. It is centred: a bitmap 24 wide in a client area 40 wide starts at x = 8.
    if (h.bitmap) {
        const SIZE sz = bitmapSize(h.bitmap);
        fill(hdc, r, h.brush, face);
        blit(hdc, h.bitmap, (r.right - sz.cx) / 2, (r.bottom - sz.cy) / 2);
        return;
    }
    fill(hdc, r, h.brush, face);
    const HBRUSH frame = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    FrameRect(hdc, &r, frame);
    RECT in = r;
    InflateRect(&in, -1, -1);
    // The default button and the focused one get a second black frame, and everything drawn
    // afterwards moves in by one more pixel to make room for it.
    if ((styleOf(hwnd) & VTBS_DEFAULT) || focused) {
        FrameRect(hdc, &in, frame);
        InflateRect(&in, -1, -1);
    }
    // A pressed button loses its raised bevel and keeps only a shadow line at the top and left;
    // the text moves one pixel right and down to go with it.
    if (s.pressed) line(hdc, in.left, in.top, in.right, in.top, shadow), line(hdc, in.left, in.top, in.left, in.bottom, shadow);
    else bevel(hdc, in, 2, white, shadow);
    RECT text = in;
    if (s.pressed) OffsetRect(&text, 1, 1);
    label(hdc, h, hwnd, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE, enabled);
    if (focused) {
        RECT f = in;
        InflateRect(&f, -3, -3);
        DrawFocusRect(hdc, &f);
    }
}

// Check boxes and radio buttons: the box or circle, then the text beside it.
void paintChoice(HWND hwnd, HDC hdc, ControlState& s)
{
    RECT r{};
    GetClientRect(hwnd, &r);
    const bool enabled = IsWindowEnabled(hwnd);
    const bool focused = GetFocus() == hwnd;
    const bool box = s.kind == VTK_CHECKBOX;
    // Parts 0 and 1 are unchecked and checked, and focus adds 2, so a focused checked box asks for
    // part 3. A disabled check box replaces that with 4 or 5; a disabled radio button stays within
    // 0 to 3.
    uint16_t part = s.checked ? 1 : 0;
    if (focused) part += 2;
    if (!enabled && box) part = s.checked ? 5 : 4;
    const Handed h = request(hwnd, part, s.kind);
    fill(hdc, r, h.brush, face);
    const int size = 13;
    const bool leftText = styleOf(hwnd) & VTCS_LEFTTEXT;
    const int bx = leftText ? r.right - size : 0;
    // The mark is centred vertically: in a client area 20 high, (20 - 13) / 2 puts its top at 3.
    const int by = (r.bottom - size) / 2;
    if (h.bitmap) {
        blit(hdc, h.bitmap, bx, (r.bottom - bitmapSize(h.bitmap).cy) / 2);
    } else if (box) {
        const RECT b{static_cast<int16_t>(bx), static_cast<int16_t>(by), static_cast<int16_t>(bx + size),
                     static_cast<int16_t>(by + size)};
        fill(hdc, b, 0, enabled ? white : face);
        bevel(hdc, b, 1, shadow, white);
        RECT inner = b;
        InflateRect(&inner, -1, -1);
        bevel(hdc, inner, 1, black, face);
        if (s.checked) {
            const COLORREF mark = enabled ? black : shadow;
            // The tick is one bent line drawn three times, each a pixel lower, which makes it
            // three pixels thick. It runs from (3,5) down to (5,7) and then up to the right,
            // relative to the box corner.
            for (int i = 0; i < 3; ++i) {
                line(hdc, bx + 3, by + 5 + i, bx + 5, by + 7 + i, mark);
                line(hdc, bx + 5, by + 7 + i, bx + 10, by + 2 + i, mark);
            }
        }
    } else {
        const HPEN dark = CreatePen(PS_SOLID, 1, shadow);
        const HGDIOBJ oldPen = SelectObject(hdc, dark);
        const HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(WHITE_BRUSH));
        Ellipse(hdc, bx, by, bx + size - 1, by + size - 1);
        if (s.checked) {
            // These two results need no saving: oldBrush and oldPen already hold what the DC had
            // at first. Both are put back before the dark pen is deleted, since a selected pen
            // must not be.
            SelectObject(hdc, GetStockObject(BLACK_BRUSH));
            SelectObject(hdc, GetStockObject(BLACK_PEN));
            Ellipse(hdc, bx + 3, by + 3, bx + size - 4, by + size - 4);
        }
        SelectObject(hdc, oldBrush);
        SelectObject(hdc, oldPen);
        DeleteObject(dark);
    }
    // The text keeps clear of the mark: it ends 4 pixels before a mark on the right, or starts at
    // x = 18 after one on the left.
    RECT text = r;
    if (leftText) text.right = static_cast<int16_t>(bx - 4);
    else text.left = static_cast<int16_t>(size + 5);
    label(hdc, h, hwnd, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE, enabled);
    if (focused) {
        SIZE extent{};
        const std::string t = textOf(hwnd);
        const HFONT font = textFont(hwnd, h);
        // label has already put the DC's former font back, so the text font is selected again for
        // measuring; otherwise the focus rectangle would not fit the text drawn.
        const HGDIOBJ old = font ? SelectObject(hdc, font) : 0;
        GetTextExtentPoint(hdc, t.c_str(), static_cast<int>(t.size()), &extent);
        if (old) SelectObject(hdc, old);
        RECT f{static_cast<int16_t>(text.left - 1), static_cast<int16_t>((r.bottom - extent.cy) / 2 - 1),
               static_cast<int16_t>(text.left + extent.cx + 1), static_cast<int16_t>((r.bottom + extent.cy) / 2 + 1)};
        if (!t.empty()) DrawFocusRect(hdc, &f);
    }
}

void paintStatic(HWND hwnd, HDC hdc, ControlState& s)
{
    RECT r{};
    GetClientRect(hwnd, &r);
    const Handed h = request(hwnd, 0, VTK_STATIC);
    const DWORD style = styleOf(hwnd);
    fill(hdc, r, h.brush, face);
    if (style & VTS_SUNKEN) bevel(hdc, r, 1, shadow, white);
    if (style & VTS_RAISED) bevel(hdc, r, 1, white, shadow);
    // A canvas gets only its background and edge; the bitmap and text steps below are for plain
    // statics.
    if (s.canvas) return;
    if (h.bitmap) {
        const SIZE sz = bitmapSize(h.bitmap);
        // The two lowest style bits are a single alignment value, so they are masked and compared
        // rather than tested one by one. Vertically, only the bitmap and icon styles are centred;
        // with other styles a handed bitmap sits at the top.
        const int x = (style & 3) == VTS_CENTER ? (r.right - sz.cx) / 2 : (style & 3) == VTS_RIGHT ? r.right - sz.cx : 0;
        blit(hdc, h.bitmap, x, (style & (VTS_BITMAP | VTS_ICON)) ? (r.bottom - sz.cy) / 2 : 0);
        return;
    }
    RECT text = r;
    if (style & (VTS_SUNKEN | VTS_RAISED)) InflateRect(&text, -3, -1);
    const UINT align = (style & 3) == VTS_CENTER ? DT_CENTER : (style & 3) == VTS_RIGHT ? DT_RIGHT : DT_LEFT;
    label(hdc, h, hwnd, text, align | DT_VCENTER | DT_SINGLELINE);
}

void paintMeter(HWND hwnd, HDC hdc, ControlState& s)
{
    RECT r{};
    GetClientRect(hwnd, &r);
    // The two parts are asked for separately, 0 for the progress and 1 for the remainder. Each
    // answer is a copy, so the second request, which clears the control's handed set, leaves the
    // first one intact.
    const Handed done = request(hwnd, 0, VTK_METER);
    const Handed rest = request(hwnd, 1, VTK_METER);
    bevel(hdc, r, 1, shadow, white);
    RECT bar = r;
    InflateRect(&bar, -1, -1);
    const int span = bar.right - bar.left;
    // The division rounds down: progress 30 of limit 120 over a span of 198 fills 49 pixels, while
    // the text says 25%. A limit of 0 means an empty bar and 0% instead of a division by zero.
    const int filled = s.limit ? static_cast<int>(static_cast<long>(span) * s.progress / s.limit) : 0;
    RECT left = bar, right = bar;
    left.right = static_cast<int16_t>(bar.left + filled);
    right.left = left.right;
    fill(hdc, left, 0, done.hasFont ? done.color : VTGETDEFAULT(VTD_PROGRESSCOLOR));
    fill(hdc, right, 0, rest.hasFont ? rest.color : VTGETDEFAULT(VTD_REMAINDERCOLOR));
    if (styleOf(hwnd) & VTMS_NOTEXT) return;
    std::string text = textOf(hwnd);
    // The window text, if there is one, takes the place of the percentage.
    if (text.empty()) text = std::to_string(s.limit ? s.progress * 100L / s.limit : 0) + "%";
    const HFONT font = textFont(hwnd, done);
    const HGDIOBJ old = font ? SelectObject(hdc, font) : 0;
    SetBkMode(hdc, TRANSPARENT);
    // The text reads in white over the progress part and in black over the remainder.
    const int saved = SaveDC(hdc);
    // The same text is drawn twice at the same place, each time clipped to one part of the bar, so
    // a letter lying across the border changes colour inside itself. RestoreDC must lift the first
    // clip before the second is set, or their intersection would be empty.
    IntersectClipRect(hdc, left.left, left.top, left.right, left.bottom);
    SetTextColor(hdc, white);
    DrawText(hdc, text.c_str(), -1, &bar, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    RestoreDC(hdc, saved);
    const int saved2 = SaveDC(hdc);
    IntersectClipRect(hdc, right.left, right.top, right.right, right.bottom);
    SetTextColor(hdc, black);
    DrawText(hdc, text.c_str(), -1, &bar, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    RestoreDC(hdc, saved2);
    if (old) SelectObject(hdc, old);
}

// Arrow 0 has the right half of a horizontal spin or the upper half of a vertical one. The halves
// meet at mid without overlapping, because a rectangle's right and bottom edges are outside it: a
// width of 15 gives 7 and 8 pixels. Painting and hit testing both use this, so they agree.
RECT arrowRect(HWND hwnd, int arrow)
{
    RECT r{};
    GetClientRect(hwnd, &r);
    if (styleOf(hwnd) & VTSS_HORIZONTAL) {
        const int16_t mid = static_cast<int16_t>(r.right / 2);
        if (arrow == 0) r.left = mid;
        else r.right = mid;
    } else {
        const int16_t mid = static_cast<int16_t>(r.bottom / 2);
        if (arrow == 0) r.bottom = mid;
        else r.top = mid;
    }
    return r;
}

void paintSpin(HWND hwnd, HDC hdc, ControlState& s)
{
    const bool horizontal = styleOf(hwnd) & VTSS_HORIZONTAL;
    for (int arrow = 0; arrow < 2; ++arrow) {
        const bool down = s.tracking && s.pressed && s.arrow == arrow;
        // The low byte of the part is the arrow and bit 0x100 says it is held down, so a pressed
        // decrease arrow asks for part 0x101.
        const Handed h = request(hwnd, static_cast<uint16_t>(arrow | (down ? 0x100 : 0)), VTK_SPIN);
        const RECT r = arrowRect(hwnd, arrow);
        if (h.bitmap) {
            blit(hdc, h.bitmap, r.left, r.top);
            continue;
        }
        fill(hdc, r, 0, face);
        FrameRect(hdc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        RECT in = r;
        InflateRect(&in, -1, -1);
        if (down) bevel(hdc, in, 1, shadow, face);
        else bevel(hdc, in, 1, white, shadow);
        const int cx = (r.left + r.right) / 2 + (down ? 1 : 0);
        const int cy = (r.top + r.bottom) / 2 + (down ? 1 : 0);
        // Three lines of 1, 3 and 5 pixels form the triangle. For arrow 0 the shortest lies
        // topmost or rightmost, so it points up or right; arrow 1 reverses the order.
        for (int i = 0; i < 3; ++i) {
            const int d = (arrow == 0) ? -1 + i : 1 - i;
            if (horizontal) line(hdc, cx - d, cy - i, cx - d, cy + i + 1, black);
            else line(hdc, cx - i, cy + d, cx + i + 1, cy + d, black);
        }
    }
}

void paint(HWND hwnd, ControlState& s)
{
    // BeginPaint also validates the update region. Without the BeginPaint and EndPaint pair
    // WM_PAINT would keep coming back.
    PAINTSTRUCT ps{};
    const HDC hdc = BeginPaint(hwnd, &ps);
    switch (s.kind) {
    case VTK_BUTTON: paintButton(hwnd, hdc, s); break;
    case VTK_CHECKBOX: case VTK_RADIOBUTTON: paintChoice(hwnd, hdc, s); break;
    case VTK_METER: paintMeter(hwnd, hdc, s); break;
    case VTK_SPIN: paintSpin(hwnd, hdc, s); break;
    default: paintStatic(hwnd, hdc, s); break;
    }
    EndPaint(hwnd, &ps);
}

// Selecting a radio button clears the others of its group among its siblings.
void selectRadio(HWND hwnd)
{
    const HWND parent = GetParent(hwnd);
    for (HWND other = GetNextDlgGroupItem(parent, hwnd, FALSE); other && other != hwnd;
         other = GetNextDlgGroupItem(parent, other, FALSE)) {
        ControlState* o = stateOf(other);
        if (o && o->kind == VTK_RADIOBUTTON && o->checked) {
            o->checked = false;
            InvalidateRect(other, nullptr, FALSE);
        }
    }
}

// The state changes before the notification, so a parent that asks with VTM_GETCHECK in its
// handler gets the new value. A radio button already checked stays so, yet still notifies. s is
// not used after notify, since the handler may destroy the control and its state with it.
void click(HWND hwnd, ControlState& s)
{
    if (s.kind == VTK_CHECKBOX) s.checked = !s.checked;
    if (s.kind == VTK_RADIOBUTTON && !s.checked) {
        s.checked = true;
        selectRadio(hwnd);
    }
    InvalidateRect(hwnd, nullptr, FALSE);
    notify(hwnd, BN_CLICKED);
}

void spinStep(HWND hwnd, ControlState& s)
{
    // The count starts again at 0 with each press, so the parent sees 1 for the first step and
    // higher numbers while the arrow is held. It travels in the low word, the arrow in the high
    // word.
    ++s.repeat;
    const HWND parent = GetParent(hwnd);
    if (parent) SendMessage(parent, VTM_SPINCYCLE, hwnd, MAKELPARAM(s.repeat, static_cast<uint16_t>(s.arrow)));
}

LRESULT CALLBACK controlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, uint16_t kind, bool canvas)
{
    // The state is made here because later messages depend on it. Messages that come before this
    // one, or after WM_NCDESTROY, find no state and get the default handling.
    if (message == WM_NCCREATE) {
        ControlState& s = makeState(hwnd);
        s.kind = kind;
        s.canvas = canvas;
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    ControlState* sp = stateOf(hwnd);
    if (!sp) return DefWindowProc(hwnd, message, wParam, lParam);
    ControlState& s = *sp;
    const bool pushable = kind == VTK_BUTTON || kind == VTK_CHECKBOX || kind == VTK_RADIOBUTTON;
    switch (message) {
    case WM_NCDESTROY:
        // s refers to the entry erased here, so only the window handle may be used from this
        // point.
        dropState(hwnd);
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_PAINT:
        paint(hwnd, s);
        return 0;
    case WM_ERASEBKGND:
        // Claims the background is already erased, leaving it to the painters, which avoids a
        // flash of background before each repaint.
        return 1;
    case WM_SETFONT:
        s.font = static_cast<HFONT>(wParam);
        if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_GETFONT:
        return s.font;
    case WM_SETTEXT: case WM_ENABLE: {
        // The default procedure goes first because it stores the new text or enabled state, which
        // the repaint then reads back from the window.
        const LRESULT r = DefWindowProc(hwnd, message, wParam, lParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return r;
    }
    case WM_GETDLGCODE:
        if (kind == VTK_BUTTON) return (styleOf(hwnd) & VTBS_DEFAULT) ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON;
        if (kind == VTK_RADIOBUTTON) return DLGC_RADIOBUTTON | DLGC_BUTTON;
        if (kind == VTK_CHECKBOX) return DLGC_BUTTON;
        return kind == VTK_SPIN ? 0 : DLGC_STATIC;
    case WM_SETFOCUS: case WM_KILLFOCUS:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK:
        if (kind == VTK_SPIN) {
            const RECT increase = arrowRect(hwnd, 0);
            s.arrow = PtInRect(&increase, MAKEPOINT(lParam)) ? 0 : 1;
            const RECT hit = arrowRect(hwnd, s.arrow);
            if (!PtInRect(&hit, MAKEPOINT(lParam))) return 0;
            // The first step comes at once and the timer supplies the rest. Capture keeps mouse
            // messages coming when the pointer leaves the control, so the release is not missed.
            s.tracking = s.pressed = true;
            s.repeat = 0;
            SetCapture(hwnd);
            InvalidateRect(hwnd, nullptr, FALSE);
            spinStep(hwnd, s);
            SetTimer(hwnd, spinTimer, s.period, nullptr);
            return 0;
        }
        if (!pushable) return 0;
        // The second press of a fast double click on a check box or radio button only notifies.
        // Tracking is not set, so the following release does nothing and the box has changed once,
        // by the first click. A push button takes it as an ordinary press, so fast clicking counts
        // each time.
        if (message == WM_LBUTTONDBLCLK && kind != VTK_BUTTON) {
            notify(hwnd, BN_DOUBLECLICKED);
            return 0;
        }
        SetFocus(hwnd);
        SetCapture(hwnd);
        s.tracking = s.pressed = true;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_MOUSEMOVE:
        // While the button is held, pressed follows the pointer in and out. A spin is tested
        // against the arrow first hit, so sliding to the other arrow pauses the steps instead of
        // reversing them.
        if (s.tracking) {
            const RECT arrow = arrowRect(hwnd, s.arrow);
            const bool now = kind == VTK_SPIN ? PtInRect(&arrow, MAKEPOINT(lParam)) != 0 : inside(hwnd, lParam);
            if (now != s.pressed) {
                s.pressed = now;
                InvalidateRect(hwnd, nullptr, FALSE);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (!s.tracking) return 0;
        s.tracking = false;
        // Capture is released only if this window still has it, as another window may have taken
        // it meanwhile.
        if (GetCapture() == hwnd) ReleaseCapture();
        if (kind == VTK_SPIN) {
            KillTimer(hwnd, spinTimer);
            s.pressed = false;
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        }
        // pressed is still set only if the pointer was last inside; dragging off before releasing
        // cancels the click. It is cleared first so that the repaint after click shows the button
        // up.
        if (s.pressed) {
            s.pressed = false;
            click(hwnd, s);
        }
        return 0;
    case WM_TIMER:
        if (kind == VTK_SPIN && s.tracking && s.pressed) spinStep(hwnd, s);
        return 0;
    case WM_KEYDOWN:
        // The space bar clicks on the key press itself, without passing through the pressed look.
        if (pushable && wParam == VK_SPACE) {
            click(hwnd, s);
            return 0;
        }
        break;
    case VTM_GETCHECK:
        return s.checked ? 1 : 0;
    case VTM_SETCHECK:
        s.checked = wParam != 0;
        // Checking a radio button by message clears its group as a click would, but the parent
        // gets no BN_CLICKED.
        if (s.checked && kind == VTK_RADIOBUTTON) selectRadio(hwnd);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case VTM_GETSTATE:
        return kind == VTK_BUTTON ? (s.pressed ? 1 : 0) : (s.checked ? 1 : 0);
    case VTM_SETSTATE:
        if (kind == VTK_BUTTON) s.pressed = wParam != 0;
        else s.checked = wParam != 0;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case VTM_SETLIMIT:
        if (kind != VTK_METER) break;
        s.limit = wParam;
        // Keeps progress within the limit: with progress 80, a new limit of 50 brings it down to
        // 50.
        if (s.progress > s.limit) s.progress = s.limit;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case VTM_GETLIMIT:
        return kind == VTK_METER ? s.limit : 0;
    case VTM_SETPROGRESS:
        if (kind != VTK_METER) break;
        s.progress = wParam > s.limit ? s.limit : wParam;
        InvalidateRect(hwnd, nullptr, FALSE);
        // Paints at once rather than waiting for the message queue, so the meter moves even while
        // the program is busy with a long job.
        UpdateWindow(hwnd);
        return 0;
    case VTM_GETPROGRESS:
        return kind == VTK_METER ? s.progress : 0;
    case VTM_SETPERIOD:
        // A zero period becomes 1. The value is read when an arrow is pressed, so a timer already
        // running keeps its old interval.
        if (kind == VTK_SPIN) s.period = wParam ? wParam : 1;
        return 0;
    default:
        break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// A window procedure is not told its class, so each kind gets its own instance with the kind and
// canvas flag built in as constants.
template <uint16_t Kind, bool Canvas = false>
LRESULT CALLBACK procOf(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return controlProc(hwnd, message, wParam, lParam, Kind, Canvas);
}

LRESULT CALLBACK dialogClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefDlgProc(hwnd, message, wParam, lParam);
}

struct ClassEntry {
    const char* name;
    WNDPROC proc;
    UINT style;
};

// VTCanvas is the static kind with the canvas flag set. Windows sends WM_LBUTTONDBLCLK only to
// classes with CS_DBLCLKS; the others get a second plain press.
const ClassEntry classes[] = {
    {"VTButton", procOf<VTK_BUTTON>, CS_DBLCLKS},
    {"VTCheckBox", procOf<VTK_CHECKBOX>, CS_DBLCLKS},
    {"VTRadioButton", procOf<VTK_RADIOBUTTON>, CS_DBLCLKS},
    {"VTStatic", procOf<VTK_STATIC>, 0},
    {"VTCanvas", procOf<VTK_STATIC, true>, 0},
    {"VTMeter", procOf<VTK_METER>, 0},
    {"VTSpin", procOf<VTK_SPIN>, CS_DBLCLKS},
};

}  // namespace

void registerClasses()
{
    WNDCLASS wc{};
    for (const ClassEntry& c : classes) {
        // Names already registered are skipped, so this may be called repeatedly. CS_GLOBALCLASS
        // makes the classes available to modules other than the one registering them.
        if (GetClassInfo(0, c.name, &wc)) continue;
        wc = WNDCLASS{};
        wc.style = c.style | CS_GLOBALCLASS;
        wc.lpfnWndProc = c.proc;
        wc.hCursor = LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW));
        wc.lpszClassName = c.name;
        RegisterClass(&wc);
    }
    if (!GetClassInfo(0, "VTDialog", &wc)) {
        wc = WNDCLASS{};
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = dialogClassProc;
        // DefDlgProc keeps its own dialog data in these extra window bytes, so the class must
        // reserve them.
        wc.cbWndExtra = DLGWINDOWEXTRA;
        // A system colour index plus one is accepted in place of a brush handle.
        wc.hbrBackground = static_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = "VTDialog";
        RegisterClass(&wc);
    }
}

}  // namespace vantrol
