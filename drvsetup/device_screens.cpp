/*
 * Runs the device list, add, exclude and remove screens for whichever driver's description it is
 * given. Add and exclude append straight to the driver's lists in memory, and the list screen's
 * Save button writes them to the settings file, while its Cancel reads the lists back from there.
 * Remove differs: it edits a private working copy and, on its own Save, updates both the model and
 * the file. Closing a screen is signalled by the returned code, and kEndProgram is passed up
 * through the list screen.
 */
#include "drvsetup/device_screens.h"

#include "drvsetup/device_models.h"
#include "drvsetup/driver_settings.h"
#include "drvsetup/ini_profile.h"
#include "drvsetup/message_box.h"
#include "drvsetup/screen_kit.h"
#include "drvsetup/string_library.h"
#include "platform/textui/kit.h"

namespace {

// The remove screen's working copy, large enough for either driver's list.
struct WorkingList {
    // Parallel arrays: index i describes one device in all five, so every shift or copy must treat
    // them together.
    uint8_t id[kCdromSlots], lun[kCdromSlots], hostAdapter[kCdromSlots], model[kCdromSlots], n[kCdromSlots];
    int count;
};
// Shared by DrawDetail and the remove screen's callbacks. RunRemoveScreen refills it on each
// entry, so edits dropped by Cancel don't carry over.
WorkingList working;

// Takes the pick list's 1-based item number. An item outside the working list, such as any item
// once the list is empty, draws nothing.
void DrawDetail(textui::Dialog& d, int item) {
    if (item < 1 || item > working.count) return;
    size_t i = static_cast<size_t>(item - 1);
    d.writeText(17, 4, LibraryString(112) + FormatNumber("%d", working.hostAdapter[i]), kTextAttr);
    d.writeText(17, 28, LibraryString(110) + FormatNumber("%d", working.id[i]), kTextAttr);
    d.writeText(17, 40, LibraryString(111) + FormatNumber("%d", working.lun[i]), kTextAttr);
}

}  // namespace

void ShowListFull() {
    // The strings are held in locals so that the pointers passed to the message box stay valid
    // during the call.
    std::string text = LibraryString(18);
    std::string caption = LibraryString(82);
    ShowMessageBox(nullptr, text.c_str(), caption.c_str(), MB_EXPLODE);
}

int RunDeviceListScreen(const DeviceListScreen& s) {
    auto d = NewScreen(s.rect.x1, s.rect.y1, s.rect.x2, s.rect.y2);
    if (!d->init()) return kEndProgram;
    WriteTitleBar(*d, s.title);
    WriteLabel(*d, s.label, s.labelRow, s.labelCol);
    const DeviceFields& dev = s.devices;
    // The callback reads the count and models at the time of the call, so it shows entries that
    // the sub-screens have just changed.
    textui::PickList& list = d->addPickList(s.listRow, s.listCol, s.listWidth, s.listRows, *dev.count, [&dev](int n) {
        if (n < 1 || n > *dev.count) return std::string();
        return PadText(dev.modelName(dev.model[n - 1]), dev.itemWidth);
    });
    AddButton(*d, 108, 5, s.buttonCol, 10, 201, s.addIsDefault);
    AddButton(*d, 17, 7, s.buttonCol, 10, 203);
    AddButton(*d, 109, 10, s.buttonCol, 10, 202);
    AddButton(*d, 102, 13, s.buttonCol, 10, 200);
    // Exactly one button is the default: Add where the driver asks for it, otherwise Cancel.
    AddButton(*d, 103, 15, s.buttonCol, 10, kCmdQuit, !s.addIsDefault);
    for (;;) {
        uint16_t cmd = d->process();
        int r = 0;
        switch (cmd) {
        case kCmdError: return DialogError(*d);
        case 201:
            // The limit is tested before the add screen opens, so the user doesn't fill in a form
            // that can't be stored.
            if (*dev.count >= dev.slots) {
                ShowListFull();
                break;
            }
            r = s.add();
            // The add screen changed the count behind the list's back, so the list must be told
            // the new number.
            list.setItemCount(*dev.count);
            break;
        case 203:
            if (*s.excludes.count >= s.excludes.slots) {
                ShowListFull();
                break;
            }
            // Excluding touches only the exclude list, so the device pick list needs no new count.
            r = s.exclude();
            break;
        case 202:
            if (*dev.count == 0) break;
            r = s.remove();
            list.setItemCount(*dev.count);
            break;
        case 200:
            ReportSaveFailure(s.write());
            return kLeftScreen;
        case kCmdQuit:
            // Refusing to discard goes back to the loop. Agreeing reloads the lists from the file,
            // which undoes unsaved adds and excludes; a removal already saved by the remove screen
            // is in the file and stays.
            if (!AskDiscard()) break;
            s.readList();
            return kLeftScreen;
        default: break;
        }
        // Only a sub-screen sets r, and kEndProgram closes this screen too. Any other result
        // returns to the list.
        if (r == kEndProgram) return kEndProgram;
    }
}

