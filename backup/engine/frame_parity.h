#pragma once

#include <cstdint>

// Parity blocks of a tape frame. P1 is a weighted sum over GF(2^8) of each byte column of the
// data blocks, P2 the column's plain XOR folded with P1: one damaged byte per column then
// shows as a non-zero syndrome (the error value) whose weight names the damaged block.

// Frames with parity are always laid out for 512-byte blocks, whatever the tape's block size:
// 30 data blocks, P1 at 15360, P2 at 15872, and a search that may name any of the 32 blocks.
inline constexpr uint32_t kParityFrameSize = 16384;
inline constexpr uint32_t kParityBlockSize = 512;
inline constexpr uint32_t kParityDataBlocks = 30;
inline constexpr uint32_t kParitySearchLimit = 32;
inline constexpr uint32_t kParityWeightRows = 32;

// The step table S (a division by x modulo 187h) and the weight rows W[r] = S o (1 + W[r-1]).
// Every row is linear over GF(2), so W[r][x] = weightLow[r][x & 0Fh] ^ weightHigh[r][x >> 4];
// the vector kernels look up the two nibble halves with byte shuffles.
struct ParityTables {
    uint8_t step[256];
    uint8_t weight[kParityWeightRows][256];
    alignas(16) uint8_t weightLow[kParityWeightRows][16];
    alignas(16) uint8_t weightHigh[kParityWeightRows][16];
};

// Built at compile time: there is no moment at which a frame could meet unbuilt tables.
const ParityTables& parityTables();

// The byte-table form is the definition; the vector forms must give the same bytes.
enum class ParityKernel { eReference, eSsse3, eAvx2 };

bool isParityKernelSupported(ParityKernel kernel);
ParityKernel bestParityKernel();

class FrameParity {
public:
    explicit FrameParity(ParityKernel kernel = bestParityKernel());

    // Keeps the geometry for the later calls; 0 (and no geometry) when the blocks it names
    // would not fit in one frame or exceed the weight rows.
    int eccInit(uint32_t blockSize, uint32_t dataBlocks, uint32_t searchLimit);

    // P1 and, when p2 is given, P2 of the data blocks at the start of frame; 0 before eccInit.
    int eccEncode(const uint8_t* frame, uint8_t* p1, uint8_t* p2) const;

    // Folds data blocks and P1 into P2 in place, leaving the syndrome there; 1 when intact,
    // that is when the syndrome is zero and P1 recomputed from the data equals the received.
    int eccCheck(uint8_t* frame) const;

    // Repairs one damaged byte per column from the received P1 and the syndrome. Every column
    // is located before any byte changes, so a refused frame is left as it was read. A column
    // whose two syndromes no single position explains is refused; with only two check bytes a
    // column some double errors still look like a single one (about one in eight) and are
    // miscorrected.
    int eccCorrect(uint8_t* frame, const uint8_t* receivedP1, const uint8_t* syndrome) const;

    ParityKernel kernel() const { return kernel_; }

private:
    ParityKernel kernel_;
    uint32_t blockSize_ = 0;
    uint32_t dataBlocks_ = 0;
    uint32_t searchLimit_ = 0;
};
