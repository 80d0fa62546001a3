// Tomble's waiting loop asks the module registry on every turn: GetModuleHandle of a
// module that is held (here by this process, through a lock file like any other) and of
// one that is not, in a registry with a few programs in it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/win/module_registry.h"
#include "platform/win/windows.h"

namespace {

struct Registry {
    Registry()
    {
        dir = (std::filesystem::temp_directory_path() / "bench_restart_modules").string();
        std::filesystem::remove_all(dir);
        win::setModuleRegistry(dir);
        for (const char* name : {"FENDRIMA", "BACKUP", "TOOLS", "PLAYER"})
            holds.push_back(std::make_unique<win::ModuleHold>(win::moduleRegistry(), name));
    }
    ~Registry()
    {
        holds.clear();
        std::filesystem::remove_all(dir);
    }
    std::string dir;
    std::vector<std::unique_ptr<win::ModuleHold>> holds;
};

void BM_ModuleHeld(benchmark::State& state)
{
    Registry r;
    for (auto _ : state)
        benchmark::DoNotOptimize(GetModuleHandle("FENDRIMA"));
}
BENCHMARK(BM_ModuleHeld);

void BM_ModuleAbsent(benchmark::State& state)
{
    Registry r;
    for (auto _ : state)
        benchmark::DoNotOptimize(GetModuleHandle("ABSENT"));
}
BENCHMARK(BM_ModuleAbsent);

}  // namespace

BENCHMARK_MAIN();
