// One INQUIRY through the whole request road, as a device command sends it: command block,
// data and sense buffers, the request block, validation, Busgate, the simulated disk's answer,
// the sense copy and the teardown of everything.
#include "aspi.h"

#include "support/sim_pc.h"

#include <benchmark/benchmark.h>

namespace {

void inquiryRoundTrip(benchmark::State& state)
{
    test_support::SimPc pc;
    AspiManager manager;
    for (auto _ : state) {
        ScsiCdb cdb(6);
        cdb.setByte(0, 0x12);
        cdb.setByte(4, 36);
        ScsiInquiryData data;
        ScsiSenseData sense;
        AspiIoSrb srb(0, 0x08, 0, 0, cdb, data, sense, nullptr);
        const uint8_t status = AspiManager::_scsiMgr->aspiRequest(srb);
        sense = srb.getSenseData();
        benchmark::DoNotOptimize(status);
        benchmark::DoNotOptimize(srb.getDataBlock().getByte(8));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(inquiryRoundTrip);

}  // namespace

BENCHMARK_MAIN();
