// The multiplex marker's hot paths: one installation check answered by the resident
// handler through DOS's vector dispatch, and the scan of all 64 numbers that every start
// of the marker makes.
#include <benchmark/benchmark.h>

#include "marker/hailmark.h"
#include "support/fresh_dos.h"

namespace {

void BM_InstallationCheck(benchmark::State& state)
{
    test_support::FreshDos dos;
    dos::ExitStatus status;
    std::string error;
    dos.kernel().run(HailmarkProgram(), "", status, error);
    for (auto _ : state) {
        dos::Registers r;
        r.ax = 0xC000;
        benchmark::DoNotOptimize(dos::interrupts().issue(0x2F, r));
    }
}
BENCHMARK(BM_InstallationCheck);

void BM_SecondStart(benchmark::State& state)
{
    test_support::FreshDos dos;
    dos::ExitStatus status;
    std::string error;
    dos.kernel().run(HailmarkProgram(), "", status, error);
    for (auto _ : state)
        benchmark::DoNotOptimize(dos.kernel().run(HailmarkProgram(), "", status, error));
}
BENCHMARK(BM_SecondStart);

}  // namespace

BENCHMARK_MAIN();
