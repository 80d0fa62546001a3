/*
 * Reads grouped fields out of the extended status that a CD-ROM driver returns, combining single
 * getters or copying byte ranges from fixed offsets.
 */
#include "cddata.h"

void CdromExtendedStatus::getLastScsiError(uint16_t& status, uint8_t& senseKey, uint8_t& senseCode) const
{
    status = getLastCommandStatus();
    senseKey = getLastSenseKey();
    senseCode = getLastSenseCode();
}

void CdromExtendedStatus::getCurrentScsiStatus(uint16_t& status, uint8_t& senseKey, uint8_t& senseCode) const
{
    status = getCurrentCommandStatus();
    senseKey = getCurrentSenseKey();
    senseCode = getCurrentSenseCode();
}

void CdromExtendedStatus::getVolume(uint8_t& first, uint8_t& second) const
{
    first = getByte(27);
    second = getByte(28);
}

void CdromExtendedStatus::getDriverVersion(uint8_t& major, uint8_t& minor, uint8_t& revision) const
{
    major = getMajorDriverVersion();
    minor = getMinorDriverVersion();
    revision = getDriverRevisionLevel();
}

void CdromExtendedStatus::getUpcInfo(uint8_t* info) const
{
    // Copies from byte 66 on; the caller provides kUpcInfoLength bytes.
    for (uint32_t i = 0; i < kUpcInfoLength; ++i)
        info[i] = getByte(66 + i);
}

void CdromExtendedStatus::getErrorCdb(uint8_t* cdb) const
{
    // Copies from byte 80 on; the caller provides kErrorCdbLength bytes, however short the failed
    // command was.
    for (uint32_t i = 0; i < kErrorCdbLength; ++i)
        cdb[i] = getByte(80 + i);
}
