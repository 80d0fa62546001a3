#pragma once
// The simulated PC's conventional memory: 1 MiB addressed by real-mode segment:offset,
// handed out in 16-byte paragraphs. Real-mode addresses are 32-bit values with the
// segment in the high word and the offset in the low word.
#include <cstdint>

namespace dos {

constexpr uint32_t kArenaSize = 0x100000;

constexpr uint32_t makeRealMode(uint16_t segment, uint16_t offset)
{
    return (static_cast<uint32_t>(segment) << 16) | offset;
}
constexpr uint32_t linearFromRealMode(uint32_t realMode)
{
    return (realMode >> 16) * 16u + (realMode & 0xFFFFu);
}

class Arena {
public:
    Arena();
    ~Arena();
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    // Host pointer to `length` bytes at a linear address, or null when they leave the arena.
    uint8_t* atLinear(uint32_t linear, uint32_t length)
    {
        return linear <= kArenaSize && length <= kArenaSize - linear ? memory_ + linear : nullptr;
    }
    uint8_t* atRealMode(uint32_t realMode, uint32_t length) { return atLinear(linearFromRealMode(realMode), length); }
    // Linear address of a host pointer into the arena; kArenaSize when it is not in it.
    uint32_t linearOf(const void* p) const;

    // Paragraph allocator: the segment of a new block of at least `bytes` bytes, 0 when none is free
    // (or `bytes` is 0). Blocks lie between segments 0100h and A000h, first fit.
    uint16_t allocate(uint32_t bytes);
    bool release(uint16_t segment);
    uint32_t largestFree() const;

    // Test hook: the next `count` allocations fail.
    void failNextAllocations(unsigned count);

    // Tells the arenas of a process apart, where a new one may lie at an old one's address.
    uint64_t serial() const { return serial_; }

private:
    struct Impl;
    Impl* impl_;
    uint8_t* memory_;   // the 1 MiB, owned by impl_
    uint64_t serial_;
};

namespace detail {
extern Arena* machineArena;
Arena& createArena();
}  // namespace detail

// The machine's arena, made on first use.
inline Arena& arena()
{
    return detail::machineArena != nullptr ? *detail::machineArena : detail::createArena();
}
// Replaces the machine's arena by a fresh one (tests).
void resetArena();

}  // namespace dos
