// A generated tree backed up to disk set files and to the simulated tape drive (frames with
// parity) and restored from them, the operations driven through run calls with the progress
// dialog's budget, beside GNU tar creating and extracting an archive of the same tree on the
// same disk. The tree is on C:, sets, archives and restored copies on D:, a folder of the same
// host disk; each timed run starts with the host's caches written back. TAVIK_BENCH_FILES sets
// the number of files (default 300) and TAVIK_BENCH_MIB the tree's size in MiB (default 10;
// 10000 files of 1024 MiB is the full-size tree); files are 1 KiB to 4 MiB, most of them small.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "backup/engine/catalog_file.h"
#include "backup/engine/catalog_records.h"
#include "backup/engine/disk_device.h"
#include "backup/engine/drive_list.h"
#include "backup/engine/media_info.h"
#include "backup/engine/operation_settings.h"
#include "backup/engine/operations.h"
#include "backup/engine/tape_device.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_files.h"
#include "platform/scsibus/tape_image.h"
#include "support/sim_pc.h"
#include "support/temp_dos_drive.h"

extern char** environ;

namespace {

constexpr uint32_t kStepBudget = 32768;
constexpr uint64_t kSmallest = 1024;
constexpr uint64_t kLargest = 4 * 1024 * 1024;

// The drive is target 2 on adapter 0, the address formatted() opens, and the image name is the
// file that it replaces for each blank cartridge.
constexpr char kTapePc[] = R"([ASPI]
Manager = Bench ASPI

[Adapter 0]
Name = RV-BENCH

[Target 0:2]
Kind = tape
Vendor = TAVIK
Product = SIM TAPE
Image = tape.tap
)";

// Falls back to the default for an unset variable and for text that atoll turns into zero or less,
// such as "abc" or "-5".
uint64_t setting(const char* name, uint64_t otherwise)
{
    const char* text = std::getenv(name);
    const long long n = text != nullptr ? std::atoll(text) : 0;
    return n > 0 ? static_cast<uint64_t>(n) : otherwise;
}

// Writes the source files once and owns both folders: drive_ holds C:, and the destructor removes
// work_, which is mounted as D:. bytes_ sums the sizes really written, which can differ from the
// requested total, and is the base for throughput and cartridge capacity.
class Tree {
public:
    Tree() : work_(std::filesystem::temp_directory_path() / ("tavik-bench-work-" + std::to_string(getpid())))
    {
        const uint64_t files = setting("TAVIK_BENCH_FILES", 300);
        const uint64_t total = setting("TAVIK_BENCH_MIB", 10) * 1024 * 1024;
        // Sizes 1 KiB + (4 MiB - 1 KiB) * u^k for uniform u: k makes the mean the tree's share.
        const double mean = std::max(static_cast<double>(total) / static_cast<double>(files), 2.0 * kSmallest);
        // The mean of u^k is 1 / (k + 1), which solved for k gives this line. With 10 MiB in 300
        // files the mean is about 34953 bytes and k about 122.6, so most files stay close to 1
        // KiB. The floor of 2 KiB on the mean keeps the divisor at 1024 or more, and the outer max
        // keeps k from going negative.
        const double k = std::max(static_cast<double>(kLargest - kSmallest) / (mean - kSmallest) - 1.0, 0.0);
        // A fixed seed makes the same tree for the same settings, so runs can be compared. The
        // generator's low 8 bits are dropped because they repeat after short cycles; the 24 bits
        // left keep u below 1.
        uint32_t seed = 7;
        auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
        std::string content;
        for (uint64_t i = 0; i < files; ++i) {
            const double u = static_cast<double>(next()) / static_cast<double>(0x1000000);
            const size_t size = static_cast<size_t>(kSmallest + (kLargest - kSmallest) * std::pow(u, k));
            content.resize(size);
            for (char& c : content)
                c = static_cast<char>(next());
            drive_.writeHostFile("SRC/D" + std::to_string(i % 17) + "/F" + std::to_string(i) + ".DAT", content);
            bytes_ += size;
        }
        std::filesystem::create_directories(work_);
        dos::drives().mount('D', work_.string(), dos::DriveKind::fixed, "", {});
        initSelectionModel();
    }
    ~Tree()
    {
        std::error_code ignored;
        std::filesystem::remove_all(work_, ignored);
    }
    const std::filesystem::path& source() const { return drive_.dir(); }
    const std::filesystem::path& work() const { return work_; }
    uint64_t bytes() const { return bytes_; }

private:
    test_support::TempDosDrive drive_;
    std::filesystem::path work_;
    uint64_t bytes_ = 0;
};

