/*
 * Keeps planned command outcomes in the order they were added and hands each out once. The first
 * plan that fits wins, so an early wildcard hides a more exact later one.
 */
#include "platform/scsibus/fault_injection.h"

namespace scsibus {

namespace {

bool fits(int wanted, uint8_t value)
{
    return wanted < 0 || wanted == value;
}

}  // namespace

void FaultInjection::forceNextCommand(const ForcedOutcome& outcome, const CommandMatch& match)
{
    forced_.push_back(Planned{match, outcome});
}

bool FaultInjection::takeForced(uint8_t adapter, uint8_t target, uint8_t lun, uint8_t opcode, ForcedOutcome& outcome)
{
    for (auto it = forced_.begin(); it != forced_.end(); ++it) {
        const CommandMatch& m = it->match;
        if (fits(m.adapter, adapter) && fits(m.target, target) && fits(m.lun, lun) && fits(m.opcode, opcode)) {
            // Copied out before the erase destroys the plan.
            outcome = it->outcome;
            forced_.erase(it);
            return true;
        }
    }
    return false;
}

}  // namespace scsibus
