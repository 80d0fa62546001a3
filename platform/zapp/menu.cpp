#include "platform/zapp/menu.h"

#include "platform/zapp/app.h"

zMenu::zMenu(zFrameWin* frame, zResId id, HINSTANCE instance)
    : frame_(frame), menu_(LoadMenu(instance ? instance : zApp::resourceInstance(), id.name()))
{
}

// A menu still on its frame's bar goes with the frame's window.
zMenu::~zMenu()
{
    if (frame_ && frame_->menu() == this) return;
    if (menu_ && IsMenu(menu_)) DestroyMenu(menu_);
}

void zMenu::enable(UINT id, bool on) { EnableMenuItem(menu_, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); }
void zMenu::check(UINT id, bool on) { CheckMenuItem(menu_, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED)); }
