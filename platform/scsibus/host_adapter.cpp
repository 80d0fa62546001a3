#include "platform/scsibus/host_adapter.h"

namespace scsibus {

bool HostAdapter::resetTarget(uint8_t id)
{
    bool any = false;
    for (const std::unique_ptr<Target>& unit : units_[id]) {
        if (unit) {
            unit->reset();
            any = true;
        }
    }
    return any;
}

}  // namespace scsibus
