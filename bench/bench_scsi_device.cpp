// The device layer's hot paths: laying out a command block, and a device command from its
// operation to the simulated disk and back (request block, validation, sense copy, teardown).
#include "scsi.h"

#include "support/sim_pc.h"

#include <benchmark/benchmark.h>

namespace {

void buildRead10(benchmark::State& state)
{
    uint32_t block = 0;
    for (auto _ : state) {
        ScsiReadCdb cdb(10, block++, 16, 0, 1, 0, 0, 0);
        benchmark::DoNotOptimize(cdb.getTransferLength());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(buildRead10);

void testUnitReady(benchmark::State& state)
{
    test_support::SimPc pc;
    ScsiDevice disk(0, 0, 0, nullptr);
    ScsiSenseData sense;
    for (auto _ : state)
        benchmark::DoNotOptimize(disk.scsiTestUnitReady(ScsiTestUnitReadyCdb(), sense));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(testUnitReady);

// 32 blocks of 512 bytes into a view of conventional memory, as the optical drive reads.
void read16KiB(benchmark::State& state)
{
    test_support::SimPc pc;
    ScsiRandomAccessDevice disk(0, 0, 0, nullptr);
    ScsiSenseData sense;
    ScsiData view(16384, pc.allocate(16384), 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(disk.scsiRead(ScsiReadCdb(10, 0, 32, 0, 0, 0, 0, 0), sense, view));
    state.SetBytesProcessed(state.iterations() * 16384);
}
BENCHMARK(read16KiB);

}  // namespace

BENCHMARK_MAIN();
