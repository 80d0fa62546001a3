// Dialogs: creation from templates in dialog units, modal and modeless running,
// DefDlgProc, keyboard navigation (IsDialogMessage) and the dialog item helpers.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/win/controls/controls.h"
#include "platform/win/dialog_manager.h"
#include "platform/win/message_loop.h"
#include "platform/win/window_manager.h"

namespace win {

namespace {

// Builds dialog windows from templates and runs them, with the state of each kept in a record
// attached to its window. Creation makes the hidden window, then its controls, then sends
// WM_INITDIALOG, and only afterwards shows it. A modal run loops until EndDialog sets the ended
// flag in that record, then re-enables the owner and destroys the window. Messages reach
// DefDlgProc, which asks the application's procedure first and supplies defaults after it.
// Keyboard handling sits apart in IsDialogMessage, which a message loop must call before
// translating or dispatching.
struct DialogData : WindowData {
    DLGPROC proc = nullptr;
    // Set by EndDialog and polled by the modal loop; result counts only once this is true.
    bool ended = false;
    int result = 0;
    // The control that had the focus when the dialog was deactivated. It may have been destroyed
    // since, so it is checked before use.
    HWND savedFocus = 0;
    HFONT font = 0;
    // True when createDialog made the font, in which case the dialog has to delete it.
    bool ownFont = false;
    // Pixel size of the base units: 4 horizontal or 8 vertical dialog units make one. The default
    // stands until createDialog stores the measured values.
    POINT units{8, 16};
};

// Callbacks through which a host answers message boxes and learns that a modal dialog is on
// screen.
struct Hooks {
    std::function<int(const MessageBoxCall&)> messageBox;
    std::function<void(HWND)> dialogShown;
};

// A function-local static, so the hooks exist from first use whatever the initialisation order of
// other globals.
Hooks& hooks()
{
    static Hooks h;
    return h;
}

// Attaches a fresh record on first use, which lets messages that arrive during window creation
// find one. Returns null for an unknown window or one that already carries data of another type,
// so callers must check.
DialogData* dialogData(HWND hwnd)
{
    Window* w = system().window(hwnd);
    if (!w) return nullptr;
    if (!w->data) w->data = std::make_unique<DialogData>();
    return dynamic_cast<DialogData*>(w->data.get());
}

// Asks a control which keys it wants. Passing the message lets it decide for that one key; null
// asks in general.
UINT dlgCode(HWND ctl, MSG* msg)
{
    return static_cast<UINT>(SendMessage(ctl, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(msg)));
}

// Looks only at the window's own style bits, so a control inside a hidden or disabled parent still
// counts as usable.
bool usable(HWND h)
{
    Window* w = system().window(h);
    return w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
}

// The direct child of the dialog that holds h (controls inside combo boxes belong to them).
HWND controlOf(HWND dialog, HWND h)
{
    // Climbs the parent chain. It stops at a window that is not a child, so a popup owned by the
    // dialog is not mistaken for one of its controls.
    for (Window* w = system().window(h); w; w = system().window(w->parent)) {
        if (w->parent == dialog) return w->handle;
        if (!(w->style & WS_CHILD)) break;
    }
    return 0;
}

void focusControl(HWND ctl)
{
    SetFocus(ctl);
    // Selects the whole text, packed as start 0 and end 0xFFFF, so that typing replaces what is
    // there.
    if (dlgCode(ctl, nullptr) & DLGC_HASSETSEL) SendMessage(ctl, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
}

HWND defaultButton(HWND dialog)
{
    // Asked by message, so a dialog procedure can name a different default. The high word tells an
    // id apart from no answer.
    const LRESULT r = SendMessage(dialog, DM_GETDEFID, 0, 0);
    if (HIWORD(static_cast<uint32_t>(r)) != DC_HASDEFID) return 0;
    return GetDlgItem(dialog, LOWORD(static_cast<uint32_t>(r)));
}

void pressButton(HWND dialog, HWND button)
{
    const UINT code = dlgCode(button, nullptr);
    // Push buttons hold no state, so the command goes straight to the dialog. Check boxes and
    // radio buttons fall through and get a space key press, leaving the state change to the
    // control.
    if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
        SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(button)), MAKELPARAM(button, BN_CLICKED));
        return;
    }
    SendMessage(button, WM_KEYDOWN, VK_SPACE, 0);
    SendMessage(button, WM_KEYUP, VK_SPACE, 0);
}

