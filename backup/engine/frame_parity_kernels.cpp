/*
 * Encodes, checks and searches the parity of a tape frame column by column, in three
 * interchangeable forms: byte tables, SSSE3 and AVX2. parityKernelOps hands out one form as a set
 * of three functions. To repair a frame, locate needs the syndrome that fold leaves in the last
 * block and a P1 that encode has recomputed from the data. The vector forms take as many columns
 * as fill their passes and give the rest to encodeColumns, foldColumns or locateColumns, starting
 * at the first column not yet done. The calls share no state but the constant tables from
 * parityTables.
 */
#include "backup/engine/frame_parity_kernels.h"

#include <immintrin.h>

#include <cstring>

namespace {

// Byte-table forms, as the code is defined. The vector forms finish with these the columns
// that do not fill a whole vector.

// Eight columns at a time keep their weighted sums in registers and their plain sum in one
// 64-bit word; the columns left over go one by one.
void encodeColumns(const uint8_t* data, uint32_t blockSize, uint32_t dataBlocks, uint8_t* p1,
                   uint8_t* p2, uint32_t first, uint32_t end) {
    // Block k is weighted with row k of the tables, so dataBlocks must not exceed
    // kParityWeightRows; eccInit refuses a larger geometry.
    const ParityTables& t = parityTables();
    uint32_t j = first;
    for (; j + 8 <= end; j += 8) {
        uint8_t weighted[8] = {};
        uint64_t sum = 0;
        for (uint32_t k = 0; k < dataBlocks; ++k) {
            const uint8_t* row = data + k * blockSize + j;
            const uint8_t* w = t.weight[k];
            uint64_t bytes;
            // memcpy allows the 8-byte load at any address. The byte order of the word does not
            // matter, because XOR treats each byte alone and the word is stored back the same way
            // it was read.
            std::memcpy(&bytes, row, 8);
            sum ^= bytes;
            // The row makes the same byte count differently in each block: 01h adds 44h to P1 from
            // block 0 but E1h from block 1. This difference is what lets locate name a block.
            for (uint32_t v = 0; v < 8; ++v) weighted[v] ^= w[row[v]];
        }
        std::memcpy(p1 + j, weighted, 8);
        // P1 is folded into P2 so that data, P1 and P2 of an intact frame XOR to zero in every
        // column, which is what fold tests. eccCheck and eccCorrect pass null because they need P1
        // alone.
        if (p2 != nullptr) {
            uint64_t p1Word;
            std::memcpy(&p1Word, weighted, 8);
            sum ^= p1Word;
            std::memcpy(p2 + j, &sum, 8);
        }
    }
    for (; j < end; ++j) {
        uint8_t weighted = 0;
        uint8_t sum = 0;
        for (uint32_t k = 0; k < dataBlocks; ++k) {
            const uint8_t d = data[k * blockSize + j];
            weighted ^= t.weight[k][d];
            sum ^= d;
        }
        p1[j] = weighted;
        if (p2 != nullptr) p2[j] = static_cast<uint8_t>(sum ^ weighted);
    }
}

// Eight columns at a time as one 64-bit word, the columns left over one by one.
bool foldColumns(uint8_t* frame, uint32_t blockSize, uint32_t blocks, uint32_t first,
                 uint32_t end) {
    // The target block is input as well as output. With blocks = dataBlocks + 1 it is the received
    // P2, which the syndrome replaces; folding the same frame a second time would turn the
    // syndrome back into P2.
    uint8_t* target = frame + blocks * blockSize;
    uint64_t any = 0;
    uint32_t j = first;
    for (; j + 8 <= end; j += 8) {
        uint64_t acc;
        std::memcpy(&acc, target + j, 8);
        for (uint32_t k = 0; k < blocks; ++k) {
            uint64_t word;
            std::memcpy(&word, frame + k * blockSize + j, 8);
            acc ^= word;
        }
        std::memcpy(target + j, &acc, 8);
        // A non-zero word is only noted and does not end the loop, since the later columns still
        // need their syndromes written for locate.
        any |= acc;
    }
    for (; j < end; ++j) {
        uint8_t acc = target[j];
        for (uint32_t k = 0; k < blocks; ++k) acc ^= frame[k * blockSize + j];
        target[j] = acc;
        any |= acc;
    }
    return any == 0;
}

// Walks g_0 = W[0][d], g_(k+1) = S[g_k XOR d]: g_k is the weight of error d in block k.
bool locateColumns(const uint8_t* syndrome, const uint8_t* recomputedP1,
                   const uint8_t* receivedP1, uint32_t searchLimit, uint8_t* blockOut,
                   uint32_t first, uint32_t end) {
    const ParityTables& t = parityTables();
    bool all = true;
    for (uint32_t j = first; j < end; ++j) {
        const uint8_t d = syndrome[j];
        // Undamaged bytes cancel here because the weight rows are linear: an error d in data block
        // k alone leaves exactly W[k][d] in e.
        const uint8_t e = static_cast<uint8_t>(recomputedP1[j] ^ receivedP1[j]);
        blockOut[j] = kParityNotFound;
        // Error 0 has weight 0 in every row, so with e = 0 it would wrongly name block 0. The
        // column keeps kParityNotFound without counting as a failure; eccCorrect refuses a zero d
        // with a non-zero e before it calls locate.
        if (d == 0) continue;
        uint8_t g = t.weight[0][d];
        for (uint32_t k = 0; k < searchLimit; ++k) {
            if (g == e) {
                blockOut[j] = static_cast<uint8_t>(k);
                break;
            }
            // For d = 01h and e = E1h, g starts as 44h and misses block 0; S[44h XOR 01h] = S[45h]
            // = 22h XOR C3h = E1h then matches, so block 1 is named. The tables were built with
            // the same step, so the vector forms can read W[k][d] directly.
            g = t.step[g ^ d];
        }
        // One failed column does not stop the loop, so blockOut is filled for the whole range.
        all = all && blockOut[j] != kParityNotFound;
    }
    return all;
}

void encodeReference(const uint8_t* data, uint32_t blockSize, uint32_t dataBlocks, uint8_t* p1,
                     uint8_t* p2) {
    encodeColumns(data, blockSize, dataBlocks, p1, p2, 0, blockSize);
}

bool foldReference(uint8_t* frame, uint32_t blockSize, uint32_t blocks) {
    return foldColumns(frame, blockSize, blocks, 0, blockSize);
}

bool locateReference(const uint8_t* syndrome, const uint8_t* recomputedP1,
                     const uint8_t* receivedP1, uint32_t columns, uint32_t searchLimit,
                     uint8_t* blockOut) {
    return locateColumns(syndrome, recomputedP1, receivedP1, searchLimit, blockOut, 0, columns);
}

// SSSE3: 16 columns a vector, two vectors a pass so each pair of row tables is loaded once.

__attribute__((target("ssse3"))) inline __m128i weigh128(__m128i x, __m128i low, __m128i high,
                                                         __m128i mask) {
    // The shuffle does 16 table lookups at once, one per byte of x. The mask keeps each index
    // below 16, since an index byte with its top bit set would yield 0. In row 0, x = 12h gives
    // low[2] = 88h and high[1] = D5h, together 5Dh = W[0][12h].
    const __m128i lo = _mm_shuffle_epi8(low, _mm_and_si128(x, mask));
    // There is no shift by bytes, so 16-bit lanes are shifted; the low nibble of each upper byte
    // lands in its lower neighbour, and the mask removes it.
    const __m128i hi = _mm_shuffle_epi8(high, _mm_and_si128(_mm_srli_epi16(x, 4), mask));
    return _mm_xor_si128(lo, hi);
}

__attribute__((target("ssse3"))) void encodeSsse3(const uint8_t* data, uint32_t blockSize,
                                                  uint32_t dataBlocks, uint8_t* p1,
                                                  uint8_t* p2) {
    const ParityTables& t = parityTables();
    const __m128i mask = _mm_set1_epi8(0x0F);
    uint32_t j = 0;
    // A block of 512 columns takes 16 passes and leaves nothing over; one of 100 takes 3 passes
    // and leaves columns 96 to 99 to encodeColumns.
    for (; j + 32 <= blockSize; j += 32) {
        __m128i w0 = _mm_setzero_si128(), w1 = _mm_setzero_si128();
        __m128i s0 = _mm_setzero_si128(), s1 = _mm_setzero_si128();
        for (uint32_t k = 0; k < dataBlocks; ++k) {
            const uint8_t* row = data + k * blockSize + j;
            // The aligned load relies on the alignas(16) of weightLow and weightHigh, whose rows
            // are 16 bytes each. Frame data carries no such promise and is loaded unaligned.
            const __m128i low = _mm_load_si128(reinterpret_cast<const __m128i*>(t.weightLow[k]));
            const __m128i high =
                _mm_load_si128(reinterpret_cast<const __m128i*>(t.weightHigh[k]));
            const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
            const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 16));
            w0 = _mm_xor_si128(w0, weigh128(x0, low, high, mask));
            w1 = _mm_xor_si128(w1, weigh128(x1, low, high, mask));
            s0 = _mm_xor_si128(s0, x0);
            s1 = _mm_xor_si128(s1, x1);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p1 + j), w0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p1 + j + 16), w1);
        if (p2 != nullptr) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p2 + j), _mm_xor_si128(w0, s0));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p2 + j + 16), _mm_xor_si128(w1, s1));
        }
    }
    encodeColumns(data, blockSize, dataBlocks, p1, p2, j, blockSize);
}

