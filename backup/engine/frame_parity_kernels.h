#pragma once

#include <cstdint>

#include "backup/engine/frame_parity.h"

// The three column operations of frame parity, in one form per instruction set. Blocks lie
// one behind the other, blockSize bytes apart; every byte column j is independent.
struct ParityKernelOps {
    // p1[j] = XOR over k < dataBlocks of W[k][D_k[j]]; when p2 is given,
    // p2[j] = p1[j] XOR (XOR over k < dataBlocks of D_k[j]).
    void (*encode)(const uint8_t* data, uint32_t blockSize, uint32_t dataBlocks, uint8_t* p1,
                   uint8_t* p2);
    // XORs blocks 0 to blocks - 1 into block `blocks`; true when that block is then all zero.
    bool (*fold)(uint8_t* frame, uint32_t blockSize, uint32_t blocks);
    // For each column with a non-zero syndrome d, the first k below searchLimit for which
    // W[k][d] equals the column's error of P1 (recomputed XOR received), else kParityNotFound,
    // as also for a zero syndrome; true when every column with a non-zero syndrome has a k.
    bool (*locate)(const uint8_t* syndrome, const uint8_t* recomputedP1,
                   const uint8_t* receivedP1, uint32_t columns, uint32_t searchLimit,
                   uint8_t* blockOut);
};

inline constexpr uint8_t kParityNotFound = 0xFF;

const ParityKernelOps& parityKernelOps(ParityKernel kernel);
