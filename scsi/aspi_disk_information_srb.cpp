#include "aspisrb.h"

AspiGetDiskInformationSrb::AspiGetDiskInformationSrb(uint8_t adapter, uint8_t target, uint8_t lun)
    : AspiSrbHeader(24)
{
    setByte(0, 6);
    setByte(2, adapter);
    setByte(8, target);
    setByte(9, lun);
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
    if (getLength() < 24)
        code = 4;
    if (getByte(9) > 7)
        code = 10;
    else if (getByte(8) > 7)
        code = 9;
    return code;
}
