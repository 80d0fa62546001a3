// The screens of the CD-ROM driver: its options and its device list with the add,
// exclude and remove screens.
#include <cstdint>
#include <cstdio>

#include "drvsetup/device_models.h"
#include "drvsetup/device_screens.h"
#include "drvsetup/driver_settings.h"
#include "drvsetup/gantry.h"
#include "drvsetup/screen_kit.h"
#include "drvsetup/string_library.h"
#include "platform/textui/kit.h"

namespace {

// Highest host adapter number the add and exclude screens accept, inclusive: 0 to 4 pass, 5 is
// refused with a beep.
constexpr int kMaxHostAdapter = 4;
constexpr int kExcludeListItems = 14;

// The pointers lead straight into driverSettings, so a screen that stores through them changes the
// live model. The null N list makes the add screen leave out its N field and the remove screen
// skip writing N back.
DeviceFields CdromDevices() {
    DriverSettings& s = driverSettings;
    return {s.cdromDeviceId, s.cdromDeviceLun, s.cdromDeviceHostAdapter, s.cdromDeviceModel, nullptr,
            &s.cdromNumDevices, kCdromSlots, CdromModelName, kCdromItemWidth};
}

ExcludeFields CdromExcludes() {
    DriverSettings& s = driverSettings;
    return {s.cdromExcludeId, s.cdromExcludeHostAdapter, &s.cdromNumExclude, kCdromSlots};
}

}  // namespace

int RunCdromOptions() {
    DriverSettings& s = driverSettings;
    auto d = NewScreen(10, 6, 70, 21);
    if (!d->init()) return kEndProgram;
    WriteTitleBar(*d, 84);
    // The check boxes work on these copies, so leaving with Cancel keeps driverSettings as it was.
    bool verbose = s.cdromVerbose, useEms = s.cdromUseEms, pause = s.cdromPause, disableXa = s.cdromDisableXa,
         disableMulti = s.cdromDisableMulti, autoScan = s.cdromAutoScan, setVolume = s.cdromSetVolume;
    textui::CheckCluster& flags = d->addCluster(3, 16, 35);
    flags.add(LibraryString(11), verbose);
    flags.add(LibraryString(90), useEms);
    flags.add(LibraryString(93), pause);
    flags.add(LibraryString(96), disableXa);
    flags.add(LibraryString(97), disableMulti);
    flags.add(LibraryString(20), autoScan);
    d->addCluster(10, 5, 15).add(LibraryString(101), setVolume);
    textui::EntryField& volume = AddField(*d, 10, 44, 3, FormatNumber("%u", s.cdromVolume), 107, 10, 22);
    AddButton(*d, 102, 14, 18, 10, 200);
    AddButton(*d, 103, 14, 32, 10, kCmdQuit, true);
    return RunScreenDialog(*d, true, [&](uint16_t cmd) {
        if (cmd != 200) return kStay;
        long v = 0;
        // The volume field is looked at only while its check box is on. With the box off its text
        // is ignored and the stored volume stays.
        bool haveVolume = setVolume && FieldNumber(volume, v);
        if (haveVolume && (v < 0 || v > INT16_MAX)) {
            textui::kit().errorBeep();
            return kStay;
        }
        // Nothing is copied to the model until the volume has passed its range check, so a refused
        // save changes no setting.
        s.cdromVerbose = verbose;
        s.cdromUseEms = useEms;
        s.cdromPause = pause;
        s.cdromDisableXa = disableXa;
        s.cdromDisableMulti = disableMulti;
        s.cdromAutoScan = autoScan;
        s.cdromSetVolume = setVolume;
        if (haveVolume) s.cdromVolume = static_cast<int16_t>(v);
        // A failed write is reported, but the screen still closes and the new values stay in
        // memory.
        ReportSaveFailure(WriteCdromSettings());
        return kSavedScreen;
    });
}

int RunCdromDevices() {
    return RunDeviceListScreen({{15, 4, 65, 23}, 85, 33, 3, 15, 4, 5, 26, 10, 38, true, CdromDevices(), CdromExcludes(),
                                AddCdromDevice, ExcludeCdromDevice, RemoveCdromDevice, WriteCdromSettings,
                                ReadCdromDeviceList});
}

int AddCdromDevice() {
    return RunAddScreen({{15, 4, 65, 23}, 114, 113, 6, 11, 8, kCdromModels, kCdromModelCount, 19, kMaxHostAdapter,
                         CdromDevices()});
}

int ExcludeCdromDevice() {
    // The list gets a fixed number of items, not the current exclude count; items past the count
    // come out blank.
    return RunExcludeScreen({{15, 4, 65, 23}, 26, 30, 5, 13, 6, 11, static_cast<int>(kCdromItemWidth), 8,
                             kExcludeListItems, 19, kMaxHostAdapter, CdromExcludes()});
}

int RemoveCdromDevice() {
    // CdromSettingsEdits is passed as a function, not a result, because it must run after the
    // removal has updated the model.
    return RunRemoveScreen({25, 113, static_cast<int>(kCdromItemWidth), kCdromSection, CdromDevices(), CdromSettingsEdits});
}
