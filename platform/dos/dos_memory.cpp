/*
 * Keeps a DOS memory chain inside the emulated real-mode memory itself: each block is a 16-byte
 * header paragraph followed by its data, and the next header lies right behind that data. Callers
 * pass and receive data segments, one above the header. Owner 0 marks a free block. Allocation
 * takes the first fit and splits it, while release and resize join free neighbours again, and
 * every walk starts at first_ and ends where lastBlock says so.
 */
#include "platform/dos/dos_memory.h"

#include <algorithm>

#include "platform/dos/arena.h"
#include "platform/dos/le_bytes.h"

namespace dos {

namespace {

constexpr uint32_t kType = 0, kOwner = 1, kSize = 3, kName = 8;
constexpr uint32_t kNameLength = 8;
constexpr uint8_t kMiddle = 'M', kLast = 'Z';

uint8_t* header(uint16_t segment) { return arena().atRealMode(makeRealMode(segment, 0), 16); }

uint16_t sizeOf(uint16_t h) { return leWord(header(h) + kSize); }
uint16_t ownerOf(uint16_t h) { return leWord(header(h) + kOwner); }
uint16_t nextOf(uint16_t h) { return static_cast<uint16_t>(h + 1 + sizeOf(h)); }

void writeHeader(uint16_t h, uint8_t type, uint16_t owner, uint16_t paragraphs)
{
    uint8_t* p = header(h);
    std::fill(p, p + 16, 0);
    p[kType] = type;
    putLeWord(p + kOwner, owner);
    putLeWord(p + kSize, paragraphs);
}

}  // namespace

// The count includes the header, so it must be at least 1: 100 paragraphs give one free block of
// 99.
MemoryChain::MemoryChain(uint16_t first, uint16_t paragraphs) : first_(first), end_(uint32_t{first} + paragraphs)
{
    writeHeader(first, kLast, 0, static_cast<uint16_t>(paragraphs - 1));
}

// A block also counts as last when its size reaches end_, so a damaged size cannot lead a walk out
// of the chain. The sum is 32-bit because it can pass FFFFh.
bool MemoryChain::lastBlock(uint16_t h) const
{
    return header(h)[kType] != kMiddle || uint32_t{h} + 1 + sizeOf(h) >= end_;
}

// Returns 0 when no block's data starts at the segment. Headers lie in rising order, so the walk
// can stop once it has passed it.
uint16_t MemoryChain::headerOf(uint16_t segment) const
{
    for (uint16_t h = first_;; h = nextOf(h)) {
        if (h + 1 == segment)
            return h;
        if (lastBlock(h) || h + 1 > segment)
            return 0;
    }
}

// The remainder pays for its own header: cutting 100 paragraphs at 1000h down to 40 puts a free
// block of 59 at 1029h. It inherits the old type, so the end mark moves with it.
void MemoryChain::split(uint16_t h, uint16_t paragraphs)
{
    const uint16_t size = sizeOf(h);
    if (size <= paragraphs)
        return;
    const uint8_t type = header(h)[kType];
    const uint16_t rest = static_cast<uint16_t>(h + 1 + paragraphs);
    writeHeader(rest, type, 0, static_cast<uint16_t>(size - paragraphs - 1));
    header(h)[kType] = kMiddle;
    putLeWord(header(h) + kSize, paragraphs);
}

void MemoryChain::mergeFree()
{
    for (uint16_t h = first_; !lastBlock(h);) {
        const uint16_t next = nextOf(h);
        if (ownerOf(h) == 0 && ownerOf(next) == 0) {
            header(h)[kType] = header(next)[kType];
            putLeWord(header(h) + kSize, static_cast<uint16_t>(sizeOf(h) + 1 + sizeOf(next)));
            // Stays on the same block after a join, so a run of several free blocks collapses into
            // one.
            continue;
        }
        h = next;
    }
}

// Returns the data segment, or 0 on failure; largest is set only then.
uint16_t MemoryChain::allocate(uint16_t paragraphs, uint16_t owner, uint16_t& largest)
{
    for (uint16_t h = first_;; h = nextOf(h)) {
        if (ownerOf(h) == 0 && sizeOf(h) >= paragraphs) {
            // A remainder of one paragraph becomes a free block of size 0, as DOS leaves it.
            split(h, paragraphs);
            putLeWord(header(h) + kOwner, owner);
            return static_cast<uint16_t>(h + 1);
        }
        if (lastBlock(h))
            break;
    }
    largest = largestFree();
    return 0;
}

uint16_t MemoryChain::release(uint16_t segment)
{
    const uint16_t h = headerOf(segment);
    if (h == 0 || ownerOf(h) == 0)
        return kErrorBadBlock;
    putLeWord(header(h) + kOwner, 0);
    std::fill(header(h) + kName, header(h) + kName + kNameLength, 0);
    mergeFree();
    return 0;
}

uint16_t MemoryChain::resize(uint16_t segment, uint16_t paragraphs, uint16_t& largest)
{
    const uint16_t h = headerOf(segment);
    if (h == 0 || ownerOf(h) == 0)
        return kErrorBadBlock;
    if (paragraphs > sizeOf(h)) {
        const uint16_t next = nextOf(h);
        const bool nextFree = !lastBlock(h) && ownerOf(next) == 0;
        // A block grows in place, only into a free block right behind it, whose header is gained
        // too: 10 next to a free 20 can reach 31.
        const uint32_t most = sizeOf(h) + (nextFree ? 1u + sizeOf(next) : 0u);
        if (paragraphs > most) {
            largest = static_cast<uint16_t>(most);
            return kErrorNoMemory;
        }
        // Takes the whole neighbour first; the split below gives back the surplus.
        header(h)[kType] = header(next)[kType];
        putLeWord(header(h) + kSize, static_cast<uint16_t>(most));
    }
    split(h, paragraphs);
    // After a shrink, the paragraphs cut off may border a free block.
    mergeFree();
    return 0;
}

void MemoryChain::releaseOwnedBy(uint16_t owner)
{
    for (uint16_t h = first_;; h = nextOf(h)) {
        if (ownerOf(h) == owner) {
            putLeWord(header(h) + kOwner, 0);
            std::fill(header(h) + kName, header(h) + kName + kNameLength, 0);
        }
        if (lastBlock(h))
            break;
    }
    // Joining waits until the walk is done, so the headers it steps over stay in place.
    mergeFree();
}

void MemoryChain::setOwner(uint16_t segment, uint16_t owner)
{
    if (const uint16_t h = headerOf(segment); h != 0)
        putLeWord(header(h) + kOwner, owner);
}

void MemoryChain::setName(uint16_t segment, const std::string& name)
{
    const uint16_t h = headerOf(segment);
    if (h == 0)
        return;
    // A name of eight characters fills the field with no terminator, so blocks() stops at a zero
    // or after eight bytes.
    uint8_t* p = header(h) + kName;
    std::fill(p, p + kNameLength, 0);
    std::copy_n(name.begin(), std::min<size_t>(name.size(), kNameLength), p);
}

std::vector<MemoryBlock> MemoryChain::blocks() const
{
    std::vector<MemoryBlock> list;
    for (uint16_t h = first_;; h = nextOf(h)) {
        const uint8_t* name = header(h) + kName;
        list.push_back({static_cast<uint16_t>(h + 1), sizeOf(h), ownerOf(h),
                        std::string(name, std::find(name, name + kNameLength, 0))});
        if (lastBlock(h))
            return list;
    }
}

uint16_t MemoryChain::largestFree() const
{
    uint16_t largest = 0;
    for (const MemoryBlock& b : blocks())
        if (b.owner == 0)
            largest = std::max(largest, b.paragraphs);
    return largest;
}

}  // namespace dos
