#pragma once
// The DOS CD-ROM extensions on INT 2Fh, function AH = 15h: drive count and letters, the
// drive check, the disc's volume descriptor and its copyright, abstract and bibliographic
// file names, absolute reads, and device-driver requests (1510h) handed to each drive's
// CD-ROM device driver. As the family's extensions driver it also answers its own calls
// (AX = 15E0h to 15E3h) with its version and its memory, cache and file statistics.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/dos/interrupts.h"
#include "platform/drivers/cdrom_driver.h"
#include "platform/drivers/cdx_protocol.h"

namespace drivers {

// DOS error codes the extensions return in AX with carry set.
namespace cdx_error {
constexpr uint16_t kInvalidFunction = 0x01;
constexpr uint16_t kAccessDenied = 0x05;
constexpr uint16_t kInvalidDrive = 0x0F;
constexpr uint16_t kNotReady = 0x15;
}  // namespace cdx_error

struct CdromExtensionsConfig {
    uint16_t version = 0x0215;      // reported by 150Ch, major in the high byte
    bool family = true;             // answers the family's own calls
    uint16_t familyVersion = 0x010A;
    uint16_t maxFiles = 20;
    // Memory: code/data and cache mode (0 conventional, 1 EMS, 2 XMS), pages, first page.
    std::array<uint8_t, 6> memory{0, 0, 0, 0, 0, 0};
    // Sectors per block and blocks of the path-table, directory and data caches.
    std::array<uint8_t, 3> sectorsPerBlock{1, 1, 4};
    std::array<uint16_t, 3> blocks{4, 8, 16};
};

class CdromExtensions {
public:
    explicit CdromExtensions(const CdromExtensionsConfig& config = {});

    // Serves `letter` through `driver`; letters keep the order they are added in.
    void addDrive(char letter, std::shared_ptr<CdromDeviceDriver> driver);
    CdromDeviceDriver* driver(char letter) const;
    // Hooks INT 2Fh; the hook ends with the object.
    void install();

    bool answer(dos::Registers& r);

private:
    struct Drive {
        uint8_t number;   // 0 = A
        std::shared_ptr<CdromDeviceDriver> driver;
    };
    struct Cache {
        std::vector<uint32_t> blocks;   // most recently used last
        uint16_t hits = 0;
        uint16_t misses = 0;
    };

    Drive* drive(uint16_t number);
    // The disc in drive CX; null, with the error in the registers, for no such drive or no disc.
    scsibus::CdImage* discIn(dos::Registers& r, Drive*& d);
    bool copyName(dos::Registers& r, int which);
    bool volumeDescriptor(dos::Registers& r);
    bool absoluteRead(dos::Registers& r);
    bool deviceRequest(dos::Registers& r);
    bool familyCall(dos::Registers& r);
    void countRead(unsigned cache, uint32_t sector, uint32_t count);

    CdromExtensionsConfig config_;
    std::vector<Drive> drives_;
    uint16_t descriptorPreference_ = 1;
    std::array<Cache, 3> caches_;
    uint16_t readRequests_ = 0;
    uint16_t largestRead_ = 0;
    uint16_t smallestRead_ = 0;
    dos::InterruptHook hook_;
};

}  // namespace drivers
