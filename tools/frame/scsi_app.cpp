/*
 * Builds the fixed-size main window and swaps its menu bar when the current device changes. The
 * constructor installs a generic menu; changeMenu later replaces it with the device's own and
 * attaches initMenu, which lets the device adjust the items again whenever the menu is set up.
 */
#include "tools/frame/scsi_app.h"

#include "tools/app_state.h"
#include "tools/frame/info_pane.h"
#include "tools/frame/probix_bar.h"
#include "uikit/status_line.h"

namespace {

constexpr int kFrameIcon = 12017;
constexpr int kToolbarHeight = 32;
constexpr int kFramePosition = 5;

}  // namespace

ScsiApp::ScsiApp(zWindow* parent, zSizer* sizer, ulong style, const char* title)
    : zAppFrame(parent, sizer, style, title)
{
    menu_ = new zMenu(this, zResId(eMenuGeneric));
    menu(menu_);
    frameIcon_ = std::make_unique<zIcon>(zResId(kFrameIcon));
    icon(frameIcon_.get());
    status_ = new StatusLine(this, new zGravSizer(zGravBottom, this->sizer()));
    status_->setupHilite(this, 0, nullptr);
    toolbar_ = new ProbixBar(this, new zGravSizer(zGravTop, this->sizer(), 0, kToolbarHeight));
    pane_ = new ScsiInfoPane(this, new zSizer(this->sizer(), zGravCenter));
    this->sizer()->relayout();
}

ScsiApp::~ScsiApp()
{
    delete status_;
    delete toolbar_;
    // Detaches the menu from the frame before deleting it.
    menu(nullptr);
    delete menu_;
}

int ScsiApp::dispatch(zEvent* event)
{
    if (event->msg() == WM_GETMINMAXINFO) {
        auto* info = reinterpret_cast<MINMAXINFO*>(event->parm2());
        // Minimum, maximum and maximized sizes are all 630 by 395, so neither dragging nor
        // maximizing can resize the frame.
        info->ptMaxSize = POINT{eFrameWidth, eFrameHeight};
        info->ptMaxPosition = POINT{kFramePosition, kFramePosition};
        info->ptMinTrackSize = POINT{eFrameWidth, eFrameHeight};
        info->ptMaxTrackSize = POINT{eFrameWidth, eFrameHeight};
        return 1;
    }
    return zAppFrame::dispatch(event);
}

int ScsiApp::focus(zFocusEvt*) { return 1; }

int ScsiApp::initMenu(zEvent*)
{
    if (currentDevice != nullptr) currentDevice->modifyMenu(menu_);
    return 1;
}

void ScsiApp::changeMenu(int menuId)
{
    // The status line's hilite and the setup handler are tied to the old menu, so both are removed
    // before the swap. The old menu is deleted only once the new one is in place.
    status_->removeHilite();
    zMenu* old = menu_;
    if (old) old->removeSetupHandler();
    menu_ = new zMenu(this, zResId(menuId));
    menu(menu_);
    DrawMenuBar(hwnd());
    delete old;
    if (currentDevice != nullptr) currentDevice->modifyMenu(menu_);
    menu_->setSetupHandler(this, &ScsiApp::initMenu);
    DrawMenuBar(hwnd());
    status_->setupHilite(this, 0, nullptr);
    pane_->invalidate(true);
}
