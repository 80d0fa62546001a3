/*
 * Holds a file's name, attribute, time, date and size as packed bytes, either by value in
 * FileRecordData or in a file store record behind FileRecord's handle. Input is gathered in a
 * FileRecordData and written to the store in one piece, while the getters lock the record and pick
 * out single fields. Without a record they give 0 or an empty string.
 */
#include "backup/engine/file_record.h"

#include <cstring>
#include <strings.h>

#include "backup/engine/byte_fields.h"
#include "backup/engine/dos_date_text.h"
#include "platform/dos/dos_find.h"

std::string FileRecordData::getName() const
{
    return textAt(bytes_, kNameOffset, kNameSize);
}

bool FileRecordData::setName(const char* name)
{
    return putTextAt(bytes_, kNameOffset, kNameSize, name);
}

// FileRecord's getters use these same offsets on the stored bytes, so both classes depend on one
// layout.
uint16_t FileRecordData::getTime() const { return getWordAt(bytes_, kTimeOffset); }
void FileRecordData::setTime(uint16_t time) { putWordAt(bytes_, kTimeOffset, time); }
uint16_t FileRecordData::getDate() const { return getWordAt(bytes_, kDateOffset); }
void FileRecordData::setDate(uint16_t date) { putWordAt(bytes_, kDateOffset, date); }
uint32_t FileRecordData::getSize() const { return getDwordAt(bytes_, kSizeOffset); }
void FileRecordData::setSize(uint32_t size) { putDwordAt(bytes_, kSizeOffset, size); }

FileRecord::FileRecord()
{
    // Only a result of 1 counts as allocated; the new record is then filled from a default
    // FileRecordData, so the getters find defined contents.
    if (gFileStore != nullptr && gFileStore->allocate(&handle_) == 1) {
        const FileRecordData empty;
        gFileStore->write(handle_, empty.bytes());
    }
}

// Delegates first, so the record is allocated before write() needs its handle.
FileRecord::FileRecord(const FileRecordData& data) : FileRecord()
{
    write(data);
}

FileRecordData recordDataOf(const dos::FindData& found)
{
    FileRecordData data;
    data.setName(found.name);
    data.setAttribute(found.attrib);
    data.setTime(found.time);
    data.setDate(found.date);
    data.setSize(found.size);
    return data;
}

FileRecord::FileRecord(const dos::FindData& found) : FileRecord(recordDataOf(found)) {}

FileRecord::~FileRecord()
{
    if (gFileStore != nullptr)
        gFileStore->free(handle_);
}

// Null without a store, so every caller checks before reading a field.
const uint8_t* FileRecord::record() const
{
    return gFileStore == nullptr ? nullptr : gFileStore->lock(handle_);
}

// Orders by name alone and ignores case, so "EDIT.COM" and "edit.com" compare as 0 even from
// different directories. Null or an object of another class gives -1. The strcasecmp result is
// reduced to -1, 0 or 1.
int FileRecord::compareTo(const RWCollectable* other) const
{
    const auto* o = dynamic_cast<const FileRecord*>(other);
    if (o == nullptr)
        return -1;
    const int c = strcasecmp(getName().c_str(), o->getName().c_str());
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Copies the whole record out; `destination` must not be null. 1 means copied, 0 no store or a
// failed read.
int FileRecord::read(FileRecordData* destination) const
{
    return gFileStore != nullptr && gFileStore->read(handle_, destination->bytes()) ? 1 : 0;
}

int FileRecord::write(const FileRecordData& source)
{
    return gFileStore != nullptr && gFileStore->write(handle_, source.bytes()) ? 1 : 0;
}

std::string FileRecord::getName() const
{
    const uint8_t* r = record();
    if (r == nullptr)
        return std::string();
    return textAt(r, FileRecordData::kNameOffset, FileRecordData::kNameSize);
}

// Changes the name inside the locked record and leaves the other fields as they are; the lock is
// released only after the bytes are in place. Returns 1 if putTextAt took the name, otherwise 0.
int FileRecord::setName(const char* name)
{
    uint8_t* r = gFileStore == nullptr ? nullptr : gFileStore->lock(handle_);
    if (r == nullptr)
        return 0;
    const bool stored = putTextAt(r, FileRecordData::kNameOffset, FileRecordData::kNameSize, name);
    gFileStore->unlock(handle_);
    return stored ? 1 : 0;
}

// A 0 can be a stored value or a missing record; the number alone does not tell which.
uint16_t FileRecord::getTime() const
{
    const uint8_t* r = record();
    return r == nullptr ? 0 : getWordAt(r, FileRecordData::kTimeOffset);
}

uint16_t FileRecord::getDate() const
{
    const uint8_t* r = record();
    return r == nullptr ? 0 : getWordAt(r, FileRecordData::kDateOffset);
}

uint32_t FileRecord::getSize() const
{
    const uint8_t* r = record();
    return r == nullptr ? 0 : getDwordAt(r, FileRecordData::kSizeOffset);
}

uint8_t FileRecord::getAttribute() const
{
    const uint8_t* r = record();
    return r == nullptr ? 0 : r[FileRecordData::kAttributeOffset];
}

// Asks exists() first, because getTime() would give 0 for a missing record and that would be
// formatted as a time.
std::string FileRecord::getTimeText() const
{
    return exists() ? formatDosTime(getTime()) : std::string();
}

std::string FileRecord::getDateText() const
{
    return exists() ? formatDosDate(getDate(), true) : std::string();
}
