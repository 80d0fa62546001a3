// Frame parity in MB of data blocks per second: encode, check of an intact frame, and
// correction of a frame with one damaged byte in every column, for each kernel.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "backup/engine/frame_parity.h"

#if TAVIK_HAVE_ISAL
#include <isa-l/erasure_code.h>
#endif

namespace {

constexpr uint32_t kDataBytes = kParityDataBlocks * kParityBlockSize;
constexpr uint32_t kP2 = kDataBytes + kParityBlockSize;

std::vector<uint8_t> randomFrame() {
    std::mt19937 rng(16384);
    std::vector<uint8_t> frame(kParityFrameSize);
    for (uint8_t& b : frame) b = static_cast<uint8_t>(rng());
    return frame;
}

bool prepare(benchmark::State& state, ParityKernel kernel, FrameParity& parity) {
    if (!isParityKernelSupported(kernel)) {
        state.SkipWithError("kernel not supported by this CPU");
        return false;
    }
    parity = FrameParity(kernel);
    parity.eccInit(kParityBlockSize, kParityDataBlocks, kParitySearchLimit);
    return true;
}

void encode(benchmark::State& state, ParityKernel kernel) {
    FrameParity parity;
    if (!prepare(state, kernel, parity)) return;
    std::vector<uint8_t> frame = randomFrame();
    for (auto _ : state) {
        parity.eccEncode(frame.data(), frame.data() + kDataBytes, frame.data() + kP2);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kDataBytes);
}

// The check leaves the syndrome in P2, so P2 is put back before every round.
void checkIntact(benchmark::State& state, ParityKernel kernel) {
    FrameParity parity;
    if (!prepare(state, kernel, parity)) return;
    std::vector<uint8_t> frame = randomFrame();
    parity.eccEncode(frame.data(), frame.data() + kDataBytes, frame.data() + kP2);
    const std::vector<uint8_t> p2(frame.begin() + kP2, frame.end());
    for (auto _ : state) {
        std::memcpy(frame.data() + kP2, p2.data(), kParityBlockSize);
        if (parity.eccCheck(frame.data()) != 1) state.SkipWithError("intact frame reported damaged");
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kDataBytes);
}

// Each round damages one byte in every column (block j mod 30 of column j), then checks and
// corrects; the correction restores the data, and P2 is put back for the next round.
void correctDamaged(benchmark::State& state, ParityKernel kernel) {
    FrameParity parity;
    if (!prepare(state, kernel, parity)) return;
    std::vector<uint8_t> frame = randomFrame();
    parity.eccEncode(frame.data(), frame.data() + kDataBytes, frame.data() + kP2);
    const std::vector<uint8_t> written = frame;
    std::vector<uint32_t> damaged(kParityBlockSize);
    for (uint32_t j = 0; j < kParityBlockSize; ++j)
        damaged[j] = (j % kParityDataBlocks) * kParityBlockSize + j;
    for (auto _ : state) {
        std::memcpy(frame.data() + kP2, written.data() + kP2, kParityBlockSize);
        for (uint32_t j = 0; j < kParityBlockSize; ++j)
            frame[damaged[j]] ^= static_cast<uint8_t>(j | 1);
        if (parity.eccCheck(frame.data()) != 0 ||
            parity.eccCorrect(frame.data(), frame.data() + kDataBytes, frame.data() + kP2) != 1)
            state.SkipWithError("damaged frame not corrected");
        benchmark::ClobberMemory();
    }
    if (std::memcmp(frame.data(), written.data(), kDataBytes) != 0)
        state.SkipWithError("corrected frame differs");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kDataBytes);
}

// The yardstick for the check: copying the data blocks once.
void copyFrameData(benchmark::State& state) {
    const std::vector<uint8_t> frame = randomFrame();
    std::vector<uint8_t> copy(kDataBytes);
    for (auto _ : state) {
        std::memcpy(copy.data(), frame.data(), kDataBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kDataBytes);
}
BENCHMARK(copyFrameData)->Name("memcpy/15360");

#if TAVIK_HAVE_ISAL
// 30 data and 2 parity fragments of 512 bytes: the same shape as a frame.
void isalEncode(benchmark::State& state) {
    std::vector<uint8_t> frame = randomFrame();
    std::vector<uint8_t> matrix(32 * 30);
    std::vector<uint8_t> tables(32 * 30 * 2);
    gf_gen_cauchy1_matrix(matrix.data(), 32, 30);
    ec_init_tables(30, 2, matrix.data() + 30 * 30, tables.data());
    unsigned char* data[30];
    unsigned char* coding[2];
    for (uint32_t k = 0; k < 30; ++k) data[k] = frame.data() + k * kParityBlockSize;
    coding[0] = frame.data() + kDataBytes;
    coding[1] = frame.data() + kP2;
    for (auto _ : state) {
        ec_encode_data(kParityBlockSize, 30, 2, tables.data(), data, coding);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kDataBytes);
}
BENCHMARK(isalEncode)->Name("isal_ec_encode_data/30+2");
#endif

BENCHMARK_CAPTURE(encode, reference, ParityKernel::eReference);
BENCHMARK_CAPTURE(encode, ssse3, ParityKernel::eSsse3);
BENCHMARK_CAPTURE(encode, avx2, ParityKernel::eAvx2);
BENCHMARK_CAPTURE(checkIntact, reference, ParityKernel::eReference);
BENCHMARK_CAPTURE(checkIntact, ssse3, ParityKernel::eSsse3);
BENCHMARK_CAPTURE(checkIntact, avx2, ParityKernel::eAvx2);
BENCHMARK_CAPTURE(correctDamaged, reference, ParityKernel::eReference);
BENCHMARK_CAPTURE(correctDamaged, ssse3, ParityKernel::eSsse3);
BENCHMARK_CAPTURE(correctDamaged, avx2, ParityKernel::eAvx2);

}  // namespace

BENCHMARK_MAIN();
