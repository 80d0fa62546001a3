#pragma once
// The device-list entry of a DOS drive letter that the optical-drive driver serves: every
// operation goes to the drive through the driver's IOCTL requests and its status record.
// Diagnostics, formatting, history marks and WORM repair each live in a file of their own.
#include <cstdint>

#include "tavikdvr.h"
#include "tools/app_device.h"

class zWindow;
class StatusLine;
struct CartridgeState;

// The operations write their texts into message buffers of this size.
constexpr uint16_t eOpticalMessageSize = 256;

class AppTavikDrive : public AppDevice {
public:
    explicit AppTavikDrive(char driveLetter);
    ~AppTavikDrive() override;

    uint8_t getScsiDeviceType() override;
    void modifyMenu(zMenu* menu) override;
    void reinitDevice() override;
    uint16_t chgScsiAddress(zWindow* parent, char* message) override;
    uint16_t dismount() override;
    uint16_t ejectMedia() override;
    uint16_t eraseMedia() override;
    uint16_t flushBuffers() override;
    uint16_t historyLastHMark(StatusLine* statusLine) override;
    uint16_t historyWriteNewHMark(zWindow* parent, StatusLine* statusLine) override;
    uint16_t historyWriteUserHMark(zWindow* parent, StatusLine* statusLine) override;
    uint16_t historyActivateHMark(zWindow* parent, StatusLine* statusLine) override;
    uint16_t lockDevice() override;
    uint16_t mount() override;
    uint16_t unlockDevice() override;
    void diagnosticTests(zWindow* parent, StatusLine* statusLine) override;
    void formatDevice(zWindow* parent, StatusLine* statusLine) override;
    void getCacheInfo(zWindow* parent) override;
    void getConstraintInfo(zWindow* parent) override;
    void getDeviceInfo(zWindow* parent) override;
    void getDriverInfo(zWindow* parent) override;
    void getLastError(zWindow* parent) override;
    void getMediaInfo(zWindow* parent, StatusLine* statusLine) override;
    void historySelect(zWindow* parent, StatusLine* statusLine) override;
    void mountParameters(zWindow* parent, StatusLine* statusLine) override;
    void repairWorm(zWindow* parent, StatusLine* statusLine, unsigned short quick) override;

    ScsiTavikDrive* getTavikDrive() const { return drive; }

    // 1 when the letter is one of the drive's own DOS drive letters.
    uint16_t destinationOnSource(char driveLetter);

    // Diagnostic tests: 1 passed, 0 failed.
    uint16_t testCapacity(IoctlErr& err);
    uint16_t testInternalDiagnostics(IoctlErr& err, ScsiSenseData& sense);
    uint16_t testSeeks(IoctlErr& err, ScsiSenseData& sense, uint32_t& sector);
    uint16_t testReads(IoctlErr& err, ScsiSenseData& sense, uint16_t& noWrittenSector);
    uint16_t testWrite(IoctlErr& err, ScsiSenseData& sense, uint32_t& reason);
    uint16_t verifySeek(uint32_t sector, ScsiData& buffer, uint32_t length, ScsiSenseData& sense, IoctlErr& err);
    uint16_t isSectorWritten(uint32_t sector, ScsiData& buffer, uint32_t length, ScsiSenseData& sense);
    uint16_t findWrittenSector(uint32_t start, int32_t step, uint32_t& found, ScsiData& buffer, uint32_t length,
                               ScsiSenseData& sense);

    // History-mark workers: 1 success; 0 with the reason in `message`.
    uint16_t historySelectCheckpoint(char* message, uint32_t markNumber);
    uint16_t historySelectNewCheckpoint(char* message, TavikHistoryMark& mark);
    uint16_t historyLast(char* message);
    uint16_t historyNew(zWindow* parent, char* message);
    uint16_t historyActivate(zWindow* parent, char* message);
    uint16_t historyWriteUser(char* message, uint16_t userType);

    // Repair steps: 1 success; 0 with the reason in `message`.
    uint16_t repairPreamble(char* message, uint8_t& lockFlags, uint8_t& writeProtect);
    uint16_t repairCheckWriteProtection(zWindow* parent, char* message, uint8_t writeProtect);
    // An unprotected cartridge needs room for its FAT behind the repair; nearly full, the user
    // decides, and the repair goes on under full write protection.
    uint16_t repairVerifyRoomForFat(zWindow* parent, char* message);
    uint16_t repairIsRequired(char* message, uint32_t& next, uint16_t& sectorSize);
    uint16_t repairLinearSearch(zWindow* parent, char* message, uint16_t sectorSize, uint32_t& count, uint32_t& next);
    uint16_t repairBinarySearch(zWindow* parent, char* message, uint16_t sectorSize, uint32_t& count, uint32_t& next);
    uint16_t repairOperation(char* message, uint16_t count, uint32_t next);
    uint16_t repairQueryAbort(zWindow* parent);

private:
    // One relative sector into `buffer`; 1 when it reads, with the sense key of a failure.
    uint16_t readRelative(uint32_t sector, ScsiData& buffer, uint8_t& senseKey);
    uint16_t isRelativeSectorReadable(uint32_t sector, uint16_t sectorSize);
    // The checks before a mark is written: a mounted cartridge, none of the `refused`
    // protection bits, no earlier format area; fills the protection byte and the state.
    uint16_t writableState(char* message, uint16_t notMounted, uint8_t refused, uint8_t& wp, CartridgeState& state);

    // The base's device object, which owns it.
    ScsiTavikDrive* drive = nullptr;
};
