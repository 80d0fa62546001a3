// The ASPI manager's share of every request: an execute SRB already in conventional memory,
// run to its end by callAspi (INQUIRY, and a disk READ(10) of one block from the image).
#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/scsibus/aspi_manager.h"
#include "support/sim_pc.h"

namespace {

uint32_t executeSrb(test_support::SimPc& pc, const uint8_t* cdb, uint8_t cdbLength, uint32_t dataLength)
{
    const uint32_t srb = pc.allocate(64 + cdbLength + 18 + 8);
    const uint32_t data = pc.allocate(dataLength);
    uint8_t* s = pc.at(srb, 64 + cdbLength + 18);
    s[0] = 2;
    s[3] = 0x08;
    std::memcpy(s + 10, &dataLength, 4);  // little-endian host
    s[14] = 18;
    for (int i = 0; i < 4; ++i)
        s[15 + i] = static_cast<uint8_t>(data >> (8 * i));
    s[23] = cdbLength;
    std::memcpy(s + 64, cdb, cdbLength);
    return srb;
}

void run(benchmark::State& state, const uint8_t* cdb, uint8_t cdbLength, uint32_t dataLength)
{
    test_support::SimPc pc;
    const uint32_t srb = executeSrb(pc, cdb, cdbLength, dataLength);
    for (auto _ : state) {
        scsibus::callAspi(srb);
        benchmark::DoNotOptimize(pc.at(srb, 2)[1]);
    }
    if (pc.at(srb, 2)[1] != 1)
        state.SkipWithError("the request did not complete");
}

void BM_Inquiry(benchmark::State& state)
{
    const uint8_t cdb[6] = {0x12, 0, 0, 0, 36, 0};
    run(state, cdb, 6, 36);
}
BENCHMARK(BM_Inquiry);

void BM_DiskRead(benchmark::State& state)
{
    const uint8_t cdb[10] = {0x28, 0, 0, 0, 0, 3, 0, 0, 1, 0};
    run(state, cdb, 10, 512);
}
BENCHMARK(BM_DiskRead);

}  // namespace

BENCHMARK_MAIN();
