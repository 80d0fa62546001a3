#pragma once
// The simulated PC's DOS for the DOS programs: it takes the free conventional memory as a
// chain of memory blocks, keeps the interrupt vector table at 0000:0000, starts programs
// with a program segment prefix (PSP) and an environment, and answers the INT 21h calls
// of processes, memory and vectors (25h, 31h, 35h, 48h, 49h, 4Ah, 4Ch, 4Dh, 62h).
//
// Programs are our own code: a program brings the bytes of its load image, which DOS
// puts in its code segment behind the PSP, and the routines that interrupts can reach
// at offsets of that segment. Setting a vector (25h) to such a routine makes the routine
// the vector's handler; a routine passes a call on by jumping to the address it saved
// (35h). The machine's own handlers (the DPMI host, drivers) sit below: an address of
// the machine's, or one where no routine lives, passes the call on to them.
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/dos/arena.h"
#include "platform/dos/dos_memory.h"
#include "platform/dos/interrupts.h"

namespace dos {

class DosKernel;

// The processor as an interrupt enters a routine of a resident program.
class RealModeCall {
public:
    RealModeCall(DosKernel& kernel, Registers& registers, uint16_t codeSegment)
        : registers(registers), codeSegment(codeSegment), kernel_(kernel)
    {
    }
    // JMP FAR to a handler (offset in the low word, segment in the high word, as a vector
    // is stored): whether it answered.
    bool jumpFar(uint32_t address);

    Registers& registers;
    const uint16_t codeSegment;

private:
    DosKernel& kernel_;
};

// A routine that an interrupt can reach: true when it answered the call (IRET), false
// when it leaves the registers alone for the handlers below.
using ResidentRoutine = bool (*)(RealModeCall& call);

struct RoutineEntry {
    uint16_t offset;
    ResidentRoutine routine;
};

// What the program sees when it starts: DS and ES hold the PSP, CS its code segment.
struct ProgramStart {
    uint16_t psp;
    uint16_t codeSegment;
};

struct DosProgram {
    std::string_view name;                 // "HAILMARK.EXE"
    std::span<const uint8_t> image;         // loaded at offset 0 of the code segment (PSP + 10h)
    std::span<const RoutineEntry> routines;
    void (*main)(const ProgramStart& start);
};

enum class ExitKind : uint8_t { normal = 0, resident = 3 };

// How the last program ended, as function 4Dh tells it.
struct ExitStatus {
    uint8_t code = 0;
    ExitKind kind = ExitKind::normal;
    uint16_t keptParagraphs = 0;   // of its PSP's block, when it stayed resident
};

// The address of the machine's own handler of a vector, in the table of a freshly started DOS.
constexpr uint32_t machineHandler(uint8_t vector) { return makeRealMode(0xF000, static_cast<uint16_t>(vector * 4u)); }

class DosKernel {
public:
    // Starts DOS on the PC's arena and interrupt vectors; it ends with the object.
    DosKernel();
    ~DosKernel();
    DosKernel(const DosKernel&) = delete;
    DosKernel& operator=(const DosKernel&) = delete;

    // Whether DOS got conventional memory to run programs in.
    bool started() const { return chain_ != nullptr; }

    // Loads and runs a program as the command interpreter does, with `tail` as its command
    // line (up to 126 characters). False, with the reason, when it could not be started.
    bool run(const DosProgram& program, const std::string& tail, ExitStatus& status, std::string& error);

    MemoryChain& memory() { return *chain_; }
    // The vector table entry (offset low, segment high).
    uint32_t vector(uint8_t number) const;
    // Runs the routine at a real-mode address; false when none lives there.
    bool callAt(uint32_t address, Registers& registers);

private:
    struct Routine {
        ResidentRoutine routine;
        uint16_t owner;
    };

    bool int21(Registers& r);
    void setVector(uint8_t number, uint32_t address);
    void terminate(uint8_t code);
    void stayResident(uint8_t code, uint16_t paragraphs);
    uint16_t loadEnvironment(const DosProgram& program, uint16_t& largest);

    uint16_t arenaBlock_ = 0;
    std::unique_ptr<MemoryChain> chain_;
    std::map<uint32_t, Routine> routines_;
    std::map<uint8_t, InterruptHook> dispatchers_;   // vectors that programs have set
    InterruptHook int21_;
    uint16_t currentPsp_ = 0;
    bool ended_ = false;
    ExitStatus exit_;
};

}  // namespace dos
