/*
 * Holds one set of kind flags for its lifetime; fill() uses them to build the list, and the
 * selection queries use them again to interpret the position chosen.
 */
#pragma once
// The places a backup goes to or comes from: fixed entries and the usable devices.
#include <cstdint>
#include <memory>

#include "backup/ui/item_drawing.h"
#include "uikit/owner_lists.h"

class BackupDevice;
class DeviceList;

// Kind flags.
constexpr uint8_t kNoTapeDevices = 0x01;
constexpr uint8_t kTapeDevicesOnly = 0x02;
constexpr uint8_t kNoDosPath = 0x04;
// Takes effect only when fill() is given no device to select.
constexpr uint8_t kSelectFirstTape = 0x08;
constexpr uint8_t kOriginalLocationFirst = 0x10;

class DeviceComboBox : public zOwnerComboBox {
public:
    DeviceComboBox(uint8_t kinds, DeviceList* devices, BackupDevice* select, zDialogFrame* dialog, int id);
    DeviceComboBox(uint8_t kinds, DeviceList* devices, BackupDevice* select, zWindow* parent, zSizer* sizer,
                   int id);
    ~DeviceComboBox() override;

    void fill(BackupDevice* select);
    // Null for the fixed entries.
    BackupDevice* getSelectedDevice();
    bool isDosPathSelected();
    bool isOriginalLocationSelected();

    int onDrawItem(zEvent* event) override;
    int onMeasureItem(zEvent* event) override;
    int dispatch(zEvent* event) override;

private:
    void init();
    bool listed(BackupDevice* device);

    uint8_t kinds;
    // Set by the choice of constructor; when false, dispatch() handles Tab itself.
    bool inDialog;
    // Not owned, and may be null, which leaves only the fixed entries.
    DeviceList* devices;
    HFONT font;
    std::unique_ptr<ImageStrip> icons;
};
