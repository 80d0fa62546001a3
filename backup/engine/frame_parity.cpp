#include "backup/engine/frame_parity.h"

#include "backup/engine/frame_parity_kernels.h"

#include <cstring>

namespace {

// The weight of a one-bit error in row 0, for bits 7 down to 0.
constexpr uint8_t kRowZeroBits[8] = {0xB4, 0x5A, 0x2D, 0xD5, 0xA9, 0x97, 0x88, 0x44};

constexpr ParityTables makeParityTables() {
    ParityTables t{};
    for (uint32_t i = 0; i < 256; ++i)
        t.step[i] = static_cast<uint8_t>((i >> 1) ^ ((i & 1) != 0 ? 0xC3 : 0));
    for (uint32_t i = 0; i < 256; ++i) {
        uint8_t w = 0;
        for (uint32_t bit = 0; bit < 8; ++bit)
            if ((i & (0x80u >> bit)) != 0) w ^= kRowZeroBits[bit];
        t.weight[0][i] = w;
    }
    for (uint32_t r = 1; r < kParityWeightRows; ++r)
        for (uint32_t i = 0; i < 256; ++i) t.weight[r][i] = t.step[i ^ t.weight[r - 1][i]];
    for (uint32_t r = 0; r < kParityWeightRows; ++r)
        for (uint32_t n = 0; n < 16; ++n) {
            t.weightLow[r][n] = t.weight[r][n];
            t.weightHigh[r][n] = t.weight[r][n << 4];
        }
    return t;
}

constexpr ParityTables kParityTables = makeParityTables();

static_assert(kParityTables.weight[1][1] == 0xE1);

}  // namespace

const ParityTables& parityTables() {
    return kParityTables;
}

FrameParity::FrameParity(ParityKernel kernel)
    : kernel_(isParityKernelSupported(kernel) ? kernel : ParityKernel::eReference) {}

int FrameParity::eccInit(uint32_t blockSize, uint32_t dataBlocks, uint32_t searchLimit) {
    blockSize_ = 0;
    dataBlocks_ = 0;
    searchLimit_ = 0;
    const bool fits = blockSize != 0 && dataBlocks != 0 && dataBlocks + 2 <= kParityWeightRows &&
                      searchLimit <= kParityWeightRows &&
                      (dataBlocks + 2) * blockSize <= kParityFrameSize &&
                      searchLimit * blockSize <= kParityFrameSize;
    if (!fits) return 0;
    blockSize_ = blockSize;
    dataBlocks_ = dataBlocks;
    searchLimit_ = searchLimit;
    return 1;
}

int FrameParity::eccEncode(const uint8_t* frame, uint8_t* p1, uint8_t* p2) const {
    if (blockSize_ == 0) return 0;
    parityKernelOps(kernel_).encode(frame, blockSize_, dataBlocks_, p1, p2);
    return 1;
}

int FrameParity::eccCheck(uint8_t* frame) const {
    if (blockSize_ == 0) return 0;
    const ParityKernelOps& ops = parityKernelOps(kernel_);
    if (!ops.fold(frame, blockSize_, dataBlocks_ + 1)) return 0;
    // Equal errors in two blocks of a column cancel in the plain sum but not in the weighted
    // one: the frame is intact only when P1 agrees too.
    uint8_t recomputedP1[kParityFrameSize / 2];
    ops.encode(frame, blockSize_, dataBlocks_, recomputedP1, nullptr);
    return std::memcmp(recomputedP1, frame + dataBlocks_ * blockSize_, blockSize_) == 0 ? 1 : 0;
}

int FrameParity::eccCorrect(uint8_t* frame, const uint8_t* receivedP1,
                            const uint8_t* syndrome) const {
    if (blockSize_ == 0) return 0;
    const ParityKernelOps& ops = parityKernelOps(kernel_);
    uint8_t recomputedP1[kParityFrameSize / 2];
    uint8_t block[kParityFrameSize / 2];
    ops.encode(frame, blockSize_, dataBlocks_, recomputedP1, nullptr);
    // A column whose plain syndrome is zero while its weighted one is not has two or more
    // damaged bytes that no single position explains.
    for (uint32_t j = 0; j < blockSize_; ++j)
        if (syndrome[j] == 0 && recomputedP1[j] != receivedP1[j]) return 0;
    if (!ops.locate(syndrome, recomputedP1, receivedP1, blockSize_, searchLimit_, block))
        return 0;
    // The syndrome is usually the frame's own P2 block, which a column may name as damaged.
    const uint32_t blockSize = blockSize_;
    for (uint32_t j = 0; j < blockSize; ++j)
        if (block[j] != kParityNotFound) frame[block[j] * blockSize + j] ^= syndrome[j];
    return 1;
}
