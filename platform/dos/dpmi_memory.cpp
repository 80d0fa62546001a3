/*
 * Hands out selectors that describe ranges of the simulated PC's memory and turns selector:offset
 * into host pointers. One static descriptor table is shared by all the calls here, and the arena
 * supplies the memory itself. A selector made together with a DOS block remembers the block's
 * segment, and that decides which of the two free calls accepts it. Bounds are checked when a
 * pointer is asked for, not when a base or limit is set.
 */
#include "platform/dos/dpmi_memory.h"

#include "platform/dos/arena.h"

#include <array>

namespace dos {

namespace {

// Local descriptor table selectors: index << 3, table bit and privilege level 3.
constexpr unsigned kDescriptors = 8192;
// All three low bits are set in every selector given out: index 1 becomes 000Fh and index 8191
// becomes FFFFh.
constexpr uint16_t kSelectorBits = 7;

class SelectorTable {
public:
    struct Descriptor {
        uint32_t base = 0;
        uint32_t limit = 0;
        uint16_t dosSegment = 0;   // the arena block a GlobalDosAlloc selector stands for
        uint16_t nextFree = 0;     // index of the next free descriptor, while this one is free
        bool used = false;
    };

    // Null for a selector with other low bits or for a free descriptor. The index needs no range
    // check, since 16 bits shifted by 3 cannot pass 8191.
    Descriptor* find(uint16_t selector)
    {
        if ((selector & kSelectorBits) != kSelectorBits)
            return nullptr;
        Descriptor& d = descriptors_[selector >> 3];
        return d.used ? &d : nullptr;
    }

    // Takes the most recently freed descriptor first, then one never used; 0 when both run out.
    uint16_t allocate(uint32_t base, uint32_t limit, uint16_t dosSegment = 0)
    {
        uint16_t index = firstFree_;
        // Index 0 can serve as the end of the free list because descriptor 0 is never handed out.
        if (index != 0)
            firstFree_ = descriptors_[index].nextFree;
        else if (neverUsed_ < kDescriptors)
            index = static_cast<uint16_t>(neverUsed_++);
        else
            return 0;
        descriptors_[index] = Descriptor{base, limit, dosSegment, 0, true};
        ++inUse_;
        return static_cast<uint16_t>((index << 3) | kSelectorBits);
    }

    // The caller must have checked the selector with find(): releasing a free one would link it
    // into the list twice.
    void release(uint16_t selector)
    {
        const uint16_t index = static_cast<uint16_t>(selector >> 3);
        descriptors_[index] = Descriptor{};
        descriptors_[index].nextFree = firstFree_;
        firstFree_ = index;
        --inUse_;
    }

    unsigned inUse() const { return inUse_; }

private:
    std::array<Descriptor, kDescriptors> descriptors_{};
    uint16_t firstFree_ = 0;
    unsigned neverUsed_ = 1;   // descriptor 0 is never handed out, so no selector is 0
    unsigned inUse_ = 0;
};

// Constant-initialised, so selectors can be had from any static initialiser.
constinit SelectorTable table;

SelectorTable& selectors()
{
    return table;
}

}  // namespace

uint8_t* hostPointer(uint16_t selector, uint32_t offset, uint32_t length)
{
    const SelectorTable::Descriptor* d = selectors().find(selector);
    // Written without offset + length, which could wrap. With limit FFh and offset F0h, 10h bytes
    // pass (15 > 15 is false) and 11h do not. The first test keeps limit - offset from going below
    // zero.
    if (d == nullptr || offset > d->limit || (length > 0 && length - 1 > d->limit - offset))
        return nullptr;
    return arena().atLinear(d->base + offset, length);
}

unsigned selectorsInUse() { return selectors().inUse(); }

}  // namespace dos

uint32_t GlobalDosAlloc(uint32_t bytes)
{
    const uint16_t segment = dos::arena().allocate(bytes);
    if (segment == 0)
        return 0;
    // A segment counts 16-byte paragraphs, so segment 2000h has linear base 20000h; the limit is
    // the last valid offset, hence one less than the size.
    const uint16_t selector = dos::selectors().allocate(segment * 16u, bytes - 1, segment);
    if (selector == 0) {
        // Without a selector the caller could not free the block, so it goes back at once.
        dos::arena().release(segment);
        return 0;
    }
    return (static_cast<uint32_t>(segment) << 16) | selector;
}

uint16_t GlobalDosFree(uint16_t selector)
{
    const dos::SelectorTable::Descriptor* d = dos::selectors().find(selector);
    if (d == nullptr || d->dosSegment == 0)
        return selector;
    // The block goes first, because releasing the selector clears the descriptor `d` points to.
    dos::arena().release(d->dosSegment);
    dos::selectors().release(selector);
    return 0;
}

uint16_t AllocSelector(uint16_t selector)
{
    const dos::SelectorTable::Descriptor* d = dos::selectors().find(selector);
    if (selector != 0 && d == nullptr)
        return 0;
    // The copy gets no DOS segment: it views the same memory without owning the block, so
    // FreeSelector() takes it and GlobalDosFree() refuses it.
    return d != nullptr ? dos::selectors().allocate(d->base, d->limit) : dos::selectors().allocate(0, 0);
}

uint16_t SetSelectorBase(uint16_t selector, uint32_t base)
{
    dos::SelectorTable::Descriptor* d = dos::selectors().find(selector);
    if (d == nullptr)
        return 0;
    // The remembered DOS segment stays, so GlobalDosFree() still frees the original block after
    // the base has moved.
    d->base = base;
    return selector;
}

uint16_t SetSelectorLimit(uint16_t selector, uint32_t limit)
{
    if (dos::SelectorTable::Descriptor* d = dos::selectors().find(selector))
        d->limit = limit;
    return 0;
}

uint16_t FreeSelector(uint16_t selector)
{
    const dos::SelectorTable::Descriptor* d = dos::selectors().find(selector);
    // A selector that owns a DOS block is refused here, as freeing it alone would leave the block
    // allocated.
    if (d == nullptr || d->dosSegment != 0)
        return selector;
    dos::selectors().release(selector);
    return 0;
}
