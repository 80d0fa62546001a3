#pragma once
// 4-byte fields that held a far pointer to a host object or routine (an SRB's owner,
// its post routine) hold a handle from this table instead. Handle 0 is the null pointer.
#include <cstdint>

namespace dos {

// A routine the simulated real-mode side calls back with a host pointer to a block in the arena.
using FarRoutine = void (*)(void* block);

class FarPointerTable {
public:
    uint32_t handleOf(void* object);        // the same object always gets the same handle
    uint32_t handleOf(FarRoutine routine);
    void* object(uint32_t handle) const;     // null for 0 or an unknown handle
    FarRoutine routine(uint32_t handle) const;
    void forget(void* object);
};

FarPointerTable& farPointers();

}  // namespace dos