bool mnemonicOf(HWND h, char ch)
{
    Window* w = system().window(h);
    if (!w) return false;
    const std::string& t = w->text;
    // Stops one short of the end, so a trailing & is never read as marking a letter.
    for (size_t i = 0; i + 1 < t.size(); ++i)
        if (t[i] == '&') {
            // A doubled & is a literal one and is skipped as a pair: in "Cut && &Paste" the
            // mnemonic is P. Only the first single & counts.
            if (t[i + 1] == '&') {
                ++i;
                continue;
            }
            return std::tolower(static_cast<unsigned char>(t[i + 1])) == std::tolower(static_cast<unsigned char>(ch));
        }
    return false;
}

bool mnemonic(HWND dialog, char ch)
{
    Window* d = system().window(dialog);
    if (!d) return false;
    for (HWND h : d->children) {
        // The first usable match in child order wins, and later controls with the same letter are
        // not reached.
        if (!usable(h) || !mnemonicOf(h, ch)) continue;
        const UINT code = dlgCode(h, nullptr);
        if (code & DLGC_STATIC) {
            // A label gives the focus to the control that follows it.
            const HWND next = GetNextDlgTabItem(dialog, h, FALSE);
            if (next) focusControl(next);
            return true;
        }
        if (code & DLGC_BUTTON) {
            SetFocus(h);
            pressButton(dialog, h);
            return true;
        }
        focusControl(h);
        return true;
    }
    return false;
}

