#pragma once
// The device-list entry of one ASPI host adapter: it answers the device operations from the
// adapter's host inquiry and opens the host adapter inquiry dialogs.
#include <memory>

#include "aspihost.h"
#include "tools/app_device.h"

class AppHost : public AppDevice {
public:
    AppHost();
    explicit AppHost(unsigned char adapter);
    ~AppHost() override;

    uint8_t getAspiHostAdapterNumber() override;
    uint8_t getScsiDeviceType() override;
    uint8_t getScsiId() override;
    uint8_t getScsiLun() override;
    char* getScsiDeviceName(char* buffer) override;
    void setScsiDeviceName(const char* name) override;
    char* getScsiVendorId(char* buffer) override;
    char* getScsiProductId(char* buffer) override;
    // Nothing is sent: both statuses 0, result 1.
    uint8_t resetDevice(unsigned char& targetStatus, unsigned char& hostStatus) override;
    // The base's log items, and the Maintenance popup (the fourth) grayed.
    void modifyMenu(zMenu* menu) override;
    void reinitDevice() override;
    void getDeviceInfo(zWindow* parent) override;
    void inquire(zWindow* parent) override;

private:
    std::unique_ptr<AspiHostAdapter> hostAdapter;
};
