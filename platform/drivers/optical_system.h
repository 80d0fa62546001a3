#pragma once
// The PC's resident optical-drive driver: one instance per letter of the profile's Optical
// letters, one per WORM or optical target in address order, each on its target's cartridge.
// The letters of the CD-ROM extensions answer its status request as the family's CD-ROM
// driver does (driver type 30), so a search over all letters tells them apart.
// One machine state, reached through opticalSystem().
#include <memory>
#include <string>
#include <vector>

#include "platform/drivers/optical_driver.h"
#include "platform/pc/profile.h"
#include "platform/scsibus/bus.h"

namespace drivers {

class OpticalSystem {
public:
    OpticalSystem(const pc::Profile& profile, scsibus::Bus& bus);

    // The driver of a letter, or null.
    OpticalDriver* driver(char letter);
    // Serves one more letter (tests: other versions, a driver answering as the CD-ROM driver).
    OpticalDriver& addDriver(char letter, std::shared_ptr<scsibus::OpticalCartridge> cartridge,
                             const OpticalDriverIdentity& identity);
    const std::vector<std::string>& problems() const { return problems_; }

private:
    std::vector<std::unique_ptr<OpticalDriver>> drivers_;
    std::vector<std::string> problems_;
};

OpticalSystem& opticalSystem();
void resetOpticalSystem(const pc::Profile& profile);

}  // namespace drivers