int RunAddScreen(const AddScreen& s) {
    auto d = NewScreen(s.rect.x1, s.rect.y1, s.rect.x2, s.rect.y2);
    if (!d->init()) return kEndProgram;
    WriteTitleBar(*d, s.title);
    WriteLabel(*d, s.label, 5, 13);
    const DeviceFields& dev = s.devices;
    textui::PickList& models =
        d->addPickList(s.listRow, s.listCol, static_cast<int>(dev.itemWidth), s.listRows, s.modelCount, [&s](int n) {
            return n >= 1 && n <= s.modelCount ? PadText(s.models[n - 1].name, s.devices.itemWidth) : std::string();
        });
    textui::EntryField& ha = AddField(*d, 17, 24, 1, "0", 112, 17, 4);
    textui::EntryField& id = AddField(*d, 17, 36, 1, "0", 110, 17, 28);
    textui::EntryField& lun = AddField(*d, 17, 48, 1, "0", 111, 17, 40);
    // Without an N list there is no field, and the N value below keeps its initial 1.
    textui::EntryField* nField = dev.n ? &AddField(*d, 19, 48, 1, "1", 121, 19, 5) : nullptr;
    AddButton(*d, 46, s.buttonRow, 13, 10, 200);
    AddButton(*d, 77, s.buttonRow, 29, 10, kCmdQuit, true);
    return RunScreenDialog(*d, false, [&](uint16_t cmd) {
        if (cmd != 200) return kStay;
        long h = 0, i = 0, l = 0, n = 1;
        // One bad field or a full list refuses the whole entry before anything is stored. ID and
        // LUN must be 0 to 7, which also suits the settings text, where ParseDeviceEntry reads a
        // single digit for each.
        if (!FieldNumber(ha, h) || !FieldNumber(id, i) || !FieldNumber(lun, l) || (nField && !FieldNumber(*nField, n)) ||
            i < 0 || i > 7 || l < 0 || l > 7 || h < 0 || h > s.maxHostAdapter || *dev.count >= dev.slots) {
            textui::kit().errorBeep();
            return kStay;
        }
        // The entry goes just past the last one, and the count is raised once all its fields are
        // filled. With three devices the new one lands at index 3 and the count becomes 4.
        int slot = *dev.count;
        dev.id[slot] = static_cast<uint8_t>(i);
        dev.lun[slot] = static_cast<uint8_t>(l);
        dev.hostAdapter[slot] = static_cast<uint8_t>(h);
        if (dev.n) dev.n[slot] = static_cast<uint8_t>(n);
        // The pick list counts from 1 and the table from 0. The code is stored, not the position.
        dev.model[slot] = s.models[models.current() - 1].code;
        ++*dev.count;
        // Only memory has changed here; the file is written by Save on the device list screen.
        return kLeftScreen;
    });
}

