#pragma once
// Find Backup: look on a tape, a removable disk or a DOS path for backup sets; and the
// Backup List of the sets found, with their catalogs rebuilt from the medium on request.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backup/ui/set_list_box.h"
#include "uikit/dorvex_dialog.h"

class BackupDevice;
class CatalogDirectory;
class CatalogFile;
class DeviceComboBox;
class DeviceList;
class DiskDevice;

// One set file found in a folder.
struct FoundSetFile {
    uint32_t firstVolume = 1;
    uint32_t volumeCount = 1;
    uint16_t tapeDate = 0;
    uint16_t tapeTime = 0;
    std::string fileName;
};

// The set files NAME.001 of the device's folder whose headers can be read; the device's
// description is put back afterwards.
std::vector<FoundSetFile> findDiskSets(DiskDevice& device);

class BackupSearchDlg : public zDorvexDialog {
public:
    BackupSearchDlg(DeviceList* devices, BackupDevice* frameDevice, CatalogDirectory* catalogs, zWindow* parent);
    ~BackupSearchDlg() override;
    int command(zCommandEvt* event) override;

    CatalogFile* getChosenCatalog() const { return chosen_; }
    bool getFoundList() const { return foundList_; }
    bool getCatalogsChanged() const { return catalogsChanged_; }

private:
    bool find();
    bool openList(BackupDevice* device, const std::vector<FoundSetFile>* found);
    void browse();

    DeviceList* devices_;
    [[maybe_unused]] BackupDevice* frameDevice_;
    CatalogDirectory* catalogs_;
    CatalogFile* chosen_ = nullptr;
    bool foundList_ = false;
    bool catalogsChanged_ = false;
    DeviceComboBox* tapeBox_ = nullptr;
    DeviceComboBox* diskBox_ = nullptr;
};

class BackupListDlg : public zDorvexDialog {
public:
    BackupListDlg(BackupDevice* device, CatalogDirectory* catalogs, DeviceList* devices,
                  const std::vector<FoundSetFile>* found, zWindow* parent);
    ~BackupListDlg() override;
    int command(zCommandEvt* event) override;

    CatalogFile* getSelectedCatalog() const { return selected_; }
    bool isOk() const { return ok_; }
    bool getCatalogsChanged() const { return catalogsChanged_; }

private:
    void scanMedia();
    void rebuild();

    DeviceList* devices_;
    BackupDevice* device_;
    CatalogDirectory* catalogs_;
    bool ok_ = false;
    bool catalogsChanged_ = false;
    const std::vector<FoundSetFile>* found_;
    std::vector<FoundDiskSet> filter_;
    SetListBox* setList_ = nullptr;
    CatalogFile* selected_ = nullptr;
};