__attribute__((target("ssse3"))) bool foldSsse3(uint8_t* frame, uint32_t blockSize,
                                                uint32_t blocks) {
    uint8_t* target = frame + blocks * blockSize;
    __m128i any = _mm_setzero_si128();
    uint32_t j = 0;
    for (; j + 16 <= blockSize; j += 16) {
        __m128i acc = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target + j));
        for (uint32_t k = 0; k < blocks; ++k)
            acc = _mm_xor_si128(
                acc, _mm_loadu_si128(reinterpret_cast<const __m128i*>(frame + k * blockSize + j)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + j), acc);
        any = _mm_or_si128(any, acc);
    }
    // Each of the 16 mask bits stands for one byte position that stayed zero in every vector, so
    // only FFFFh means no error.
    const bool vectorsZero = _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xFFFF;
    // foldColumns must stay on the left of &&: it writes the remaining syndromes, which would be
    // skipped if vectorsZero were tested first and found false.
    return foldColumns(frame, blockSize, blocks, j, blockSize) && vectorsZero;
}

// Runs the search downwards and lets every match overwrite: the lowest matching block stays.
__attribute__((target("ssse3"))) bool locateSsse3(const uint8_t* syndrome,
                                                  const uint8_t* recomputedP1,
                                                  const uint8_t* receivedP1, uint32_t columns,
                                                  uint32_t searchLimit, uint8_t* blockOut) {
    const ParityTables& t = parityTables();
    const __m128i mask = _mm_set1_epi8(0x0F);
    const __m128i zero = _mm_setzero_si128();
    const __m128i notFound = _mm_set1_epi8(static_cast<char>(kParityNotFound));
    __m128i missing = zero;
    uint32_t j = 0;
    for (; j + 16 <= columns; j += 16) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(syndrome + j));
        const __m128i e =
            _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(recomputedP1 + j)),
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(receivedP1 + j)));
        __m128i found = notFound;
        // The test comes before the decrement, so the body sees searchLimit - 1 down to 0 and is
        // not entered for a limit of 0. The limit must not exceed kParityWeightRows, the number of
        // rows that can be loaded.
        for (uint32_t k = searchLimit; k-- > 0;) {
            const __m128i low = _mm_load_si128(reinterpret_cast<const __m128i*>(t.weightLow[k]));
            const __m128i high =
                _mm_load_si128(reinterpret_cast<const __m128i*>(t.weightHigh[k]));
            const __m128i hit = _mm_cmpeq_epi8(weigh128(d, low, high, mask), e);
            // SSSE3 has no byte blend, so the choice is made with masks: k where hit is FFh, the
            // earlier value of found elsewhere.
            found = _mm_or_si128(_mm_andnot_si128(hit, found),
                                 _mm_and_si128(hit, _mm_set1_epi8(static_cast<char>(k))));
        }
        // With d and e both zero every k is a hit and found would end as 0, so these columns are
        // set back to kParityNotFound, as in locateColumns.
        const __m128i clean = _mm_cmpeq_epi8(d, zero);
        found = _mm_or_si128(_mm_andnot_si128(clean, found), _mm_and_si128(clean, notFound));
        // Columns with an error but no block are gathered here; zero syndromes are masked out, as
        // their kParityNotFound is no failure.
        missing = _mm_or_si128(missing, _mm_andnot_si128(clean, _mm_cmpeq_epi8(found, notFound)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(blockOut + j), found);
    }
    // Run before missing is looked at, so that blockOut is complete for the last columns whatever
    // the vectors found.
    const bool tail =
        locateColumns(syndrome, recomputedP1, receivedP1, searchLimit, blockOut, j, columns);
    return tail && _mm_movemask_epi8(missing) == 0;
}

