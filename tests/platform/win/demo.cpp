/*
 * Builds the demo's windows, handles their messages and runs its message loop. start resets the
 * shared State and the toolbar's press state, registers both window classes and opens the frame,
 * whose WM_CREATE makes the child windows; run then dispatches messages until the frame's
 * WM_DESTROY posts the quit. Toolbar buttons, accelerators and menu items all reach frameProc as
 * WM_COMMAND, which opens the modal dialog or message box and keeps its result. The frame and
 * dialog procedures append what they receive to State::events, so the order can be checked
 * afterwards.
 */
#include "tests/platform/win/demo.h"

#include <cstdio>

namespace demo {

namespace {

// Runs parallel to swatchNames: a list item's number indexes both. The bound of 5 in WM_DRAWITEM
// has to change with them.
const COLORREF swatches[] = {RGB(128, 0, 0), RGB(0, 128, 0), RGB(0, 0, 128), RGB(128, 128, 0), RGB(0, 128, 128)};
const char* const swatchNames[] = {"Maroon", "Green", "Navy", "Olive", "Teal"};
// Runs parallel to toolBitmaps by button number; toolAt and the toolbar's WM_PAINT count the same
// three buttons.
const UINT toolCommands[] = {IDM_CONTROLS, IDM_ABOUT, IDM_EXIT};
const char* const toolBitmaps[] = {"TOOLOPEN", "TOOLABOUT", "TOOLEXIT"};

void note(const std::string& e)
{
    state().events.push_back(e);
}

std::string hex(unsigned v)
{
    char b[16];
    snprintf(b, sizeof b, "%X", v);
    return b;
}

// The wording comes from string resource 2, a format that takes the tick count as its one
// argument, giving for instance "Ticks: 3".
void showTicks()
{
    char fmt[32], text[64];
    LoadString(state().instance, 2, fmt, sizeof fmt);
    wsprintf(text, fmt, state().tickCount);
    SetWindowText(state().ticks, text);
}

// The toolbar: three buttons drawn from bitmaps; a press shows them sunken and a
// release over the same button sends its command to the frame.
struct Tool {
    // Number of the button being held, or -1 when there is none.
    int pressed = -1;
    // Whether the pointer is over the held button; it is drawn sunken just while this is true.
    bool inside = false;
};
Tool tool;

RECT toolRect(int i)
{
    RECT r;
    // Buttons are 25 wide and 22 high with a gap of 2: button 1 spans x from 31 up to, but not
    // including, 56.
    SetRect(&r, 4 + i * 27, 3, 4 + i * 27 + 25, 25);
    return r;
}

void paintTool(HDC hdc, int i)
{
    const RECT r = toolRect(i);
    const bool down = tool.pressed == i && tool.inside;
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    FillRect(hdc, &r, face);
    DeleteObject(face);
    // Swapping the two edge colours is what turns a raised button into a sunken one.
    HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(down ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT));
    HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(down ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW));
    HGDIOBJ old = SelectObject(hdc, light);
    MoveTo(hdc, r.left, r.bottom - 1);
    LineTo(hdc, r.left, r.top);
    LineTo(hdc, r.right - 1, r.top);
    // The dark pen carries on from where the light one stopped. LineTo leaves out its end point,
    // so the top right corner is still free for the dark line, while the bottom left one stays
    // light.
    SelectObject(hdc, dark);
    LineTo(hdc, r.right - 1, r.bottom - 1);
    LineTo(hdc, r.left, r.bottom - 1);
    // The pens must be out of the DC before they are deleted.
    SelectObject(hdc, old);
    DeleteObject(light);
    DeleteObject(dark);
    HBITMAP bm = LoadBitmap(state().instance, toolBitmaps[i]);
    HDC mem = CreateCompatibleDC(hdc);
    HGDIOBJ prev = SelectObject(mem, bm);
    // A sunken button shifts its picture one pixel right and down, so it seems to move with the
    // press.
    BitBlt(hdc, r.left + 4 + (down ? 1 : 0), r.top + 3 + (down ? 1 : 0), 16, 16, mem, 0, 0, SRCCOPY);
    SelectObject(mem, prev);
    DeleteDC(mem);
    DeleteObject(bm);
}

// Returns -1 between and around the buttons. PtInRect leaves out the right and bottom edges, so x
// = 28 still hits button 0, 29 and 30 hit nothing and 31 hits button 1.
int toolAt(POINT p)
{
    for (int i = 0; i < 3; ++i) {
        const RECT r = toolRect(i);
        if (PtInRect(&r, p)) return i;
    }
    return -1;
}

