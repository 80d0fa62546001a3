/*
 * Fills in an 11-byte device type request and checks it, giving 0 or the code of the first failed
 * check.
 */
#include "backup/engine/aspi_get_device_type_srb.h"

AspiGetDeviceTypeSrb::AspiGetDeviceTypeSrb(uint8_t adapter, uint8_t target, uint8_t lun) : AspiSrbHeader(kLength)
{
    putByte(0, 1);
    putByte(2, adapter);
    putByte(8, target);
    putByte(9, lun);
}

uint8_t AspiGetDeviceTypeSrb::validate() const
{
    if (const uint8_t code = AspiSrbHeader::validate())
        return code;
    if (getFlags() != 0)
        return 6;
    if (getCommandCode() != 1)
        return 5;
    if (getLength() < kLength)
        return 4;
    // LUN and target each run 0 to 7.
    if (byteAt(9) > 7)
        return 10;
    if (byteAt(8) > 7)
        return 9;
    return 0;
}
