/*
 * Maps the fields of the four catalog records onto fixed offsets of their raw byte arrays. Getters
 * and setters go straight to the bytes through the byte_fields helpers, so there is no separate
 * packing step: what bytes() returns is what goes to disk. Constructors from bytes copy a whole
 * record without checking it, and the caller tests the type. An offset changed here changes the
 * file format for catalogs already on disk.
 */
#include "backup/engine/catalog_records.h"

#include <cstring>

#include "backup/engine/byte_fields.h"

// `bytes` must hold at least 320 readable bytes. Nothing is checked here; isValid does that
// afterwards.
CatalogSetHeader::CatalogSetHeader(const uint8_t* bytes)
{
    std::memcpy(bytes_, bytes, kSize);
}

uint16_t CatalogSetHeader::getType() const { return getWordAt(bytes_, 0); }
uint16_t CatalogSetHeader::getLength() const { return getWordAt(bytes_, 2); }

// CatalogFile::writeHeader calls this before writing, because isValid later refuses a header whose
// type or length is missing.
void CatalogSetHeader::setFixedFields()
{
    putWordAt(bytes_, 0, kType);
    putWordAt(bytes_, 2, kSize);
    putWordAt(bytes_, 306, kVersion);
}

uint16_t CatalogSetHeader::getCreationDate() const { return getWordAt(bytes_, 6); }
uint16_t CatalogSetHeader::getCreationTime() const { return getWordAt(bytes_, 8); }

void CatalogSetHeader::setCreationDateTime(uint16_t date, uint16_t time)
{
    putWordAt(bytes_, 6, date);
    putWordAt(bytes_, 8, time);
}

// The text fields lie without gaps: name 10 to 29, comment 30 to 285, label 286 to 305, then the
// version at 306. Enlarging one of them would run into the next.
std::string CatalogSetHeader::getSetName() const { return textAt(bytes_, 10, kNameSize); }
bool CatalogSetHeader::setSetName(const char* name) { return putTextAt(bytes_, 10, kNameSize, name); }
std::string CatalogSetHeader::getSetComment() const { return textAt(bytes_, 30, kCommentSize); }
bool CatalogSetHeader::setSetComment(const char* comment) { return putTextAt(bytes_, 30, kCommentSize, comment); }
std::string CatalogSetHeader::getSetLabel() const { return textAt(bytes_, 286, kLabelSize); }
bool CatalogSetHeader::setSetLabel(const char* label) { return putTextAt(bytes_, 286, kLabelSize, label); }
uint16_t CatalogSetHeader::getVersion() const { return getWordAt(bytes_, 306); }
uint16_t CatalogSetHeader::getSetVolume() const { return getWordAt(bytes_, 312); }
void CatalogSetHeader::setSetVolume(uint16_t volume) { putWordAt(bytes_, 312, volume); }

CatalogDriveRecord::CatalogDriveRecord()
{
    // The other bytes stay zero from the member initializer, so unset fields read as 0.
    bytes_[0] = kCatalogDriveType;
}

CatalogDriveRecord::CatalogDriveRecord(const uint8_t* bytes)
{
    std::memcpy(bytes_, bytes, kSize);
}

// The label takes bytes 1 to 16 and the display text 17 to 61, right up to the volume number at
// 62. Numbers may thus sit at odd places and are read through the helpers rather than by a cast to
// a struct.
std::string CatalogDriveRecord::getLabel() const { return textAt(bytes_, 1, kLabelSize); }
bool CatalogDriveRecord::setLabel(const char* label) { return putTextAt(bytes_, 1, kLabelSize, label); }
std::string CatalogDriveRecord::getDisplayText() const { return textAt(bytes_, 17, kDisplaySize); }
bool CatalogDriveRecord::setDisplayText(const char* text) { return putTextAt(bytes_, 17, kDisplaySize, text); }
uint32_t CatalogDriveRecord::getVolumeNumber() const { return getDwordAt(bytes_, 62); }
void CatalogDriveRecord::setVolumeNumber(uint32_t volume) { putDwordAt(bytes_, 62, volume); }
uint16_t CatalogDriveRecord::getSetVolume() const { return getWordAt(bytes_, 66); }
void CatalogDriveRecord::setSetVolume(uint16_t volume) { putWordAt(bytes_, 66, volume); }
uint16_t CatalogDriveRecord::getDriveKind() const { return getWordAt(bytes_, 68); }
void CatalogDriveRecord::setDriveKind(uint16_t kind) { putWordAt(bytes_, 68, kind); }
uint16_t CatalogDriveRecord::getDriveNumber() const { return getWordAt(bytes_, 70); }
void CatalogDriveRecord::setDriveNumber(uint16_t number) { putWordAt(bytes_, 70, number); }
// The last field ends at byte 75; the remaining bytes of the 80 stay as they were read, or zero in
// a new record.
uint32_t CatalogDriveRecord::getMediumPosition() const { return getDwordAt(bytes_, 72); }
void CatalogDriveRecord::setMediumPosition(uint32_t position) { putDwordAt(bytes_, 72, position); }

