// Vinyra as a process of the simulated PC: its module is registered while it runs, and it
// shows itself in a window of its own where there is a display, else runs headless.
#include <cstring>

#include "cdplayer/main_window.h"
#include "platform/dos/dos_files.h"
#include "platform/machine/machine_startup.h"
#include "platform/win/module_registry.h"
#include "platform/win/resources.h"
#include "platform/win/windows.h"
#if TAVIK_HAVE_SDL2
#include "platform/host/sdl_host.h"
#include "platform/win/message_loop.h"
#endif

int main(int argc, char** argv)
{
    machine::startMachine();
    // Another copy that holds the module is the previous instance.
    const HINSTANCE previous = win::moduleRegistry().present("VINYRA") ? win::heldModuleHandle("VINYRA") : 0;
    win::ModuleHold self(win::moduleRegistry(), "VINYRA");
    // The program's directory holds its help file and its title database.
    dos::mkdir("C:\\TAVIK");
    const bool headless = argc > 1 && std::strcmp(argv[1], "--headless") == 0;
#if TAVIK_HAVE_SDL2
    host::SdlHost sdl;
    if (!headless && sdl.open("Vinyra"))
        win::setHost(&sdl);
#else
    (void)headless;
#endif
    const int result = WinMain(GetModuleHandle("VINYRA"), previous, const_cast<char*>(""), SW_SHOWNORMAL);
#if TAVIK_HAVE_SDL2
    win::setHost(nullptr);
#endif
    return result;
}
