/*
 * Fills in and checks a 24-byte request with command code 6.
 */
#include "aspisrb.h"

AspiGetDiskInformationSrb::AspiGetDiskInformationSrb(uint8_t adapter, uint8_t target, uint8_t lun)
    : AspiSrbHeader(24)
{
    putByte(0, 6);
    putByte(2, adapter);
    putByte(8, target);
    putByte(9, lun);
}

uint8_t AspiGetDiskInformationSrb::validate() const
{
    uint8_t code = AspiSrbHeader::validate();
    if (code != 0)
        return code;
    if (getFlags() != 0)
        code = 6;
    else if (getCommandCode() != 6)
        code = 5;
    // Later checks overwrite earlier codes: a short length replaces a flags error, and a LUN or
    // target above 7 replaces both.
    if (getLength() < 24)
        code = 4;
    if (byteAt(9) > 7)
        code = 10;
    else if (byteAt(8) > 7)
        code = 9;
    return code;
}