// AVX2: the same with 32 columns a vector.

__attribute__((target("avx2"))) inline __m256i weigh256(__m256i x, __m256i low, __m256i high,
                                                        __m256i mask) {
    const __m256i lo = _mm256_shuffle_epi8(low, _mm256_and_si256(x, mask));
    const __m256i hi = _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(x, 4), mask));
    return _mm256_xor_si256(lo, hi);
}

__attribute__((target("avx2"))) inline __m256i rowTable256(const uint8_t* table) {
    // AVX2 shuffles look up within each 128-bit half separately, so the 16 entries must stand in
    // both halves for the upper 16 columns to find them. The table must be aligned to 16 bytes.
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(table)));
}

__attribute__((target("avx2"))) void encodeAvx2(const uint8_t* data, uint32_t blockSize,
                                                uint32_t dataBlocks, uint8_t* p1, uint8_t* p2) {
    const ParityTables& t = parityTables();
    const __m256i mask = _mm256_set1_epi8(0x0F);
    uint32_t j = 0;
    // A block of 100 columns takes one pass here; encodeColumns does the other 36 as four groups
    // of eight and four single columns.
    for (; j + 64 <= blockSize; j += 64) {
        __m256i w0 = _mm256_setzero_si256(), w1 = _mm256_setzero_si256();
        __m256i s0 = _mm256_setzero_si256(), s1 = _mm256_setzero_si256();
        for (uint32_t k = 0; k < dataBlocks; ++k) {
            const uint8_t* row = data + k * blockSize + j;
            const __m256i low = rowTable256(t.weightLow[k]);
            const __m256i high = rowTable256(t.weightHigh[k]);
            const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row));
            const __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 32));
            w0 = _mm256_xor_si256(w0, weigh256(x0, low, high, mask));
            w1 = _mm256_xor_si256(w1, weigh256(x1, low, high, mask));
            s0 = _mm256_xor_si256(s0, x0);
            s1 = _mm256_xor_si256(s1, x1);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p1 + j), w0);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p1 + j + 32), w1);
        if (p2 != nullptr) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p2 + j), _mm256_xor_si256(w0, s0));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p2 + j + 32), _mm256_xor_si256(w1, s1));
        }
    }
    encodeColumns(data, blockSize, dataBlocks, p1, p2, j, blockSize);
}

