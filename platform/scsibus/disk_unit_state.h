#pragma once
// What a simulated disk keeps between commands besides its blocks: whether it spins and holds
// its medium, and the mode pages the initiator may change.
#include <array>
#include <cstddef>
#include <cstdint>

namespace scsibus {

// A mode page as MODE SENSE lays it out: page code, page length, then the parameters.
constexpr uint32_t kModePageLength = 12;
using ModePage = std::array<uint8_t, kModePageLength>;
// Read-write error recovery (01h) and caching (08h), in the order page 3Fh lists them.
constexpr size_t kDiskModePageCount = 2;
using DiskModePages = std::array<ModePage, kDiskModePageCount>;

struct DiskUnitState {
    bool started = true;            // START STOP UNIT
    bool loaded = true;             // the medium of a removable disk is in the drive
    bool removalPrevented = false;  // PREVENT ALLOW MEDIUM REMOVAL
    DiskModePages current{};
    DiskModePages saved{};
};

}  // namespace scsibus
