#pragma once
// The headless host: input comes from a script of steps that run one at a time whenever
// a message loop waits; when the script is over, every loop unwinds.
#include <deque>
#include <functional>

#include "platform/win/system.h"

namespace host {

class Headless : public win::Host {
public:
    // A step injects input, advances the clock or checks state; it runs when the
    // program waits for input, which is how a test drives modal loops.
    void then(std::function<void()> step) { steps_.push_back(std::move(step)); }
    bool idle() const { return steps_.empty(); }

    bool pump(bool mayBlock) override;

private:
    std::deque<std::function<void()>> steps_;
    long spins_ = 0;
};

}  // namespace host
