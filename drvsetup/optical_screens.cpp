// The screens of the optical-drive driver: its options, its device list with the add,
// exclude and remove screens, and the advanced tuning screen. Every save writes both
// optical sections.
#include <algorithm>

#include "drvsetup/device_models.h"
#include "drvsetup/device_screens.h"
#include "drvsetup/driver_settings.h"
#include "drvsetup/gantry.h"
#include "drvsetup/screen_kit.h"
#include "drvsetup/string_library.h"
#include "platform/textui/kit.h"

namespace {

constexpr int kMaxHostAdapter = 3;
constexpr int kExcludeListItems = 34;

// Gives the shared device screens access to the model's own arrays and count instead of copies, so
// what they change there is what the next save writes. The arrays hold kOpticalSlots entries,
// which is passed along as the limit.
DeviceFields OpticalDevices() {
    DriverSettings& s = driverSettings;
    return {s.opticalDeviceId, s.opticalDeviceLun, s.opticalDeviceHostAdapter, s.opticalDeviceModel, s.opticalDeviceN,
            &s.opticalNumDevices, kOpticalSlots, OpticalModelName, kOpticalItemWidth};
}

// An exclusion is only an ID and a host adapter, so no LUN or model goes with it.
ExcludeFields OpticalExcludes() {
    DriverSettings& s = driverSettings;
    return {s.opticalExcludeId, s.opticalExcludeHostAdapter, &s.opticalNumExclude, kOpticalSlots};
}

// Rows are numbered from 1, so row 1 shows items[0], and a row outside the table shows as empty
// text. The callback keeps the pointer to the table, which must therefore live as long as the
// dialog.
textui::PickList& AddValueList(textui::Dialog& d, int row, int col, int width, int rows, const ValueItem* items,
                               int count, size_t itemWidth) {
    return d.addPickList(row, col, width, rows, count, [items, count, itemWidth](int n) {
        return n >= 1 && n <= count ? PadText(items[n - 1].text, itemWidth) : std::string();
    });
}

}  // namespace

// The controls work on local copies, and the model is changed only when command 200 arrives with a
// valid buffer count. Leaving the screen in another way keeps the old settings.
int RunOpticalOptions() {
    DriverSettings& s = driverSettings;
    auto d = NewScreen(10, 6, 70, 19);
    if (!d->init()) return kEndProgram;
    WriteTitleBar(*d, 86);
    WriteLabel(*d, 117, 3, 8, kLabelAttr);
    // As many rows as there are cache types, so the list's frame ends above the buttons.
    textui::PickList& cache = AddValueList(*d, 5, 2, 20, kCacheTypeCount, kCacheTypes, kCacheTypeCount, kCacheTypeWidth);
    // eKwNormal is looked up as eKwEnhanced, so the list opens on the same row for both. A save
    // then stores the value of the selected row.
    int16_t held = s.opticalCacheType == eKwNormal ? static_cast<int16_t>(eKwEnhanced) : s.opticalCacheType;
    cache.setCurrent(ValueItemOf(kCacheTypes, kCacheTypeCount, held, 1));
    textui::EntryField& buffers = AddField(*d, 3, 54, 2, FormatNumber("%d", s.opticalCacheBuffers), 116, 3, 29);
    bool useEms = s.opticalUseEms, pause = s.opticalPause, verbose = s.opticalVerbose, autoScan = s.opticalAutoScan;
    textui::CheckCluster& flags = d->addCluster(6, 25, 36);
    flags.add(LibraryString(90), useEms);
    flags.add(LibraryString(93), pause);
    flags.add(LibraryString(11), verbose);
    flags.add(LibraryString(20), autoScan);
    AddButton(*d, 102, 12, 18, 10, 200);
    AddButton(*d, 103, 12, 32, 10, kCmdQuit, true);
    return RunScreenDialog(*d, true, [&](uint16_t cmd) {
        if (cmd != 200) return kStay;
        long count = 0;
        // The number is tested before the first assignment, so a bad entry beeps and keeps the
        // screen open with the model untouched.
        if (!FieldNumber(buffers, count)) {
            textui::kit().errorBeep();
            return kStay;
        }
        s.opticalUseEms = useEms;
        s.opticalPause = pause;
        s.opticalVerbose = verbose;
        s.opticalAutoScan = autoScan;
        s.opticalCacheBuffers = static_cast<int16_t>(count);
        s.opticalCacheType = kCacheTypes[cache.current() - 1].value;
        // The screen ends with kSavedScreen whether or not the file was written; the model keeps
        // the new values in both cases.
        ReportSaveFailure(WriteOpticalSettings());
        return kSavedScreen;
    });
}

// The call supplies only positions, string numbers and functions; the screen's behaviour lies in
// RunDeviceListScreen. The three sub-screens passed here work on the same arrays through
// OpticalDevices and OpticalExcludes, so the list and its sub-screens share one set of data.
int RunOpticalDevices() {
    return RunDeviceListScreen({{17, 4, 63, 21}, 87, 118, 3, 14, 4, 4, 27, 10, 35, false, OpticalDevices(),
                                OpticalExcludes(), AddOpticalDevice, ExcludeOpticalDevice, RemoveOpticalDevice,
                                WriteOpticalSettings, ReadOpticalDeviceList});
}

