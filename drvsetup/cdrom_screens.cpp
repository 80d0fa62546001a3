// The screens of the CD-ROM driver: its options and its device list with the add,
// exclude and remove screens.
#include <cstdio>

#include "drvsetup/device_models.h"
#include "drvsetup/driver_settings.h"
#include "drvsetup/gantry.h"
#include "drvsetup/ini_profile.h"
#include "drvsetup/message_box.h"
#include "drvsetup/screen_kit.h"
#include "drvsetup/string_library.h"
#include "platform/textui/kit.h"

namespace {

constexpr int kMaxHostAdapter = 4;
constexpr int kExcludeListItems = 14;

// The remove screen's working copy of the device list.
struct CdromWorkingList {
    uint8_t id[kCdromSlots], lun[kCdromSlots], hostAdapter[kCdromSlots], model[kCdromSlots];
    int count;
};
CdromWorkingList working;

void ShowListFull() {
    std::string text = LibraryString(18);
    std::string caption = LibraryString(82);
    ShowMessageBox(nullptr, text.c_str(), caption.c_str(), MB_EXPLODE);
}

void DrawCdromDetail(textui::Dialog& d, int item) {
    if (item < 1 || item > working.count) return;
    size_t i = static_cast<size_t>(item - 1);
    d.writeText(17, 4, LibraryString(112) + FormatNumber("%d", working.hostAdapter[i]), kTextAttr);
    d.writeText(17, 28, LibraryString(110) + FormatNumber("%d", working.id[i]), kTextAttr);
    d.writeText(17, 40, LibraryString(111) + FormatNumber("%d", working.lun[i]), kTextAttr);
}

}  // namespace

int RunCdromOptions() {
    DriverSettings& s = driverSettings;
    auto d = NewScreen(10, 6, 70, 21);
    if (!d->init()) return kEndProgram;
    WriteTitleBar(*d, 84);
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
    for (;;) {
        uint16_t cmd = d->process();
        if (cmd == kCmdError) return DialogError(*d);
        if (cmd == kCmdQuit) {
            if (AskDiscard()) return kLeftScreen;
            continue;
        }
        if (cmd != 200) continue;
        long v = 0;
        bool haveVolume = setVolume && FieldNumber(volume, v);
        if (haveVolume && (v < 0 || v > 255)) {
            textui::kit().errorBeep();
            continue;
        }
        s.cdromVerbose = verbose;
        s.cdromUseEms = useEms;
        s.cdromPause = pause;
        s.cdromDisableXa = disableXa;
        s.cdromDisableMulti = disableMulti;
        s.cdromAutoScan = autoScan;
        s.cdromSetVolume = setVolume;
        if (haveVolume) s.cdromVolume = static_cast<int16_t>(v);
        ReportSaveFailure(WriteCdromSettings());
        return kSavedScreen;
    }
}

int RunCdromDevices() {
    DriverSettings& s = driverSettings;
    auto d = NewScreen(15, 4, 65, 23);
    if (!d->init()) return kEndProgram;
    WriteTitleBar(*d, 85);
    WriteLabel(*d, 33, 3, 15);
    textui::PickList& list = d->addPickList(4, 5, 26, 10, s.cdromNumDevices, [&s](int n) {
        if (n < 1 || n > s.cdromNumDevices) return std::string();
        return PadText(CdromModelName(s.cdromDeviceModel[n - 1]), kCdromItemWidth);
    });
    AddButton(*d, 108, 5, 38, 10, 201, true);
    AddButton(*d, 17, 7, 38, 10, 203);
    AddButton(*d, 109, 10, 38, 10, 202);
    AddButton(*d, 102, 13, 38, 10, 200);
    AddButton(*d, 103, 15, 38, 10, kCmdQuit);
    for (;;) {
        uint16_t cmd = d->process();
        int r = 0;
        switch (cmd) {
        case kCmdError: return DialogError(*d);
        case 201:
            if (s.cdromNumDevices >= kCdromSlots) {
                ShowListFull();
                break;
            }
            r = AddCdromDevice();
            list.setItemCount(s.cdromNumDevices);
            break;
        case 203:
            if (s.cdromNumExclude >= kCdromSlots) {
                ShowListFull();
                break;
            }
            r = ExcludeCdromDevice();
            break;
        case 202:
            if (s.cdromNumDevices == 0) break;
            r = RemoveCdromDevice();
            list.setItemCount(s.cdromNumDevices);
            break;
        case 200:
            ReportSaveFailure(WriteCdromSettings());
            return kLeftScreen;
        case kCmdQuit:
            if (!AskDiscard()) break;
            ReadCdromDeviceList();
            return kLeftScreen;
        default: break;
        }
        if (r == kEndProgram) return kEndProgram;
    }
}