__attribute__((target("avx2"))) bool foldAvx2(uint8_t* frame, uint32_t blockSize,
                                              uint32_t blocks) {
    uint8_t* target = frame + blocks * blockSize;
    __m256i any = _mm256_setzero_si256();
    uint32_t j = 0;
    for (; j + 64 <= blockSize; j += 64) {
        __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(target + j));
        __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(target + j + 32));
        for (uint32_t k = 0; k < blocks; ++k) {
            const uint8_t* row = frame + k * blockSize + j;
            a0 = _mm256_xor_si256(a0, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row)));
            a1 = _mm256_xor_si256(a1,
                                  _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 32)));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + j), a0);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + j + 32), a1);
        any = _mm256_or_si256(any, _mm256_or_si256(a0, a1));
    }
    const bool vectorsZero = _mm256_testz_si256(any, any) != 0;
    // As in foldSsse3, the call comes first so that the remaining columns are folded even when an
    // error is already known.
    return foldColumns(frame, blockSize, blocks, j, blockSize) && vectorsZero;
}

__attribute__((target("avx2"))) bool locateAvx2(const uint8_t* syndrome,
                                                const uint8_t* recomputedP1,
                                                const uint8_t* receivedP1, uint32_t columns,
                                                uint32_t searchLimit, uint8_t* blockOut) {
    const ParityTables& t = parityTables();
    const __m256i mask = _mm256_set1_epi8(0x0F);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i notFound = _mm256_set1_epi8(static_cast<char>(kParityNotFound));
    __m256i missing = zero;
    uint32_t j = 0;
    for (; j + 32 <= columns; j += 32) {
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(syndrome + j));
        const __m256i e = _mm256_xor_si256(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(recomputedP1 + j)),
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(receivedP1 + j)));
        __m256i found = notFound;
        for (uint32_t k = searchLimit; k-- > 0;) {
            const __m256i g =
                weigh256(d, rowTable256(t.weightLow[k]), rowTable256(t.weightHigh[k]), mask);
            // The blend takes k where the top bit of the comparison byte is set; a comparison
            // gives 00h or FFh, so whole bytes are chosen.
            found = _mm256_blendv_epi8(found, _mm256_set1_epi8(static_cast<char>(k)),
                                       _mm256_cmpeq_epi8(g, e));
        }
        const __m256i clean = _mm256_cmpeq_epi8(d, zero);
        found = _mm256_blendv_epi8(found, notFound, clean);
        missing = _mm256_or_si256(
            missing, _mm256_andnot_si256(clean, _mm256_cmpeq_epi8(found, notFound)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(blockOut + j), found);
    }
    const bool tail =
        locateColumns(syndrome, recomputedP1, receivedP1, searchLimit, blockOut, j, columns);
    // testz yields 1 when no bit of missing is set, that is when every non-zero syndrome in the
    // vectors got a block.
    return tail && _mm256_testz_si256(missing, missing) != 0;
}

