// MessageBox: a modal dialog built in code with an icon, the text and one of the
// button sets, usable before any window exists (MB_SYSTEMMODAL at start).
#include <algorithm>

#include "platform/win/dc.h"
#include "platform/win/dialog_manager.h"
#include "platform/win/window_manager.h"

using namespace win;

namespace {

// Builds and runs a message box, returning the id of the button that ended it. MessageBox first
// offers the call to answerMessageBox and creates no window if that gives a nonzero answer.
// Otherwise it measures text and buttons, creates the dialog with its controls, shows it and hands
// it to runDialog. messageBoxProc ends the dialog with a button id, so the ids from buttonsFor
// serve as both control ids and results.
struct Button {
    int id;
    const char* text;
};

std::vector<Button> buttonsFor(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    // A plain OK box and unknown types both end up here, so the list is never empty, which the row
    // width and default button index below depend on.
    default: return {{IDOK, "OK"}};
    }
}

uint16_t iconFor(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    case MB_ICONASTERISK: return IDI_ASTERISK;
    default: return 0;
    }
}

BOOL messageBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND) {
        const int id = wParam;
        if (id == IDCANCEL && !GetDlgItem(hwnd, IDCANCEL)) {
            // Escape answers only a box that has a Cancel button, or the lone OK.
            const HWND ok = GetDlgItem(hwnd, IDOK);
            if (ok && !GetDlgItem(hwnd, IDNO) && !GetDlgItem(hwnd, IDRETRY)) EndDialog(hwnd, IDOK);
            return TRUE;
        }
        // Accepts only an id that has a control in this box, so a command for a button it lacks
        // cannot become the result.
        if (GetDlgItem(hwnd, id)) EndDialog(hwnd, id);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

int MessageBox(HWND parent, LPCSTR text, LPCSTR caption, UINT type)
{
    System& s = system();
    const std::string body = text ? text : "";
    const std::string title = caption ? caption : "Error";
    s.record("MessageBox", {title, body, std::to_string(type)});
    if (type & MB_ICONMASK) MessageBeep(type & MB_ICONMASK);
    if (const int answer = answerMessageBox(MessageBoxCall{parent, body, title, type})) return answer;

    const std::vector<Button> buttons = buttonsFor(type);
    const fonts::BitmapFace& face = systemFace();
    const uint16_t iconId = iconFor(type);
    const int margin = 16;
    const int iconSpace = iconId ? 32 + margin : 0;
    const HDC measure = GetDC(0);
    SelectObject(measure, GetStockObject(SYSTEM_FONT));
    // Text wraps at three fifths of the screen width, so 640 pixels allow lines of 384. The height
    // starts at 0 and is filled in by the measuring call.
    RECT tr = Box{0, 0, s.screen.width * 3 / 5, 0}.rect();
    DrawText(measure, body.c_str(), -1, &tr, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    ReleaseDC(0, measure);
    // At least one line of height is kept, so an empty text still gets a sensible layout.
    const int textW = tr.right - tr.left, textH = std::max<int>(tr.bottom - tr.top, face.height);
    int buttonW = 0;
    // Buttons share one width, that of the widest label plus 24, and no less than 64.
    for (const Button& b : buttons) buttonW = std::max(buttonW, textWidth(face, b.text) + 24);
    buttonW = std::max(buttonW, 64);
    const int buttonH = face.height + 10, gap = 8;
    // Gaps lie only between buttons: three of width 64 take 3 * 64 + 2 * 8 = 208.
    const int rowW = static_cast<int>(buttons.size()) * buttonW + (static_cast<int>(buttons.size()) - 1) * gap;
    const int clientW = std::max(margin + iconSpace + textW + margin, rowW + 2 * margin);
    const int bodyH = std::max(textH, iconId ? 32 : 0);
    // With a face 16 high, one line of text and an icon, this is 16 + 32 + 16 + 26 + 8 + 4 = 102.
    const int clientH = margin + bodyH + margin + buttonH + margin / 2 + 4;
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    RECT wr = Box{0, 0, clientW, clientH}.rect();
    // Turns the client size into the outer size that MoveWindow needs, leaving room for caption
    // and frame.
    AdjustWindowRectEx(&wr, style, FALSE, WS_EX_DLGMODALFRAME);
    const int w = wr.right - wr.left, h = wr.bottom - wr.top;
    // The owner must be a top-level window, so a child passed as parent is replaced by the one
    // containing it.
    const HWND owner = parent ? topLevelOf(parent) : 0;
    DialogTemplate t;
    t.style = style | DS_ABSALIGN;
    t.caption = title;
    // The style has no WS_VISIBLE, so the controls can be added and placed before ShowWindow
    // reveals the box.
    HWND dialog = createDialog(0, t, owner, messageBoxProc, 0);
    if (!dialog) return 0;
    if (type & MB_SYSTEMMODAL) SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    MoveWindow(dialog, (s.screen.width - w) / 2, (s.screen.height - h) / 2, w, h, FALSE);
    if (iconId) {
        const HWND icon = CreateWindow("Static", "", WS_CHILD | WS_VISIBLE | SS_ICON, margin, margin, 32, 32, dialog, 0xFFFF, 0, nullptr);
        SendMessage(icon, STM_SETICON, LoadIcon(0, MAKEINTRESOURCE(iconId)), 0);
    }
    // Centres the shorter of text and icon: text 16 high beside a 32 high icon starts at 16 + 8 =
    // 24.
    const int textTop = margin + (bodyH - textH) / 2;
    CreateWindow("Static", body.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, margin + iconSpace, textTop, textW + 1, textH, dialog,
                 0xFFFF, 0, nullptr);
    // The default button number sits in bits 8 and up, so MB_DEFBUTTON2 (0x100) gives index 1. It
    // is capped at the last button: MB_DEFBUTTON3 on a two-button box also gives 1.
    const int defIndex = std::min<int>(static_cast<int>((type & MB_DEFMASK) >> 8), static_cast<int>(buttons.size()) - 1);
    int x = (clientW - rowW) / 2;
    const int y = margin + bodyH + margin;
    HWND focus = 0;
    for (size_t i = 0; i < buttons.size(); ++i) {
        const bool def = static_cast<int>(i) == defIndex;
        // The id passed in the menu argument is what messageBoxProc looks up and returns. Only the
        // first button starts a group, so the row forms one group.
        const HWND b = CreateWindow("Button", buttons[i].text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | (def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) |
                                    (i == 0 ? WS_GROUP : 0), x, y, buttonW, buttonH, dialog, static_cast<HMENU>(buttons[i].id), 0, nullptr);
        if (def) focus = b;
        x += buttonW + gap;
    }
    ShowWindow(dialog, SW_SHOWNORMAL);
    if (focus) SetFocus(focus);
    const int r = runDialog(dialog, owner);
    // A negative result from runDialog is reported as 0, the same value as when the dialog could
    // not be created.
    return r < 0 ? 0 : r;
}
