#include "platform/dos/far_pointers.h"

namespace dos {

namespace {

// Object handle: bits 0-19 the slot + 1, bits 20-30 the slot's generation, so a handle of a
// forgotten object stays unknown after its slot is reused. Routine handles have bit 31 set.
constexpr uint32_t kSlotBits = 20;
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;
constexpr uint32_t kGenerationMask = 0x7FFu;
constexpr uint32_t kRoutineBit = 0x80000000u;

}  // namespace

uint32_t FarPointerTable::handleOf(void* object)
{
    if (object == nullptr)
        return 0;
    auto [it, added] = objectHandles_.try_emplace(object, 0);
    if (!added)
        return it->second;
    uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else if (slots_.size() < kSlotMask) {
        slot = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    } else {
        objectHandles_.erase(it);
        return 0;
    }
    slots_[slot].object = object;
    it->second = (slots_[slot].generation << kSlotBits) | (slot + 1);
    return it->second;
}

uint32_t FarPointerTable::handleOf(FarRoutine routine)
{
    if (routine == nullptr)
        return 0;
    for (uint32_t i = 0; i < routines_.size(); ++i)
        if (routines_[i] == routine)
            return kRoutineBit | (i + 1);
    routines_.push_back(routine);
    return kRoutineBit | static_cast<uint32_t>(routines_.size());
}

void* FarPointerTable::object(uint32_t handle) const
{
    if ((handle & kRoutineBit) != 0)
        return nullptr;
    const uint32_t slot = (handle & kSlotMask) - 1;
    if ((handle & kSlotMask) == 0 || slot >= slots_.size())
        return nullptr;
    const Slot& s = slots_[slot];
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
    const auto it = objectHandles_.find(object);
    if (it == objectHandles_.end())
        return;
    const uint32_t slot = (it->second & kSlotMask) - 1;
    objectHandles_.erase(it);
    slots_[slot].object = nullptr;
    slots_[slot].generation = (slots_[slot].generation + 1) & kGenerationMask;
    freeSlots_.push_back(slot);
}

FarPointerTable& farPointers()
{
    static FarPointerTable table;
    return table;
}

}  // namespace dos
