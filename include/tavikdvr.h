/*
 * Sends typed requests to the optical-drive driver of one drive letter and offers the same
 * requests on a SCSI device object. TavikDriver builds the matching block, checks it, sends it and
 * hands back a result code with any output values. Requests that take an IoctlErr also leave the
 * driver's status and sense there; the others report through the result code alone. ScsiTavikDrive
 * owns one TavikDriver and forwards to it, supplying its own IoctlErr so that the last report can
 * be fetched afterwards.
 */
#pragma once
// The optical-drive driver for one DOS drive letter: its IOCTL requests sent through Busgate,
// the error report of the last failed one, and the optical drive device built on it.
#include <cstdint>
#include <memory>

#include "scsi.h"
#include "tavikdef.h"

// Results of the ioctl methods besides eScsiSuccess and eScsiFailed.
constexpr uint16_t eIoctlRefused = 3;          // the driver version or the address given forbids it
// Since nothing was sent, the drive's state is unchanged and there is no driver status or sense to
// look at.
constexpr uint16_t eIoctlInvalid = 4;          // invalid block, record, buffer or parameter; nothing sent
constexpr uint16_t eIoctlCallFailed = 5;       // the outside call failed

// A copy of the three result fields of a block header, kept apart so that the report survives the
// block, which is usually a short-lived local object.
class IoctlErr {
public:
    uint16_t getCommandStatus() const { return commandStatus_; }
    uint8_t getSenseKey() const { return senseKey_; }
    uint8_t getSenseCode() const { return senseCode_; }
    void setCommandStatus(uint16_t status) { commandStatus_ = status; }
    void setSenseKey(uint8_t key) { senseKey_ = key; }
    void setSenseCode(uint8_t code) { senseCode_ = code; }
    // Takes the fields from the block's header, so it has to be called after the driver has
    // answered; a block never sent yields only its initial values.
    void setErrorInfo(const IoctlBlock& block);
    void clearErrorInfo();

private:
    uint16_t commandStatus_ = 0;
    uint8_t senseKey_ = 0;
    uint8_t senseCode_ = 0;
};

// One object stands for one drive letter. Result codes and output values are separate: an output
// is meaningful only when the method returned eScsiSuccess.
class TavikDriver {
public:
    explicit TavikDriver(char driveLetter);

    char getDriveLetter() const { return driveLetter_; }
    void setDriveLetter(char letter);
    // Returns the stored number without asking the driver; 0 means that no version has been stored
    // yet.
    uint8_t getMajorVersion() const { return majorVersion_; }
    bool isTavikSupportedDrive();
    bool isValid();
    void getScsiAddress(uint8_t& adapter, uint8_t& target, uint8_t& lun);

    // The block is not const because the driver writes its status, and for some requests its
    // results, into the same bytes. The caller reads them from the block afterwards.
    uint16_t ioctlFunction(IoctlBlock& block);
    // Like ioctlFunction, but with a report for the caller in err in addition to what stands in
    // the block.
    uint16_t ioctlCall(IoctlBlock& block, IoctlErr& err);

