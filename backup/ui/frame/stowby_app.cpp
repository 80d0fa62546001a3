// The start and the end of the backup program: the settings file, the drive table, the
// tape transfer buffer, the program's section, the custom controls and the main frame.
#include <cstring>

#include "backup/engine/device_list.h"
#include "backup/engine/drive_list.h"
#include "backup/engine/tape_device.h"
#include "backup/ui/frame/stowby_app.h"

#include "backup/ui/frame/file_man_frame.h"
#include "backup/ui/frame/stowby_settings.h"
#include "backup/ui/texts.h"
#include "backup/ui/view_options.h"
#include "platform/dlls/panora/panora.h"
#include "platform/dlls/vantrol/vantrol.h"
#include "platform/zapp/zapp.h"
#include "uikit/dorvex_dialog.h"

namespace {

// The custom control classes the program registers, each reached through its own procedure.
constexpr const char* kControlClasses[] = {"VTCheckBox", "VTRadioButton", "VTStatic", "VTCanvas", "VTMeter"};

// A window procedure is given no pointer of its own, so the class name is bound at compile time:
// each index makes a separate function that knows which entry of kControlClasses it serves.
template <int index>
LRESULT CALLBACK controlClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    zApp* app = zApp::current();
    // The original procedure is looked up anew for each message and stays null while there is no
    // application object.
    const WNDPROC original = app != nullptr ? app->userClassProc(kControlClasses[index]) : nullptr;
    return zWindow::controlProc(hwnd, message, wParam, lParam, original);
}

// Entry i must be the instantiation for index i, because stowbyMain registers name i with
// procedure i; a new class needs an entry in both tables.
constexpr WNDPROC kControlProcs[] = {controlClassProc<0>, controlClassProc<1>, controlClassProc<2>,
                                     controlClassProc<3>, controlClassProc<4>};

void lookUpDeviceName(uint16_t target, uint16_t lun, uint16_t adapter, uint16_t deviceType, char* buffer,
                      uint16_t length)
{
    GETDEVICENAME(target, lun, adapter, deviceType, buffer, length);
}

}  // namespace

void stowbyMain(zApp* app)
{
    zDorvexDialog::useVantrolBackground(true);
    // The path comes first, since the setting reads and writes below all go to this file.
    setSettingsFile(FINDTHEINI());
    makeDriveTablePath();
    // Without the buffer the program ends here, before the frame exists and before there is a
    // selection model or control defaults to release.
    if (TapeDevice::allocTransferBuffer() != eEngineOk) {
        MessageBox(0, loadText(124), kStowbySection, MB_SYSTEMMODAL | MB_ICONHAND | MB_OK);
        return;
    }
    TapeDevice::setSettings(static_cast<uint32_t>(readSettingInt("loopCount", 0)),
                            static_cast<uint16_t>(readSettingInt("bSyTOS", 0)),
                            static_cast<uint16_t>(readSettingInt("bSyTOS_132", 1)));
    writeSettingText("VERSION", kStowbyVersion);
    flushSettings();
    initSelectionModel();
    ViewOptions::current() = ViewOptions();
    app->debugTrace(true);
    VTREGISTERDEFAULTS();
    for (size_t i = 0; i < std::size(kControlClasses); ++i)
        app->registerUserClass(kControlClasses[i], kControlProcs[i], "vantrol.dll");
    DeviceList::setDeviceNameLookup(lookUpDeviceName);

    auto* frame = new FileManFrame();
    app->go();

    // The frame is destroyed first, while the transfer buffer and the selection model still exist.
    delete frame;
    VTRELEASEDEFAULTS();
    TapeDevice::freeTransferBuffer();
    termSelectionModel();
}