LRESULT toolbarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
        FillRect(hdc, &r, face);
        DeleteObject(face);
        HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
        HGDIOBJ old = SelectObject(hdc, shadow);
        MoveTo(hdc, 0, r.bottom - 1);
        LineTo(hdc, r.right, r.bottom - 1);
        SelectObject(hdc, old);
        DeleteObject(shadow);
        for (int i = 0; i < 3; ++i) paintTool(hdc, i);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
        // A press beside the buttons stores -1, which makes the move and release handlers ignore
        // the rest of that gesture.
        tool.pressed = toolAt(MAKEPOINT(lParam));
        tool.inside = true;
        if (tool.pressed >= 0) {
            // With the capture, moves and the release arrive here even when the pointer has left
            // the toolbar.
            SetCapture(hwnd);
            HDC hdc = GetDC(hwnd);
            paintTool(hdc, tool.pressed);
            ReleaseDC(hwnd, hdc);
        }
        return 0;
    case WM_MOUSEMOVE:
        if (tool.pressed >= 0) {
            const bool inside = toolAt(MAKEPOINT(lParam)) == tool.pressed;
            // Repaints when the pointer crosses the button's edge, not on every move.
            if (inside != tool.inside) {
                tool.inside = inside;
                HDC hdc = GetDC(hwnd);
                paintTool(hdc, tool.pressed);
                ReleaseDC(hwnd, hdc);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (tool.pressed >= 0) {
            const int i = tool.pressed;
            const bool fire = toolAt(MAKEPOINT(lParam)) == i;
            // Cleared before painting so that paintTool draws the button raised again; i keeps the
            // number for the repaint and the command.
            tool.pressed = -1;
            ReleaseCapture();
            HDC hdc = GetDC(hwnd);
            paintTool(hdc, i);
            ReleaseDC(hwnd, hdc);
            // Posted rather than sent, so this handler has returned before the command opens a
            // modal window. The zero lParam makes it look like a menu command.
            if (fire) PostMessage(GetParent(hwnd), WM_COMMAND, toolCommands[i], 0);
        }
        return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// TRUE tells the dialog manager that the message was handled, FALSE leaves it the default
// handling. For WM_INITDIALOG, TRUE lets it set the initial focus.
BOOL controlsProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG: {
        note("WM_INITDIALOG");
        SetDlgItemText(dlg, IDC_NAME, "Weekly");
        for (const char* d : {"D:", "C:", "E:"}) SendDlgItemMessage(dlg, IDC_DRIVES, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(d));
        SendDlgItemMessage(dlg, IDC_DRIVES, LB_SETCURSEL, 0, 0);
        for (const char* d : {"Tape", "Optical", "Disk"}) SendDlgItemMessage(dlg, IDC_DEVICE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(d));
        SendDlgItemMessage(dlg, IDC_DEVICE, CB_SETCURSEL, 0, 0);
        for (const char* d : {"A:\\", "B:\\", "C:\\BACKUP"}) SendDlgItemMessage(dlg, IDC_TARGET, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(d));
        SetDlgItemText(dlg, IDC_TARGET, "C:\\BACKUP");
        CheckRadioButton(dlg, IDC_FAST, IDC_SAFE, IDC_FAST);
        CheckDlgButton(dlg, IDC_VERIFY, 1);
        // The range goes first, because a position is meaningful within the range in force when it
        // is set.
        SetScrollRange(GetDlgItem(dlg, IDC_SPEED), SB_CTL, 1, 5, FALSE);
        SetScrollPos(GetDlgItem(dlg, IDC_SPEED), SB_CTL, 3, FALSE);
        return TRUE;
    }
    case WM_HSCROLL: {
        // lParam packs the bar's handle in the high word and, for the thumb codes, the position in
        // the low word.
        const HWND bar = static_cast<HWND>(HIWORD(static_cast<uint32_t>(lParam)));
        int pos = GetScrollPos(bar, SB_CTL);
        if (wParam == SB_LINEDOWN || wParam == SB_PAGEDOWN) ++pos;
        if (wParam == SB_LINEUP || wParam == SB_PAGEUP) --pos;
        if (wParam == SB_THUMBPOSITION || wParam == SB_THUMBTRACK) pos = LOWORD(static_cast<uint32_t>(lParam));
        // Marks the end of a scroll and carries no movement, so it is neither applied nor noted.
        if (wParam == SB_ENDSCROLL) return TRUE;
        SetScrollPos(bar, SB_CTL, pos, TRUE);
        char text[16];
        // Read back instead of using pos, so the label shows the position the bar accepted, also
        // after a step past either end.
        wsprintf(text, "Level %d", GetScrollPos(bar, SB_CTL));
        SetDlgItemText(dlg, IDC_LEVEL, text);
        note("WM_HSCROLL " + std::to_string(wParam));
        return TRUE;
    }
    case WM_COMMAND: {
        const int id = wParam;
        const UINT code = HIWORD(static_cast<uint32_t>(lParam));
        // The controls are read while the dialog still exists. Cancel skips this and leaves the
        // earlier choices as they were; neither button reaches the note below.
        if (id == IDOK) {
            Choices& c = state().choices;
            char buf[256];
            GetDlgItemText(dlg, IDC_NAME, buf, sizeof buf);
            c.name = buf;
            GetDlgItemText(dlg, IDC_NOTES, buf, sizeof buf);
            c.notes = buf;
            c.verify = IsDlgButtonChecked(dlg, IDC_VERIFY) != 0;
            c.safe = IsDlgButtonChecked(dlg, IDC_SAFE) != 0;
            const int drive = static_cast<int>(SendDlgItemMessage(dlg, IDC_DRIVES, LB_GETCURSEL, 0, 0));
            SendDlgItemMessage(dlg, IDC_DRIVES, LB_GETTEXT, static_cast<WPARAM>(drive), reinterpret_cast<LPARAM>(buf));
            c.drive = buf;
            GetDlgItemText(dlg, IDC_DEVICE, buf, sizeof buf);
            c.device = buf;
            GetDlgItemText(dlg, IDC_TARGET, buf, sizeof buf);
            c.target = buf;
            c.speed = GetScrollPos(GetDlgItem(dlg, IDC_SPEED), SB_CTL);
            EndDialog(dlg, IDOK);
            return TRUE;
        }
        if (id == IDCANCEL) {
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        }
        note("dialog WM_COMMAND " + std::to_string(id) + " " + std::to_string(code));
        if (id == IDC_VERIFY && code == BN_CLICKED) {
            EnableWindow(GetDlgItem(dlg, IDC_APPLY), TRUE);
            SetDlgItemText(dlg, IDC_HINT, IsDlgButtonChecked(dlg, IDC_VERIFY) ? "Verifying" : "Not verifying");
        }
        return TRUE;
    }
    default: return FALSE;
    }
}