    // Sector and count are in physical units. The count is 16 bits wide, so one call moves at most
    // 65535 sectors and a longer run has to be split by the caller.
    uint16_t ioctlReadPhysicalSectors(uint32_t sector, uint16_t count, ScsiData& buffer, IoctlErr& err);
    uint16_t ioctlWritePhysicalSectors(uint32_t sector, uint16_t count, ScsiData& buffer, IoctlErr& err);
    uint16_t ioctlReadCapacity(uint32_t& lastSector, uint32_t& sectorSize, IoctlErr& err);
    uint16_t ioctlForceCartridgeMount(IoctlErr& err);
    uint16_t ioctlDismountCartridge(IoctlErr& err);
    uint16_t ioctlWriteHistoryMark(uint8_t markType, uint8_t second, uint8_t third, uint16_t markNumber,
                                   uint8_t flag, IoctlErr& err);
    uint16_t ioctlConditionalCartridgeMount(IoctlErr& err);
    uint16_t ioctlSetTime(uint8_t century, uint8_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute,
                          uint8_t second);
    uint16_t ioctlSetTime(TavikTimeStamp& stamp);
    uint16_t ioctlGetLbaInfo(uint32_t& minimum, uint32_t& maximum);
    uint16_t ioctlSetNextAvailableDataSector(uint32_t sector);
    uint16_t ioctlSetUpdateTimer(uint16_t value);
    // A value of 0 may be the driver's answer or just the starting value left by a failed request;
    // only the result code tells which.
    uint16_t ioctlGetWriteProtection(uint8_t& value);
    uint16_t ioctlSetWriteProtection(uint8_t value);
    uint16_t ioctlSetLockMode(uint8_t mode, IoctlErr& err);
    uint16_t ioctlDriverStatus(TavikDriverStatus& status);
    // Takes two steps: the driver status is fetched first, and the record is then copied from the
    // address found in it. No request block exists for the record itself.
    uint16_t ioctlGetCurrentHistoryMark(TavikHistoryMark& mark);
    uint16_t ioctlGetCurrentParametersRecord(TavikParametersRecord& record);
    uint16_t ioctlGetCurrentTimeStamp(TavikTimeStamp& stamp);
    uint16_t ioctlSetupNextMount(uint32_t first, uint16_t second, uint16_t third, uint16_t fourth, uint32_t fifth);
    uint16_t ioctlSetAutoResetMode(uint8_t mode);
    // The same arguments as for the physical read, but counted in logical sectors. The buffer has
    // to be sized for that unit, or the transfer is refused.
    uint16_t ioctlReadLogicalSectors(uint32_t sector, uint16_t count, ScsiData& buffer, IoctlErr& err);
    uint16_t ioctlWriteLogicalSectors(uint32_t sector, uint16_t count, ScsiData& buffer, IoctlErr& err);
    uint16_t ioctlReadRelativeSectors(uint32_t sector, uint16_t count, ScsiData& buffer, IoctlErr& err);
    uint16_t ioctlWriteRelativeSectors(uint32_t sector, uint16_t count, ScsiData& buffer, IoctlErr& err);
    uint16_t ioctlFlushDriverBuffers(IoctlErr& err);
    uint16_t ioctlSwitchHistoryMark(uint32_t sector, TavikHistoryMark& mark);
    uint16_t ioctlTestUnitReady(IoctlErr& err);
    uint16_t ioctlSetScsiFlags(uint8_t first, uint8_t second, uint8_t third);
    uint16_t ioctlGetErrorLogMode(uint8_t& mode);
    uint16_t ioctlSetErrorLogging(uint8_t mode);
    uint16_t ioctlGetCacheMode(uint8_t& mode);
    uint16_t ioctlSetCacheMode(uint8_t mode);
    uint16_t ioctlChangeIdLun(uint8_t id, uint8_t lun);
    uint16_t ioctlSetNewScsiAddress(uint8_t adapter, uint8_t id, uint8_t lun, uint8_t driveType);
    uint16_t ioctlSpinControl(uint8_t value, IoctlErr& err);
    uint16_t ioctlDriveConfigure(IoctlErr& err);
    // The three results are far addresses, with the segment in the high word and the offset in the
    // low word.
    uint16_t ioctlGetEntryPoints(uint32_t& strategy, uint32_t& interrupt, uint32_t& busyFlag);
    uint16_t ioctlSetDosMode(uint8_t mode);
    uint16_t ioctlAspiDirectNotify();

private:
    // Selects which of the cartridge's two sector sizes the buffer is measured against. A count of
    // 4 needs 2048 bytes with 512-byte physical sectors, but 8192 with 2048-byte logical ones.
    enum class Unit : uint8_t { Physical, Logical };
    // Sector transfers: the buffer must have a real-mode address and hold count sectors of the
    // cartridge's size for that unit.
    uint16_t transfer(IoctlBlockSectorIo& block, Unit unit, uint16_t count, const ScsiData& buffer, IoctlErr& err);
    // The driver status that a "call" request asks for first: 0 with the driver's report in
    // `err` when it fails, as the request itself would.
    uint16_t callDriverStatus(TavikDriverStatus& status, IoctlErr& err);
    // A request refused before anything is sent (4): the report is the unsent block's zeros.
    static uint16_t refuse(IoctlErr& err);
    // A function request with one result byte: `value` is 0 first and read from the answered block.
    template <class Read>
    uint16_t ioctlQuery(IoctlBlock& block, uint8_t& value, Read read);
    // The record type is deduced from both arguments, so the destination and the copying method
    // must match. Passing &TavikDriverStatus::getCurrentTimeStamp, for example, accepts only a
    // TavikTimeStamp.
    template <class Record>
    uint16_t currentRecord(Record& record, bool (TavikDriverStatus::*copy)(Record&) const);

    char driveLetter_;
    // Belongs to the driver behind the current letter. Some requests are refused according to the
    // version, so a value kept from another letter would lead to wrong refusals.
    uint8_t majorVersion_ = 0;
};

