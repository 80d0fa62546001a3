#pragma once
// DOS's memory control blocks: the conventional memory that DOS hands to programs is a
// chain of blocks, each behind a 16-byte header in the arena itself (offset 0 'M', or 'Z'
// for the last; 1 the owner's PSP segment, 0 when free; 3 the size in paragraphs; 8 the
// owner's name, 8 characters). Segments named here are those of a block's data, one
// paragraph after its header, as DOS functions 48h, 49h and 4Ah use them.
#include <cstdint>
#include <string>
#include <vector>

namespace dos {

constexpr uint16_t kErrorNoMemory = 8;
constexpr uint16_t kErrorBadBlock = 9;

struct MemoryBlock {
    uint16_t segment = 0;
    uint16_t paragraphs = 0;
    uint16_t owner = 0;   // 0: free
    std::string name;
};

class MemoryChain {
public:
    // Lays one free block over the `paragraphs` paragraphs of the arena from `first`,
    // which the caller has set aside.
    MemoryChain(uint16_t first, uint16_t paragraphs);

    // A new block owned by `owner`, first fit: its segment, or 0 (error 8) with the
    // largest free block in `largest`.
    uint16_t allocate(uint16_t paragraphs, uint16_t owner, uint16_t& largest);
    // 0 when freed, else the DOS error.
    uint16_t release(uint16_t segment);
    // Shrinks or grows a block in place: 0, or the DOS error with the most the block can
    // have in `largest`.
    uint16_t resize(uint16_t segment, uint16_t paragraphs, uint16_t& largest);
    void releaseOwnedBy(uint16_t owner);
    void setOwner(uint16_t segment, uint16_t owner);
    void setName(uint16_t segment, const std::string& name);

    // The chain in address order; adjacent free blocks are always merged.
    std::vector<MemoryBlock> blocks() const;
    uint16_t largestFree() const;

private:
    // The header segment of the block whose data is at `segment`, or 0 when no block starts there.
    uint16_t headerOf(uint16_t segment) const;
    // The last block, or one whose successor would lie outside the chain's memory (a
    // header overwritten by a program ends the walk instead of leading it astray).
    bool lastBlock(uint16_t header) const;
    void split(uint16_t header, uint16_t paragraphs);
    void mergeFree();

    uint16_t first_;
    uint32_t end_;
};

}  // namespace dos
