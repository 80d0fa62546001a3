/*
 * Makes a dialog window from a resource or from a template built in memory, connects it to its
 * zDialogFrame and runs it modal or modeless. create() publishes the object in creatingDialog, so
 * that the first message to reach dialogProc can attach the window handle; later messages find the
 * object by that handle. A modal run ends when endModal sets done_, which the loop tests, and the
 * window is then hidden but kept. Outside a modal run, endModal destroys the window.
 */
#include "platform/zapp/dialog.h"

#include "platform/win/message_loop.h"
#include "platform/win/resources.h"
#include "platform/zapp/app.h"

namespace {

// The system passes dialogProc only a window handle, so the object under construction is left here
// for it. create() saves and restores the previous value, which lets one dialog be made while
// another is still being made.
zDialogFrame* creatingDialog = nullptr;

}  // namespace

zDialogFrame::zDialogFrame(zWindow* parent, zResId id) : zWindow(parent)
{
    dialog_ = true;
    create(nullptr, id.name());
}

zDialogFrame::zDialogFrame(zWindow* parent, zSizer* sizer, ulong style, const char* title) : zWindow(parent)
{
    dialog_ = true;
    sizer_ = sizer;
    win::DialogTemplate t;
    // Visibility is stripped so the window stays hidden until modal() or modeless() shows it,
    // after the sizer has placed everything.
    t.style = (style & ~WS_VISIBLE) | WS_POPUP;
    t.caption = title ? title : "";
    create(&t, nullptr);
    if (hwnd_ && sizer) {
        sizer->bind(this);
        MoveWindow(hwnd_, sizer->x(), sizer->y(), sizer->width(), sizer->height(), FALSE);
        sizer->layoutChildren();
    }
}

void zDialogFrame::create(const void* dialogTemplate, LPCSTR name)
{
    zDialogFrame* outer = creatingDialog;
    creatingDialog = this;
    const HWND owner = parent_ ? parent_->hwnd() : 0;
    const HWND h = dialogTemplate
        ? CreateDialogIndirectParam(zApp::resourceInstance(), dialogTemplate, owner, dialogProc, 0)
        : CreateDialogParam(zApp::resourceInstance(), name, owner, dialogProc, 0);
    creatingDialog = outer;
    // Messages sent during creation normally attach the handle already; this covers the case where
    // none did.
    if (h && !hwnd_) attach(h, false);
}

zDialogFrame::~zDialogFrame()
{
    if (modal_ && !done_) done_ = true;
}

BOOL CALLBACK zDialogFrame::dialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    zWindow* w = find(hwnd);
    // Only a dialog still without a handle may claim an unknown window; once it has one, messages
    // for other unknown windows fall through to FALSE.
    if (!w && creatingDialog && !creatingDialog->hwnd_) {
        w = creatingDialog;
        w->attach(hwnd, false);
    }
    if (!w) return FALSE;
    const LRESULT r = w->handle(message, wParam, lParam);
    if (message == WM_NCDESTROY) return FALSE;
    // These answer in the procedure's result itself, not in the message result.
    if (message == WM_COMPAREITEM || message == WM_CTLCOLOR || message == WM_VKEYTOITEM || message == WM_CHARTOITEM ||
        message == WM_QUERYDRAGICON)
        return static_cast<BOOL>(r);
    // The return value only tells the dialog manager that the message was handled, so the real
    // result is stored in the window: a result of 5 stores 5 and returns TRUE. The handler may
    // have destroyed the window, hence the check first.
    if (r && IsWindow(hwnd)) SetWindowLong(hwnd, DWL_MSGRESULT, static_cast<LONG>(r));
    return r ? TRUE : FALSE;
}

// The state is reset on entry, so a dialog hidden by an earlier run can be run again. The result
// stays -1 if the loop ends without endModal.
int zDialogFrame::modal()
{
    if (!hwnd_) return -1;
    modal_ = true;
    done_ = false;
    result_ = -1;
    const HWND owner = parent_ ? parent_->hwnd() : 0;
    // An owner that was already disabled, for example by an outer modal dialog, must not be
    // enabled when this one ends.
    const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled) EnableWindow(owner, FALSE);
    measureOwnerDrawn();
    ShowWindow(hwnd_, SW_SHOW);
    // The copy lets the loop and the cleanup test the window even if hwnd_ changes while messages
    // run.
    const HWND me = hwnd_;
    win::runModalLoop([this, me] { return done_ || !IsWindow(me); }, me);
    // The owner is enabled before the dialog is hidden; otherwise Windows finds no enabled owner
    // to activate and may bring another program's window to the front.
    if (ownerWasEnabled && IsWindow(owner)) EnableWindow(owner, TRUE);
    if (IsWindow(me)) {
        ShowWindow(me, SW_HIDE);
        if (owner && IsWindow(owner)) SetActiveWindow(owner);
    }
    modal_ = false;
    return result_;
}

void zDialogFrame::modeless()
{
    if (!hwnd_) return;
    measureOwnerDrawn();
    ShowWindow(hwnd_, SW_SHOW);
}

// A template's owner-drawn fixed lists ask for their item height while the dialog is made,
// before the program's objects are bound to them; they ask again, through the dialog, once
// those objects are there to answer.
void zDialogFrame::measureOwnerDrawn()
{
    for (HWND h = GetWindow(hwnd_, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        char cls[16] = {};
        GetClassName(h, cls, sizeof cls);
        const auto style = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
        const bool list = lstrcmpi(cls, "listbox") == 0 && (style & LBS_OWNERDRAWFIXED);
        const bool combo = lstrcmpi(cls, "combobox") == 0 && (style & CBS_OWNERDRAWFIXED);
        if (!list && !combo) continue;
        const UINT id = static_cast<UINT>(GetDlgCtrlID(h));
        const auto height = static_cast<UINT>(SendMessage(h, list ? LB_GETITEMHEIGHT : CB_GETITEMHEIGHT, 0, 0));
        // The current height goes in as the default, so the control is left alone when no handler
        // changes it. If 16 goes in and 20 comes back, the new height is set.
        MEASUREITEMSTRUCT measure{static_cast<UINT>(list ? ODT_LISTBOX : ODT_COMBOBOX), id, 0, 0, height, 0};
        SendMessage(hwnd_, WM_MEASUREITEM, id, reinterpret_cast<LPARAM>(&measure));
        if (measure.itemHeight != height)
            SendMessage(h, list ? LB_SETITEMHEIGHT : CB_SETITEMHEIGHT, 0, MAKELPARAM(measure.itemHeight, 0));
    }
}

void zDialogFrame::endModal(int code)
{
    result_ = code;
    // A modal dialog only raises the flag here, since modal() still has to enable the owner before
    // the window is hidden.
    if (modal_) {
        done_ = true;
        return;
    }
    if (hwnd_) {
        ShowWindow(hwnd_, SW_HIDE);
        DestroyWindow(hwnd_);
    }
}

int zDialogFrame::command(zCommandEvt* event)
{
    if (event->cmd() == IDOK || event->cmd() == IDCANCEL) {
        endModal(event->cmd());
        return 1;
    }
    return 0;
}