// 0 not determined, 1 WORM, 2 erasable WORM, 3 rewritable in the family's FAT layout,
// 4 rewritable in another format.
using TavikMediaFormat = uint16_t;

// A random-access SCSI device whose drive is reached through the DOS driver. Callers can use the
// general SCSI interface or the ioctl methods on the same object.
class ScsiTavikDrive : public ScsiRandomAccessDevice {
public:
    explicit ScsiTavikDrive(char driveLetter);
    ~ScsiTavikDrive() override;

    void reinitialize() override;
    uint16_t scsiRequest(AspiIoSrb* srb, ScsiSenseData& sense, uint16_t validate) override;
    // The default for the last argument is chosen by the static type at the call, so a call
    // through a base-class reference uses the base's default and not this one.
    uint16_t scsiWrite(const ScsiWriteCdb& cdb, ScsiSenseData& sense, ScsiData& data,
                       PostRoutine post = nullptr) override;

    char getDriveLetter() const { return driver_->getDriveLetter(); }
    // Only the driver object changes. The stored error report and sense data stay, and may still
    // describe the drive under the previous letter.
    void setDriveLetter(char letter) { driver_->setDriveLetter(letter); }
    // Requests made directly on this object report into the caller's own IoctlErr, so
    // getLastIoctlError() does not see them. The reference is valid only as long as this device.
    TavikDriver& driver() { return *driver_; }

    uint16_t ioctlGetBootSector(BootSector& sector);
    uint16_t isDriveReady();
    // The result code tells whether the question could be answered, the format what the answer is.
    // Format 0 means undetermined and is not an error code.
    uint16_t getMediaFormat(TavikMediaFormat& format);
    // Copies the report, so later requests do not alter what the caller holds.
    void getLastIoctlError(IoctlErr& err) const { err = *err_; }
    void getLastScsiError(ScsiSenseData& sense) const { sense = *sense_; }

    // From here through ioctlWriteRelativeSectors, each forwarder passes the device's own report
    // object, so a later request can replace the report of an earlier one. Fetch the report before
    // sending the next request.
    uint16_t ioctlDismountCartridge() { return driver_->ioctlDismountCartridge(*err_); }
    uint16_t ioctlDriveConfigure() { return driver_->ioctlDriveConfigure(*err_); }
    uint16_t ioctlFlushDriverBuffers() { return driver_->ioctlFlushDriverBuffers(*err_); }
    uint16_t ioctlForceCartridgeMount() { return driver_->ioctlForceCartridgeMount(*err_); }
    uint16_t ioctlConditionalCartridgeMount() { return driver_->ioctlConditionalCartridgeMount(*err_); }
    uint16_t ioctlReadCapacity(uint32_t& lastSector, uint32_t& sectorSize)
    {
        return driver_->ioctlReadCapacity(lastSector, sectorSize, *err_);
    }
    uint16_t ioctlSetLockMode(uint8_t mode) { return driver_->ioctlSetLockMode(mode, *err_); }
    uint16_t ioctlSpinControl(uint8_t value) { return driver_->ioctlSpinControl(value, *err_); }
    uint16_t ioctlTestUnitReady() { return driver_->ioctlTestUnitReady(*err_); }
    uint16_t ioctlWriteHistoryMark(uint8_t markType, uint8_t second, uint8_t third, uint16_t markNumber, uint8_t flag)
    {
        return driver_->ioctlWriteHistoryMark(markType, second, third, markNumber, flag, *err_);
    }
    // The count is a reference here but goes to the driver object by value, so it comes back
    // unchanged and does not tell how many sectors were moved. Callers need a variable, not a
    // literal.
    uint16_t ioctlReadLogicalSectors(uint32_t sector, uint16_t& count, ScsiData& buffer)
    {
        return driver_->ioctlReadLogicalSectors(sector, count, buffer, *err_);
    }
    uint16_t ioctlReadPhysicalSectors(uint32_t sector, uint16_t& count, ScsiData& buffer)
    {
        return driver_->ioctlReadPhysicalSectors(sector, count, buffer, *err_);
    }
    uint16_t ioctlReadRelativeSectors(uint32_t sector, uint16_t& count, ScsiData& buffer)
    {
        return driver_->ioctlReadRelativeSectors(sector, count, buffer, *err_);
    }
    uint16_t ioctlWriteLogicalSectors(uint32_t sector, uint16_t& count, ScsiData& buffer)
    {
        return driver_->ioctlWriteLogicalSectors(sector, count, buffer, *err_);
    }
    uint16_t ioctlWritePhysicalSectors(uint32_t sector, uint16_t& count, ScsiData& buffer)
    {
        return driver_->ioctlWritePhysicalSectors(sector, count, buffer, *err_);
    }
    uint16_t ioctlWriteRelativeSectors(uint32_t sector, uint16_t& count, ScsiData& buffer)
    {
        return driver_->ioctlWriteRelativeSectors(sector, count, buffer, *err_);
    }

