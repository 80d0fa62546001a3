// The hot paths under the selection tree and the file walk: record allocation,
// the criteria's file test, and DOS name lookup and search over a large directory.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "backup/engine/file_record.h"
#include "backup/engine/record_store.h"
#include "backup/engine/selection_criteria.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_find.h"
#include "support/temp_dos_drive.h"

namespace {

// One directory of 1000 files, a quarter of them with long host names.
class BigDirectory {
public:
    // Every fourth index, from 0 on, gets a name too long for the 8.3 form, which makes 250 long
    // names and 750 short ones.
    BigDirectory()
    {
        for (int i = 0; i < 1000; ++i) {
            const std::string name =
                i % 4 == 0 ? "Long host file name " + std::to_string(i) + ".document" : "F" + std::to_string(i) + ".DAT";
            drive_.writeHostFile("DIR/" + name, "x");
        }
    }

private:
    test_support::TempDosDrive drive_;
};

void RecordStoreAllocateFree(benchmark::State& state)
{
    RecordStore store(FileRecordData::kSize);
    std::vector<RecordHandle> handles(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        // All records are allocated before the first is freed, so the store holds up to 64 or 4096
        // at once and is empty again after each pass. Frees follow allocation order.
        for (auto& h : handles)
            store.allocate(&h);
        for (auto& h : handles)
            store.free(h);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(RecordStoreAllocateFree)->Arg(64)->Arg(4096);

void CriteriaTest(benchmark::State& state)
{
    SelectionCriteria criteria;
    for (const char* p : {"*.TXT", "*.DOC", "*.BAK", "README.*", "A?.DAT"})
        criteria.addPattern(p);
    FileRecordData file;
    // Matches *.DOC, the second of the five patterns, after *.TXT has failed to match.
    file.setName("LETTER.DOC");
    file.setDate(0x2200);
    for (auto _ : state)
        benchmark::DoNotOptimize(criteria.test(0, file, 0));
}
BENCHMARK(CriteriaTest);

void DosOpenInBigDirectory(benchmark::State& state)
{
    BigDirectory dir;
    for (auto _ : state) {
        // 999 leaves remainder 3 when divided by 4, so this file has a short name; it is also the
        // last one written.
        const int h = dos::sopen("C:\\DIR\\F999.DAT", dos::oRdOnly, dos::shDenyWR);
        dos::close(h);
    }
}
BENCHMARK(DosOpenInBigDirectory);

void DosFindInBigDirectory(benchmark::State& state)
{
    BigDirectory dir;
    for (auto _ : state) {
        dos::FindData d;
        int n = 0;
        // Attribute 0x16 lets hidden files, system files and directories through besides ordinary
        // files.
        for (unsigned rc = dos::findFirst("C:\\DIR\\*.*", 0x16, &d); rc == 0; rc = dos::findNext(&d))
            ++n;
        benchmark::DoNotOptimize(n);
    }
    // The rate counts the 1000 files written, not n, which would also include any directory
    // entries found.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(DosFindInBigDirectory);

}  // namespace

BENCHMARK_MAIN();
