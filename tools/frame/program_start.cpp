/*
 * Runs the program from the single-instance test to the final cleanup, and supplies the window
 * procedures for the custom control classes. probixMain sets up in a fixed order: control classes,
 * preferences, frame, print record, device list, then the message loop. Each control procedure
 * passes its message through forward, which finds the class's earlier procedure by name in the
 * running zApp.
 */
#include "tools/frame/program_start.h"

#include "platform/dlls/panora/panora.h"
#include "platform/dlls/vantrol/vantrol.h"
#include "tools/app_state.h"
#include "tools/app_strings.h"
#include "tools/frame/device_discovery.h"
#include "tools/frame/scsi_app.h"
#include "tools/log_print.h"

namespace {

constexpr uint16_t kFrameTitle = 11000;
constexpr int kFramePosition = 5;

// The lookup is made for each message, and the procedure handed on is null when there is no
// current zApp.
LRESULT forward(const char* className, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    zApp* app = zApp::current();
    return zWindow::controlProc(hwnd, message, wParam, lParam, app ? app->userClassProc(className) : nullptr);
}

struct UserClass {
    const char* name;
    WNDPROC proc;
};

// In the order they are registered.
const UserClass kUserClasses[] = {
    {"VTButton", VTBUTTONZCUSTOMPROC},       {"VTRadioButton", VTRADIOBUTTONZCUSTOMPROC},
    {"VTCheckBox", VTCHECKBOXZCUSTOMPROC},   {"VTCanvas", VTCANVASZCUSTOMPROC},
    {"VTStatic", VTSTATICZCUSTOMPROC},       {"VTMeter", VTMETERZCUSTOMPROC},
    {"VTSpin", VTSPINZCUSTOMPROC},
};

}  // namespace

// Windows gives a window procedure no class name, so each class needs its own entry point that
// supplies one.
LRESULT CALLBACK VTSPINZCUSTOMPROC(HWND h, UINT m, WPARAM w, LPARAM l) { return forward("VTSpin", h, m, w, l); }
LRESULT CALLBACK VTMETERZCUSTOMPROC(HWND h, UINT m, WPARAM w, LPARAM l) { return forward("VTMeter", h, m, w, l); }
LRESULT CALLBACK VTSTATICZCUSTOMPROC(HWND h, UINT m, WPARAM w, LPARAM l) { return forward("VTStatic", h, m, w, l); }
LRESULT CALLBACK VTCHECKBOXZCUSTOMPROC(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return forward("VTCheckBox", h, m, w, l);
}
LRESULT CALLBACK VTRADIOBUTTONZCUSTOMPROC(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return forward("VTRadioButton", h, m, w, l);
}
LRESULT CALLBACK VTCANVASZCUSTOMPROC(HWND h, UINT m, WPARAM w, LPARAM l) { return forward("VTCanvas", h, m, w, l); }
LRESULT CALLBACK VTBUTTONZCUSTOMPROC(HWND h, UINT m, WPARAM w, LPARAM l) { return forward("VTButton", h, m, w, l); }

int previousInstanceExists()
{
    // Matches both window class and title, so the title must be the same string the frame is
    // created with.
    const HWND frame = FindWindow("AppFrameCL", appString(kFrameTitle).c_str());
    if (frame == 0) return 0;
    const HWND popup = GetLastActivePopup(frame);
    BringWindowToTop(frame);
    ShowWindow(frame, SW_RESTORE);
    // GetLastActivePopup returns the frame itself when it has no popup. Otherwise an open dialog
    // of the running copy must come to the front and take the focus.
    if (popup != 0 && popup != frame) {
        BringWindowToTop(popup);
        SetFocus(popup);
    }
    return 1;
}

void probixMain(zApp* app)
{
    if (previousInstanceExists() == 1) return;
    VTREGISTERDEFAULTS();
    for (const UserClass& c : kUserClasses) app->registerUserClass(c.name, c.proc);
    // Loaded before the device list is built, since the preferences decide whether luns are
    // scanned.
    GETSCSISETTINGS(gAppPreferences.data(), 0);
    auto* frame = new ScsiApp(nullptr, new zSizer(kFramePosition, kFramePosition, eFrameWidth, eFrameHeight),
                              WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, appString(kFrameTitle).c_str());
    frame->show();
    printInit(frame->hwnd());
    // A failed or empty scan skips the message loop but still goes through the cleanup below.
    if (createDeviceList(frame) != 0 && firstDevice != nullptr) {
        // Set before changeMenu, which lets the current device adjust the new menu.
        currentDevice = firstDevice;
        frame->changeMenu(currentDevice->getMenuId());
        app->go();
    }
    VTRELEASEDEFAULTS();
    // The frame goes before the device list because its menu handler and pane read currentDevice.
    delete frame;
    // Closed here rather than by its destructor at exit, while the DOS layer still stands.
    logFile.close();
    destroyDeviceList();
}
