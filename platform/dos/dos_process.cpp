/*
 * Runs DOS programs as native routines inside a simulated DOS memory layout. run builds the
 * environment, the PSP and the load image in blocks of the chain, registers the program's routines
 * by real-mode address and calls its main. While main runs, its INT 21h calls arrive in int21,
 * which works on the same chain, vector table and current PSP. A program ends through terminate or
 * stayResident; both store the exit status, clear the current PSP and set the flag that run checks
 * afterwards. Routines of a resident program stay registered, so interrupts still reach them
 * through the vectors it set.
 */
#include "platform/dos/dos_process.h"

#include <algorithm>
#include <cctype>

#include "platform/dos/arena.h"
#include "platform/dos/le_bytes.h"

namespace dos {

namespace {

constexpr uint16_t kPspParagraphs = 0x10;
constexpr uint16_t kMinimumResident = 6;
// The owner of blocks that DOS itself asks for (the session's own calls).
constexpr uint16_t kDosOwner = 0x0008;
// The owner of a new program's blocks until its PSP segment is known.
constexpr uint16_t kLoadingOwner = 0xFFFF;
constexpr size_t kMaxTail = 126;
// PSP fields.
constexpr uint32_t kPspTopOfMemory = 0x02, kPspParent = 0x16, kPspEnvironment = 0x2C, kPspDosCall = 0x50,
                   kPspTail = 0x80;
constexpr uint32_t kPspSize = 0x100;

// The table starts at linear address 0 with four bytes a vector, so the entry of 21h lies at 84h.
uint8_t* vectorEntry(uint8_t number) { return arena().atLinear(number * 4u, 4); }

// Rounds up to whole paragraphs: 16 bytes take 1, 17 take 2.
uint16_t paragraphsFor(size_t bytes) { return static_cast<uint16_t>((bytes + 15) / 16); }

// The program's name without its extension, as DOS writes it into the block's header.
std::string baseName(std::string_view name)
{
    std::string base(name.substr(0, name.find('.')));
    for (char& c : base)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return base;
}

}  // namespace

// The target works on the same registers, so its changes are visible to the routine that jumped.
bool RealModeCall::jumpFar(uint32_t address)
{
    return kernel_.callAt(address, registers);
}

DosKernel::DosKernel()
{
    for (unsigned n = 0; n < 256; ++n)
        putLeDword(vectorEntry(static_cast<uint8_t>(n)), machineHandler(static_cast<uint8_t>(n)));
    // The count is capped because the chain keeps sizes in 16 bits. Two paragraphs are the least
    // that hold a block: one for its header and one for data. With less, chain_ stays null, run
    // refuses programs and int21 leaves its calls to others.
    const uint32_t paragraphs = std::min<uint32_t>(arena().largestFree() / 16, 0xFFFF);
    if (paragraphs >= 2)
        arenaBlock_ = arena().allocate(paragraphs * 16);
    if (arenaBlock_ != 0)
        chain_ = std::make_unique<MemoryChain>(arenaBlock_, static_cast<uint16_t>(paragraphs));
    int21_ = InterruptHook(0x21, [this](Registers& r) { return int21(r); });
}

DosKernel::~DosKernel()
{
    // The hooks on vectors go before the memory they lead to. MemoryChain holds only numbers, so
    // its own destruction after this body does not touch the released block.
    dispatchers_.clear();
    if (arenaBlock_ != 0)
        arena().release(arenaBlock_);
}

uint32_t DosKernel::vector(uint8_t number) const
{
    const uint8_t* p = vectorEntry(number);
    return makeRealMode(leWord(p + 2), leWord(p));
}

bool DosKernel::callAt(uint32_t address, Registers& registers)
{
    // The lookup compares segment and offset, not the linear address: a routine registered as
    // 1010:0000 is not found as 1000:0100. The segment of the address becomes the routine's code
    // segment.
    auto it = routines_.find(address);
    if (it == routines_.end())
        return false;
    RealModeCall call(*this, registers, static_cast<uint16_t>(address >> 16));
    return it->second.routine(call);
}

void DosKernel::setVector(uint8_t number, uint32_t address)
{
    uint8_t* p = vectorEntry(number);
    putLeWord(p, static_cast<uint16_t>(address));
    putLeWord(p + 2, static_cast<uint16_t>(address >> 16));
    // One dispatcher per vector is enough, since it reads the table at each interrupt and so
    // follows later changes. When the address has no routine, callAt returns false and the call
    // passes on.
    if (!dispatchers_.count(number))
        dispatchers_.emplace(number, InterruptHook(number, [this, number](Registers& r) {
                                 return callAt(vector(number), r);
                             }));
}

uint16_t DosKernel::loadEnvironment(const DosProgram& program, uint16_t& largest)
{
    // The variables, an empty string, a count of 1 and the program's full name.
    std::string env = "PATH=C:\\";
    env.push_back('\0');
    env.push_back('\0');
    env += "\x01";
    env.push_back('\0');
    env += "C:\\" + std::string(program.name);
    env.push_back('\0');
    // For HAILMARK.EXE the text is 28 bytes long and takes 2 paragraphs. The block gets a
    // provisional owner, as the PSP can only be allocated after it.
    const uint16_t segment = chain_->allocate(paragraphsFor(env.size()), kLoadingOwner, largest);
    if (segment != 0)
        std::copy(env.begin(), env.end(), arena().atRealMode(makeRealMode(segment, 0), static_cast<uint32_t>(env.size())));
    return segment;
}

bool DosKernel::run(const DosProgram& program, const std::string& tail, ExitStatus& status, std::string& error)
{
    if (!chain_) {
        error = "no conventional memory for DOS";
        return false;
    }
    if (currentPsp_ != 0) {
        error = "a program is running";
        return false;
    }
    // The tail shares the PSP's last 128 bytes with its count byte and the closing carriage
    // return: 1 + 126 + 1. A longer one would write past the PSP.
    if (tail.size() > kMaxTail) {
        error = "command line too long";
        return false;
    }
    uint16_t largest = 0;
    const uint16_t env = loadEnvironment(program, largest);
    const uint32_t needed = kPspParagraphs + paragraphsFor(program.image.size());
    // Like DOS, the program gets the largest free block; it gives back what it does not need.
    const uint16_t size = chain_->largestFree();
    const uint16_t psp = env == 0 || size < needed ? 0 : chain_->allocate(size, kLoadingOwner, largest);
    if (psp == 0) {
        // The environment does not belong to a program yet, so no later termination would free it.
        if (env != 0)
            chain_->release(env);
        error = "not enough memory";
        return false;
    }
    // Both blocks now belong to the PSP, the PSP's own block included, which lets terminate free
    // them by owner.
    chain_->setOwner(env, psp);
    chain_->setOwner(psp, psp);
    chain_->setName(psp, baseName(program.name));

    uint8_t* p = arena().atRealMode(makeRealMode(psp, 0), kPspSize);
    std::fill(p, p + kPspSize, 0);
    p[0] = 0xCD;   // INT 20h
    p[1] = 0x20;
    // The first segment behind the program's block.
    putLeWord(p + kPspTopOfMemory, static_cast<uint16_t>(psp + size));
    putLeWord(p + kPspParent, 0);
    putLeWord(p + kPspEnvironment, env);
    p[kPspDosCall] = 0xCD;   // INT 21h, RETF
    p[kPspDosCall + 1] = 0x21;
    p[kPspDosCall + 2] = 0xCB;
    p[kPspTail] = static_cast<uint8_t>(tail.size());
    std::copy(tail.begin(), tail.end(), p + kPspTail + 1);
    p[kPspTail + 1 + tail.size()] = 0x0D;

    const uint16_t code = static_cast<uint16_t>(psp + kPspParagraphs);
    if (!program.image.empty())
        std::copy(program.image.begin(), program.image.end(),
                  arena().atRealMode(makeRealMode(code, 0), static_cast<uint32_t>(program.image.size())));
    // The routines must be known before main runs, because main can set vectors to them and raise
    // those interrupts at once.
    for (const RoutineEntry& e : program.routines)
        routines_[makeRealMode(code, e.offset)] = Routine{e.routine, psp};

    currentPsp_ = psp;
    ended_ = false;
    program.main(ProgramStart{psp, code});
    // Falling off the end is the return to PSP:0000, whose INT 20h ends the program.
    if (!ended_)
        terminate(0);
    status = exit_;
    return true;
}

void DosKernel::terminate(uint8_t code)
{
    // Blocks and routines are found by the current PSP, so it is cleared only after both are gone.
    // Vectors are not restored: one that still points to an erased routine finds nothing in
    // callAt, and the call goes to the handlers below.
    chain_->releaseOwnedBy(currentPsp_);
    std::erase_if(routines_, [this](const auto& r) { return r.second.owner == currentPsp_; });
    exit_ = ExitStatus{code, ExitKind::normal, 0};
    currentPsp_ = 0;
    ended_ = true;
}

void DosKernel::stayResident(uint8_t code, uint16_t paragraphs)
{
    // Only the PSP's block changes size; the environment, other blocks of the program and its
    // routines stay. A request for 2 paragraphs keeps 6.
    uint16_t largest = 0;
    // A block that cannot grow to the size asked for is kept as it is.
    chain_->resize(currentPsp_, std::max(paragraphs, kMinimumResident), largest);
    // The size is read back from the chain, since the resize may have failed and left another size
    // than the one asked for.
    uint16_t kept = 0;
    for (const MemoryBlock& b : chain_->blocks())
        if (b.segment == currentPsp_)
            kept = b.paragraphs;
    exit_ = ExitStatus{code, ExitKind::resident, kept};
    currentPsp_ = 0;
    ended_ = true;
}

// True means the call was answered, and false leaves it to other handlers. Failures of the memory
// calls are still answers, reported through r.fail.
bool DosKernel::int21(Registers& r)
{
    if (!chain_)
        return false;
    uint16_t largest = 0;
    switch (r.ah()) {
    case 0x25:
        setVector(r.al(), makeRealMode(r.ds, r.dx));
        return true;
    case 0x35: {
        const uint32_t v = vector(r.al());
        r.es = static_cast<uint16_t>(v >> 16);
        r.bx = static_cast<uint16_t>(v);
        return true;
    }
    case 0x48: {
        const uint16_t segment = chain_->allocate(r.bx, currentPsp_ != 0 ? currentPsp_ : kDosOwner, largest);
        if (segment == 0) {
            r.fail(kErrorNoMemory);
            r.bx = largest;
            return true;
        }
        r.ax = segment;
        r.setCarry(false);
        return true;
    }
    case 0x49:
        if (const uint16_t e = chain_->release(r.es); e != 0)
            r.fail(e);
        else
            r.setCarry(false);
        return true;
    case 0x4A:
        if (const uint16_t e = chain_->resize(r.es, r.bx, largest); e != 0) {
            r.fail(e);
            // BX carries a size only when memory was short; for a bad block it keeps the caller's
            // value.
            if (e == kErrorNoMemory)
                r.bx = largest;
        } else {
            r.setCarry(false);
        }
        return true;
    case 0x31:
    case 0x4C:
        if (currentPsp_ == 0)
            return true;
        if (r.ah() == 0x31)
            stayResident(r.al(), r.dx);
        else
            terminate(r.al());
        return true;
    case 0x4D:
        // The kind goes to AH and the code to AL: a program that stayed resident with code 2 gives
        // 0302h.
        r.ax = static_cast<uint16_t>(static_cast<uint16_t>(exit_.kind) << 8 | exit_.code);
        return true;
    case 0x62:
        r.bx = currentPsp_;
        return true;
    default:
        return false;
    }
}

}  // namespace dos
