#include "platform/dos/arena.h"

#include <cstring>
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

}  // namespace

// Blocks tile [kFirstFree, kEndFree) without gaps, each known by its first paragraph.
// Free blocks are also chained in a list, so an allocation only looks at free ones.
struct Arena::Impl {
    struct Block {
        uint32_t size = 0;          // paragraphs
        uint32_t previous = kNone;  // the block just below, for merging
        uint32_t nextFree = kNone;
        uint32_t previousFree = kNone;
        bool free = false;
    };

    std::unique_ptr<uint8_t[]> memory{new uint8_t[kArenaSize]()};
    std::vector<Block> blocks = std::vector<Block>(kParagraphs);
    uint32_t firstFree = kNone;
    unsigned failures = 0;

    Impl()
    {
        blocks[kFirstFree].size = kEndFree - kFirstFree;
        link(kFirstFree);
    }

    void link(uint32_t start)
    {
        Block& b = blocks[start];
        b.free = true;
        b.previousFree = kNone;
        b.nextFree = firstFree;
        if (firstFree != kNone)
            blocks[firstFree].previousFree = start;
        firstFree = start;
    }

    void unlink(uint32_t start)
    {
        Block& b = blocks[start];
        b.free = false;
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
};

Arena::Arena() : impl_(new Impl) {}

Arena::~Arena() { delete impl_; }

uint8_t* Arena::atLinear(uint32_t linear, uint32_t length)
{
    if (linear > kArenaSize || length > kArenaSize - linear)
        return nullptr;
    return impl_->memory.get() + linear;
}

uint32_t Arena::linearOf(const void* p) const
{
    const auto* byte = static_cast<const uint8_t*>(p);
    const uint8_t* base = impl_->memory.get();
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
    for (uint32_t start = m.firstFree; start != kNone; start = m.blocks[start].nextFree) {
        Impl::Block& b = m.blocks[start];
        if (b.size < size)
            continue;
        m.unlink(start);
        if (b.size > size) {
            const uint32_t rest = start + size;
            m.blocks[rest].size = b.size - size;
            m.blocks[rest].previous = start;
            const uint32_t after = rest + m.blocks[rest].size;
            if (after < kEndFree)
                m.blocks[after].previous = rest;
            b.size = size;
            m.link(rest);
        }
        return static_cast<uint16_t>(start);
    }
    return 0;
}

bool Arena::release(uint16_t segment)
{
    Impl& m = *impl_;
    uint32_t start = segment;
    if (start < kFirstFree || start >= kEndFree || m.blocks[start].size == 0 || m.blocks[start].free)
        return false;
    const uint32_t after = m.next(start);
    if (after < kEndFree && m.blocks[after].free) {
        m.unlink(after);
        m.merge(start, after);
    }
    const uint32_t below = m.blocks[start].previous;
    if (below != kNone && m.blocks[below].free) {
        m.merge(below, start);
        return true;
    }
    m.link(start);
    return true;
}

uint32_t Arena::largestFree() const
{
    uint32_t largest = 0;
    for (uint32_t start = impl_->firstFree; start != kNone; start = impl_->blocks[start].nextFree)
        largest = impl_->blocks[start].size > largest ? impl_->blocks[start].size : largest;
    return largest * 16;
}

void Arena::failNextAllocations(unsigned count) { impl_->failures = count; }

namespace {

std::unique_ptr<Arena>& machineArena()
{
    static std::unique_ptr<Arena> arena = std::make_unique<Arena>();
    return arena;
}

}  // namespace

Arena& arena() { return *machineArena(); }

void resetArena() { machineArena() = std::make_unique<Arena>(); }

}  // namespace dos