// Built on the first call, which each benchmark makes before its loop or with the timer paused, so
// generating the files is not timed.
Tree& tree()
{
    static Tree shared;
    return shared;
}

// The tape drive with one cartridge large enough for the tree.
class Tape {
public:
    // Calling tree() in the body mounts D: before the drive table is written to it. It also
    // finishes the tree before the tape object, and statics are destroyed in reverse, so the tape
    // goes first.
    Tape() : pc_(kTapePc, {{"tape.tap", 1024 * 1024, 0x13}})
    {
        std::ofstream(tree().work() / "TAPEDRV.DAT") << "1\"TAVIK   SIM TAPE        \"0\n";
        TapeDevice::setDriveTablePath("D:\\TAPEDRV.DAT");
        TapeDevice::setSettings(0, 0, 1);
        TapeDevice::allocTransferBuffer();
    }
    ~Tape() { TapeDevice::freeTransferBuffer(); }

    // A blank cartridge, formatted with parity frames as the tape dialog does.
    std::unique_ptr<TapeDevice> formatted()
    {
        std::filesystem::remove(pc_.file("tape.tap"));
        scsibus::TapeCartridge cartridge;
        // A quarter more than the tree plus 4096 KiB leaves room for what the format adds: a tree
        // of 10240 KiB gets 12800 + 4096 = 16896 KiB.
        cartridge.capacityKib = static_cast<uint32_t>(tree().bytes() / 1024 * 5 / 4 + 4096);
        std::string error;
        scsibus::TapeImage::create(pc_.file("tape.tap"), cartridge, error);
        pc_.restartBus();
        auto device = std::make_unique<TapeDevice>(0, 2, 0, "BENCH");
        device->exchangeMediaInfo(std::make_unique<MediaInfo>());
        MediaInfo& media = *device->getMediaInfo();
        media.setTapeName("BENCH");
        media.setSetName("SET");
        media.setEccFlag(1);
        media.setVolumeNumber(1);
        media.setSetVolume(1);
        device->prepareNewSet();
        return device;
    }

private:
    test_support::SimPc pc_;
};

Tape& tape()
{
    static Tape shared;
    return shared;
}

// Calls run again and again until status.run is 4 or status.event is 9. Events 6 and 8 are
// answered by setting run to 5, and event 5 by setting it to 3; after other events run keeps the
// value the operation left. The final event stays in op.status, where the callers look for 4.
void drive(Operation& op, DriveList* list, BackupDevice* device, CatalogFile* catalog)
{
    op.status.run = 0;
    op.status.event = 0;
    op.status.subtype = 10;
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

// Backs up C: onto the device and gives the catalog's name; empty when the backup failed.
std::string backUp(BackupDevice& device)
{
    EngineErrorCode rc = 0;
    CatalogFile catalog("D:\\", &rc);
    CatalogSetHeader header;
    catalog.writeHeader(header);
    DriveList list;
    list.findDrive(2)->setTagState(1);
    BackupOperation backup(static_cast<uint16_t>(0));
    drive(backup, &list, &device, &catalog);
    // The count is checked besides the final event, so a backup that skipped files is reported as
    // failed.
    const bool whole = backup.status.event == 4 &&
                       backup.getCounter(Operation::eCompleted).get(nullptr) == setting("TAVIK_BENCH_FILES", 300);
    return whole ? catalog.getName() : std::string();
}

// Restores a set into D:\OUT; false unless every file came back.
bool restore(CatalogFile& catalog, BackupDevice& device)
{
    DriveList list(&catalog);
    for (DriveEntry* d = list.first(); d != nullptr; d = list.next())
        d->setTagState(1);
    OperationSettings settings;
    settings.setOverwriteMode(1);
    RestoreOperation op(settings);
    op.setDestinationMode(2);
    op.setDestinationPath("D:\\OUT");
    drive(op, &list, &device, &catalog);
    return op.status.event == 4 && op.getCounter(Operation::eCompleted).get(nullptr) == setting("TAVIK_BENCH_FILES", 300);
}

void clean(const std::string& relative)
{
    // Removes a file or a folder alike; a path that does not exist is no error, so the first run
    // needs no special case.
    std::error_code ignored;
    std::filesystem::remove_all(tree().work() / relative, ignored);
}

void freshOut()
{
    clean("OUT");
    std::filesystem::create_directories(tree().work() / "OUT");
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
    // Waiting here puts the whole of tar's work inside the timed section.
    waitpid(pid, &status, 0);
}

// Every timed run starts with nothing of an earlier run waiting to be written back.
void settle()
{
    ::sync();
}

// Counts the tree's bytes once per iteration for backup and restore alike, so parity, headers and
// archive padding do not raise the figure.
void processed(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * tree().bytes()));
}

