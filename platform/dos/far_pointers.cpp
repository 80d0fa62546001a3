#include "platform/dos/far_pointers.h"

namespace dos {

namespace {

// Object handle: bits 0-19 the slot + 1, bits 20-30 the slot's generation, so a handle of a
// forgotten object stays unknown after its slot is reused. Routine handles have bit 31 set.
constexpr uint32_t kSlotBits = 20;
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;
constexpr uint32_t kGenerationMask = 0x7FFu;
constexpr uint32_t kRoutineBit = 0x80000000u;

// The low four address bits are dropped, as alignment tends to make them alike. The index is taken
// from higher bits of the product, and `mask` must be a power of two less one.
size_t hashOf(const void* object, size_t mask)
{
    const auto bits = reinterpret_cast<uintptr_t>(object);
    return static_cast<size_t>((bits >> 4) * 0x9E3779B97F4A7C15ull >> 20) & mask;
}

}  // namespace

// The place holding `object`, or the empty place where it would go.
size_t FarPointerTable::placeOf(const void* object) const
{
    // Needs a table that is not empty. The search ends because at least half the places are free.
    const size_t mask = places_.size() - 1;
    size_t i = hashOf(object, mask);
    while (places_[i].object != nullptr && places_[i].object != object)
        i = (i + 1) & mask;
    return i;
}

void FarPointerTable::grow()
{
    std::vector<Place> old(places_.empty() ? 64 : places_.size() * 2);
    // After the swap `places_` is the larger empty table and `old` holds the entries. Each is
    // placed anew, since its home depends on the table size.
    old.swap(places_);
    for (const Place& p : old)
        if (p.object != nullptr)
            places_[placeOf(p.object)] = p;
}

uint32_t FarPointerTable::handleOf(void* object)
{
    if (object == nullptr)
        return 0;
    if (places_.empty())
        grow();
    size_t at = placeOf(object);
    if (places_[at].object != nullptr)
        return places_[at].handle;
    uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else if (slots_.size() < kSlotMask) {
        // The limit keeps slot + 1 within 20 bits.
        slot = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    } else {
        return 0;
    }
    slots_[slot].object = object;
    // The first object gets handle 1. If slot 0 is forgotten and reused, its next handle is
    // 00100001h.
    const uint32_t handle = (slots_[slot].generation << kSlotBits) | (slot + 1);
    // With 64 places the 33rd object makes 66 > 64 and doubles the table. `at` is then out of date
    // and must be looked up again.
    if ((placesUsed_ + 1) * 2 > places_.size()) {
        grow();
        at = placeOf(object);
    }
    places_[at] = Place{object, handle};
    ++placesUsed_;
    return handle;
}

uint32_t FarPointerTable::handleOf(FarRoutine routine)
{
    if (routine == nullptr)
        return 0;
    // A linear search, so a routine keeps one handle; the first gets 80000001h.
    for (uint32_t i = 0; i < routines_.size(); ++i)
        if (routines_[i] == routine)
            return kRoutineBit | (i + 1);
    routines_.push_back(routine);
    return kRoutineBit | static_cast<uint32_t>(routines_.size());
}

void* FarPointerTable::object(uint32_t handle) const
{
    if ((handle & kRoutineBit) != 0 || (handle & kSlotMask) == 0)
        return nullptr;
    // The low bits hold slot + 1, so 0 there never names a slot and is refused above.
    const uint32_t slot = (handle & kSlotMask) - 1;
    if (slot >= slots_.size())
        return nullptr;
    const Slot& s = slots_[slot];
    // Bit 31 is clear here, so the shift leaves just the 11 generation bits.
    return (handle >> kSlotBits) == s.generation ? s.object : nullptr;
}

FarRoutine FarPointerTable::routine(uint32_t handle) const
{
    if ((handle & kRoutineBit) == 0)
        return nullptr;
    const uint32_t index = handle & ~kRoutineBit;
    return index >= 1 && index <= routines_.size() ? routines_[index - 1] : nullptr;
}

void FarPointerTable::forget(void* object)
{
    if (object == nullptr || places_.empty())
        return;
    size_t hole = placeOf(object);
    if (places_[hole].object == nullptr)
        return;
    // The slot must be read from the handle before the shifting below overwrites this place.
    const uint32_t slot = (places_[hole].handle & kSlotMask) - 1;
    slots_[slot].object = nullptr;
    slots_[slot].generation = (slots_[slot].generation + 1) & kGenerationMask;
    freeSlots_.push_back(slot);

    // Backward-shift deletion: pull later entries of the probe run into the hole.
    const size_t mask = places_.size() - 1;
    size_t next = (hole + 1) & mask;
    while (places_[next].object != nullptr) {
        const size_t home = hashOf(places_[next].object, mask);
        // An entry may move only if its home is not after the hole, or a search from its home
        // would miss it. With the hole at 5 and an entry at 7, home 5 moves (2 >= 2) and home 6
        // stays (1 < 2). Masking makes the distances right across the end of the table.
        if (((next - home) & mask) >= ((next - hole) & mask)) {
            places_[hole] = places_[next];
            hole = next;
        }
        next = (next + 1) & mask;
    }
    places_[hole] = Place{};
    --placesUsed_;
}

namespace {

// Constant-initialised, so handles can be had from any static initialiser.
constinit FarPointerTable table;

}  // namespace

FarPointerTable& farPointers()
{
    return table;
}

}  // namespace dos
