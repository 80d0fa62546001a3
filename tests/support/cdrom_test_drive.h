#pragma once
// A CD-ROM drive at letter D: on a tone disc in a temporary directory, with its device
// driver behind the CD-ROM extensions on INT 2Fh, and the PC's clock in virtual time.
// Requests are built in conventional memory the way the CD player builds them. Tests that
// also need the SCSI side build their SimPc first and keep its arena.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/interrupts.h"
#include "platform/drivers/cdrom_driver.h"
#include "platform/drivers/cdrom_extensions.h"
#include "platform/scsibus/cd_image_writer.h"

namespace cd_test {

constexpr uint16_t kDriveD = 3;

class CdromTestDrive {
public:
    // Disc: a 40-sector data track, then audio tracks of 4, 6 and 2 seconds.
    explicit CdromTestDrive(const drivers::CdromDriverIdentity& identity = {}, bool freshArena = true);
    ~CdromTestDrive();

    std::string makeDisc(const std::string& name, const scsibus::ToneDiscSpec& spec);
    static scsibus::ToneDiscSpec standardDisc();

    // INT 2Fh with the registers as given.
    dos::Registers call(dos::Registers r);
    // A device request of these bytes through function 1510h; the bytes as the driver left them.
    std::vector<uint8_t> request(const std::vector<uint8_t>& bytes);
    // An IOCTL request (command 3 or 12) of 26 bytes whose control block lies apart; the
    // control block comes back in `control`. Returns the status word.
    uint16_t ioctl(uint8_t command, std::vector<uint8_t>& control);
    // A request with the header only or the audio fields of a PLAY; returns the status word.
    uint16_t play(uint32_t start, uint32_t count, uint8_t length = 22);
    uint16_t audio(uint8_t command);
    uint32_t headLocation();

    scsibus::CdromUnit& unit() { return *unit_; }
    drivers::CdromDeviceDriver& driver() { return *driver_; }
    drivers::CdromExtensions& extensions() { return *extensions_; }
    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
    std::shared_ptr<scsibus::CdromUnit> unit_;
    std::shared_ptr<drivers::CdromDeviceDriver> driver_;
    std::unique_ptr<drivers::CdromExtensions> extensions_;
};

uint16_t status(const std::vector<uint8_t>& request);

}  // namespace cd_test