void BackupToSetFiles(benchmark::State& state)
{
    for (auto _ : state) {
        // Emptying the folder, opening the device and syncing are untimed; removing the catalog
        // afterwards is untimed too and keeps catalogs from piling up on D:.
        state.PauseTiming();
        clean("SETS");
        DiskDevice device("D:\\SETS");
        settle();
        state.ResumeTiming();
        const std::string name = backUp(device);
        state.PauseTiming();
        if (name.empty())
            state.SkipWithError("the backup failed");
        dos::remove(name);
        state.ResumeTiming();
    }
    processed(state);
}

void RestoreFromSetFiles(benchmark::State& state)
{
    // The set is made once, outside the loop. The inner block destroys the writing device before
    // the catalog is opened for restoring.
    clean("SETS");
    std::string name;
    {
        DiskDevice device("D:\\SETS");
        name = backUp(device);
    }
    CatalogFile catalog(name.c_str());
    for (auto _ : state) {
        state.PauseTiming();
        freshOut();
        DiskDevice device(&catalog);
        settle();
        state.ResumeTiming();
        if (!restore(catalog, device))
            state.SkipWithError("the restore failed");
    }
    processed(state);
}

void BackupToTapeWithParity(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration starts on a new blank cartridge, so no set follows an earlier one on the
        // tape.
        std::unique_ptr<TapeDevice> device = tape().formatted();
        settle();
        state.ResumeTiming();
        const std::string name = backUp(*device);
        state.PauseTiming();
        if (name.empty())
            state.SkipWithError("the backup failed");
        dos::remove(name);
        state.ResumeTiming();
    }
    processed(state);
}

void RestoreFromTapeWithParity(benchmark::State& state)
{
    std::string name;
    {
        std::unique_ptr<TapeDevice> device = tape().formatted();
        name = backUp(*device);
    }
    CatalogFile catalog(name.c_str());
    for (auto _ : state) {
        state.PauseTiming();
        freshOut();
        TapeDevice device(&catalog);
        settle();
        state.ResumeTiming();
        if (!restore(catalog, device))
            state.SkipWithError("the restore failed");
    }
    processed(state);
}

void TarCreate(benchmark::State& state)
{
    const std::string archive = (tree().work() / "archive.tar").string();
    for (auto _ : state) {
        state.PauseTiming();
        clean("archive.tar");
        settle();
        state.ResumeTiming();
        runTar({"tar", "-cf", archive, "-C", tree().source().string(), "SRC"});
    }
    processed(state);
}

void TarExtract(benchmark::State& state)
{
    const std::string archive = (tree().work() / "archive.tar").string();
    // The archive is made here, so the benchmark also works when a filter leaves TarCreate out.
    runTar({"tar", "-cf", archive, "-C", tree().source().string(), "SRC"});
    for (auto _ : state) {
        state.PauseTiming();
        clean("UNTAR");
        std::filesystem::create_directories(tree().work() / "UNTAR");
        settle();
        state.ResumeTiming();
        runTar({"tar", "-xf", archive, "-C", (tree().work() / "UNTAR").string()});
    }
    processed(state);
}

}  // namespace

// Wall-clock time is needed because tar works in a child process, whose processor time this
// process's clock does not count, and because waiting for the disk is part of the cost.
BENCHMARK(TarCreate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BackupToSetFiles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BackupToTapeWithParity)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TarExtract)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RestoreFromSetFiles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RestoreFromTapeWithParity)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