void setDefault(HWND dialog, UINT id)
{
    Window* d = system().window(dialog);
    for (HWND h : d->children) {
        Window* c = system().window(h);
        if (!c || !c->cls || strcasecmp(c->cls->name.c_str(), "button") != 0) continue;
        // The low four bits hold the button kind. Only plain and default push buttons are
        // switched, so check boxes and the like keep their style.
        const UINT k = c->style & 0x0F;
        if (k == BS_DEFPUSHBUTTON && c->id != id) SendMessage(h, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        if (k == BS_PUSHBUTTON && c->id == id) SendMessage(h, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    }
}

}  // namespace

HWND createDialog(HINSTANCE instance, const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param)
{
    System& s = system();
    HFONT font = 0;
    const fonts::BitmapFace* face = &systemFace();
    if ((t.style & DS_SETFONT) && !t.faceName.empty()) {
        // A negative height asks for character height rather than cell height. Points become
        // pixels at 96 per inch: 8 points give MulDiv(8, 96, 72) = 11.
        font = CreateFont(-MulDiv(t.pointSize, 96, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, t.faceName.c_str());
        face = system().get<Font>(font, Kind::Font)->face;
    }
    const POINT units = baseUnits(*face);
    // With base units of 8 by 16, a control 50 units wide and 14 high becomes 100 by 28 pixels.
    auto px = [&](int v, bool horizontal) { return MulDiv(v, horizontal ? units.x : units.y, horizontal ? 4 : 8); };
    RECT r = Box{0, 0, px(t.cx, true), px(t.cy, false)}.rect();
    const DWORD exStyle = t.exStyle | ((t.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0);
    // Grows the client size to the full window size. This leaves r.left and r.top at or below
    // zero, and adding them to the position later puts the client area, not the frame, at the
    // template's point.
    AdjustWindowRectEx(&r, t.style, !t.menu.empty(), exStyle);
    POINT at{static_cast<int16_t>(px(t.x, true)), static_cast<int16_t>(px(t.y, false))};
    // Positions are relative to the owner's client area unless the template asks for absolute
    // ones. A child dialog is already placed relative to its parent.
    if (!(t.style & DS_ABSALIGN) && owner && !(t.style & WS_CHILD)) ClientToScreen(owner, &at);
    const char* cls = t.className.empty() ? "#32770" : t.className.c_str();
    HMENU menu = 0;
    if (!t.menu.empty() && !(t.style & WS_CHILD)) menu = LoadMenu(instance, t.menu.c_str());
    // Created without WS_VISIBLE so that the controls and WM_INITDIALOG are finished before
    // anything is seen.
    const HWND hwnd = CreateWindowEx(exStyle, cls, t.caption.c_str(), t.style & ~WS_VISIBLE, at.x + r.left, at.y + r.top,
                                     r.right - r.left, r.bottom - r.top, owner, menu, instance, nullptr);
    if (!hwnd) {
        if (font) DeleteObject(font);
        s.record("DialogError", {"cannot create dialog window", cls});
        return 0;
    }
    DialogData* d = dialogData(hwnd);
    // Happens when the window's class attached its own kind of data. The font is still owned here
    // and must be freed by hand.
    if (!d) {
        DestroyWindow(hwnd);
        if (font) DeleteObject(font);
        return 0;
    }
    d->proc = proc;
    d->font = font;
    d->ownFont = font != 0;
    d->units = units;
    for (const DialogItem& item : t.items) {
        // The item id takes the menu argument's place, as usual for child windows. The extra style
        // keeps the dialog from being notified about each control's creation and destruction.
        const HWND ctl = CreateWindowEx(item.exStyle | WS_EX_NOPARENTNOTIFY, item.className.c_str(), item.text.c_str(), item.style,
                                        px(item.x, true), px(item.y, false), px(item.cx, true), px(item.cy, false), hwnd, item.id,
                                        instance, nullptr);
        if (!ctl) {
            s.record("DialogError", {"unknown control class or refused control", item.className, std::to_string(item.id)});
            // One refused control abandons the whole dialog. The record already owns the font, so
            // it is not deleted here.
            DestroyWindow(hwnd);
            return 0;
        }
        if (font) SendMessage(ctl, WM_SETFONT, font, FALSE);
    }
    const HWND first = GetNextDlgTabItem(hwnd, 0, FALSE);
    // A nonzero answer asks for the default focus; zero means the procedure has set the focus
    // itself. It may also have destroyed the dialog.
    if (SendMessage(hwnd, WM_INITDIALOG, first, param) && IsWindow(hwnd)) {
        // Searched again because the procedure may have hidden, disabled or added controls since
        // the first search.
        const HWND f = GetNextDlgTabItem(hwnd, 0, FALSE);
        if (f) focusControl(f);
    }
    if (!IsWindow(hwnd)) return 0;
    if (t.style & WS_VISIBLE) {
        ShowWindow(hwnd, SW_SHOWNORMAL);
        UpdateWindow(hwnd);
    }
    return hwnd;
}

int runDialog(HWND hwnd, HWND owner)
{
    const HWND top = owner ? topLevelOf(owner) : 0;
    // Remembers whether this call disabled the owner. A nested dialog whose owner was already
    // disabled must not enable it on the way out.
    const bool disabled = top && IsWindowEnabled(top);
    if (disabled) EnableWindow(top, FALSE);
    if (!IsWindowVisible(hwnd)) ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
    if (hooks().dialogShown && IsWindow(hwnd)) hooks().dialogShown(hwnd);
    const bool hostAlive = runModalLoop([hwnd] {
        // The loop also ends when the window is gone, not just when EndDialog was called.
        DialogData* d = IsWindow(hwnd) ? dialogData(hwnd) : nullptr;
        return !d || d->ended;
    }, hwnd);
    DialogData* d = IsWindow(hwnd) ? dialogData(hwnd) : nullptr;
    // -1 reports a dialog that was destroyed without EndDialog, or a loop that stopped because the
    // host went away.
    const int result = d && d->ended && hostAlive ? d->result : -1;
    // The owner is enabled and activated before the dialog is destroyed; otherwise activation
    // could pass to some other window.
    if (disabled) EnableWindow(top, TRUE);
    if (top && IsWindow(top)) SetActiveWindow(top);
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    return result;
}

void setMessageBoxHook(std::function<int(const MessageBoxCall&)> hook)
{
    hooks().messageBox = std::move(hook);
}

void setDialogShownHook(std::function<void(HWND)> hook)
{
    hooks().dialogShown = std::move(hook);
}

int answerMessageBox(const MessageBoxCall& call)
{
    // Without a hook the answer is 0, which no message box button uses.
    return hooks().messageBox ? hooks().messageBox(call) : 0;
}

LRESULT dialogClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefDlgProc(hwnd, message, wParam, lParam);
}

}  // namespace win

using namespace win;

LRESULT DefDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    DialogData* d = dialogData(hwnd);
    if (!d) return DefWindowProc(hwnd, message, wParam, lParam);
    if (d->proc) {
        // Cleared first, so a result left by an earlier message is not returned for this one.
        SetWindowLong(hwnd, DWL_MSGRESULT, 0);
        const BOOL r = d->proc(hwnd, message, wParam, lParam);
        // The procedure may have destroyed the dialog and its record, so nothing stored may be
        // touched until both are looked up again.
        if (!IsWindow(hwnd)) return r;
        d = dialogData(hwnd);
        switch (message) {
        case WM_CTLCOLOR: case WM_COMPAREITEM: case WM_VKEYTOITEM: case WM_CHARTOITEM: case WM_QUERYDRAGICON: case WM_INITDIALOG:
            // For these messages the procedure's return value is itself the answer. A colour brush
            // is cut to 16 unsigned bits, so a handle such as 0x8001 does not come back as a
            // negative number.
            if (r || message == WM_INITDIALOG) return message == WM_CTLCOLOR ? static_cast<LRESULT>(static_cast<uint16_t>(r)) : r;
            break;
        default:
            // For other messages nonzero only means handled; the real result is what the procedure
            // stored in DWL_MSGRESULT, or 0.
            if (r) return GetWindowLong(hwnd, DWL_MSGRESULT);
            break;
        }
    }
    switch (message) {
    case WM_INITDIALOG: return TRUE;
    case WM_ERASEBKGND: {
        const auto hdc = static_cast<HDC>(wParam);
        // Sent to the dialog itself, so its procedure can choose the background brush before the
        // default applies.
        HBRUSH brush = static_cast<HBRUSH>(SendMessage(hwnd, WM_CTLCOLOR, hdc, MAKELPARAM(hwnd, CTLCOLOR_DLG)));
        if (!brush) brush = system().colorBrushes[COLOR_BTNFACE];
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(hdc, &r, brush);
        return 1;
    }
    case WM_CLOSE: {
        const HWND cancel = GetDlgItem(hwnd, IDCANCEL);
        // Closing is turned into a Cancel command and destroys nothing here. A missing Cancel
        // button still allows it, while a disabled one refuses with a beep.
        if (!cancel || IsWindowEnabled(cancel)) PostMessage(hwnd, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel, BN_CLICKED));
        else MessageBeep(0);
        return 0;
    }
    case WM_SETFOCUS: {
        // The dialog window passes the focus on to a control: the remembered one if it still
        // belongs here, else the first tab stop.
        HWND target = d->savedFocus && IsWindow(d->savedFocus) && IsChild(hwnd, d->savedFocus) ? d->savedFocus : GetNextDlgTabItem(hwnd, 0, FALSE);
        if (target) SetFocus(target);
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            const HWND f = system().focus;
            // Kept only when the focus is inside the dialog, so an earlier remembered control is
            // not overwritten by an outside window.
            if (f && IsChild(hwnd, f)) d->savedFocus = f;
        } else if (!(system().focus && IsChild(hwnd, system().focus))) {
            HWND target = d->savedFocus && IsWindow(d->savedFocus) ? d->savedFocus : GetNextDlgTabItem(hwnd, 0, FALSE);
            SetFocus(target ? target : hwnd);
        }
        return 0;
    case WM_NEXTDLGCTL: {
        HWND target;
        // A nonzero low word means wParam is the control's handle; otherwise wParam is the
        // direction, nonzero for backwards.
        if (LOWORD(static_cast<uint32_t>(lParam))) target = static_cast<HWND>(wParam);
        else target = GetNextDlgTabItem(hwnd, controlOf(hwnd, system().focus), wParam != 0);
        if (target) focusControl(target);
        return 0;
    }
    case DM_GETDEFID: {
        for (HWND h : windowOf(hwnd)->children) {
            Window* c = windowOf(h);
            if (c && c->cls && strcasecmp(c->cls->name.c_str(), "button") == 0 && (c->style & 0x0F) == BS_DEFPUSHBUTTON)
                return MAKELRESULT(static_cast<uint16_t>(c->id), DC_HASDEFID);
        }
        return 0;
    }
    case DM_SETDEFID: setDefault(hwnd, wParam); return TRUE;
    case WM_SETFONT: d->font = static_cast<HFONT>(wParam); return 0;
    case WM_GETFONT: return d->font;
    case WM_NCDESTROY:
        if (d->ownFont && d->font) DeleteObject(d->font);
        d->font = 0;
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

HWND CreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM param)
{
    const DialogTemplate* t = findDialog(instance, templateName);
    if (!t) {
        system().record("DialogError", {"no such dialog template", resourceKey(templateName)});
        return 0;
    }
    return createDialog(instance, *t, parent, proc, param);
}

