// Probix as a process of the simulated PC: one copy at a time, its module held while it
// runs, and a real window where SDL2 and a display are there.
#include "platform/machine/machine_startup.h"
#include "platform/win/message_loop.h"
#include "platform/win/module_registry.h"
#include "platform/win/resources.h"
#include "platform/zapp/app.h"
#include "tools/frame/program_start.h"
#if TAVIK_HAVE_SDL2
#include "platform/host/sdl_host.h"
#endif

void zApp::main(zApp* app) { probixMain(app); }

int main()
{
    // Each process has a desktop of its own, so a copy running in another process is found
    // through the PC's module registry rather than by its window.
    if (win::moduleRegistry().present("PROBIX")) return 0;
    win::ModuleHold self(win::moduleRegistry(), "PROBIX");
    machine::startMachine();
#if TAVIK_HAVE_SDL2
    host::SdlHost screen;
    if (screen.open("TavikSCSI Tools for Windows"))
        win::setHost(&screen);
#endif
    const int code = zAppWinMain(win::moduleInstance("PROBIX"), 0, nullptr, SW_SHOWNORMAL);
#if TAVIK_HAVE_SDL2
    win::setHost(nullptr);
#endif
    return code;
}
