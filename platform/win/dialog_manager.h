#pragma once
// The dialog manager's side doors: what tests and the message box use to build and
// answer dialogs.
#include <functional>
#include <string>

#include "platform/win/resources.h"

namespace win {

// Creates a dialog from a template; the controls get the template's font.
HWND createDialog(HINSTANCE instance, const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param);
// Runs a dialog modally over its owner (disabled meanwhile) until EndDialog; -1 when the
// dialog could not run or the host ended first.
int runDialog(HWND dialog, HWND owner);

// Message boxes and modal dialogs seen by tests: the hook may answer a message box
// without showing it (return non-zero) and may act on each modal dialog once it is shown.
struct MessageBoxCall {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
};
void setMessageBoxHook(std::function<int(const MessageBoxCall&)> hook);
void setDialogShownHook(std::function<void(HWND)> hook);
// What the message box hook answers for a call (0 when there is no hook or it declines).
int answerMessageBox(const MessageBoxCall& call);

}  // namespace win
