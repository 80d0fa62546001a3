#include "restart/tomble.h"

#include "platform/win/windows.h"

int TombleMain()
{
    MSG msg;
    while (GetModuleHandle("FENDRIMA") != 0) {
        // An empty queue gives the other tasks their turn.
        if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    return ExitWindows(EW_REBOOTSYSTEM, 0);
}
