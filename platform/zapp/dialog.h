#pragma once
// zDialogFrame: a dialog from a template of the program's resources or built in code,
// run modal (its own loop, the owner disabled) or modeless. Its items are bound to
// control objects by id.
#include "platform/zapp/window.h"

class zDialogFrame : public zWindow {
public:
    zDialogFrame(zWindow* parent, zResId id);
    zDialogFrame(zWindow* parent, zSizer* sizer, ulong style, const char* title);
    ~zDialogFrame() override;

    // Shows the dialog and runs its loop until endModal; returns the code given there
    // (-1 when the dialog could not be made or the session ended first).
    int modal();
    // Shows the dialog and returns at once.
    void modeless();
    // Ends the modal loop, or hides and destroys a modeless dialog.
    void endModal(int code);
    void endOk() { endModal(IDOK); }
    void endCancel() { endModal(IDCANCEL); }
    bool isModal() const { return modal_; }
    int result() const { return result_; }
    HWND item(int id) const { return GetDlgItem(hwnd_, id); }

    // OK and Cancel end the dialog with their ids.
    int command(zCommandEvt* event) override;

private:
    static BOOL CALLBACK dialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void create(const void* dialogTemplate, LPCSTR name);
    void measureOwnerDrawn();
    bool modal_ = false;
    bool done_ = false;
    int result_ = -1;
};