CatalogEntryRecord::CatalogEntryRecord(uint8_t type)
{
    bytes_[0] = type;
}

// Keeps the type found in `bytes`, so a unit of another type is copied just the same; the readers
// in CatalogFile test the first byte before they build a record.
CatalogEntryRecord::CatalogEntryRecord(const uint8_t* bytes)
{
    std::memcpy(bytes_, bytes, kSize);
}

// The name takes bytes 1 to 13, followed by the attributes at 14 and the depth at 15, which the
// header accesses directly.
std::string CatalogEntryRecord::getName() const { return textAt(bytes_, 1, kNameSize); }
bool CatalogEntryRecord::setName(const char* name) { return putTextAt(bytes_, 1, kNameSize, name); }
uint16_t CatalogEntryRecord::getTime() const { return getWordAt(bytes_, 16); }
void CatalogEntryRecord::setTime(uint16_t time) { putWordAt(bytes_, 16, time); }
uint16_t CatalogEntryRecord::getDate() const { return getWordAt(bytes_, 18); }
void CatalogEntryRecord::setDate(uint16_t date) { putWordAt(bytes_, 18, date); }
uint32_t CatalogEntryRecord::getSize() const { return getDwordAt(bytes_, 20); }
void CatalogEntryRecord::setSize(uint32_t size) { putDwordAt(bytes_, 20, size); }
uint32_t CatalogEntryRecord::getMediumPosition() const { return getDwordAt(bytes_, 24); }
void CatalogEntryRecord::setMediumPosition(uint32_t position) { putDwordAt(bytes_, 24, position); }
uint32_t CatalogEntryRecord::getBytesWritten() const { return getDwordAt(bytes_, 28); }
void CatalogEntryRecord::setBytesWritten(uint32_t bytes) { putDwordAt(bytes_, 28, bytes); }
uint32_t CatalogEntryRecord::getVolumeNumber() const { return getDwordAt(bytes_, 32); }
void CatalogEntryRecord::setVolumeNumber(uint32_t volume) { putDwordAt(bytes_, 32, volume); }
uint16_t CatalogEntryRecord::getSetVolume() const { return getWordAt(bytes_, 36); }
void CatalogEntryRecord::setSetVolume(uint16_t volume) { putWordAt(bytes_, 36, volume); }
// The status fills bytes 38 and 39, the end of the unit, so the layout has no room for another
// field. markLastRecord changes it on disk by rewriting the whole unit.
uint16_t CatalogEntryRecord::getStatus() const { return getWordAt(bytes_, 38); }
void CatalogEntryRecord::setStatus(uint16_t status) { putWordAt(bytes_, 38, status); }

// Sets the length as well as the type; the volume count and the counters stay 0 until they are
// set.
CatalogTrailer::CatalogTrailer()
{
    bytes_[0] = kCatalogTrailerType;
    putWordAt(bytes_, 2, kSize);
}

CatalogTrailer::CatalogTrailer(const uint8_t* bytes)
{
    std::memcpy(bytes_, bytes, kSize);
}

uint16_t CatalogTrailer::getVolumeCount() const { return getWordAt(bytes_, 6); }
void CatalogTrailer::setVolumeCount(uint16_t volumes) { putWordAt(bytes_, 6, volumes); }

// Each counter takes 8 bytes from offset 8 on, the files first and then the bytes. Counter 2 has
// its files at 8 + 16 = 24 and its bytes at 28. An index outside 0 to 3 gives a default CountPair.
CountPair CatalogTrailer::getCounter(int which) const
{
    CountPair pair;
    if (which >= 0 && which < 4)
        pair.set(getDwordAt(bytes_, 8 + 8 * static_cast<size_t>(which)),
                 getDwordAt(bytes_, 12 + 8 * static_cast<size_t>(which)));
    return pair;
}

// The range test guards the array as well as the layout: index 3 ends at byte 39, while an index
// of 9 would write its files at offset 80, behind the record. A wrong index is ignored without a
// report.
void CatalogTrailer::setCounter(int which, const CountPair& counter)
{
    if (which < 0 || which >= 4)
        return;
    uint32_t bytes = 0;
    const uint32_t files = counter.get(&bytes);
    putDwordAt(bytes_, 8 + 8 * static_cast<size_t>(which), files);
    putDwordAt(bytes_, 12 + 8 * static_cast<size_t>(which), bytes);
}
