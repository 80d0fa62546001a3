#pragma once
// The tape dialogs: format a tape, rewind it, and choose another tape drive for a set whose
// drive cannot be found.
#include <string>

#include "uikit/dorvex_dialog.h"

class BackupDevice;
class CatalogFile;
class DeviceComboBox;
class DeviceList;

class FormatTapeDlg : public zDorvexDialog {
public:
    // The request form is opened by a media request, which formats after the dialog.
    FormatTapeDlg(bool requestForm, DeviceList* devices, BackupDevice* device, zWindow* parent);
    ~FormatTapeDlg() override;
    int command(zCommandEvt* event) override;

    BackupDevice* getDevice() const;
    const std::string& getTapeName() const { return name_; }
    const std::string& getTapeComment() const { return comment_; }
    bool isConfirmed() const { return confirmed_; }
    bool isEccShown() const;
    // 1 when OK was pressed with the box shown and checked.
    uint16_t getEccFlag() const;

private:
    void showEccBox();
    bool format();

    bool confirmed_ = false;
    bool eccShown_ = false;
    uint16_t eccFlag_ = 0;
    bool requestForm_;
    [[maybe_unused]] DeviceList* devices_;
    DeviceComboBox* deviceBox_ = nullptr;
    std::string name_;
    std::string comment_;
};

class RewindTapeDlg : public zDorvexDialog {
public:
    RewindTapeDlg(DeviceList* devices, BackupDevice* device, zWindow* parent);
    ~RewindTapeDlg() override;
    int command(zCommandEvt* event) override;
    BackupDevice* getDevice() const { return chosen_; }

private:
    [[maybe_unused]] DeviceList* devices_;
    BackupDevice* chosen_;
    DeviceComboBox* deviceBox_ = nullptr;
};

class FindTapeDriveDlg : public zDorvexDialog {
public:
    FindTapeDriveDlg(CatalogFile* catalog, DeviceList* devices, zWindow* parent);
    ~FindTapeDriveDlg() override;
    int command(zCommandEvt* event) override;
    // The chosen device when OK was pressed, else none.
    BackupDevice* getDevice() const;

private:
    [[maybe_unused]] DeviceList* devices_;
    bool confirmed_ = false;
    [[maybe_unused]] CatalogFile* catalog_;
    DeviceComboBox* deviceBox_ = nullptr;
};