int RunExcludeScreen(const ExcludeScreen& s) {
    auto d = NewScreen(s.rect.x1, s.rect.y1, s.rect.x2, s.rect.y2);
    if (!d->init()) return kEndProgram;
    WriteTitleBar(*d, s.title);
    WriteLabel(*d, s.label, s.labelRow, s.labelCol);
    const ExcludeFields& ex = s.excludes;
    d->addPickList(s.listRow, s.listCol, s.listWidth, s.listRows, s.listItems, [&ex](int n) {
        if (n < 1 || n > *ex.count) return std::string();
        return ExcludedText(ex.hostAdapter[n - 1], ex.id[n - 1]);
    });
    textui::EntryField& ha = AddField(*d, 17, 24, 1, "0", 112, 17, 4);
    textui::EntryField& id = AddField(*d, 17, 36, 1, "0", 110, 17, 28);
    AddButton(*d, 17, s.buttonRow, 13, 10, 200);
    AddButton(*d, 77, s.buttonRow, 29, 10, kCmdQuit, true);
    return RunScreenDialog(*d, false, [&](uint16_t cmd) {
        if (cmd != 200) return kStay;
        long h = 0, i = 0;
        if (!FieldNumber(ha, h) || !FieldNumber(id, i) || i < 0 || i > 7 || h < 0 || h > s.maxHostAdapter ||
            *ex.count >= ex.slots) {
            textui::kit().errorBeep();
            return kStay;
        }
        // The count test above guarantees that this index is inside both lists.
        ex.id[*ex.count] = static_cast<uint8_t>(i);
        ex.hostAdapter[*ex.count] = static_cast<uint8_t>(h);
        ++*ex.count;
        return kLeftScreen;
    });
}

int RunRemoveScreen(const RemoveScreen& s) {
    const DeviceFields& dev = s.devices;
    working.count = *dev.count;
    for (int i = 0; i < working.count; ++i) {
        working.id[i] = dev.id[i];
        working.lun[i] = dev.lun[i];
        working.hostAdapter[i] = dev.hostAdapter[i];
        working.model[i] = dev.model[i];
        // Drivers without N get a filler value, which is never copied back.
        working.n[i] = dev.n ? dev.n[i] : 1;
    }
    auto d = NewScreen(15, 4, 65, 23);
    if (!d->init()) return kEndProgram;
    WriteTitleBar(*d, s.title);
    WriteLabel(*d, s.label, 5, 13);
    textui::PickList& list = d->addPickList(6, 5, s.listWidth, 8, working.count, [&dev](int n) {
        if (n < 1 || n > working.count) return std::string();
        return PadText(dev.modelName(working.model[n - 1]), dev.itemWidth);
    });
    textui::Dialog& dialog = *d;
    list.setCursorMoved([&dialog](int item) { DrawDetail(dialog, item); });
    AddButton(*d, 109, 7, 40, 10, 202);
    AddButton(*d, 102, 10, 40, 10, 200);
    AddButton(*d, 103, 12, 40, 10, kCmdQuit, true);
    DrawDetail(*d, 1);
    return RunScreenDialog(*d, false, [&](uint16_t cmd) {
        if (cmd == 202 && working.count > 0) {
            // Moves the later entries down over the removed one. With four devices and item 2
            // current, index 2 goes to 1 and 3 to 2, leaving three.
            for (int i = list.current() - 1; i + 1 < working.count; ++i) {
                working.id[i] = working.id[i + 1];
                working.lun[i] = working.lun[i + 1];
                working.hostAdapter[i] = working.hostAdapter[i + 1];
                working.model[i] = working.model[i + 1];
                working.n[i] = working.n[i + 1];
            }
            // Lowered before the list is updated, because the text callback checks its item
            // against this count.
            --working.count;
            list.setItemCount(working.count);
            DrawDetail(*d, list.current());
        }
        if (cmd != 200) return kStay;
        // Taken before the model's count is overwritten, since the old number of keys must be
        // cleared.
        int oldCount = *dev.count;
        for (int i = 0; i < working.count; ++i) {
            dev.id[i] = working.id[i];
            dev.lun[i] = working.lun[i];
            dev.hostAdapter[i] = working.hostAdapter[i];
            dev.model[i] = working.model[i];
            if (dev.n) dev.n[i] = working.n[i];
        }
        std::vector<IniEdit> edits;
        // These edits carry no value and clear every old DEVICE key; the entries that remain are
        // added after them. Going from three devices to two clears DEVICE0 to DEVICE2, then sets
        // DEVICE0 and DEVICE1, so no stale DEVICE2 is left.
        for (int i = 0; i < oldCount; ++i) edits.push_back({s.section, "DEVICE" + std::to_string(i), std::nullopt});
        *dev.count = static_cast<uint16_t>(working.count);
        // Must follow the update of the model, because the section's keys, NUMDEVICES among them,
        // are built from it.
        for (IniEdit& e : s.edits()) edits.push_back(std::move(e));
        ReportSaveFailure(WriteIniStrings(edits, settingsFilePath.c_str()) == 1);
        return kSavedScreen;
    });
}
