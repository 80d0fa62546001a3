#include "tavikdef.h"

#include <cctype>
#include <cstring>

namespace {

void copyBytes(const ScsiData& from, uint32_t offset, uint32_t count, char* out)
{
    for (uint32_t i = 0; i < count; ++i)
        out[i] = static_cast<char>(from.getByte(offset + i));
}

void copyStamp(const ScsiData& from, uint32_t offset, TavikTimeStamp& stamp)
{
    for (uint32_t i = 0; i < 7; ++i)
        stamp.setByte(i, from.getByte(offset + i));
}

}  // namespace

void TavikTimeStamp::getVolumeId(char* id) const
{
    std::memset(id, 0, 12);
    copyBytes(*this, 7, 11, id);
}

void TavikHistoryMark::getHistoryMarkId(char* id) const
{
    std::memset(id, 0, 10);
    for (uint32_t i = 0; i < 9; ++i) {
        id[i] = static_cast<char>(getByte(i));
        if (id[i] == 0)
            break;
    }
}

void TavikHistoryMark::getTimeStamp(TavikTimeStamp& stamp) const { copyStamp(*this, 14, stamp); }

void TavikHistoryMark::getDriverVersion(uint8_t& major, uint8_t& minor, uint8_t& revision) const
{
    major = getByte(43);
    minor = getByte(44);
    revision = getByte(45);
}

void TavikParametersRecord::getSectorLookupTableStartingSector(uint16_t& first, uint16_t& second) const
{
    first = getWordI(54);
    second = getWordI(56);
}

uint16_t TavikParametersRecord::getMediaType() const
{
    char text[7] = {};
    for (uint32_t i = 0; i < 6; ++i)
        text[i] = static_cast<char>(std::toupper(getByte(60 + i)));
    uint16_t type = 0;
    if (std::strncmp(text, "EWORM", 5) == 0)
        type = 2;
    if (std::strncmp(text, "WORM", 4) == 0)
        type = 3;
    if (std::strncmp(text, "NOWORM", 6) == 0)
        type = 1;
    return type;
}

void TavikDriverStatus::getLastScsiError(uint16_t& status, uint8_t& key, uint8_t& code) const
{
    status = getLastCommandStatus();
    key = getLastSenseKey();
    code = getLastSenseCode();
}

void TavikDriverStatus::getDriverVersion(uint8_t& major, uint8_t& minor, uint8_t& revision, uint8_t& type) const
{
    major = static_cast<uint8_t>(getByte(29) % 10);
    minor = getMinorDriverVersion();
    revision = getDriverRevisionLevel();
    type = getDriverType();
}

void TavikDriverStatus::getLastErrorTimeStamp(TavikTimeStamp& stamp) const { copyStamp(*this, 71, stamp); }

void TavikDriverStatus::getScsiAddress(uint8_t& adapter, uint8_t& target, uint8_t& lun) const
{
    adapter = getTargetHostAdapterNumber();
    target = getTargetId();
    lun = getTargetLun();
}

// The record is the driver's: it is reached through a view of its own (a temporary selector
// limited to what both the record and the destination hold), and only that much is copied.
bool TavikDriverStatus::copyRecord(uint32_t addressOffset, uint32_t recordLength, ScsiData& destination) const
{
    // Offset word, then segment word: as one little-endian value, a real-mode address.
    const uint32_t address = getDwordI(addressOffset);
    uint8_t* out = destination.getDataPointer();
    if (address == 0 || out == nullptr || destination.getLength() == 0)
        return false;
    const uint32_t length = destination.getLength() < recordLength ? destination.getLength() : recordLength;
    ScsiData view(length, address, eConventionalMemory);
    const uint8_t* in = view.getDataPointer();
    if (in == nullptr)
        return false;
    std::memcpy(out, in, length);
    std::memset(out + length, 0, destination.getLength() - length);
    return true;
}

uint32_t BootSector::getTotalNumberOfSectors() const
{
    const uint16_t small = getWordI(19);
    return small != 0 ? small : getDwordI(32);
}

void BootSector::copyText(uint32_t offset, uint32_t count, char* out) const
{
    std::memset(out, 0, count + 1);
    copyBytes(*this, offset, count, out);
}

void BootSector::getOemName(char* name) const { copyText(3, 8, name); }

void BootSector::getVolumeLabel(char* label) const
{
    if (isExtendedBootRecord())
        copyText(43, 11, label);
    else
        std::memset(label, 0, 12);
}

void BootSector::getFileSystemId(char* id) const
{
    if (isExtendedBootRecord())
        copyText(54, 8, id);
    else
        std::memset(id, 0, 9);
}
