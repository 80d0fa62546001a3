// The optical drive entry's long loops as the tools program runs them: the slow repair's
// walk over written sectors, the history-mark scan of the list dialog's build, and a
// high-level format through Kalmex.
#include <benchmark/benchmark.h>

#include "platform/dlls/kalmex/kalmex.h"
#include "platform/host/session.h"
#include "platform/win/resources.h"
#include "platform/zapp/app.h"
#include "support/optical_test_pc.h"
#include "tools/optical/app_tavik_drive.h"

namespace {

// A WORM cartridge under G: formatted, `written` sectors written after its only mark, which
// still names the first of them as the next available sector.
struct DamagedDrive {
    explicit DamagedDrive(uint32_t written) : cartridge(pc.addWrittenWorm('G', 8192, written)) {}
    host::Session session;
    optical_test::OpticalPc pc;
    zApp app{win::moduleInstance("PROBIX")};
    std::shared_ptr<scsibus::OpticalCartridge> cartridge;
    const uint32_t next = cartridge->nextAvailable();
};

void slowRepairWalkOf1000Sectors(benchmark::State& state)
{
    DamagedDrive bench(1000);
    AppTavikDrive drive('G');
    char message[eOpticalMessageSize];
    for (auto _ : state) {
        uint32_t count = 0, next = bench.next;
        benchmark::DoNotOptimize(drive.repairLinearSearch(nullptr, message, 512, count, next));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000);
}
BENCHMARK(slowRepairWalkOf1000Sectors)->Unit(benchmark::kMillisecond);

void quickRepairSearch(benchmark::State& state)
{
    DamagedDrive bench(5000);
    AppTavikDrive drive('G');
    char message[eOpticalMessageSize];
    for (auto _ : state) {
        uint32_t count = 0, next = bench.next;
        benchmark::DoNotOptimize(drive.repairBinarySearch(nullptr, message, 512, count, next));
    }
}
BENCHMARK(quickRepairSearch)->Unit(benchmark::kMicrosecond);

void highLevelFormatOf4096Sectors(benchmark::State& state)
{
    host::Session session;
    optical_test::OpticalPc pc;
    std::string error;
    const std::string path = pc.pc().file("format.img");
    scsibus::OpticalCartridge::create(path, scsibus::CartridgeClass::Rewritable, 4096, 512, error);
    auto cartridge = std::make_shared<scsibus::OpticalCartridge>();
    cartridge->open(path, error);
    drivers::opticalSystem().addDriver('G', cartridge, drivers::OpticalDriverIdentity{});
    KFormParams block;
    block.setDriveLetter('G');
    block.setFatSizeCode(3);
    block.setNumberOfVolumes(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(KFORMAT(0, &block));
}
BENCHMARK(highLevelFormatOf4096Sectors)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