int AddOpticalDevice() {
    return RunAddScreen({{15, 2, 65, 23}, 120, 119, 6, 12, 7, kOpticalModels, kOpticalModelCount, 21, kMaxHostAdapter,
                         OpticalDevices()});
}

int ExcludeOpticalDevice() {
    return RunExcludeScreen({{15, 2, 65, 23}, 27, 34, 5, 15, 6, 15, 21, 7, kExcludeListItems, 21, kMaxHostAdapter,
                             OpticalExcludes()});
}

// Removal gets the section name and the function that lists a save's edits, where the device list
// screen gets the finished writer.
int RemoveOpticalDevice() {
    return RunRemoveScreen({24, 118, 29, kOpticalSection, OpticalDevices(), OpticalSettingsEdits});
}

// Works like the options screen, with local copies until command 200, but five number fields must
// all be valid before the model changes.
int RunOpticalAdvanced() {
    DriverSettings& s = driverSettings;
    auto d = NewScreen(15, 2, 65, 23);
    if (!d->init()) return kEndProgram;
    WriteTitleBar(*d, 122);
    textui::EntryField& flushCounter = AddField(*d, 3, 20, 3, FormatNumber("%d", s.flushCounter), 124, 3, 6);
    textui::EntryField& mount = AddField(*d, 3, 46, 1, FormatNumber("%d", s.mount), 123, 3, 25);
    textui::EntryField& flushTimer = AddField(*d, 5, 20, 1, FormatNumber("%d", s.flushTimer), 125, 5, 6);
    textui::EntryField& sCache = AddField(*d, 5, 46, 1, FormatNumber("%d", s.sCache), 126, 5, 25);
    textui::EntryField& timeOut = AddField(*d, 7, 46, 2, FormatNumber("%d", s.timeOut), 128, 7, 37);
    textui::PickList& sector = d->addPickList(6, 28, 5, 1, kSectorSizeCount, [](int n) {
        return n >= 1 && n <= kSectorSizeCount ? PadText(FormatNumber("%d", n * 512), kSectorSizeWidth) : std::string();
    });
    sector.setScrollBar(false);
    // Row n stands for the size n * 512, so the stored size is divided to find its row. The clamp
    // keeps the row within the list: a size of 0 gives 0 and is raised to row 1, which is 512, and
    // an oversized value selects the last row.
    sector.setCurrent(std::clamp(s.sectorSize / 512, 1, kSectorSizeCount));
    WriteLabel(*d, 127, 7, 6);
    textui::PickList& size = AddValueList(*d, 9, 20, 22, 3, kDeviceSizes, kDeviceSizeCount, kDeviceSizeWidth);
    size.setCurrent(ValueItemOf(kDeviceSizes, kDeviceSizeCount, s.deviceSize, 1));
    WriteLabel(*d, 129, 11, 6);
    textui::PickList& verify = AddValueList(*d, 14, 20, 22, 3, kVerifyModes, kVerifyCount, kVerifyWidth);
    verify.setCurrent(ValueItemOf(kVerifyModes, kVerifyCount, s.verify, 1));
    WriteLabel(*d, 21, 16, 6);
    bool bootWrite = s.bootWrite;
    // A row lower than the verify list's frame, and the buttons below the cluster's.
    d->addCluster(20, 12, 35).add(LibraryString(19), bootWrite);
    AddButton(*d, 102, 22, 13, 10, 200);
    AddButton(*d, 103, 22, 29, 10, kCmdQuit, true);
    return RunScreenDialog(*d, true, [&](uint16_t cmd) {
        if (cmd != 200) return kStay;
        long fc = 0, mo = 0, ft = 0, sc = 0, to = 0;
        // All five fields are read into locals first, so one bad field leaves the whole model as
        // it was instead of half updated. The test stops at the first bad field.
        if (!FieldNumber(flushCounter, fc) || !FieldNumber(mount, mo) || !FieldNumber(flushTimer, ft) ||
            !FieldNumber(sCache, sc) || !FieldNumber(timeOut, to)) {
            textui::kit().errorBeep();
            return kStay;
        }
        s.bootWrite = bootWrite;
        s.flushCounter = static_cast<int16_t>(fc);
        s.mount = static_cast<int16_t>(mo);
        s.flushTimer = static_cast<int16_t>(ft);
        s.sCache = static_cast<int16_t>(sc);
        s.timeOut = static_cast<int16_t>(to);
        // The reverse of the division above: row 1 is stored as 512.
        s.sectorSize = static_cast<int16_t>(sector.current() * 512);
        // The list counts rows from 1 and the table from 0, hence the subtraction.
        s.deviceSize = kDeviceSizes[size.current() - 1].value;
        s.verify = kVerifyModes[verify.current() - 1].value;
        ReportSaveFailure(WriteOpticalSettings());
        // NextState treats this result like kSavedScreen, so both lead back to the optical menu.
        return kLeftScreen;
    });
}
