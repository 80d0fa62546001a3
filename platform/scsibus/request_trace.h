#pragma once
// What the ASPI manager executed, in order, for tests to look at. Off until enabled,
// so that a long run keeps nothing.
#include <array>
#include <cstdint>
#include <vector>

namespace scsibus {

struct TraceEntry {
    uint8_t srbCommand = 0;  // 0 host inquiry, 2 execute, 4 reset device, 6 disk information
    uint8_t adapter = 0;
    uint8_t target = 0;
    uint8_t lun = 0;
    uint8_t cdbLength = 0;   // execute only
    std::array<uint8_t, 16> cdb{};
    uint8_t srbStatus = 0;   // as written when the SRB completed
};

class RequestTrace {
public:
    void enable(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }

    void record(const TraceEntry& entry)
    {
        if (enabled_)
            entries_.push_back(entry);
    }

    const std::vector<TraceEntry>& entries() const { return entries_; }
    // The command blocks executed on one logical unit, oldest first.
    std::vector<std::vector<uint8_t>> cdbsOf(uint8_t adapter, uint8_t target, uint8_t lun) const;

private:
    bool enabled_ = false;
    std::vector<TraceEntry> entries_;
};

}  // namespace scsibus
