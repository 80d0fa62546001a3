// The DOS file calls a backup and a restore make for every file, in a directory of
// 1000 and of 10000 entries and at the end of a deep path: open, create, attributes,
// a search for one name, a whole listing, and a restore's write-beside-and-rename.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/dos/dos_files.h"
#include "platform/dos/dos_find.h"
#include "support/temp_dos_drive.h"

namespace {

constexpr const char* kDeepDir = "C:\\ONE\\TWO\\THREE\\FOUR\\FIVE\\SIX\\SEVEN\\EIGHT";

class Tree {
public:
    Tree()
    {
        for (int n : {1000, 10000})
            for (int i = 0; i < n; ++i)
                drive_.writeHostFile("D" + std::to_string(n) + "/F" + std::to_string(i) + ".DAT", "x");
        drive_.writeHostFile("ONE/TWO/THREE/FOUR/FIVE/SIX/SEVEN/EIGHT/DEEP.DAT", "x");
    }

private:
    test_support::TempDosDrive drive_;
};

Tree& tree()
{
    static Tree shared;
    return shared;
}

std::string dirOf(const benchmark::State& state)
{
    return state.range(0) == 0 ? kDeepDir : "C:\\D" + std::to_string(state.range(0));
}

// A name spread over the directory, so no lookup profits from its neighbour.
std::string existing(const benchmark::State& state, int64_t i)
{
    if (state.range(0) == 0)
        return std::string(kDeepDir) + "\\DEEP.DAT";
    return dirOf(state) + "\\F" + std::to_string((i * 7919) % state.range(0)) + ".DAT";
}

void OpenClose(benchmark::State& state)
{
    tree();
    int64_t i = 0;
    for (auto _ : state) {
        const int h = dos::sopen(existing(state, i++), dos::oRdOnly | dos::oBinary, dos::shDenyWR);
        if (h < 0)
            state.SkipWithError("open failed");
        dos::close(h);
    }
}

void GetAttributes(benchmark::State& state)
{
    tree();
    int64_t i = 0;
    unsigned attrib = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(dos::getFileAttr(existing(state, i++), &attrib));
}

void FindOneName(benchmark::State& state)
{
    tree();
    int64_t i = 0;
    dos::FindData found;
    for (auto _ : state) {
        if (dos::findFirst(existing(state, i++), 0, &found) != 0)
            state.SkipWithError("not found");
        dos::findClose(&found);
    }
}

void FindAll(benchmark::State& state)
{
    tree();
    const std::string pattern = dirOf(state) + "\\*.*";
    dos::FindData found;
    for (auto _ : state) {
        int count = 0;
        for (unsigned rc = dos::findFirst(pattern, 0x16, &found); rc == 0; rc = dos::findNext(&found))
            ++count;
        benchmark::DoNotOptimize(count);
    }
}

void CreateRemove(benchmark::State& state)
{
    tree();
    const std::string name = dirOf(state) + "\\NEW.DAT";
    for (auto _ : state) {
        const int h = dos::sopen(name, dos::oRdWr | dos::oCreat | dos::oExcl | dos::oBinary, dos::shDenyWR);
        if (h < 0)
            state.SkipWithError("create failed");
        dos::close(h);
        dos::remove(name);
    }
}

// What a restore does per file: look for the target, write 4 KiB to a new name beside
// it, rename that over the target, look at it again; the target goes afterwards so the
// directory keeps its size.
void RestoreOneFile(benchmark::State& state)
{
    tree();
    const std::string dir = dirOf(state);
    const std::string temporary = dir + "\\RESTORE.$RS";
    const std::string target = dir + "\\TARGET.DAT";
    const std::string data(4096, 'r');
    dos::FindData found;
    unsigned attrib = 0;
    for (auto _ : state) {
        dos::findFirst(target, 0x06, &found);
        const int h = dos::sopen(temporary, dos::oRdWr | dos::oCreat | dos::oExcl | dos::oBinary, dos::shDenyWR);
        dos::write(h, data.data(), static_cast<uint32_t>(data.size()));
        dos::setFileTime(h, 0x2821, 0x6000);
        dos::close(h);
        dos::getFileAttr(target, &attrib);
        if (dos::rename(temporary, target) != 0)
            state.SkipWithError("rename failed");
        if (dos::findFirst(target, 0x06, &found) != 0)
            state.SkipWithError("not restored");
        dos::setFileAttr(target, 0x20);
        dos::remove(target);
    }
}

}  // namespace

// 0 is the deep path; otherwise the number of entries in the directory.
BENCHMARK(OpenClose)->Arg(1000)->Arg(10000)->Arg(0);
BENCHMARK(GetAttributes)->Arg(1000)->Arg(10000)->Arg(0);
BENCHMARK(FindOneName)->Arg(1000)->Arg(10000)->Arg(0);
BENCHMARK(FindAll)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(CreateRemove)->Arg(1000)->Arg(10000)->Arg(0);
BENCHMARK(RestoreOneFile)->Arg(1000)->Arg(10000)->Arg(0);
BENCHMARK_MAIN();