HWND CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc)
{
    return CreateDialogParam(instance, templateName, parent, proc, 0);
}

HWND CreateDialogIndirectParam(HINSTANCE instance, const void* dialogTemplate, HWND parent, DLGPROC proc, LPARAM param)
{
    if (!dialogTemplate) return 0;
    // The pointer must be to this program's DialogTemplate structure, not to the packed binary
    // template of Windows.
    return createDialog(instance, *static_cast<const DialogTemplate*>(dialogTemplate), parent, proc, param);
}

int DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM param)
{
    const DialogTemplate* t = findDialog(instance, templateName);
    if (!t) {
        system().record("DialogError", {"no such dialog template", resourceKey(templateName)});
        return -1;
    }
    // Works on a copy so the stored template stays unchanged. Clearing WS_VISIBLE leaves showing
    // the dialog to runDialog, after the owner is disabled.
    DialogTemplate modal = *t;
    modal.style &= ~WS_VISIBLE;
    // The owner is raised to its top-level window, since that is the window a modal dialog
    // disables.
    const HWND owner = parent ? topLevelOf(parent) : 0;
    const HWND hwnd = createDialog(instance, modal, owner, proc, param);
    if (!hwnd) return -1;
    return runDialog(hwnd, owner);
}

int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc)
{
    return DialogBoxParam(instance, templateName, parent, proc, 0);
}

