#pragma once
// Windows KERNEL's conventional-memory and selector calls, as Win16 had them, over the
// simulated PC's arena. A selector is a view of the arena: a linear base and a limit
// (the highest offset it reaches). A far pointer is selector:offset in one 32-bit value.
#include <cstdint>

// A block of at least `bytes` bytes below 1 MB: its real-mode segment in the high word and a
// selector for it in the low word; 0 when there is no room.
uint32_t GlobalDosAlloc(uint32_t bytes);
// 0 when the block was freed, else the selector.
uint16_t GlobalDosFree(uint16_t selector);

// A new selector with the base and limit of `selector` (0: base 0, limit 0); 0 when none is left.
uint16_t AllocSelector(uint16_t selector);
// The selector, or 0 when it is not allocated.
uint16_t SetSelectorBase(uint16_t selector, uint32_t base);
// Always 0.
uint16_t SetSelectorLimit(uint16_t selector, uint32_t limit);
// 0 when the selector was freed, else the selector.
uint16_t FreeSelector(uint16_t selector);

namespace dos {

constexpr uint32_t makeFarPointer(uint16_t selector, uint16_t offset)
{
    return (static_cast<uint32_t>(selector) << 16) | offset;
}

// Host pointer to `length` bytes at selector:offset, or null when the selector is not
// allocated or the bytes pass its limit or the arena.
uint8_t* hostPointer(uint16_t selector, uint32_t offset, uint32_t length);
inline uint8_t* hostPointer(uint32_t farPointer, uint32_t length)
{
    return hostPointer(static_cast<uint16_t>(farPointer >> 16), farPointer & 0xFFFFu, length);
}

// Selectors in use (tests look for leaks with it).
unsigned selectorsInUse();

}  // namespace dos