LRESULT frameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    State& s = state();
    switch (msg) {
    case WM_CREATE: {
        note("WM_CREATE");
        s.toolbar = CreateWindow("DemoToolbar", "", WS_CHILD | WS_VISIBLE, 0, 0, 600, 28, hwnd, IDC_TOOLBAR, s.instance, nullptr);
        // An owner-draw list asks its parent for the row height while it is being created, so
        // WM_MEASUREITEM arrives inside this call, before s.colors is set.
        s.colors = CreateWindow("ListBox", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY,
                                10, 38, 180, 100, hwnd, IDC_COLORS, s.instance, nullptr);
        // The list has no LBS_SORT style, so items keep this order and their numbers match the
        // swatch arrays.
        for (const char* n : swatchNames) SendMessage(s.colors, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n));
        s.ticks = CreateWindow("Static", "", WS_CHILD | WS_VISIBLE | SS_LEFT, 204, 40, 120, 16, hwnd, IDC_TICKS, s.instance, nullptr);
        showTicks();
        SetTimer(hwnd, 1, 1000, nullptr);
        return 0;
    }
    case WM_MEASUREITEM: {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        mis->itemHeight = 18;
        note("WM_MEASUREITEM " + std::to_string(mis->CtlID));
        return TRUE;
    }
    case WM_DRAWITEM: {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        // The item number is -1 when an empty list shows its focus; as an unsigned value that is
        // above 5 and is turned away here, before it can index the arrays.
        if (dis->CtlType != ODT_LISTBOX || dis->itemID >= 5) return TRUE;
        const bool selected = (dis->itemState & ODS_SELECTED) != 0;
        HBRUSH back = CreateSolidBrush(GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        FillRect(dis->hDC, &dis->rcItem, back);
        DeleteObject(back);
        RECT sw = dis->rcItem;
        sw.left += 3;
        sw.top += 3;
        sw.bottom -= 3;
        // The swatch is 24 wide and, in an 18 pixel row with 3 off above and below, 12 high. With
        // the row at x = 0 it spans 3 to 27 and the name starts at 33.
        sw.right = static_cast<int16_t>(sw.left + 24);
        HBRUSH fill = CreateSolidBrush(swatches[dis->itemID]);
        FillRect(dis->hDC, &sw, fill);
        DeleteObject(fill);
        FrameRect(dis->hDC, &sw, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        SetBkMode(dis->hDC, TRANSPARENT);
        SetTextColor(dis->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        HGDIOBJ old = SelectObject(dis->hDC, GetStockObject(ANSI_VAR_FONT));
        TextOut(dis->hDC, sw.right + 6, dis->rcItem.top + 3, swatchNames[dis->itemID], -1);
        SelectObject(dis->hDC, old);
        if (dis->itemState & ODS_FOCUS) DrawFocusRect(dis->hDC, &dis->rcItem);
        return TRUE;
    }
    case WM_INITMENU: note("WM_INITMENU"); return 0;
    case WM_INITMENUPOPUP: note("WM_INITMENUPOPUP " + std::to_string(LOWORD(static_cast<uint32_t>(lParam)))); return 0;
    case WM_MENUSELECT:
        // Logs item and flags in hex, then whether a menu handle came along, not its value, which
        // may differ between runs. Command 101 appears as "65"; the closing message is "0 FFFF 0".
        note("WM_MENUSELECT " + hex(wParam) + " " + hex(LOWORD(static_cast<uint32_t>(lParam))) + " " +
             (HIWORD(static_cast<uint32_t>(lParam)) ? "menu" : "0"));
        return 0;
    case WM_TIMER:
        ++s.tickCount;
        showTicks();
        return 0;
    case WM_COMMAND:
        // Noted before the command runs, so the entry stands ahead of whatever a dialog opened by
        // it adds. The last number is 0 from a menu, 1 from an accelerator, or a control's
        // notification code.
        note("WM_COMMAND " + std::to_string(wParam) + " " + std::to_string(HIWORD(static_cast<uint32_t>(lParam))));
        switch (wParam) {
        case IDM_CONTROLS:
            // Returns once controlsProc has called EndDialog, with the value given there; until
            // then the dialog runs its own message loop.
            s.dialogResult = DialogBox(s.instance, "CONTROLS", hwnd, controlsProc);
            note("dialog ended " + std::to_string(s.dialogResult));
            return 0;
        case IDM_ABOUT:
            s.aboutResult = MessageBox(hwnd, "TavikSCSI layer demo\nEverything here is drawn by the layer.", "About Layer Demo",
                                       MB_OKCANCEL | MB_ICONINFORMATION);
            note("about ended " + std::to_string(s.aboutResult));
            return 0;
        case IDM_TICKING: {
            HMENU menu = GetMenu(hwnd);
            // The new state is the opposite of the menu's check mark, which is the one record of
            // whether the timer runs. WM_CREATE starts the timer without touching that mark.
            const bool on = (GetMenuState(menu, IDM_TICKING, MF_BYCOMMAND) & MF_CHECKED) == 0;
            CheckMenuItem(menu, IDM_TICKING, on ? MF_CHECKED : MF_UNCHECKED);
            if (on) SetTimer(hwnd, 1, 1000, nullptr);
            else KillTimer(hwnd, 1);
            return 0;
        }
        // Destroying the frame brings WM_DESTROY, whose PostQuitMessage ends the loop in run.
        case IDM_EXIT: DestroyWindow(hwnd); return 0;
        default: return 0;
        }
    case WM_DESTROY:
        KillTimer(hwnd, 1);
        PostQuitMessage(0);
        return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

State& state()
{
    static State s;
    return s;
}

HWND start(HINSTANCE instance)
{
    // Clears what an earlier start in the same process left behind. This must come before the
    // window is created, as WM_CREATE already writes to the state.
    state() = State{};
    tool = Tool{};
    State& s = state();
    // Set before CreateWindow, because WM_CREATE loads strings and makes children with it. s.frame
    // is filled in after that call returns, so frameProc works with its own hwnd.
    s.instance = instance;
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = frameProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(instance, "APPICON");
    wc.hCursor = LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW));
    wc.hbrBackground = COLOR_BTNFACE + 1;
    wc.lpszMenuName = "DEMOMENU";
    wc.lpszClassName = "DemoFrame";
    if (!RegisterClass(&wc)) return 0;
    WNDCLASS tb{};
    tb.lpfnWndProc = toolbarProc;
    tb.hInstance = instance;
    tb.lpszClassName = "DemoToolbar";
    // The toolbar class has to exist before the frame does, since the frame's WM_CREATE opens a
    // window of it.
    if (!RegisterClass(&tb)) return 0;
    char title[32];
    LoadString(instance, 1, title, sizeof title);
    s.keys = LoadAccelerators(instance, "DEMOKEYS");
    s.frame = CreateWindow("DemoFrame", title, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME,
                           40, 30, 420, 260, 0, 0, instance, nullptr);
    ShowWindow(s.frame, SW_SHOWNORMAL);
    // Paints the frame at once instead of waiting for the message loop.
    UpdateWindow(s.frame);
    return s.frame;
}

int run()
{
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        // A key that matches an accelerator has already been sent to the frame as WM_COMMAND and
        // must not go on to be translated into a character as well.
        if (TranslateAccelerator(state().frame, state().keys, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    // GetMessage ended the loop on WM_QUIT, whose wParam is the code given to PostQuitMessage,
    // here 0.
    return msg.wParam;
}

}  // namespace demo