void EndDialog(HWND dialog, int result)
{
    DialogData* d = dialogData(dialog);
    if (!d) return;
    // Only marks and hides the dialog, so it can be called from inside the dialog's own procedure.
    // runDialog destroys the window later; a modeless dialog stays in existence, hidden.
    d->ended = true;
    d->result = result;
    ShowWindow(dialog, SW_HIDE);
}

HWND GetDlgItem(HWND dialog, int id)
{
    Window* d = windowOf(dialog);
    if (!d) return 0;
    // Searches direct children only. With duplicate ids the first in child order is returned.
    for (HWND h : d->children)
        if (Window* c = windowOf(h); c && c->id == static_cast<UINT>(id)) return h;
    return 0;
}

void SetDlgItemText(HWND dialog, int id, LPCSTR text)
{
    SetWindowText(GetDlgItem(dialog, id), text);
}

int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size)
{
    return GetWindowText(GetDlgItem(dialog, id), buffer, size);
}

void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned)
{
    char buf[16];
    // Values are treated as 16-bit when signed: 65535 is written as -1, or as 65535 when unsigned.
    if (isSigned) snprintf(buf, sizeof buf, "%d", static_cast<int16_t>(value));
    else snprintf(buf, sizeof buf, "%u", static_cast<unsigned>(value));
    SetDlgItemText(dialog, id, buf);
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned)
{
    char buf[32] = {};
    GetDlgItemText(dialog, id, buf, sizeof buf);
    const char* p = buf;
    while (*p == ' ') ++p;
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    bool ok = end != p;
    while (end && *end == ' ') ++end;
    // Accepts trailing spaces but no other leftovers, and only 16-bit ranges: 40000 passes
    // unsigned and fails signed, "12a" fails either way.
    ok = ok && end && *end == 0 && (isSigned ? (v >= -32768 && v <= 32767) : (v >= 0 && v <= 65535));
    if (translated) *translated = ok;
    // Failure also returns 0, so only the translated flag tells it from a real zero.
    return ok ? static_cast<UINT>(v) : 0;
}

void CheckDlgButton(HWND dialog, int id, UINT check)
{
    SendDlgItemMessage(dialog, id, BM_SETCHECK, check, 0);
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    return static_cast<UINT>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}

void CheckRadioButton(HWND dialog, int first, int last, int check)
{
    // Ids must be consecutive. A check value outside the range clears the whole group.
    for (int id = first; id <= last; ++id) SendDlgItemMessage(dialog, id, BM_SETCHECK, id == check ? 1 : 0, 0);
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND h = GetDlgItem(dialog, id);
    // A missing control gives 0, the same as a control that answers 0.
    return h ? SendMessage(h, message, wParam, lParam) : 0;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    Window* d = windowOf(dialog);
    if (!d || d->children.empty()) return 0;
    const auto& kids = d->children;
    const int n = static_cast<int>(kids.size());
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (kids[static_cast<size_t>(i)] == control) start = i;
    for (int k = 1; k <= n; ++k) {
        // Wraps round in both directions. With three children and no start, forward begins at (-1
        // + 1 + 3) % 3 = 0 and backward at (0 - 1 + 6) % 3 = 2. The last step returns to the start
        // itself.
        const int i = previous ? ((start < 0 ? 0 : start) - k + 2 * n) % n : (start + k + n) % n;
        const HWND h = kids[static_cast<size_t>(i)];
        Window* c = windowOf(h);
        if (c && (c->style & WS_TABSTOP) && usable(h)) return h;
    }
    return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    Window* d = windowOf(dialog);
    if (!d) return 0;
    const auto& kids = d->children;
    const auto it = std::find(kids.begin(), kids.end(), control);
    if (it == kids.end()) return 0;
    // A group runs from the nearest WS_GROUP control at or before this one up to, but not
    // including, the next WS_GROUP control.
    size_t first = static_cast<size_t>(it - kids.begin());
    while (first > 0 && !(windowOf(kids[first])->style & WS_GROUP)) --first;
    size_t last = first + 1;
    while (last < kids.size() && !(windowOf(kids[last])->style & WS_GROUP)) ++last;
    const size_t count = last - first, at = static_cast<size_t>(it - kids.begin()) - first;
    for (size_t k = 1; k <= count; ++k) {
        // Wraps inside the group: from position 0 of 3, the previous item is (0 + 3 - 1) % 3 = 2.
        const size_t i = previous ? (at + count - k % count) % count : (at + k) % count;
        const HWND h = kids[first + i];
        if (usable(h) || h == control) return h;
    }
    return control;
}

