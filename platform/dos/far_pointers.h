#pragma once
// 4-byte fields that held a far pointer to a host object or routine (an SRB's owner,
// its post routine) hold a handle from this table instead. Handle 0 is the null pointer.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace dos {

// A routine the simulated real-mode side calls back with a host pointer to a block in the arena.
using FarRoutine = void (*)(void* block);

class FarPointerTable {
public:
    uint32_t handleOf(void* object);        // the same object always gets the same handle
    uint32_t handleOf(FarRoutine routine);
    void* object(uint32_t handle) const;     // null for 0 or an unknown handle
    FarRoutine routine(uint32_t handle) const;
    void forget(void* object);               // its handle becomes unknown (until its slot has been reused 2048 times)

private:
    struct Slot {
        void* object = nullptr;
        uint32_t generation = 0;
    };
    // Object -> handle, open addressing with linear probing (a null key is an empty place).
    struct Place {
        const void* object = nullptr;
        uint32_t handle = 0;
    };
    size_t placeOf(const void* object) const;
    void grow();

    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<Place> places_;   // a power of two in size, at most half full
    size_t placesUsed_ = 0;
    std::vector<FarRoutine> routines_;
};

FarPointerTable& farPointers();

}  // namespace dos
