// The tools program's start-up scan, which builds the device list with one INQUIRY per
// address behind a progress meter (8 addresses per adapter by ids, 64 by luns), and the copy
// of a configuration file into the log in pieces of 79 characters.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dlls/vantrol/vantrol.h"
#include "platform/dos/interrupts.h"
#include "platform/host/session.h"
#include "platform/machine/machine_startup.h"
#include "platform/win/resources.h"
#include "platform/zapp/zapp.h"
#include "support/sim_pc.h"
#include "tools/frame/device_discovery.h"
#include "tools/log_file.h"
#include "tools/log_writers.h"

namespace {

// Times three jobs of the tools program on a simulated PC: two ways of scanning for devices, and
// copying a configuration file into the log. Each benchmark builds one Desktop before its timed
// loop, so machine start-up and the frame window are not measured. An iteration destroys the
// device list or closes the log it opened, so the next one does not inherit it. The frame is
// deleted first on the way out, while the defaults and the machine it was built on are still
// there.
struct Desktop {
    Desktop()
    {
        dos::interrupts();
        machine::startMachine(pc.profile());
        VTREGISTERDEFAULTS();
        frame = new zAppFrame(nullptr, new zSizer(5, 5, 630, 395), WS_OVERLAPPEDWINDOW | WS_VISIBLE, "Tools");
    }
    ~Desktop()
    {
        delete frame;
        VTRELEASEDEFAULTS();
        machine::resetMachine();
    }
    host::Session session;
    test_support::SimPc pc;
    zApp app{win::moduleInstance("PROBIX")};
    zAppFrame* frame = nullptr;
};

void BM_DeviceListByIds(benchmark::State& state)
{
    Desktop desktop;
    for (auto _ : state) {
        createByScanningIdsOnly(desktop.frame);
        destroyDeviceList();
    }
}
BENCHMARK(BM_DeviceListByIds)->Unit(benchmark::kMillisecond);

void BM_DeviceListByLuns(benchmark::State& state)
{
    Desktop desktop;
    for (auto _ : state) {
        createByScanningLuns(desktop.frame);
        destroyDeviceList();
    }
}
BENCHMARK(BM_DeviceListByLuns)->Unit(benchmark::kMillisecond);

void BM_FileIntoLog(benchmark::State& state)
{
    Desktop desktop;
    // The text grows by whole lines until it holds at least 65536 bytes, so it can end slightly
    // above that; the byte rate below uses its real size.
    std::string text;
    while (text.size() < 64 * 1024) text += "device=C:\\TAVIK\\TVKDRV.SYS /D:TAVIK001 /P:330 /N:2 " + std::string(60, 'x') + "\r\n";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the loop reads it.
    std::ofstream(desktop.pc.file("drive_c/WIN.INI"), std::ios::binary) << text;
    Log log;
    log.setName("C:\\BENCH.LOG");
    for (auto _ : state) {
        log.open(4, 0);
        std::string path = "C:\\WIN.INI";
        writeFileToLog(log, path.data());
        log.close();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_FileIntoLog)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
