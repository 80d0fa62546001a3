/*
 * Holds the one pointer through which panes and fields reach the main frame, and the input
 * handling they share. Commands are sent, not posted, so the frame has handled them when
 * sendCommand returns. The pointer is not owned here.
 */
#include "backup/ui/pane_host.h"

namespace {

PaneHost* theMainFrame = nullptr;

}  // namespace

PaneHost* PaneHost::mainFrame() { return theMainFrame; }

void PaneHost::setMainFrame(PaneHost* frame) { theMainFrame = frame; }

void PaneHost::sendCommand(UINT command)
{
    if (!theMainFrame || !theMainFrame->frameWindow()) return;
    theMainFrame->frameWindow()->send(WM_COMMAND, command, 0);
}

bool isPlainSpace(zEvent* e)
{
    const bool space = (e->msg() == WM_KEYDOWN && e->parm1() == VK_SPACE) || (e->msg() == WM_CHAR && e->parm1() == ' ');
    // GetKeyState is negative while a key is down, so all three must be zero or more.
    return space && GetKeyState(VK_MENU) >= 0 && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0;
}

bool stepFocusOnTab(zWindow* field, zEvent* e)
{
    // The character that follows the Tab key is taken without a second step, or one press would
    // move the focus twice.
    if (e->msg() == WM_CHAR && e->parm1() == '\t') return true;
    if (e->msg() != WM_KEYDOWN || e->parm1() != VK_TAB) return false;
    if (PaneHost* host = PaneHost::mainFrame()) host->moveFocus(field, GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
    return true;
}

int pressInList(zWindow* list, zEvent* e, const std::function<int(zEvent*)>& standard)
{
    const LRESULT before = list->send(LB_GETCURSEL);
    const int result = standard(e);
    // A selection that did change is left to the list's own notification. A list with no selection
    // gives -1 before the press and is skipped.
    if (before >= 0 && list->send(LB_GETCURSEL) == before && list->parent())
        list->parent()->send(WM_COMMAND, static_cast<WPARAM>(list->id()), MAKELPARAM(list->hwnd(), LBN_SELCHANGE));
    return result;
}