void MapDialogRect(HWND dialog, RECT* rect)
{
    DialogData* d = dialogData(dialog);
    if (!d || !rect) return;
    // Uses the units measured at creation, so a later WM_SETFONT does not change the scale. With
    // units of 6 by 13, a top of 7 becomes 11.
    rect->left = static_cast<int16_t>(MulDiv(rect->left, d->units.x, 4));
    rect->right = static_cast<int16_t>(MulDiv(rect->right, d->units.x, 4));
    rect->top = static_cast<int16_t>(MulDiv(rect->top, d->units.y, 8));
    rect->bottom = static_cast<int16_t>(MulDiv(rect->bottom, d->units.y, 8));
}

BOOL IsDialogMessage(HWND dialog, MSG* msg)
{
    if (!msg || !IsWindow(dialog)) return FALSE;
    // FALSE leaves the message to the caller. TRUE means it has been fully dealt with, dispatching
    // included, so the caller must not dispatch it again.
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
    const HWND ctl = msg->hwnd;
    if (msg->message == WM_KEYDOWN) {
        const UINT code = dlgCode(ctl, msg);
        if (!(code & DLGC_WANTALLKEYS)) {
            const HWND current = controlOf(dialog, ctl);
            switch (msg->wParam) {
            case VK_TAB:
                // Breaking out of the switch hands the key to the control through the normal path
                // below.
                if (code & DLGC_WANTTAB) break;
                if (const HWND next = GetNextDlgTabItem(dialog, current, GetKeyState(VK_SHIFT) < 0)) focusControl(next);
                // Returning before TranslateMessage keeps a handled key from also producing a
                // character.
                return TRUE;
            case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN: {
                if (code & DLGC_WANTARROWS) break;
                const HWND next = GetNextDlgGroupItem(dialog, current, msg->wParam == VK_LEFT || msg->wParam == VK_UP);
                if (next && next != current) {
                    SetFocus(next);
                    // Radio buttons are pressed as the focus reaches them, so the arrows move the
                    // selection as well. The check above avoids pressing a lone button again.
                    if (dlgCode(next, nullptr) & DLGC_RADIOBUTTON) pressButton(dialog, next);
                }
                return TRUE;
            }
            case VK_RETURN: {
                // A focused push button takes Enter itself; otherwise the default button does.
                // With neither, IDOK is sent with a button handle of 0.
                HWND button = (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) ? current : defaultButton(dialog);
                if (button && !IsWindowEnabled(button)) {
                    MessageBeep(0);
                    return TRUE;
                }
                const int id = button ? GetDlgCtrlID(button) : IDOK;
                SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(button, BN_CLICKED));
                return TRUE;
            }
            case VK_ESCAPE: {
                const HWND cancel = GetDlgItem(dialog, IDCANCEL);
                SendMessage(dialog, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel, BN_CLICKED));
                return TRUE;
            }
            default: break;
            }
        }
    }
    // Alt with a letter is tried even when the control wants all keys, unlike the plain letters
    // below.
    if (msg->message == WM_SYSCHAR && mnemonic(dialog, static_cast<char>(msg->wParam))) return TRUE;
    TranslateMessage(msg);
    if (msg->message == WM_CHAR) {
        const UINT code = dlgCode(ctl, msg);
        // Plain letters act as mnemonics only if the focused control does not take text. Space is
        // left out so that it still reaches buttons.
        if (!(code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) && msg->wParam > ' ' && mnemonic(dialog, static_cast<char>(msg->wParam)))
            return TRUE;
    }
    DispatchMessage(msg);
    return TRUE;
}
