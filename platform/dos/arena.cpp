#include "platform/dos/arena.h"

#include <array>
#include <memory>
#include <vector>

namespace dos {

namespace {

constexpr uint32_t kParagraphs = kArenaSize / 16;
// Below 0100h lie the interrupt vectors, the BIOS data and DOS itself; from A000h
// the video memory and the ROMs. Programs get the paragraphs in between.
constexpr uint32_t kFirstFree = 0x0100;
constexpr uint32_t kEndFree = 0xA000;
constexpr uint32_t kNone = 0xFFFFFFFFu;
// Freed blocks up to this many paragraphs wait, unmerged, in a list per size for the next
// allocation of that size (request blocks and their buffers come and go many times a second).
constexpr uint32_t kQuickSizes = 64;

}  // namespace

// Blocks tile [kFirstFree, kEndFree) without gaps, each known by its first paragraph.
// Free blocks are also chained in a list, so an allocation only looks at free ones.
struct Arena::Impl {
    enum class State : uint8_t { Used, Free, Waiting };
    struct Block {
        uint32_t size = 0;          // paragraphs
        uint32_t previous = kNone;  // the block just below, for merging
        uint32_t nextFree = kNone;  // also chains the waiting blocks of one size
        uint32_t previousFree = kNone;
        State state = State::Used;
    };

    std::unique_ptr<uint8_t[]> memory{new uint8_t[kArenaSize]()};
    std::vector<Block> blocks = std::vector<Block>(kParagraphs);
    uint32_t firstFree = kNone;
    std::array<uint32_t, kQuickSizes + 1> waiting;
    unsigned waitingCount = 0;
    unsigned failures = 0;

    Impl()
    {
        waiting.fill(kNone);
        blocks[kFirstFree].size = kEndFree - kFirstFree;
        link(kFirstFree);
    }

    void link(uint32_t start)
    {
        Block& b = blocks[start];
        b.state = State::Free;
        b.previousFree = kNone;
        b.nextFree = firstFree;
        if (firstFree != kNone)
            blocks[firstFree].previousFree = start;
        firstFree = start;
    }

    void unlink(uint32_t start)
    {
        Block& b = blocks[start];
        b.state = State::Used;
        if (b.previousFree != kNone)
            blocks[b.previousFree].nextFree = b.nextFree;
        else
            firstFree = b.nextFree;
        if (b.nextFree != kNone)
            blocks[b.nextFree].previousFree = b.previousFree;
    }

    uint32_t next(uint32_t start) const { return start + blocks[start].size; }

    // Joins the block at `upper` to the free block just below it.
    void merge(uint32_t lower, uint32_t upper)
    {
        blocks[lower].size += blocks[upper].size;
        const uint32_t after = next(lower);
        if (after < kEndFree)
            blocks[after].previous = lower;
        blocks[upper] = Block{};
    }

    uint32_t firstFit(uint32_t size)
    {
        for (uint32_t start = firstFree; start != kNone; start = blocks[start].nextFree) {
            Block& b = blocks[start];
            if (b.size < size)
                continue;
            unlink(start);
            if (b.size > size) {
                const uint32_t rest = start + size;
                blocks[rest].size = b.size - size;
                blocks[rest].previous = start;
                const uint32_t after = rest + blocks[rest].size;
                if (after < kEndFree)
                    blocks[after].previous = rest;
                b.size = size;
                link(rest);
            }
            return start;
        }
        return kNone;
    }

    void free(uint32_t start)
    {
        const uint32_t after = next(start);
        if (after < kEndFree && blocks[after].state == State::Free) {
            unlink(after);
            merge(start, after);
        }
        const uint32_t below = blocks[start].previous;
        if (below != kNone && blocks[below].state == State::Free) {
            merge(below, start);
            return;
        }
        link(start);
    }

    // Gives every waiting block back to the free list, merged with its neighbours.
    void settle()
    {
        for (uint32_t& head : waiting) {
            while (head != kNone) {
                const uint32_t start = head;
                head = blocks[start].nextFree;
                free(start);
            }
        }
        waitingCount = 0;
    }
};

Arena::Arena() : impl_(new Impl), memory_(impl_->memory.get())
{
    static uint64_t made = 0;
    serial_ = ++made;
}

Arena::~Arena() { delete impl_; }

uint32_t Arena::linearOf(const void* p) const
{
    const auto* byte = static_cast<const uint8_t*>(p);
    const uint8_t* base = memory_;
    if (byte < base || byte >= base + kArenaSize)
        return kArenaSize;
    return static_cast<uint32_t>(byte - base);
}

uint16_t Arena::allocate(uint32_t bytes)
{
    Impl& m = *impl_;
    if (m.failures > 0) {
        --m.failures;
        return 0;
    }
    if (bytes == 0 || bytes > (kEndFree - kFirstFree) * 16)
        return 0;
    const uint32_t size = (bytes + 15) / 16;
    if (size <= kQuickSizes && m.waiting[size] != kNone) {
        const uint32_t start = m.waiting[size];
        m.waiting[size] = m.blocks[start].nextFree;
        m.blocks[start].state = Impl::State::Used;
        --m.waitingCount;
        return static_cast<uint16_t>(start);
    }
    uint32_t start = m.firstFit(size);
    if (start == kNone && m.waitingCount > 0) {
        m.settle();
        start = m.firstFit(size);
    }
    return start == kNone ? 0 : static_cast<uint16_t>(start);
}

bool Arena::release(uint16_t segment)
{
    Impl& m = *impl_;
    const uint32_t start = segment;
    if (start < kFirstFree || start >= kEndFree || m.blocks[start].size == 0 ||
        m.blocks[start].state != Impl::State::Used)
        return false;
    const uint32_t size = m.blocks[start].size;
    if (size <= kQuickSizes) {
        m.blocks[start].state = Impl::State::Waiting;
        m.blocks[start].nextFree = m.waiting[size];
        m.waiting[size] = start;
        ++m.waitingCount;
        return true;
    }
    m.free(start);
    return true;
}

uint32_t Arena::largestFree() const
{
    impl_->settle();
    uint32_t largest = 0;
    for (uint32_t start = impl_->firstFree; start != kNone; start = impl_->blocks[start].nextFree)
        largest = impl_->blocks[start].size > largest ? impl_->blocks[start].size : largest;
    return largest * 16;
}

void Arena::failNextAllocations(unsigned count) { impl_->failures = count; }

namespace {

// Owns the arena that detail::machineArena points at; constant-initialised, so the arena
// can be reached from any static initialiser.
constinit std::unique_ptr<Arena> ownedArena;

}  // namespace

namespace detail {

constinit Arena* machineArena = nullptr;

Arena& createArena()
{
    ownedArena = std::make_unique<Arena>();
    machineArena = ownedArena.get();
    return *machineArena;
}

}  // namespace detail

void resetArena() { detail::createArena(); }

}  // namespace dos