    // The forwarders from here on have no error report. They leave the stored one untouched, so
    // after a failure here getLastIoctlError() still describes an earlier request.
    uint16_t ioctlAspiDirectNotify() { return driver_->ioctlAspiDirectNotify(); }
    uint16_t ioctlChangeIdLun(uint8_t id, uint8_t lun) { return driver_->ioctlChangeIdLun(id, lun); }
    uint16_t ioctlDriverStatus(TavikDriverStatus& status) { return driver_->ioctlDriverStatus(status); }
    uint16_t ioctlGetCacheMode(uint8_t& mode) { return driver_->ioctlGetCacheMode(mode); }
    uint16_t ioctlGetCurrentHistoryMark(TavikHistoryMark& mark) { return driver_->ioctlGetCurrentHistoryMark(mark); }
    uint16_t ioctlGetCurrentParametersRecord(TavikParametersRecord& record)
    {
        return driver_->ioctlGetCurrentParametersRecord(record);
    }
    uint16_t ioctlGetCurrentTimeStamp(TavikTimeStamp& stamp) { return driver_->ioctlGetCurrentTimeStamp(stamp); }
    uint16_t ioctlGetEntryPoints(uint32_t& strategy, uint32_t& interrupt, uint32_t& busyFlag)
    {
        return driver_->ioctlGetEntryPoints(strategy, interrupt, busyFlag);
    }
    uint16_t ioctlGetErrorLogMode(uint8_t& mode) { return driver_->ioctlGetErrorLogMode(mode); }
    uint16_t ioctlGetLbaInfo(uint32_t& minimum, uint32_t& maximum) { return driver_->ioctlGetLbaInfo(minimum, maximum); }
    uint16_t ioctlGetWriteProtection(uint8_t& value) { return driver_->ioctlGetWriteProtection(value); }
    uint16_t ioctlSetAutoResetMode(uint8_t mode) { return driver_->ioctlSetAutoResetMode(mode); }
    uint16_t ioctlSetCacheMode(uint8_t mode) { return driver_->ioctlSetCacheMode(mode); }
    uint16_t ioctlSetDosMode(uint8_t mode) { return driver_->ioctlSetDosMode(mode); }
    uint16_t ioctlSetNewScsiAddress(uint8_t adapter, uint8_t id, uint8_t lun, uint8_t driveType)
    {
        return driver_->ioctlSetNewScsiAddress(adapter, id, lun, driveType);
    }
    uint16_t ioctlSetNextAvailableDataSector(uint32_t sector) { return driver_->ioctlSetNextAvailableDataSector(sector); }
    uint16_t ioctlSetScsiFlags(uint8_t first, uint8_t second, uint8_t third)
    {
        return driver_->ioctlSetScsiFlags(first, second, third);
    }
    uint16_t ioctlSetTime(uint8_t century, uint8_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute,
                          uint8_t second)
    {
        return driver_->ioctlSetTime(century, year, month, day, hour, minute, second);
    }
    uint16_t ioctlSetTime(TavikTimeStamp& stamp) { return driver_->ioctlSetTime(stamp); }
    uint16_t ioctlSetUpdateTimer(uint16_t value) { return driver_->ioctlSetUpdateTimer(value); }
    uint16_t ioctlSetupNextMount(uint32_t first, uint16_t second, uint16_t third, uint16_t fourth, uint32_t fifth)
    {
        return driver_->ioctlSetupNextMount(first, second, third, fourth, fifth);
    }
    uint16_t ioctlSetWriteProtection(uint8_t value) { return driver_->ioctlSetWriteProtection(value); }
    uint16_t ioctlSwitchHistoryMark(uint32_t sector, TavikHistoryMark& mark)
    {
        return driver_->ioctlSwitchHistoryMark(sector, mark);
    }

private:
    // Dereferenced without a check by the forwarders, so it must be set from construction on. The
    // unique pointers also make the device non-copyable, which keeps one driver object per device.
    std::unique_ptr<TavikDriver> driver_;
    std::unique_ptr<IoctlErr> err_;
    // Kept apart from the ioctl report: getLastScsiError() reads this object, getLastIoctlError()
    // the other, and neither is derived from the other on reading.
    std::unique_ptr<ScsiSenseData> sense_;
};
