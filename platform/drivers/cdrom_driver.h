#pragma once
// The family's CD-ROM device driver: it answers the DOS CD-ROM device-driver requests that
// the CD-ROM extensions hand it (IOCTL input and output, READ LONG, SEEK, PLAY, STOP, RESUME,
// and its own extension control codes) on the drive of a CdromUnit. Requests are read field
// by field at their offsets, within the length their first byte gives, so requests of any
// length that hold the fields a command needs are served.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "platform/scsibus/cdrom_unit.h"

namespace drivers {

// DOS device-driver error codes (status word bits 0-7).
namespace cd_error {
constexpr uint8_t kNotReady = 0x02;
constexpr uint8_t kUnknownCommand = 0x03;
constexpr uint8_t kSectorNotFound = 0x08;
constexpr uint8_t kReadFault = 0x0B;
constexpr uint8_t kGeneralFailure = 0x0C;
constexpr uint8_t kInvalidDiskChange = 0x0F;
}  // namespace cd_error

constexpr uint16_t kCdStatusError = 0x8000;
constexpr uint16_t kCdStatusBusy = 0x0200;
constexpr uint16_t kCdStatusDone = 0x0100;

struct CdromDriverIdentity {
    uint8_t major = 2;
    uint8_t minor = 10;
    uint8_t revision = 'a';
    uint8_t adapter = 0;
    uint8_t id = 0;
    uint8_t lun = 0;
    uint8_t driveType = 1;
};

// What the driver says about the drive in its device-status word (code 6) and its drive
// capabilities (extension code 66): raw reads, audio play with channel control, Red Book
// addresses, prefetch; eject and tray lock.
constexpr uint32_t kCdDeviceParameters = 0x0394;
constexpr uint16_t kCdDriveCapabilities = 0x0006;
constexpr uint32_t kCdExtendedStatusLength = 150;

class CdromDeviceDriver {
public:
    CdromDeviceDriver(std::shared_ptr<scsibus::CdromUnit> unit, const CdromDriverIdentity& identity);

    // Serves the request at the real-mode address and writes its whole status word: 0100h
    // done, or 8000h with the error code, plus 0200h while audio plays. False
    // when the request header is not in conventional memory (then nothing is written).
    bool execute(uint32_t requestAddress);

    scsibus::CdromUnit& unit() { return *unit_; }
    const CdromDriverIdentity& identity() const { return identity_; }
    // Versions up to 1.02 lay out their capabilities word one byte later.
    bool oldLayout() const { return identity_.major <= 1 && identity_.minor <= 2; }
    // The extensions read the disc (a volume descriptor, an absolute read): a disc change is seen.
    void discRead();

    // Tests: requests served, by command and, for IOCTL requests, control code (-1 any).
    unsigned requestCount(uint8_t command, int controlCode = -1) const;
    // Tests: the next `times` requests fail with `error` as they arrive.
    void failNext(uint8_t error, unsigned times);

private:
    struct Fields;
    uint8_t ioctlInput(uint8_t* control, uint32_t length);
    uint8_t ioctlOutput(uint8_t* control, uint32_t length);
    uint8_t extension(uint8_t* control, uint32_t length);
    uint8_t readLong(const Fields& request);
    uint8_t seek(const Fields& request);
    uint8_t play(const Fields& request);
    void noteDiscChange();
    bool discKnown() const { return !changePending_; }
    void fillExtendedStatus(uint8_t* record);
    void record(uint8_t error);

    std::shared_ptr<scsibus::CdromUnit> unit_;
    CdromDriverIdentity identity_;
    uint32_t seenGeneration_;
    bool changePending_ = false;   // error 15 on door and play requests until the disc is read
    bool changeReported_ = true;   // the media-changed query has told of the last change
    std::array<uint16_t, 16> senseKeyCounts_{};
    uint16_t currentStatus_ = 0;
    uint8_t currentSenseKey_ = 0;
    uint16_t lastErrorStatus_ = 0;
    uint8_t lastSenseKey_ = 0;
    uint8_t lastSenseCode_ = 0;
    uint16_t lastDosStatus_ = 0;
    uint8_t injectedError_ = 0;
    unsigned injectedTimes_ = 0;
    std::map<std::pair<uint8_t, int>, unsigned> counts_;
};

}  // namespace drivers
