// The tape's hot paths as the backup program drives them: a 16384-byte frame written and read
// through the conventional-memory transfer buffer, and a long skip by positioning.
#include "scsi.h"

#include "support/sim_pc.h"

#include <benchmark/benchmark.h>

namespace {

constexpr char kTapePc[] = R"([ASPI]
Manager = Bench ASPI

[Adapter 0]
Name = RV-BENCH
ScsiId = 7

[Target 0:2]
Kind = tape
Vendor = TAVIK
Product = SIM TAPE
Image = tape.tap
)";

constexpr uint32_t kFrame = 16384;
constexpr uint32_t kFrames = 64;

void writeFrame(benchmark::State& state)
{
    test_support::SimPc pc(kTapePc, {{"tape.tap", 64u * 1024 * 1024, 0x13}});
    TapeDrive drive(0, 2, 0, nullptr, nullptr);
    const uint32_t buffer = pc.allocate(kFrame);
    uint32_t written = 0;
    for (auto _ : state) {
        if (written++ % kFrames == 0)
            drive.tapeRewind();
        benchmark::DoNotOptimize(drive.tapeWrite(buffer, kFrame, 1));
    }
    state.SetBytesProcessed(state.iterations() * kFrame);
}
BENCHMARK(writeFrame);

void readFrame(benchmark::State& state)
{
    test_support::SimPc pc(kTapePc, {{"tape.tap", 64u * 1024 * 1024, 0x13}});
    TapeDrive drive(0, 2, 0, nullptr, nullptr);
    const uint32_t buffer = pc.allocate(kFrame);
    for (uint32_t i = 0; i < kFrames; ++i)
        drive.tapeWrite(buffer, kFrame, 1);
    drive.tapeRewind();
    uint32_t read = 0;
    for (auto _ : state) {
        if (read++ % kFrames == 0)
            drive.tapeRewind();
        benchmark::DoNotOptimize(drive.tapeRead(buffer, kFrame, 1, 0));
    }
    state.SetBytesProcessed(state.iterations() * kFrame);
}
BENCHMARK(readFrame);

// 1000 blocks forward and back to the start: REQUEST BLOCK ADDRESS, SEEK BLOCK and REWIND.
void positioningSkip(benchmark::State& state)
{
    test_support::SimPc pc(kTapePc, {{"tape.tap", 64u * 1024 * 1024, 0x13}});
    TapeDrive drive(0, 2, 0, nullptr, nullptr);
    const uint32_t buffer = pc.allocate(kFrame);
    for (uint32_t i = 0; i < kFrames; ++i)
        drive.tapeWrite(buffer, kFrame, 1);
    uint32_t skipped = 0;
    for (auto _ : state) {
        drive.tapeRewind();
        benchmark::DoNotOptimize(drive.tapeSkip(1000, skipped, eSkipBlocks));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(positioningSkip);

}  // namespace

BENCHMARK_MAIN();
