// One INQUIRY through the whole request road: the request block built with its copies of the
// command block, data and sense buffers, validation, Busgate, the simulated disk's answer,
// the sense copy back to the caller and the teardown of the block.
#include "aspi.h"

#include "support/sim_pc.h"

#include <benchmark/benchmark.h>

namespace {

ScsiCdb inquiryCdb()
{
    ScsiCdb cdb(6);
    cdb.setByte(0, 0x12);
    cdb.setByte(4, 36);
    return cdb;
}

void sendInquiry(const ScsiCdb& cdb, const ScsiInquiryData& data, ScsiSenseData& sense)
{
    AspiIoSrb srb(0, 0x08, 0, 0, cdb, data, sense, nullptr);
    const uint8_t status = AspiManager::_scsiMgr->aspiRequest(srb);
    sense = srb.getSenseData();
    benchmark::DoNotOptimize(status);
    benchmark::DoNotOptimize(srb.getDataBlock().getByte(8));
}

// The caller's command block and buffers live on, as a device's do between commands.
void inquiryRoundTrip(benchmark::State& state)
{
    test_support::SimPc pc;
    AspiManager manager;
    const ScsiCdb cdb = inquiryCdb();
    const ScsiInquiryData data;
    ScsiSenseData sense;
    for (auto _ : state)
        sendInquiry(cdb, data, sense);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(inquiryRoundTrip);

// The caller builds its command block and buffers for every command as well.
void inquiryRoundTripWithCallerBuffers(benchmark::State& state)
{
    test_support::SimPc pc;
    AspiManager manager;
    for (auto _ : state) {
        const ScsiCdb cdb = inquiryCdb();
        const ScsiInquiryData data;
        ScsiSenseData sense;
        sendInquiry(cdb, data, sense);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(inquiryRoundTripWithCallerBuffers);

}  // namespace

BENCHMARK_MAIN();
