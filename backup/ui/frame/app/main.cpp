// Stowby as a process of the simulated PC: its module is registered while it runs, and a
// person gets a real window where SDL2 and a display are there.
#include "backup/ui/frame/stowby_app.h"
#include "platform/machine/machine_startup.h"
#include "platform/win/message_loop.h"
#include "platform/win/module_registry.h"
#include "platform/win/resources.h"
#include "platform/zapp/app.h"
#if TAVIK_HAVE_SDL2
#include "platform/host/sdl_host.h"
#endif

void zApp::main(zApp* app)
{
    stowbyMain(app);
}

int main()
{
    win::ModuleHold self(win::moduleRegistry(), "STOWBY");
    machine::startMachine();
#if TAVIK_HAVE_SDL2
    host::SdlHost screen;
    if (screen.open("TavikSCSI Backup for Windows"))
        win::setHost(&screen);
#endif
    const int code = zAppWinMain(win::moduleInstance("STOWBY"), 0, nullptr, SW_SHOW);
#if TAVIK_HAVE_SDL2
    win::setHost(nullptr);
#endif
    return code;
}
