#pragma once
// ASPI request blocks: the records the ASPI manager for DOS executes, kept in conventional
// memory at fixed offsets (multi-byte fields little-endian). The 4-byte fields that carry a
// routine or an owning object hold far-pointer handles (dos::farPointers()).
#include "scsicdb.h"

// SRB status byte (offset 1).
constexpr uint8_t eAspiInProgress = 0;

class AspiSrbHeader : public ScsiData {
public:
    // A zero-filled conventional-memory block of `length` bytes.
    explicit AspiSrbHeader(uint32_t length);
    AspiSrbHeader(const AspiSrbHeader&) = default;
    AspiSrbHeader& operator=(const AspiSrbHeader&) = default;

    uint8_t validate() const override;
    // The result of the last hand-over to the ASPI manager; only request blocks that report it keep it.
    virtual void setDpmiError(uint16_t code);

    bool isValid() const { return validate() == 0; }
    // Waits until the ASPI manager has written a status and returns it (in progress only when
    // the manager holds nothing that could complete it).
    uint8_t aspiPoll() const;
    void setScsiTargetId(uint8_t id) { putByte(8, id); }
    void setScsiTargetLun(uint8_t lun) { putByte(9, lun); }
    uint8_t getCommandCode() const { return byteAt(0); }
    uint8_t getCommandStatus() const { return byteAt(1); }
    uint8_t getFlags() const { return byteAt(3); }

protected:
    // Stops the program on a misuse of a block, as the library's assertions do.
    [[noreturn]] static void assertionFailed(const char* condition, const char* source, int line);
    // A posted block still in the manager's hands must outlive the request: the manager
    // would write its status and sense into memory that is no longer the block's.
    void assertNotPending(bool posting, const char* source, int line) const;
    // The handle that a block writes behind its fields to name its owning object.
    uint32_t ownerHandle();
    void forgetOwnerHandle();
    // The owner named by the handle at `offset` of the block at `srb`; null unless that
    // owner holds these very bytes.
    static AspiSrbHeader* ownerAt(const void* srb, uint32_t offset);
};

// Host adapter inquiry (command 0), 58 bytes.
class AspiHostInquirySrb : public AspiSrbHeader {
public:
    explicit AspiHostInquirySrb(uint8_t adapter);

    uint8_t validate() const override;

    char* getAspiManagerName(char* buffer) const;    // 17 bytes
    char* getHostAdapterName(char* buffer) const;    // 17 bytes
    uint8_t* getHostUniqueParameters(uint8_t* buffer) const;   // 16 bytes
    uint8_t getOption(uint32_t k) const { return getByte(50 + k); }
    uint32_t getBiosBaseAddress() const;
    // The port as a number whose decimal digits spell it in hexadecimal (330 for 330h), 0 when unknown.
    uint16_t getPortAddress() const;
    bool isTavikAspi() const;
    bool isTavikHost() const;
};

// Execute SCSI command (command 2): 64 bytes of header, the command block, the sense area,
// the handle of the owning object and 4 spare bytes.
class AspiIoSrb : public AspiSrbHeader {
public:
    using PostRoutine = void (*)(AspiIoSrb* srb);

    AspiIoSrb(uint8_t adapter, uint8_t flags, uint8_t target, uint8_t lun, const ScsiCdb& cdb, const ScsiData& data,
              const ScsiSenseData& sense, PostRoutine post);
    AspiIoSrb(uint8_t adapter, uint8_t flags, uint8_t target, uint8_t lun, const ScsiCdb& cdb,
              const ScsiSenseData& sense, PostRoutine post);
    AspiIoSrb();
    AspiIoSrb(const AspiIoSrb& other);
    AspiIoSrb& operator=(const AspiIoSrb& other);
    ~AspiIoSrb() override;

    uint8_t validate() const override;
    void setDpmiError(uint16_t code) override { dpmiError_ = code; }
    uint16_t getDpmiError() const { return dpmiError_; }

    ScsiSenseData& getSenseData();
    void setCdb(const ScsiCdb& cdb);
    void setDataBlock(const ScsiData& data);
    void setCdbData();
    void setThis();

    const ScsiCdb& getCdb() const { return cdb_; }
    ScsiData& getDataBlock() { return dataBlock_; }
    PostRoutine getPostRoutine() const { return postRoutine_; }

    // Completion of a posted block: finds the owner through the handle behind the sense area
    // and calls its post routine, which owns the object from then on.
    static void aspiIoPostRoutine(void* srb);

private:
    void writeRequest(uint8_t adapter, uint8_t flags, uint8_t target, uint8_t lun);
    void rewriteBuffers();

    PostRoutine postRoutine_ = nullptr;
    ScsiCdb cdb_;
    ScsiData dataBlock_;
    ScsiSenseData senseData_;
    uint16_t dpmiError_ = 0;
};

// Reset SCSI device (command 4), 72 bytes; the owning object's handle at 64.
class AspiResetDeviceSrb : public AspiSrbHeader {
public:
    using PostRoutine = void (*)(AspiSrbHeader* srb);

    AspiResetDeviceSrb(uint8_t adapter, uint8_t target, uint8_t lun, uint8_t flags, PostRoutine post);
    AspiResetDeviceSrb(const AspiResetDeviceSrb&) = delete;
    AspiResetDeviceSrb& operator=(const AspiResetDeviceSrb& other);
    ~AspiResetDeviceSrb() override;

    uint8_t validate() const override;
    PostRoutine getPostRoutine() const { return postRoutine_; }

    static void aspiResetDevicePostRoutine(void* srb);

private:
    bool posting() const { return postRoutine_ != nullptr && (getFlags() & 0x01) != 0; }
    bool notPosting() const { return postRoutine_ == nullptr && (getFlags() & 0x01) == 0; }

    PostRoutine postRoutine_ = nullptr;
};

// Get disk information (command 6), 24 bytes: byte 10 drive flags, byte 11 BIOS drive number.
class AspiGetDiskInformationSrb : public AspiSrbHeader {
public:
    AspiGetDiskInformationSrb(uint8_t adapter, uint8_t target, uint8_t lun);

    uint8_t validate() const override;
};
