#include "tools/devices/modeless.h"

#include <memory>

#include "platform/zapp/app.h"
#include "platform/zapp/dialog.h"

void showModeless(zDialogFrame* dialog)
{
    dialog->modeless();
    zApp* app = zApp::current();
    if (app == nullptr)
        return;
    // The idle list owns the dialog: its callback runs from a copy, so removing the entry from
    // inside it deletes the dialog only once the callback has returned.
    auto owned = std::shared_ptr<zDialogFrame>(dialog);
    auto token = std::make_shared<int>(0);
    *token = app->addIdle([app, owned, token]() {
        if (!IsWindow(owned->hwnd()))
            app->removeIdle(*token);
        return 0;
    });
}
