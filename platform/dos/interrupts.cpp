/*
 * Keeps one process-wide list of hooked handlers and offers each interrupt to them from the
 * highest id down until one returns true. InterruptHook ties an entry's life to an object, and
 * simulateRealModeInterrupt carries registers between a call structure in memory and that same
 * walk.
 */
#include "platform/dos/interrupts.h"

#include "platform/dos/dos_services.h"
#include "platform/dos/dpmi_host.h"
#include "platform/dos/le_bytes.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace dos {

namespace {

std::unique_ptr<InterruptVectors> freshVectors()
{
    auto vectors = std::make_unique<InterruptVectors>();
    installDosServices(*vectors);
    installDpmiHost(*vectors);
    return vectors;
}

// Never destroyed: resident drivers made before the vectors unhook themselves from their
// own destructors at exit, after every later-made static is gone.
std::unique_ptr<InterruptVectors>& vectorsSlot()
{
    static auto* vectors = new std::unique_ptr<InterruptVectors>(freshVectors());
    return *vectors;
}

uint16_t word(const uint8_t* p, uint32_t offset) { return leWord(p + offset); }

void putWord(uint8_t* p, uint32_t offset, uint16_t value) { putLeWord(p + offset, value); }

}  // namespace

InterruptVectors::HookId InterruptVectors::hook(uint8_t vector, InterruptHandler handler)
{
    // Ids rise from 1, so a higher id is a newer hook and 0 is free to mean that an InterruptHook
    // holds nothing.
    HookId id = nextId_++;
    hooks_.push_back(Hook{id, vector, std::move(handler)});
    return id;
}

void InterruptVectors::unhook(HookId id)
{
    std::erase_if(hooks_, [id](const Hook& h) { return h.id == id; });
}

bool InterruptVectors::issue(uint8_t vector, Registers& registers)
{
    // Walk by id, newest first, so a handler that hooks or unhooks while it runs is safe.
    HookId below = nextId_;
    for (;;) {
        const Hook* next = nullptr;
        for (const Hook& h : hooks_)
            if (h.vector == vector && h.id < below && (next == nullptr || h.id > next->id))
                next = &h;
        if (next == nullptr)
            return false;
        // With ids 1, 2 and 3 on one vector the walk asks 3, 2, 1; a hook added meanwhile gets 4
        // and is not asked in this call.
        below = next->id;
        // The handler is copied because hooks_ may move or lose the entry while it runs, which
        // would leave `next` dangling.
        InterruptHandler handler = next->handler;
        if (handler(registers))
            return true;
    }
}

InterruptVectors& interrupts() { return *vectorsSlot(); }

// The old set is destroyed here, so a reference taken from interrupts() earlier must not be used
// afterwards.
void resetInterrupts() { vectorsSlot() = freshVectors(); }

InterruptHook::InterruptHook(uint8_t vector, InterruptHandler handler)
    : id_(interrupts().hook(vector, std::move(handler)))
{
}

InterruptHook::~InterruptHook()
{
    if (id_ != 0)
        interrupts().unhook(id_);
}

// The source is left with id 0, so its destructor does not remove the hook that now belongs here.
InterruptHook::InterruptHook(InterruptHook&& other) noexcept : id_(std::exchange(other.id_, 0)) {}

InterruptHook& InterruptHook::operator=(InterruptHook&& other) noexcept
{
    if (this != &other) {
        if (id_ != 0)
            interrupts().unhook(id_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

bool simulateRealModeInterrupt(uint8_t vector, uint8_t* s)
{
    using namespace realmode;
    // Each general register takes four bytes, but only its low word is loaded and stored, so the
    // high halves stay as the caller left them.
    Registers r;
    r.ax = word(s, kEax);
    r.bx = word(s, kEbx);
    r.cx = word(s, kEcx);
    r.dx = word(s, kEdx);
    r.si = word(s, kEsi);
    r.di = word(s, kEdi);
    r.bp = word(s, kEbp);
    r.es = word(s, kEs);
    r.ds = word(s, kDs);
    r.flags = word(s, kFlags);
    bool answered = interrupts().issue(vector, r);
    putWord(s, kEax, r.ax);
    putWord(s, kEbx, r.bx);
    putWord(s, kEcx, r.cx);
    putWord(s, kEdx, r.dx);
    putWord(s, kEsi, r.si);
    putWord(s, kEdi, r.di);
    putWord(s, kEbp, r.bp);
    putWord(s, kEs, r.es);
    putWord(s, kDs, r.ds);
    putWord(s, kFlags, r.flags);
    return answered;
}

}  // namespace dos
