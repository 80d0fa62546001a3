#pragma once
// The simulated PC's interrupt vectors. A resident program or driver hooks a vector with
// a handler; the newest hook is asked first and passes a call it does not answer on to
// the one hooked before it, as a chained INT handler does.
#include <cstdint>
#include <functional>
#include <vector>

namespace dos {

constexpr uint16_t kCarryFlag = 0x0001;

// The registers an INT call reads and writes.
struct Registers {
    uint16_t ax = 0;
    uint16_t bx = 0;
    uint16_t cx = 0;
    uint16_t dx = 0;
    uint16_t si = 0;
    uint16_t di = 0;
    uint16_t bp = 0;
    uint16_t ds = 0;
    uint16_t es = 0;
    uint16_t flags = 0;

    uint8_t al() const { return static_cast<uint8_t>(ax); }
    uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
    uint8_t bl() const { return static_cast<uint8_t>(bx); }
    uint8_t bh() const { return static_cast<uint8_t>(bx >> 8); }
    void setAl(uint8_t v) { ax = static_cast<uint16_t>((ax & 0xFF00u) | v); }
    void setAh(uint8_t v) { ax = static_cast<uint16_t>((ax & 0x00FFu) | v << 8); }
    bool carry() const { return (flags & kCarryFlag) != 0; }
    void setCarry(bool on) { flags = static_cast<uint16_t>(on ? flags | kCarryFlag : flags & ~kCarryFlag); }
    // A DOS-style failure: carry set and the error code in AX.
    void fail(uint16_t error) { ax = error; setCarry(true); }
};

// Answers the call (true) or leaves the registers alone and lets it pass on (false).
using InterruptHandler = std::function<bool(Registers&)>;

class InterruptVectors {
public:
    using HookId = uint32_t;

    HookId hook(uint8_t vector, InterruptHandler handler);
    void unhook(HookId id);

    // INT vector: false when no handler answered (the registers are then unchanged).
    bool issue(uint8_t vector, Registers& registers);

private:
    struct Hook {
        HookId id;
        uint8_t vector;
        InterruptHandler handler;
    };
    std::vector<Hook> hooks_;   // oldest first
    HookId nextId_ = 1;
};

// The PC's vectors; a fresh set has only the DPMI host hooked (dpmi_host.h).
InterruptVectors& interrupts();
// Replaces the vectors by a fresh set (tests).
void resetInterrupts();

// A hook that lasts as long as the object: drivers and resident programs keep one.
class InterruptHook {
public:
    InterruptHook() = default;
    InterruptHook(uint8_t vector, InterruptHandler handler);
    ~InterruptHook();
    InterruptHook(InterruptHook&& other) noexcept;
    InterruptHook& operator=(InterruptHook&& other) noexcept;
    InterruptHook(const InterruptHook&) = delete;
    InterruptHook& operator=(const InterruptHook&) = delete;

    bool active() const { return id_ != 0; }

private:
    InterruptVectors::HookId id_ = 0;
};

// The 50-byte real-mode call structure of DPMI function 0300h.
namespace realmode {
constexpr uint32_t kEdi = 0, kEsi = 4, kEbp = 8, kEbx = 16, kEdx = 20, kEcx = 24, kEax = 28;
constexpr uint32_t kFlags = 32, kEs = 34, kDs = 36, kSp = 46, kSs = 48;
constexpr uint32_t kStructureSize = 50;
}  // namespace realmode

// "Simulate real-mode interrupt": loads the low words of the structure's registers, issues
// the interrupt and stores the registers and flags back. False when nobody answered.
bool simulateRealModeInterrupt(uint8_t vector, uint8_t* callStructure);

}  // namespace dos