int AddCdromDevice() {
    DriverSettings& s = driverSettings;
    auto d = NewScreen(15, 4, 65, 23);
    if (!d->init()) return kEndProgram;
    WriteTitleBar(*d, 114);
    WriteLabel(*d, 113, 5, 13);
    textui::PickList& models = d->addPickList(6, 11, kCdromItemWidth, 8, kCdromModelCount, [](int n) {
        return n >= 1 && n <= kCdromModelCount ? PadText(kCdromModels[n - 1].name, kCdromItemWidth) : std::string();
    });
    textui::EntryField& ha = AddField(*d, 17, 24, 1, "0", 112, 17, 4);
    textui::EntryField& id = AddField(*d, 17, 36, 1, "0", 110, 17, 28);
    textui::EntryField& lun = AddField(*d, 17, 48, 1, "0", 111, 17, 40);
    AddButton(*d, 46, 19, 13, 10, 200);
    AddButton(*d, 77, 19, 29, 10, kCmdQuit, true);
    for (;;) {
        uint16_t cmd = d->process();
        if (cmd == kCmdError) return DialogError(*d);
        if (cmd == kCmdQuit) return kLeftScreen;
        if (cmd != 200) continue;
        long h = 0, i = 0, l = 0;
        if (!FieldNumber(ha, h) || !FieldNumber(id, i) || !FieldNumber(lun, l) || i > 7 || l > 7 ||
            h > kMaxHostAdapter || s.cdromNumDevices >= kCdromSlots) {
            textui::kit().errorBeep();
            continue;
        }
        int slot = s.cdromNumDevices;
        s.cdromDeviceId[slot] = static_cast<uint8_t>(i);
        s.cdromDeviceLun[slot] = static_cast<uint8_t>(l);
        s.cdromDeviceHostAdapter[slot] = static_cast<uint8_t>(h);
        s.cdromDeviceModel[slot] = kCdromModels[models.current() - 1].code;
        ++s.cdromNumDevices;
        return kLeftScreen;
    }
}

int ExcludeCdromDevice() {
    DriverSettings& s = driverSettings;
    auto d = NewScreen(15, 4, 65, 23);
    if (!d->init()) return kEndProgram;
    WriteTitleBar(*d, 26);
    WriteLabel(*d, 30, 5, 13);
    d->addPickList(6, 11, kCdromItemWidth, 8, kExcludeListItems, [&s](int n) {
        if (n < 1 || n > s.cdromNumExclude) return std::string();
        return ExcludedText(s.cdromExcludeHostAdapter[n - 1], s.cdromExcludeId[n - 1]);
    });
    textui::EntryField& ha = AddField(*d, 17, 24, 1, "0", 112, 17, 4);
    textui::EntryField& id = AddField(*d, 17, 36, 1, "0", 110, 17, 28);
    AddButton(*d, 17, 19, 13, 10, 200);
    AddButton(*d, 77, 19, 29, 10, kCmdQuit, true);
    for (;;) {
        uint16_t cmd = d->process();
        if (cmd == kCmdError) return DialogError(*d);
        if (cmd == kCmdQuit) return kLeftScreen;
        if (cmd != 200) continue;
        long h = 0, i = 0;
        if (!FieldNumber(ha, h) || !FieldNumber(id, i) || i > 7 || h > kMaxHostAdapter ||
            s.cdromNumExclude >= kCdromSlots) {
            textui::kit().errorBeep();
            continue;
        }
        s.cdromExcludeId[s.cdromNumExclude] = static_cast<uint8_t>(i);
        s.cdromExcludeHostAdapter[s.cdromNumExclude] = static_cast<uint8_t>(h);
        ++s.cdromNumExclude;
        return kLeftScreen;
    }
}

int RemoveCdromDevice() {
    DriverSettings& s = driverSettings;
    working.count = s.cdromNumDevices;
    for (int i = 0; i < working.count; ++i) {
        working.id[i] = s.cdromDeviceId[i];
        working.lun[i] = s.cdromDeviceLun[i];
        working.hostAdapter[i] = s.cdromDeviceHostAdapter[i];
        working.model[i] = s.cdromDeviceModel[i];
    }
    auto d = NewScreen(15, 4, 65, 23);
    if (!d->init()) return kEndProgram;
    WriteTitleBar(*d, 25);
    WriteLabel(*d, 113, 5, 13);
    textui::PickList& list = d->addPickList(6, 5, kCdromItemWidth, 8, working.count, [](int n) {
        if (n < 1 || n > working.count) return std::string();
        return PadText(CdromModelName(working.model[n - 1]), kCdromItemWidth);
    });
    textui::Dialog& dialog = *d;
    list.setCursorMoved([&dialog](int item) { DrawCdromDetail(dialog, item); });
    AddButton(*d, 109, 7, 40, 10, 202);
    AddButton(*d, 102, 10, 40, 10, 200);
    AddButton(*d, 103, 12, 40, 10, kCmdQuit, true);
    DrawCdromDetail(*d, 1);
    for (;;) {
        uint16_t cmd = d->process();
        if (cmd == kCmdError) return DialogError(*d);
        if (cmd == kCmdQuit) return kLeftScreen;
        if (cmd == 202 && working.count > 0) {
            int at = list.current() - 1;
            for (int i = at; i + 1 < working.count; ++i) {
                working.id[i] = working.id[i + 1];
                working.lun[i] = working.lun[i + 1];
                working.hostAdapter[i] = working.hostAdapter[i + 1];
                working.model[i] = working.model[i + 1];
            }
            --working.count;
            list.setItemCount(working.count);
            DrawCdromDetail(*d, list.current());
        }
        if (cmd != 200) continue;
        int oldCount = s.cdromNumDevices;
        for (int i = 0; i < working.count; ++i) {
            s.cdromDeviceId[i] = working.id[i];
            s.cdromDeviceLun[i] = working.lun[i];
            s.cdromDeviceHostAdapter[i] = working.hostAdapter[i];
            s.cdromDeviceModel[i] = working.model[i];
        }
        bool ok = true;
        for (int i = 0; i < oldCount; ++i)
            ok = WriteIniString(kCdromSection, ("DEVICE" + std::to_string(i)).c_str(), nullptr,
                                settingsFilePath.c_str()) == 1 && ok;
        s.cdromNumDevices = static_cast<uint16_t>(working.count);
        ok = WriteCdromSettings() && ok;
        ReportSaveFailure(ok);
        return kSavedScreen;
    }
}
