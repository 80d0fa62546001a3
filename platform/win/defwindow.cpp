// DefWindowProc: the default answers of every window.
#include <cstring>

#include "platform/win/controls/controls.h"
#include "platform/win/dc.h"
#include "platform/win/input.h"
#include "platform/win/window_manager.h"

using namespace win;

namespace {

// Supplies the fallback behaviour for messages a window leaves unhandled, as one switch over the
// message that reads and updates the stored window record. Mouse presses on the frame and menu
// keys do not act directly: they become WM_SYSCOMMAND, sent or posted, and that case closes,
// resizes or opens menus. Presses on caption buttons and scroll bars first run a tracking helper.
// The altAlone flag in the shared system state links key-down, key-up and character messages, so
// those must all arrive here for a lone Alt to open the menu.
HBRUSH classBrush(const Window& w)
{
    const HBRUSH b = w.cls ? w.cls->background : 0;
    // A class may store a system colour index plus one instead of a brush handle, so 6 picks
    // colorBrushes[5]. The offset keeps 0 free to mean no brush.
    if (b >= 1 && b <= lastColorBrush) return system().colorBrushes[b - 1];
    return b;
}

// A press on a minimise or maximise button: drawn pressed while the mouse stays on it;
// released on it, the command is posted.
void pressCaptionButton(HWND hwnd, int hit)
{
    Window* w = windowOf(hwnd);
    if (!w) return;
    // The button box is relative to the window, so it is moved to screen coordinates to compare
    // with the tracked mouse points. It is computed once, before tracking starts.
    const Box box = captionButtonBox(*w, hit).offset(windowScreenBox(*w).left, windowScreenBox(*w).top);
    bool inside = true;
    drawCaptionButton(hwnd, hit, true);
    trackMouse([&](POINT p, bool down) {
        const bool now = box.contains(p.x, p.y) && down;
        // Redraws only when the pressed look changes. The window is checked again because it can
        // be destroyed while tracking runs.
        if (now != inside && IsWindow(hwnd)) drawCaptionButton(hwnd, hit, now);
        inside = now;
        // Releasing outside the box posts nothing, which lets the user back out of a press.
        if (!down && box.contains(p.x, p.y) && IsWindow(hwnd)) {
            Window* x = windowOf(hwnd);
            const WPARAM cmd = hit == HTMINBUTTON ? SC_MINIMIZE : (x->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE;
            // Posted rather than sent, so the command is handled from the message queue and not
            // inside the tracking callback.
            PostMessage(hwnd, WM_SYSCOMMAND, cmd, MAKELPARAM(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y)));
        }
    });
}

void scrollFrame(HWND hwnd, bool vertical, POINT p)
{
    Window* w = windowOf(hwnd);
    if (!w) return;
    const Box wb = windowScreenBox(*w);
    const FrameLayout f = frameLayout(*w);
    // The bars lie just outside the client rectangle: the vertical one starts at its right edge,
    // the horizontal one at its bottom edge. Both are shifted from window to screen coordinates.
    const Box box = vertical ? Box{w->client.right, w->client.top, w->client.right + f.vscroll, w->client.bottom}.offset(wb.left, wb.top)
                             : Box{w->client.left, w->client.bottom, w->client.right, w->client.bottom + f.hscroll}.offset(wb.left, wb.top);
    ScrollInfo& info = vertical ? w->vscroll : w->hscroll;
    trackScrollBar(hwnd, 0, vertical, info, box, p, [hwnd] {
        if (IsWindow(hwnd)) drawFrame(hwnd);
    });
}

}  // namespace

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    System& s = system();
    Window* w = windowOf(hwnd);
    if (!w) return 0;
    switch (message) {
    case WM_NCCREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        // A name can be a resource ordinal packed into the pointer; such a value must not be read
        // as text.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
        // Either scroll style initialises both bars, so the other one starts from the same values.
        if (w->style & (WS_VSCROLL | WS_HSCROLL)) w->vscroll = w->hscroll = ScrollInfo{0, 100, 0, true};
        // Zero here would make window creation fail.
        return TRUE;
    }
    case WM_NCHITTEST: return nonClientHitTest(*w, MAKEPOINT(lParam));
    case WM_NCPAINT: drawFrame(hwnd); return 0;
    case WM_NCACTIVATE:
        // Redraws the frame only on a real change, so repeated activation messages cost no
        // painting.
        if (w->active != (wParam != 0)) {
            w->active = wParam != 0;
            drawFrame(hwnd);
        }
        return TRUE;
    case WM_ACTIVATE:
        // A minimised window is activated without taking the focus.
        if (LOWORD(wParam) != WA_INACTIVE && !(w->style & WS_MINIMIZE)) {
            // Reactivation gives the focus back to the control that had it, e.g. after a message box.
            const HWND last = w->lastFocus;
            const bool back = last && IsChild(hwnd, last) && IsWindowVisible(last) && IsWindowEnabled(last);
            SetFocus(back ? last : hwnd);
        }
        return 0;
    case WM_MOUSEACTIVATE:
        if (w->style & WS_CHILD) {
            // The parent is asked first, and its own default asks its parent in turn. Any nonzero
            // answer from above overrides this window's.
            const LRESULT r = SendMessage(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
            if (r) return r;
        }
        return MA_ACTIVATE;
    case WM_SETCURSOR:
        if (w->style & WS_CHILD)
            if (SendMessage(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
        if (LOWORD(static_cast<uint32_t>(lParam)) == HTCLIENT) {
            // The window's own cursor wins over the class cursor; with neither, 0 is set.
            SetCursor(w->cursor ? w->cursor : w->cls ? w->cls->cursor : 0);
            return TRUE;
        }
        return FALSE;
    case WM_ERASEBKGND: {
        const HBRUSH brush = classBrush(*w);
        // Returning 0 reports that the background was not erased, so the painter knows it still
        // has to do it.
        if (!brush) return 0;
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(static_cast<HDC>(wParam), &r, brush);
        return 1;
    }
    case WM_ICONERASEBKGND: return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // The empty paint pair validates the update region. Without it WM_PAINT would keep coming
        // back.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_QUERYOPEN: case WM_QUERYENDSESSION: return TRUE;
    case WM_QUERYDRAGICON: return w->cls ? w->cls->icon : 0;
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<char*>(lParam);
        // Rejecting a zero size also keeps wParam - 1 below from wrapping round.
        if (!buffer || wParam == 0) return 0;
        // The size in wParam includes the terminator: with 5, "Settings" is cut to "Sett" and 4 is
        // returned.
        const size_t n = std::min<size_t>(w->text.size(), wParam - 1u);
        std::memcpy(buffer, w->text.data(), n);
        buffer[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_SETTEXT:
        w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        // WS_CAPTION is made of two bits, so testing for nonzero would also match a window that
        // only has a border.
        if ((w->style & WS_CAPTION) == WS_CAPTION) drawFrame(hwnd);
        return TRUE;
    case WM_SETREDRAW:
        w->redraw = wParam != 0;
        return 0;
    // A window procedure that handles this message itself without passing it on does not get this
    // sendSize call.
    case WM_WINDOWPOSCHANGED: sendSize(*w); return 0;
    case WM_CTLCOLOR: {
        const auto hdc = static_cast<HDC>(wParam);
        const UINT type = HIWORD(static_cast<uint32_t>(lParam));
        // Edit fields and list boxes get the window colours; other control types get the button
        // face colours.
        const bool field = type == CTLCOLOR_EDIT || type == CTLCOLOR_LISTBOX;
        const int back = field ? COLOR_WINDOW : COLOR_BTNFACE;
        SetTextColor(hdc, GetSysColor(field ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
        SetBkColor(hdc, GetSysColor(back));
        // This brush is shared by the whole system state, so the receiver must not delete it.
        return s.colorBrushes[back];
    }
    case WM_CANCELMODE: ReleaseCapture(); return 0;
    // -1 tells the list box to carry out its own default action for the key.
    case WM_CHARTOITEM: case WM_VKEYTOITEM: return -1;
    case WM_NCLBUTTONDOWN:
        switch (static_cast<int16_t>(wParam)) {
        case HTMINBUTTON: case HTMAXBUTTON: pressCaptionButton(hwnd, static_cast<int16_t>(wParam)); return 0;
        // The low four bits of a system command are free, so the hit code travels there: 0xF090 |
        // 3 gives 0xF093, which WM_SYSCOMMAND splits again with its two masks.
        case HTSYSMENU: SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU | HTSYSMENU, lParam); return 0;
        case HTMENU: SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU | HTMENU, lParam); return 0;
        case HTVSCROLL: scrollFrame(hwnd, true, MAKEPOINT(lParam)); return 0;
        case HTHSCROLL: scrollFrame(hwnd, false, MAKEPOINT(lParam)); return 0;
        default: return 0;
        }
    case WM_NCLBUTTONDBLCLK:
        // The order matters: a minimised window is restored before its maximise box is considered,
        // and a maximised one toggles back.
        if (static_cast<int16_t>(wParam) == HTSYSMENU) PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
        else if (static_cast<int16_t>(wParam) == HTCAPTION && (w->style & WS_MINIMIZE))
            PostMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, lParam);
        else if (static_cast<int16_t>(wParam) == HTCAPTION && (w->style & WS_MAXIMIZEBOX))
            PostMessage(hwnd, WM_SYSCOMMAND, (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, lParam);
        return 0;
    case WM_SYSKEYDOWN:
        // Set by Alt and cleared by another system key, so releasing Alt opens the menu only if
        // nothing was pressed in between.
        if (wParam == VK_MENU) s.altAlone = true;
        else s.altAlone = false;
        // Bit 0x2000 of the high word says Alt is held. The command goes to the top-level window
        // because the focus may be in a child.
        if (wParam == VK_F4 && (HIWORD(static_cast<uint32_t>(lParam)) & 0x2000)) PostMessage(topLevelOf(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSKEYUP:
        if ((wParam == VK_MENU && s.altAlone) || wParam == VK_F10) {
            s.altAlone = false;
            SendMessage(topLevelOf(hwnd), WM_SYSCOMMAND, SC_KEYMENU, 0);
        }
        return 0;
    case WM_SYSCHAR:
        if (wParam == VK_ESCAPE) return 0;
        // Alt plus a character has used up the Alt press, so its release must not open the menu a
        // second time.
        s.altAlone = false;
        SendMessage(topLevelOf(hwnd), WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
        return 0;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessage(hwnd, WM_CLOSE, 0, 0); return 0;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); return 0;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
        case SC_MOUSEMENU:
            if ((wParam & 0x000F) == HTSYSMENU) trackSystemMenu(hwnd);
            else trackMenuBar(hwnd, menuBarItemAt(hwnd, MAKEPOINT(lParam)), false);
            return 0;
        case SC_KEYMENU: {
            // Zero means Alt or F10 alone, a space means the system menu, and any other character
            // is looked up as a menu bar mnemonic.
            const char ch = static_cast<char>(lParam & 0xFF);
            if (ch == ' ') {
                trackSystemMenu(hwnd);
            } else if (ch == 0) {
                // Without a menu bar, the system menu is the fallback for a lone Alt.
                if (w->menu && !(w->style & WS_CHILD)) trackMenuBar(hwnd, 0, true);
                else if (w->style & WS_SYSMENU) trackSystemMenu(hwnd);
            } else {
                const int item = w->menu && !(w->style & WS_CHILD) ? menuBarMnemonic(hwnd, ch) : -1;
                if (item >= 0) trackMenuBar(hwnd, item, true);
                else MessageBeep(0);
            }
            return 0;
        }
        case SC_TASKLIST: case SC_SCREENSAVE:
            // These commands are only recorded; nothing is started.
            s.record("SysCommand", {std::to_string(wParam)});
            return 0;
        default: return 0;
        }
    case WM_DROPFILES: return 0;
    default: return 0;
    }
}
