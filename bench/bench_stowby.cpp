// A 4 MB folder backed up to set files through the progress dialog (one engine step per idle
// call, the pane and the gauge kept up to date), beside the same backup driven by a bare loop
// of run calls: the dialog's own cost per step.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "backup/engine/catalog_file.h"
#include "backup/engine/catalog_records.h"
#include "backup/engine/directory_node.h"
#include "backup/engine/disk_device.h"
#include "backup/engine/drive_list.h"
#include "backup/engine/operations.h"
#include "backup/ui/frame/progress_dlg.h"
#include "backup/ui/frame/report_stream.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/interrupts.h"
#include "platform/host/session.h"
#include "platform/win/resources.h"

namespace {

// 64 files of 64 KiB make 4,194,304 bytes for each backup.
constexpr int kFiles = 64;
constexpr size_t kFileSize = 64 * 1024;

// A temporary directory whose C and E subdirectories are mounted as DOS drives: C holds the files
// to back up, E receives the catalog and the sets. It must outlive each Backup made on it.
class Folder {
public:
    Folder()
    {
        // mkdtemp writes the final name over the X characters, so it needs a writable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "tavik-bench-stowby-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        std::filesystem::create_directories(root_ / "C" / "DATA");
        std::filesystem::create_directories(root_ / "E");
        std::string bytes(kFileSize, '\0');
        // The fixed seed gives the same bytes in every run. Each byte is taken from bits 16 to 23,
        // as the low bits of such a generator repeat quickly: the first state is 1222621274, which
        // gives 0xDF. All files get the same 64 KiB.
        uint32_t seed = 5;
        for (char& c : bytes)
            c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
        for (int i = 0; i < kFiles; ++i)
            std::ofstream(root_ / "C" / "DATA" / ("F" + std::to_string(i) + ".DAT"), std::ios::binary) << bytes;
        dos::resetDrives();
        dos::resetInterrupts();
        dos::MountOptions options;
        options.attributes = dos::AttributeStore::sideFile;
        dos::drives().mount('C', (root_ / "C").string(), dos::DriveKind::fixed, "BENCH", options);
        dos::drives().mount('E', (root_ / "E").string(), dos::DriveKind::fixed, "SETS", options);
        // Drive numbers count from A = 0, so 2 is C, here and in findDrive.
        dos::drives().setCurrentDrive(2);
        initSelectionModel();
    }
    // The reverse of the setup: the selection model ends while the drives are still mounted. The
    // error code keeps a failed removal from throwing out of the destructor.
    ~Folder()
    {
        termSelectionModel();
        dos::resetDrives();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    // Removes what is in E but not E itself, which stays mounted, so every backup starts without
    // the last one's catalog and sets.
    void clearSets() const
    {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(root_ / "E"))
            std::filesystem::remove_all(entry.path(), ignored);
    }

private:
    std::filesystem::path root_;
};

// All that one backup needs, built anew for each turn. Members are destroyed in reverse order, so
// the operation goes before the device, catalog and drive list it was run with.
struct Backup {
    Backup() : list(std::make_unique<DriveList>())
    {
        DriveEntry* c = list->findDrive(2);
        c->setTagState(1);
        c->loadRoot(true, 0);
        c->getRoot()->select(true);
        // The scan works in steps and keeps its place in state; it is run to phase 4 here, so that
        // it is finished before timing starts.
        ScanState state;
        while (state.phase != 4)
            list->scanStep(state);
        EngineErrorCode rc = 0;
        catalog = std::make_unique<CatalogFile>("E:\\", &rc);
        CatalogSetHeader header;
        catalog->writeHeader(header);
        device = std::make_unique<DiskDevice>("E:\\SETS\\");
        device->readMediaInfo();
        backup = std::make_unique<BackupOperation>(static_cast<uint16_t>(1));
    }
    std::unique_ptr<DriveList> list;
    std::unique_ptr<CatalogFile> catalog;
    std::unique_ptr<DiskDevice> device;
    std::unique_ptr<BackupOperation> backup;
};

void BM_BackupThroughTheProgressDialog(benchmark::State& state)
{
    host::Session session;
    zApp app{win::moduleInstance("STOWBY")};
    Folder folder;
    // A step of input always waiting while the dialog runs: the headless host ends a loop
    // that finds none.
    bool running = false;
    // The step puts itself back in the script each time it is taken, until running is cleared. It
    // is a named std::function captured by reference because it has to refer to itself.
    std::function<void()> waiting = [&] {
        if (running)
            session.script().then(waiting);
    };
    for (auto _ : state) {
        // Emptying E and the scan in Backup's constructor are not timed. The teardown of run at
        // the end of the turn is, in both benchmarks.
        state.PauseTiming();
        folder.clearSets();
        Backup run;
        ReportStream nowhere;
        running = true;
        session.script().then(waiting);
        state.ResumeTiming();
        {
            // The inner block ends the dialog's life before the result is read, and counts its
            // construction and destruction as part of its cost.
            ProgressDlg dialog(run.backup.get(), run.list.get(), run.device.get(), run.catalog.get(), &nowhere, nullptr);
            dialog.modal();
        }
        running = false;
        // A backup that stopped early would look fast, so event 9 or a count other than 64
        // completed files rejects the run. SkipWithError does not leave the loop by itself, hence
        // the break.
        if (run.backup->status.event == 9 || run.backup->getCounter(Operation::eCompleted).get(nullptr) != kFiles) {
            state.SkipWithError("the backup did not complete");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * static_cast<int64_t>(kFileSize));
}

void BM_BackupByABareRunLoop(benchmark::State& state)
{
    Folder folder;
    for (auto _ : state) {
        state.PauseTiming();
        folder.clearSets();
        Backup run;
        state.ResumeTiming();
        OperationStatus& status = run.backup->status;
        status.run = 0;
        status.event = 0;
        status.subtype = 10;
        // The same budget constant as the dialog's, so that the two benchmarks can be compared
        // step for step.
        status.stepBudget = ProgressDlg::kStepBudget;
        // status is a reference into the operation, so each run call can change the values tested
        // here: run 4 ends the backup, event 9 breaks it off.
        do
            run.backup->run(run.list.get(), run.device.get(), run.catalog.get());
        while (status.run != 4 && status.event != 9);
        if (status.event == 9 || run.backup->getCounter(Operation::eCompleted).get(nullptr) != kFiles) {
            state.SkipWithError("the backup did not complete");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * static_cast<int64_t>(kFileSize));
}

}  // namespace

BENCHMARK(BM_BackupThroughTheProgressDialog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackupByABareRunLoop)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
