#pragma once
// The on-medium identity records: SetInfoRecord (320 bytes), DeviceIdentity (144) and
// HeaderBlock (480), which holds one of each. Little-endian; strings zero-terminated
// and zero-padded; a string longer than its field is refused.
#include <cstddef>
#include <cstdint>
#include <string>

class SetInfoRecord {
public:
    static constexpr size_t kSize = 320;
    static constexpr uint16_t kDeviceDisk = 0;
    static constexpr uint16_t kDeviceTape = 2;
    static constexpr size_t kNameSize = 20;
    static constexpr size_t kCommentSize = 256;
    static constexpr size_t kLabelSize = 20;

    // Length word 320, the rest zero.
    SetInfoRecord();
    explicit SetInfoRecord(const uint8_t* bytes);

    uint8_t* bytes() { return bytes_; }
    const uint8_t* bytes() const { return bytes_; }

    uint16_t getLength() const;
    void setLength(uint16_t length);
    uint16_t getDeviceType() const;
    void setDeviceType(uint16_t type);
    uint16_t getFormatVersion() const;
    void setFormatVersion(uint16_t version);
    std::string getTapeName() const;
    bool setTapeName(const char* name);
    std::string getTapeComment() const;
    bool setTapeComment(const char* comment);
    std::string getTapeLabel() const;
    bool setTapeLabel(const char* label);
    uint16_t getTapeDate() const;
    uint16_t getTapeTime() const;
    void setTapeDateTime(uint16_t date, uint16_t time);
    uint32_t getVolumeNumber() const;
    void setVolumeNumber(uint32_t volume);
    uint16_t getEccFlag() const;
    void setEccFlag(uint16_t flag);
    // Where the set begins on its first volume (tapes: the tape marks before it, 1 for the
    // first set); 0 in records written before it was kept, and on disks.
    uint32_t getSetStart() const;
    void setSetStart(uint32_t start);

private:
    uint8_t bytes_[kSize] = {};
};

class DeviceIdentity {
public:
    static constexpr size_t kSize = 144;
    static constexpr size_t kPathSize = 130;

    DeviceIdentity() = default;
    explicit DeviceIdentity(const uint8_t* bytes);

    uint8_t* bytes() { return bytes_; }
    const uint8_t* bytes() const { return bytes_; }

    uint16_t getDeviceType() const;
    void setDeviceType(uint16_t type);
    uint16_t getDriveKind() const;
    void setDriveKind(uint16_t kind);
    uint16_t getDriveNumber() const;     // 1 for A:
    void setDriveNumber(uint16_t number);
    int16_t getHostAdapter() const;
    void setHostAdapter(int16_t adapter);
    int16_t getTargetId() const;
    void setTargetId(int16_t target);
    int16_t getLun() const;
    void setLun(int16_t lun);
    uint16_t getPathLength() const;
    std::string getPath() const;
    // Also sets the length word.
    bool setPath(const char* path);

private:
    uint8_t bytes_[kSize] = {};
};

class HeaderBlock {
public:
    static constexpr size_t kSize = 480;
    static constexpr size_t kIdentityOffset = 4;
    static constexpr size_t kSetRecordOffset = 148;

    // Type 4, length 480, the rest zero.
    HeaderBlock();
    explicit HeaderBlock(const uint8_t* bytes);

    uint8_t* bytes() { return bytes_; }
    const uint8_t* bytes() const { return bytes_; }

    uint16_t getType() const;
    uint16_t getLength() const;
    void setTypeAndLength();
    bool isValid() const { return getType() == 4 && getLength() == kSize; }

    DeviceIdentity getIdentity() const { return DeviceIdentity(bytes_ + kIdentityOffset); }
    void setIdentity(const DeviceIdentity& identity);
    SetInfoRecord getSetRecord() const { return SetInfoRecord(bytes_ + kSetRecordOffset); }
    void setSetRecord(const SetInfoRecord& record);

private:
    uint8_t bytes_[kSize] = {};
};
