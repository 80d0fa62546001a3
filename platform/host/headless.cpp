#include "platform/host/headless.h"

namespace host {

bool Headless::pump(bool mayBlock)
{
    if (!steps_.empty()) {
        spins_ = 0;
        auto step = std::move(steps_.front());
        steps_.pop_front();
        step();
        return true;
    }
    // An idle hook that never runs out of work would spin for ever once the script is
    // over; a long enough run of empty turns ends it like a closed window.
    if (mayBlock || ++spins_ > 1000000) return false;
    return true;
}

}  // namespace host
