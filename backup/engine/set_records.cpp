/*
 * Builds and reads the medium's identity records as plain byte arrays, each accessor working at a
 * fixed offset through the byte field helpers. No struct is laid over the bytes, so the layout
 * does not depend on compiler padding and a record can be copied whole. HeaderBlock takes a
 * DeviceIdentity and a SetInfoRecord in as byte images and hands them back as copies, so a change
 * to such a copy must be stored again with the matching setter.
 */
#include "backup/engine/set_records.h"

#include <cstring>

#include "backup/engine/byte_fields.h"

SetInfoRecord::SetInfoRecord()
{
    setLength(kSize);
}

// The caller must supply at least 320 bytes. They are taken as they are, the length word included.
SetInfoRecord::SetInfoRecord(const uint8_t* bytes)
{
    std::memcpy(bytes_, bytes, kSize);
}

uint16_t SetInfoRecord::getLength() const { return getWordAt(bytes_, 0); }
void SetInfoRecord::setLength(uint16_t length) { putWordAt(bytes_, 0, length); }
uint16_t SetInfoRecord::getDeviceType() const { return getWordAt(bytes_, 2); }
void SetInfoRecord::setDeviceType(uint16_t type) { putWordAt(bytes_, 2, type); }
uint16_t SetInfoRecord::getFormatVersion() const { return getWordAt(bytes_, 4); }
void SetInfoRecord::setFormatVersion(uint16_t version) { putWordAt(bytes_, 4, version); }
// The text fields lie back to back: the name takes bytes 6 to 25, the comment 26 to 281, the label
// 282 to 301, and the date word follows at 302. Changing a field size moves everything after it.
bool SetInfoRecord::setTapeName(const char* name) { return putTextAt(bytes_, 6, kNameSize, name); }
bool SetInfoRecord::setTapeComment(const char* comment) { return putTextAt(bytes_, 26, kCommentSize, comment); }
bool SetInfoRecord::setTapeLabel(const char* label) { return putTextAt(bytes_, 282, kLabelSize, label); }
uint16_t SetInfoRecord::getTapeDate() const { return getWordAt(bytes_, 302); }
uint16_t SetInfoRecord::getTapeTime() const { return getWordAt(bytes_, 304); }

void SetInfoRecord::setTapeDateTime(uint16_t date, uint16_t time)
{
    putWordAt(bytes_, 302, date);
    putWordAt(bytes_, 304, time);
}

// 306 is not a multiple of four, a place where a plain struct would usually get padding before a
// 32-bit member.
uint32_t SetInfoRecord::getVolumeNumber() const { return getDwordAt(bytes_, 306); }
void SetInfoRecord::setVolumeNumber(uint32_t volume) { putDwordAt(bytes_, 306, volume); }
uint16_t SetInfoRecord::getEccFlag() const { return getWordAt(bytes_, 310); }
void SetInfoRecord::setEccFlag(uint16_t flag) { putWordAt(bytes_, 310, flag); }
uint32_t SetInfoRecord::getSetStart() const { return getDwordAt(bytes_, 312); }
void SetInfoRecord::setSetStart(uint32_t start) { putDwordAt(bytes_, 312, start); }

std::string SetInfoRecord::getTapeName() const { return textAt(bytes_, 6, kNameSize); }
std::string SetInfoRecord::getTapeComment() const { return textAt(bytes_, 26, kCommentSize); }
std::string SetInfoRecord::getTapeLabel() const { return textAt(bytes_, 282, kLabelSize); }

DeviceIdentity::DeviceIdentity(const uint8_t* bytes)
{
    std::memcpy(bytes_, bytes, kSize);
}

uint16_t DeviceIdentity::getDeviceType() const { return getWordAt(bytes_, 0); }
void DeviceIdentity::setDeviceType(uint16_t type) { putWordAt(bytes_, 0, type); }
uint16_t DeviceIdentity::getDriveKind() const { return getWordAt(bytes_, 2); }
void DeviceIdentity::setDriveKind(uint16_t kind) { putWordAt(bytes_, 2, kind); }
uint16_t DeviceIdentity::getDriveNumber() const { return getWordAt(bytes_, 4); }
void DeviceIdentity::setDriveNumber(uint16_t number) { putWordAt(bytes_, 4, number); }
// Adapter, target and unit are signed but stored as 16-bit words: -1 is kept as 0xFFFF and the
// cast turns it back into -1.
int16_t DeviceIdentity::getHostAdapter() const { return static_cast<int16_t>(getWordAt(bytes_, 6)); }
void DeviceIdentity::setHostAdapter(int16_t adapter) { putWordAt(bytes_, 6, static_cast<uint16_t>(adapter)); }
int16_t DeviceIdentity::getTargetId() const { return static_cast<int16_t>(getWordAt(bytes_, 8)); }
void DeviceIdentity::setTargetId(int16_t target) { putWordAt(bytes_, 8, static_cast<uint16_t>(target)); }
int16_t DeviceIdentity::getLun() const { return static_cast<int16_t>(getWordAt(bytes_, 10)); }
void DeviceIdentity::setLun(int16_t lun) { putWordAt(bytes_, 10, static_cast<uint16_t>(lun)); }
uint16_t DeviceIdentity::getPathLength() const { return getWordAt(bytes_, 12); }
std::string DeviceIdentity::getPath() const { return textAt(bytes_, 14, kPathSize); }

bool DeviceIdentity::setPath(const char* path)
{
    // A refused path returns before the length word is touched.
    if (!putTextAt(bytes_, 14, kPathSize, path))
        return false;
    // The length is measured on the stored text so that the two agree; "A:\X" gives 4. The path
    // field, 130 bytes from offset 14, ends exactly at the record's 144.
    putWordAt(bytes_, 12, static_cast<uint16_t>(textLengthAt(bytes_, 14, kPathSize)));
    return true;
}

HeaderBlock::HeaderBlock()
{
    setTypeAndLength();
}

// Accepts whatever bytes it is given; isValid tells afterwards whether type and length are those
// of a header.
HeaderBlock::HeaderBlock(const uint8_t* bytes)
{
    std::memcpy(bytes_, bytes, kSize);
}

uint16_t HeaderBlock::getType() const { return getWordAt(bytes_, 0); }
uint16_t HeaderBlock::getLength() const { return getWordAt(bytes_, 2); }

// These are the two words isValid checks, so a block made by the default constructor passes it.
void HeaderBlock::setTypeAndLength()
{
    putWordAt(bytes_, 0, 4);
    putWordAt(bytes_, 2, kSize);
}

void HeaderBlock::setIdentity(const DeviceIdentity& identity)
{
    std::memcpy(bytes_ + kIdentityOffset, identity.bytes(), DeviceIdentity::kSize);
}

void HeaderBlock::setSetRecord(const SetInfoRecord& record)
{
    // The identity ends at 4 + 144 = 148, where this record starts; it ends at 468, and the last
    // 12 bytes of the block are left as they were.
    std::memcpy(bytes_ + kSetRecordOffset, record.bytes(), SetInfoRecord::kSize);
}
