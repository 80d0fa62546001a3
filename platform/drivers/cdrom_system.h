#pragma once
// The PC's resident CD-ROM software: one CD-ROM device driver per CD-ROM target of the bus,
// on the target's own unit, served by the CD-ROM extensions under the profile's CdExtensions
// letters (one per CD-ROM target in address order). One machine state, reached through
// cdromSystem(); installing it hooks the extensions on INT 2Fh.
#include <memory>
#include <string>
#include <vector>

#include "platform/drivers/cdrom_extensions.h"
#include "platform/pc/profile.h"
#include "platform/scsibus/bus.h"

namespace drivers {

class CdromSystem {
public:
    CdromSystem(const pc::Profile& profile, scsibus::Bus& bus);

    CdromExtensions& extensions() { return extensions_; }
    // CD-ROM targets left without a letter, or letters without a CD-ROM target.
    const std::vector<std::string>& problems() const { return problems_; }

private:
    CdromExtensions extensions_;
    std::vector<std::string> problems_;
};

// Built on first use from the machine profile and scsibus::bus(), and installed.
CdromSystem& cdromSystem();
// Replaces it by one for `profile` on the current bus (tests, and after scsibus::resetBus).
void resetCdromSystem(const pc::Profile& profile);

}  // namespace drivers
