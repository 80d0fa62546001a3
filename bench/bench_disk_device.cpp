// The data movers of the disk device (a file copied into a set file and restored from
// it in the progress dialog's steps) and the selection scan over a tree.
#include <benchmark/benchmark.h>

#include <string>

#include "backup/engine/catalog_file.h"
#include "backup/engine/directory_node.h"
#include "backup/engine/disk_device.h"
#include "backup/engine/drive_list.h"
#include "backup/engine/media_info.h"
#include "backup/engine/operation.h"
#include "platform/dos/dos_files.h"
#include "support/temp_dos_drive.h"

namespace {

// Drives the backup engine without its dialogs: one benchmark backs up a file and restores it, the
// other totals a tagged drive. The round trip keeps one catalog for both halves; the backup writes
// it while the device fills the set file, and the restore builds its drive list from it. Both
// halves move the data in repeated calls under the same step budget. The engine expects nested
// start and end calls, from set to drive, directory and file, and the selection model must outlive
// the drive lists.
constexpr uint32_t kStepBudget = 32768;

// Gives the restore a fixed destination, the folder that the benchmark creates beforehand, in
// place of a user's choice.
class RestoreOperation : public Operation {
public:
    RestoreOperation() : Operation(kOperationRestore) {}
    uint16_t getDestinationMode() const override { return 1; }
    std::string getDestinationPath() const override { return "C:\\OUT\\"; }
};

// Returns null when no child has the name. The parent's children must be loaded first, and callers
// use the result unchecked, so the folder has to exist.
DirectoryNode* childNamed(DirectoryNode* directory, const char* name)
{
    DirectoryNode* child = directory->getFirstChild();
    while (child != nullptr && child->getName() != name)
        child = child->getNextSibling();
    return child;
}

void DiskBackupAndRestore(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    test_support::TempDosDrive drive;
    std::string content(size, '\0');
    for (size_t i = 0; i < size; ++i)
        content[i] = static_cast<char>(i * 131 + i / 4093);
    drive.writeHostFile("SRC/BIG.DAT", content);
    dos::mkdir("C:\\OUT");
    initSelectionModel();
    for (auto _ : state) {
        EngineErrorCode rc = 0;
        CatalogFile catalog("C:\\", &rc);
        CatalogSetHeader header;
        catalog.writeHeader(header);
        Operation backup(kOperationBackup);
        backup.status.stepBudget = kStepBudget;
        backup.setCatalogFile(&catalog);
        DiskDevice device("C:\\SETS");
        device.setOperation(&backup);
        device.openSet(2, 0);
        device.setStart();
        {
            DriveList list;
            DriveEntry* c = list.findDrive(2);
            c->loadRoot(true, 0);
            DirectoryNode* src = childNamed(c->getRoot(), "SRC");
            src->loadChildren(true);
            device.driveStart(c);
            device.directoryStart(c->getRoot());
            device.directoryStart(src);
            device.fileStart(src->firstFile());
            // Zero means there is more to copy. Any other result ends the loop, whether the file
            // is complete or the copy failed.
            while (device.copyFileToMedium() == 0) {
            }
            device.fileEnd();
            device.setEnd();
            device.finish();
            device.closeSet(2, 0);
            // The trailer takes the operation's counters, so it is written once the set is closed
            // and before the catalog is.
            catalog.writeTrailer(1, backup.getCounters());
            catalog.close();
        }
        {
            // This list comes from the catalog and not from the disk, so its first drive is the
            // one that was backed up.
            DriveList list(&catalog);
            RestoreOperation restore;
            restore.status.stepBudget = kStepBudget;
            restore.setCatalogFile(&catalog);
            DiskDevice reader(&catalog);
            reader.setOperation(&restore);
            reader.openSet(0, 0);
            reader.readVolumeHeader(0);
            DriveEntry* c = list.first();
            c->loadRoot(true, 0);
            reader.readDriveStart(c);
            DirectoryNode* src = childNamed(c->getRoot(), "SRC");
            src->loadChildren(true);
            std::string folder;
            reader.readDirectoryStart(src, &folder);
            FileRecordData existing;
            reader.readFileStart(src->firstFile(), &existing);
            while (reader.transferFromMedium() == 0) {
            }
            reader.readFileFinish();
            reader.closeSet(0, 0);
        }
        // Removing the catalog and the set file lets the next pass create both afresh; the removal
        // is part of the measured time.
        dos::remove(catalog.getName());
        dos::remove(device.getPath());
    }
    termSelectionModel();
    // Each byte counts twice, once for the backup and once for the restore: 8 MiB gives 16 MiB per
    // pass.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size) * 2);
}
BENCHMARK(DiskBackupAndRestore)->Arg(8 << 20)->Unit(benchmark::kMillisecond);

// The scan that totals the selection, over 40 folders of 25 files, none opened before.
void SelectionScan(benchmark::State& state)
{
    test_support::TempDosDrive drive;
    // Dividing by 8 spreads the folders over five parents, S0 to S7 in D0 and S32 to S39 in D4.
    // Each folder's files add up to 3000 bytes, 120000 in all.
    for (int d = 0; d < 40; ++d)
        for (int f = 0; f < 25; ++f)
            drive.writeHostFile("D" + std::to_string(d / 8) + "/S" + std::to_string(d) + "/F" + std::to_string(f) + ".DAT",
                                std::string(static_cast<size_t>(f * 10), 'x'));
    initSelectionModel();
    {
        DriveList list;
        list.findDrive(2)->setTagState(1);
        for (auto _ : state) {
            // A new ScanState starts each pass from the beginning, while the list and its tag
            // carry over.
            ScanState scan;
            while (scan.phase != 4)
                list.scanStep(scan);
            benchmark::DoNotOptimize(list.getSelectedTotals(nullptr));
        }
    }
    termSelectionModel();
}
BENCHMARK(SelectionScan)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