// The members are set by position: encode, fold, locate. Their signatures differ, so a mixed-up
// order does not compile.
constexpr ParityKernelOps kReferenceOps{encodeReference, foldReference, locateReference};
constexpr ParityKernelOps kSsse3Ops{encodeSsse3, foldSsse3, locateSsse3};
constexpr ParityKernelOps kAvx2Ops{encodeAvx2, foldAvx2, locateAvx2};

}  // namespace

// The processor is not tested here, and running a vector form it lacks would fault. FrameParity's
// constructor therefore replaces an unsupported kernel by eReference before its calls get here.
const ParityKernelOps& parityKernelOps(ParityKernel kernel) {
    switch (kernel) {
    case ParityKernel::eSsse3:
        return kSsse3Ops;
    case ParityKernel::eAvx2:
        return kAvx2Ops;
    case ParityKernel::eReference:
        break;
    }
    return kReferenceOps;
}

bool isParityKernelSupported(ParityKernel kernel) {
    switch (kernel) {
    case ParityKernel::eSsse3:
        return __builtin_cpu_supports("ssse3");
    case ParityKernel::eAvx2:
        return __builtin_cpu_supports("avx2");
    case ParityKernel::eReference:
        break;
    }
    // The table form uses no special instructions, so it is the fallback that can be chosen on
    // every processor.
    return true;
}

ParityKernel bestParityKernel() {
    // The widest supported form wins. The static keeps the answer, so the processor is asked once
    // however many FrameParity objects use this default.
    static const ParityKernel best = isParityKernelSupported(ParityKernel::eAvx2)
                                         ? ParityKernel::eAvx2
                                         : isParityKernelSupported(ParityKernel::eSsse3)
                                               ? ParityKernel::eSsse3
                                               : ParityKernel::eReference;
    return best;
}
