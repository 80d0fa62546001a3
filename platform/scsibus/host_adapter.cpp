/*
 * Resets each unit attached at one target id, skipping empty LUNs.
 */
#include "platform/scsibus/host_adapter.h"

namespace scsibus {

void HostAdapter::resetTarget(uint8_t id)
{
    for (const std::unique_ptr<Target>& unit : units_[id])
        if (unit)
            unit->reset();
}

}  // namespace scsibus
