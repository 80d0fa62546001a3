#pragma once
// The places a backup set can go: a tape device for every sequential-access unit on LUN 0
// of any host adapter, and a disk device for every removable DOS drive.
#include <memory>
#include <string>

#include "platform/rwtools/rwslist.h"

class BackupDevice;
class CatalogFile;

class DeviceList : public RWSlistCollectables {
public:
    // The user's name of a listed drive: the buffer holds the vendor and product text on entry
    // and whatever the lookup leaves in it is taken as the device's name.
    using DeviceNameLookup = void (*)(uint16_t target, uint16_t lun, uint16_t adapter, uint16_t deviceType,
                                      char* buffer, uint16_t length);

    DeviceList();
    ~DeviceList() override;

    BackupDevice* first();
    BackupDevice* next();
    // The device that wrote the catalog's set; null when the header cannot be read or none matches.
    BackupDevice* findDevice(CatalogFile* catalog);
    bool insertDevice(BackupDevice* device);

    static void setDeviceNameLookup(DeviceNameLookup lookup) { nameLookup_ = lookup; }

private:
    void scanAdapters();
    void addRemovableDrives();

    std::unique_ptr<RWSlistCollectablesIterator> iterator_;
    static DeviceNameLookup nameLookup_;
};
