#pragma once
// Faults that tests plant in the ASPI manager: a refused call, or the outcome of a
// coming execute SRB dictated instead of executed.
#include <cstdint>
#include <vector>

#include "platform/scsibus/sense.h"

namespace scsibus {

struct ForcedOutcome {
    uint8_t srbStatus = 0;      // 0: 1 when both statuses below are 0, else 4
    uint8_t hostStatus = 0;
    uint8_t targetStatus = 0;   // becomes 02h (check condition) when a sense is given with 0
    bool hasSense = false;
    Sense sense;
};

// Which execute SRB an outcome is for; -1 matches anything.
struct CommandMatch {
    int adapter = -1;
    int target = -1;
    int lun = -1;
    int opcode = -1;
};

class FaultInjection {
public:
    // The next callAspi returns `code` and leaves its SRB untouched.
    void refuseNextCall(uint16_t code) { refusal_ = code; }
    // The next execute SRB that `match` fits completes with `outcome`; the target never sees it.
    void forceNextCommand(const ForcedOutcome& outcome, const CommandMatch& match = {});

    uint16_t takeRefusal()
    {
        const uint16_t code = refusal_;
        refusal_ = 0;
        return code;
    }
    bool takeForced(uint8_t adapter, uint8_t target, uint8_t lun, uint8_t opcode, ForcedOutcome& outcome);

private:
    struct Planned {
        CommandMatch match;
        ForcedOutcome outcome;
    };
    uint16_t refusal_ = 0;
    std::vector<Planned> forced_;
};

}  // namespace scsibus
