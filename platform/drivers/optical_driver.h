#pragma once
// The family's resident optical-drive driver for one DOS drive letter: it takes the IOCTL
// blocks written to its letter (INT 21h AX=4405h), answers them on its cartridge and writes
// the command status, sense key and sense code into every block's header. Its driver status
// record, current history mark, parameters record and time stamp live in conventional memory
// at the addresses its status reports.
#include <cstdint>
#include <memory>

#include "platform/dos/interrupts.h"
#include "platform/scsibus/optical_cartridge.h"

namespace drivers {

constexpr uint8_t kOpticalDriverType = 20;
constexpr uint8_t kCdromDriverType = 30;

struct OpticalDriverIdentity {
    uint8_t major = 3;
    uint8_t minor = 10;
    uint8_t revision = 'A';   // the revision letter
    uint8_t type = kOpticalDriverType;   // kCdromDriverType: answers as the family's CD-ROM driver
    uint8_t adapter = 0;
    uint8_t id = 0;
    uint8_t lun = 0;
    uint8_t driveType = 3;
    // The driver's configuration as its status reports it.
    uint8_t maxPartitions = 4;
    uint8_t dataBuffers = 32;
    uint8_t systemBuffers = 8;
    uint16_t flushDelay = 18;   // timer ticks of 55 ms
    uint16_t flushCount = 64;
    uint16_t timeout = 30;      // seconds
    uint16_t badSectorTolerance = 16;
};

// Command status words the driver writes.
constexpr uint16_t kOpticalOk = 0x0000;
constexpr uint16_t kOpticalFailed = 0x8002;
constexpr uint16_t kOpticalUnknownCommand = 0x8003;

class OpticalDriver {
public:
    OpticalDriver(char letter, std::shared_ptr<scsibus::OpticalCartridge> cartridge,
                  const OpticalDriverIdentity& identity);
    ~OpticalDriver();
    OpticalDriver(const OpticalDriver&) = delete;
    OpticalDriver& operator=(const OpticalDriver&) = delete;

    // Answers the block at the real-mode address with the command status it wrote into the
    // block; false when the block is not in conventional memory. DOS fails the IOCTL write
    // (carry) whenever the status is not 0, as it does for a driver's error bit.
    bool execute(uint32_t blockAddress, uint16_t& status);

    char letter() const { return letter_; }
    const OpticalDriverIdentity& identity() const { return identity_; }
    void setCartridge(std::shared_ptr<scsibus::OpticalCartridge> cartridge);
    // The cartridge in the drive (null when none); the format DLL works on it directly.
    const std::shared_ptr<scsibus::OpticalCartridge>& cartridge() const { return cartridge_; }

    // Tests: the next `times` blocks of `command` (any when 0) fail with this header.
    void failNext(uint8_t command, uint16_t status, uint8_t key, uint8_t code, unsigned times = 1);
    // Tests: blocks served with this command code, and the codes in order of arrival.
    unsigned requestCount(uint8_t command) const;
    uint32_t statusAddress() const { return records_; }

private:
    struct Outcome {
        uint16_t status = kOpticalOk;
        uint8_t key = 0;
        uint8_t code = 0;
    };
    Outcome serve(uint8_t* block, uint8_t command);
    Outcome sectors(uint8_t* block, bool write, bool logical);
    Outcome ejectCartridge();
    void refreshRecords();
    // The driver's clock as seven BCD bytes (century, year, month, day, hour, minute, second).
    void clockStamp(uint8_t* out) const;
    // The time-stamp record of the mounted cartridge: when it was formatted and its volume's name.
    void cartridgeStamp(uint8_t* out) const;
    bool mounted() const { return cartridge_ && cartridge_->isOpen() && mounted_; }
    void noteCartridgeChange();

    char letter_;
    std::shared_ptr<scsibus::OpticalCartridge> cartridge_;
    OpticalDriverIdentity identity_;
    bool mounted_ = true;
    uint32_t seenGeneration_ = 0;
    bool changePending_ = false;   // test unit ready reports the new cartridge (6/28h) once
    uint8_t cacheMode_ = 0;
    uint8_t errorLogMode_ = 0;
    uint8_t dosMode_ = 0;
    uint8_t autoReset_ = 0;
    int64_t clockOffset_ = 0;   // seconds the driver's clock runs ahead of the PC's, as a program set it
    uint16_t recordsSegment_ = 0;
    uint32_t records_ = 0;   // status, mark, parameters, time stamp, one after the other
    Outcome planned_;
    uint8_t plannedCommand_ = 0;
    unsigned plannedTimes_ = 0;
    unsigned counts_[256] = {};
    dos::InterruptHook hook_;
};

}  // namespace drivers
