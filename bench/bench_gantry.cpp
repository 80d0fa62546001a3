// Gantry's hot paths: saving a full CD-ROM section (one rewrite of the settings file
// per key and entry) and the text kit drawing a screen with a pick list.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "drvsetup/driver_settings.h"
#include "drvsetup/ini_profile.h"
#include "platform/textui/dialog.h"
#include "platform/textui/host_headless.h"
#include "platform/textui/kit.h"

namespace {

std::string BenchDir() {
    auto dir = std::filesystem::temp_directory_path() / "bench_gantry";
    std::filesystem::create_directories(dir);
    return dir.string() + "/";
}

// Saving [CDROM Drivers] with 42 devices and 42 excludes: 95 rewrites of a file that
// also holds the backup program's section.
void BM_SaveFullCdromSection(benchmark::State& state) {
    std::string ini = BenchDir() + "TVKSCSI.INI";
    std::ofstream(ini) << "[TavikSCSI Backup]\nloopCount=3\nbSyTOS=0\n";
    SetSettingsFileOverride(ini);
    driverSettings = DriverSettings{};
    ReadCdromSettings();
    driverSettings.cdromNumDevices = kCdromSlots;
    driverSettings.cdromNumExclude = kCdromSlots;
    for (auto _ : state) benchmark::DoNotOptimize(WriteCdromSettings());
    SetSettingsFileOverride("");
}
BENCHMARK(BM_SaveFullCdromSection)->Unit(benchmark::kMillisecond);

// One key rewritten in a settings file of about 120 lines.
void BM_RewriteOneKey(benchmark::State& state) {
    std::string ini = BenchDir() + "REWRITE.INI";
    {
        std::ofstream out(ini);
        for (int s = 0; s < 4; ++s) {
            out << "[Section " << s << "]\n";
            for (int k = 0; k < 30; ++k) out << "KEY" << k << "=value " << k << "\n";
        }
    }
    for (auto _ : state) benchmark::DoNotOptimize(WriteIniString("Section 2", "KEY7", "changed", ini.c_str()));
}
BENCHMARK(BM_RewriteOneKey)->Unit(benchmark::kMicrosecond);

// Drawing a device screen: frame, labels, a 10-row pick list and five buttons.
void BM_DrawDeviceScreen(benchmark::State& state) {
    textui::HeadlessHost host;
    textui::startKit(host);
    textui::Dialog d({15, 4, 65, 23}, textui::greyDialogColors());
    d.writeText(1, 1, std::string(70, ' '), 0x1F);
    d.addPickList(4, 5, 26, 10, 42, [](int n) { return "Device " + std::to_string(n); });
    for (int i = 0; i < 5; ++i) d.addButton("&Button", 5 + 2 * i, 38, 10, static_cast<uint16_t>(200 + i), i == 0);
    d.window().open();
    for (auto _ : state) d.draw();
    d.erase();
    textui::stopKit();
}
BENCHMARK(BM_DrawDeviceScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
