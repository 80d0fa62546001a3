#pragma once
// The 128-byte name, attribute, time, date and size record of the file store; also
// the text of the operation status and the file record of disk set files.
#include <cstdint>
#include <string>

#include "backup/engine/record_store.h"
#include "platform/rwtools/rwcollectable.h"

namespace dos {
struct FindData;
}

class FileRecordData {
public:
    static constexpr size_t kSize = 128;
    static constexpr size_t kNameOffset = 0;
    static constexpr size_t kNameSize = 119;
    static constexpr size_t kAttributeOffset = 119;
    static constexpr size_t kTimeOffset = 120;
    static constexpr size_t kDateOffset = 122;
    static constexpr size_t kSizeOffset = 124;

    FileRecordData() = default;

    uint8_t* bytes() { return bytes_; }
    const uint8_t* bytes() const { return bytes_; }

    std::string getName() const;
    // False and the name unchanged when it needs more than 118 characters.
    bool setName(const char* name);
    uint8_t getAttribute() const { return bytes_[kAttributeOffset]; }
    void setAttribute(uint8_t attribute) { bytes_[kAttributeOffset] = attribute; }
    uint16_t getTime() const;
    void setTime(uint16_t time);
    uint16_t getDate() const;
    void setDate(uint16_t date);
    uint32_t getSize() const;
    void setSize(uint32_t size);

private:
    uint8_t bytes_[kSize] = {};
};

// The record of a file as a directory search found it.
FileRecordData recordDataOf(const dos::FindData& found);

class FileRecord : public RWCollectable {
public:
    FileRecord();
    explicit FileRecord(const FileRecordData& data);
    explicit FileRecord(const dos::FindData& found);
    ~FileRecord() override;
    FileRecord(const FileRecord&) = delete;
    FileRecord& operator=(const FileRecord&) = delete;

    // Names compared without regard to case; a missing other counts as greater.
    int compareTo(const RWCollectable* other) const override;

    bool exists() const { return !handle_.isNull(); }
    int read(FileRecordData* destination) const;
    int write(const FileRecordData& source);

    std::string getName() const;
    int setName(const char* name);
    uint16_t getTime() const;
    uint16_t getDate() const;
    uint32_t getSize() const;
    uint8_t getAttribute() const;
    std::string getTimeText() const;
    std::string getDateText() const;

    int isReadOnly() const { return getAttribute() & 0x01 ? 1 : 0; }
    int isHidden() const { return getAttribute() & 0x02 ? 1 : 0; }
    int isSystem() const { return getAttribute() & 0x04 ? 1 : 0; }
    int isArchive() const { return getAttribute() & 0x20 ? 1 : 0; }

private:
    const uint8_t* record() const;

    RecordHandle handle_;
};
