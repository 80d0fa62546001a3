#pragma once
// A simulated host adapter: its identity from the profile and the logical units on its bus.
#include <array>
#include <cstdint>
#include <memory>

#include "platform/pc/profile.h"
#include "platform/scsibus/target.h"

namespace scsibus {

class HostAdapter {
public:
    explicit HostAdapter(const pc::AdapterProfile& profile) : profile_(profile) {}

    const pc::AdapterProfile& profile() const { return profile_; }

    // The unit at id:lun (both below 8), null when none answers there.
    Target* unit(uint8_t id, uint8_t lun) const { return units_[id][lun].get(); }
    void attach(uint8_t id, uint8_t lun, std::unique_ptr<Target> target) { units_[id][lun] = std::move(target); }

    // Bus device reset of target `id`: every one of its logical units.
    void resetTarget(uint8_t id);

private:
    pc::AdapterProfile profile_;
    std::array<std::array<std::unique_ptr<Target>, pc::kMaxLuns>, pc::kMaxTargetIds> units_;
};

}  // namespace scsibus
