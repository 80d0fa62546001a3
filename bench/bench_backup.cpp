// A generated tree backed up to disk set files and restored from them, the operations
// driven through run calls with the progress dialog's budget, beside GNU tar creating
// and extracting an archive of the same tree on the same disk. TAVIK_BENCH_FILES sets
// the number of files (1 KiB to 64 KiB each; default 300).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "backup/engine/catalog_file.h"
#include "backup/engine/catalog_records.h"
#include "backup/engine/disk_device.h"
#include "backup/engine/drive_list.h"
#include "backup/engine/operation_settings.h"
#include "backup/engine/operations.h"
#include "platform/dos/dos_files.h"
#include "support/temp_dos_drive.h"

extern char** environ;

namespace {

constexpr uint32_t kStepBudget = 32768;

int fileCount()
{
    const char* text = std::getenv("TAVIK_BENCH_FILES");
    const int n = text != nullptr ? std::atoi(text) : 0;
    return n > 0 ? n : 300;
}

class Tree {
public:
    Tree()
    {
        uint32_t seed = 7;
        auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
        for (int i = 0; i < fileCount(); ++i) {
            const size_t size = 1024 + next() % (63 * 1024);
            std::string content(size, '\0');
            for (char& c : content)
                c = static_cast<char>(next());
            drive_.writeHostFile("SRC/D" + std::to_string(i % 17) + "/F" + std::to_string(i) + ".DAT", content);
            bytes_ += size;
        }
        initSelectionModel();
    }
    const test_support::TempDosDrive& drive() const { return drive_; }
    uint64_t bytes() const { return bytes_; }

private:
    test_support::TempDosDrive drive_;
    uint64_t bytes_ = 0;
};

Tree& tree()
{
    static Tree shared;
    return shared;
}

void drive(Operation& op, DriveList* list, BackupDevice* device, CatalogFile* catalog)
{
    op.status.run = 0;
    op.status.stepBudget = kStepBudget;
    for (;;) {
        op.run(list, device, catalog);
        if (op.status.run == 4 || op.status.event == 9)
            break;
        if (op.status.event == 6 || op.status.event == 8)
            op.status.run = 5;
        else if (op.status.event == 5)
            op.status.run = 3;
    }
}

// Backs up C:\SRC into C:\SETS and gives the catalog's name.
std::string backUp()
{
    EngineErrorCode rc = 0;
    CatalogFile catalog("C:\\", &rc);
    CatalogSetHeader header;
    catalog.writeHeader(header);
    DriveList list;
    list.findDrive(2)->setTagState(1);
    BackupOperation backup(static_cast<uint16_t>(0));
    DiskDevice device("C:\\SETS");
    drive(backup, &list, &device, &catalog);
    return catalog.getName();
}

void restore(const std::string& catalogName)
{
    CatalogFile catalog(catalogName.c_str());
    DriveList list(&catalog);
    for (DriveEntry* d = list.first(); d != nullptr; d = list.next())
        d->setTagState(1);
    OperationSettings settings;
    settings.setOverwriteMode(1);
    RestoreOperation op(settings);
    op.setDestinationMode(2);
    op.setDestinationPath("C:\\OUT");
    DiskDevice device(&catalog);
    drive(op, &list, &device, &catalog);
}

void clean(const std::string& relative)
{
    std::error_code ignored;
    std::filesystem::remove_all(tree().drive().dir() / relative, ignored);
}

void runTar(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "tar", nullptr, nullptr, argv.data(), environ) != 0)
        return;
    int status = 0;
    waitpid(pid, &status, 0);
}

void BackupToSetFiles(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        clean("SETS");
        state.ResumeTiming();
        const std::string name = backUp();
        state.PauseTiming();
        dos::remove(name);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * tree().bytes()));
}

void RestoreFromSetFiles(benchmark::State& state)
{
    clean("SETS");
    const std::string name = backUp();
    for (auto _ : state) {
        state.PauseTiming();
        clean("OUT");
        dos::mkdir("C:\\OUT");
        state.ResumeTiming();
        restore(name);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * tree().bytes()));
}

void TarCreate(benchmark::State& state)
{
    const std::string dir = tree().drive().dir().string();
    for (auto _ : state) {
        state.PauseTiming();
        clean("archive.tar");
        state.ResumeTiming();
        runTar({"tar", "-cf", dir + "/archive.tar", "-C", dir, "SRC"});
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * tree().bytes()));
}

void TarExtract(benchmark::State& state)
{
    const std::string dir = tree().drive().dir().string();
    runTar({"tar", "-cf", dir + "/archive.tar", "-C", dir, "SRC"});
    for (auto _ : state) {
        state.PauseTiming();
        clean("UNTAR");
        std::filesystem::create_directories(tree().drive().dir() / "UNTAR");
        state.ResumeTiming();
        runTar({"tar", "-xf", dir + "/archive.tar", "-C", dir + "/UNTAR"});
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * tree().bytes()));
}

}  // namespace

BENCHMARK(BackupToSetFiles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TarCreate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RestoreFromSetFiles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TarExtract)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
