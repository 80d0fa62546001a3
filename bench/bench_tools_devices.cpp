// The bus scan window's probe: 63 INQUIRYs of one adapter, each cell drawn as its answer
// comes in, with the keyboard queue drained before every request; and one inquiry dialog
// built, filled from its device and released.
#include <benchmark/benchmark.h>

#include "platform/dlls/vantrol/vantrol.h"
#include "platform/host/session.h"
#include "platform/win/resources.h"
#include "platform/zapp/zapp.h"
#include "support/sim_pc.h"
#include "tools/devices/scan_pane.h"
#include "tools/devices/scan_window.h"
#include "tools/devices/scsi_inquire_dialogs.h"

namespace {

struct Desktop {
    host::Session session;
    test_support::SimPc pc;
    zApp app{win::moduleInstance("PROBIX")};
    zAppFrame* frame;
    Desktop()
    {
        VTREGISTERDEFAULTS();
        frame = new zAppFrame(nullptr, new zSizer(0, 0, 630, 395), WS_OVERLAPPEDWINDOW | WS_VISIBLE, "Tools");
    }
    ~Desktop()
    {
        delete frame;
        VTRELEASEDEFAULTS();
    }
};

void BM_ScanProbe(benchmark::State& state)
{
    Desktop desktop;
    ScanAllWindow window(desktop.frame);
    for (auto _ : state)
        window.getScanPane()->scanScsiLun(0);
}
BENCHMARK(BM_ScanProbe)->Unit(benchmark::kMicrosecond);

void BM_InquiryDialog(benchmark::State& state)
{
    Desktop desktop;
    for (auto _ : state) {
        Scsi2InquireDlg dialog(desktop.frame, 9003);
        dialog.setScsiAddress(0, 0, 0);
        dialog.initialize();
    }
}
BENCHMARK(BM_InquiryDialog)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
