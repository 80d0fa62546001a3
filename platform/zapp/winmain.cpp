/*
 * Builds the application object, runs zApp::main on it and returns 0.
 */
#include "platform/zapp/app.h"

int zAppWinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    zApp app(instance);
    zApp::main(&app);
    return 0;
}
