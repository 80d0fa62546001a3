#pragma once
// Get device type (command 1), 11 bytes: the peripheral device type comes back in byte 10.
#include "aspisrb.h"

class AspiGetDeviceTypeSrb : public AspiSrbHeader {
public:
    static constexpr uint32_t kLength = 11;

    AspiGetDeviceTypeSrb(uint8_t adapter, uint8_t target, uint8_t lun);

    uint8_t validate() const override;

    uint8_t getHostAdapter() const { return byteAt(2); }
    uint8_t getScsiTargetId() const { return byteAt(8); }
    uint8_t getScsiTargetLun() const { return byteAt(9); }
    uint8_t getDeviceType() const { return byteAt(10); }
    void setHostAdapter(uint8_t adapter) { putByte(2, adapter); }
};
