#pragma once
// Drives a backup device the way the step engine does: the set start, every tagged
// drive, every directory in pre-order with its files, the data in budgeted steps, a
// fresh medium whenever the device reports a full one; and the restore or verify of a
// catalog tree through the real operations.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backup/engine/backup_device.h"
#include "backup/engine/catalog_file.h"
#include "backup/engine/directory_node.h"
#include "backup/engine/drive_list.h"
#include "backup/engine/media_info.h"
#include "backup/engine/operation.h"
#include "backup/engine/operation_settings.h"
#include "backup/engine/operations.h"

namespace engine_test {

class TestOperation : public Operation {
public:
    explicit TestOperation(uint16_t kind) : Operation(kind)
    {
        if (kind == kOperationVerify)
            compare_ = std::make_unique<uint8_t[]>(kBufferSize);
    }
    uint8_t* getCompareBuffer() override { return compare_.get(); }
    uint16_t getClearArchive() const override { return clearArchive; }
    uint16_t getOverwriteMode() const override { return overwriteMode; }
    uint16_t getDestinationMode() const override { return destinationMode; }
    std::string getDestinationPath() const override { return destinationPath; }

    uint16_t clearArchive = 0;
    uint16_t overwriteMode = 1;
    uint16_t destinationMode = 2;
    std::string destinationPath;

private:
    std::unique_ptr<uint8_t[]> compare_;
};

struct FileOutcome {
    std::string path;
    uint16_t status = 0;
    EngineErrorCode result = 0;
};

struct BackupRun {
    EngineErrorCode result = 0;
    std::vector<FileOutcome> files;
    int steps = 0;
    int volumeChanges = 0;
};

// `newMedium` plays the user who puts in the next disk.
inline BackupRun backUpDrives(DriveList& list, BackupDevice& device, TestOperation& op, CatalogFile& catalog,
                              const std::function<void()>& newMedium)
{
    BackupRun run;
    op.setCatalogFile(&catalog);
    device.setOperation(&op);
    CatalogSetHeader header;
    if ((run.result = catalog.writeHeader(header)) != 0 || (run.result = device.openSet(2, 0)) != 0 ||
        (run.result = device.setStart()) != 0)
        return run;
    auto changeVolume = [&]() {
        ++run.volumeChanges;
        EngineErrorCode rc = device.nextVolume(1);
        newMedium();
        if (rc == 0)
            rc = device.nextVolume(0);
        return rc;
    };
    std::function<EngineErrorCode(DirectoryNode*)> walk = [&](DirectoryNode* directory) -> EngineErrorCode {
        if (const EngineErrorCode rc = device.directoryStart(directory))
            return rc;
        if (const EngineErrorCode rc = directory->loadChildren(true))
            return rc;
        for (FileNode* file = directory->firstFile(); file != nullptr; file = directory->nextFile()) {
            EngineErrorCode rc = device.fileStart(file);
            while (rc == 0 && device.getFileStatus() == 0) {
                rc = device.copyFileToMedium();
                ++run.steps;
                if (rc == eMediumFull)
                    rc = changeVolume();
                else if (rc == eFileDataComplete)
                    break;
            }
            if (rc != 0 && rc != eFileDataComplete)
                return rc;
            device.fileEnd();
            op.getCounter(Operation::eProcessed).add(1, file->getSize());
            op.getCounter(device.getFileStatus() == 0 ? Operation::eCompleted : Operation::eFailed)
                .add(1, file->getSize());
            run.files.push_back({file->getFullPath(), device.getFileStatus(), op.status.errorCode});
            op.status.errorCode = 0;
        }
        for (DirectoryNode* child = directory->getFirstChild(); child != nullptr; child = child->getNextSibling())
            if (const EngineErrorCode rc = walk(child))
                return rc;
        return 0;
    };
    for (DriveEntry* drive = list.first(); drive != nullptr; drive = list.next()) {
        if (drive->getTagState() == 0)
            continue;
        if ((run.result = device.driveStart(drive)) != 0 || (run.result = drive->loadRoot(true, 0)) != 0 ||
            (run.result = walk(drive->getRoot())) != 0)
            return run;
    }
    if ((run.result = device.setEnd()) == 0 && (run.result = device.finish()) == 0 &&
        (run.result = device.closeSet(2, 0)) == 0)
        run.result = catalog.writeTrailer(device.getMediaInfo()->getVolumeNumber(), op.getCounters());
    catalog.close();
    return run;
}

struct RestoreRun {
    EngineErrorCode result = 0;
    std::vector<FileOutcome> files;
};

// Restores or verifies every file of a catalog tree through the real operation and step
// engine, the way the progress dialog runs it: each replace question answered yes, each
// medium request answered at once. `settings` gives the kind, destination, overwrite mode
// and step budget; a file's outcome is what the engine reports when the file ends, a failed
// folder's when it is passed over.
inline RestoreRun readBackSet(CatalogFile& catalog, BackupDevice& device, TestOperation& settings)
{
    RestoreRun run;
    DriveList list(&catalog);
    if ((run.result = list.getCatalogResult()) != 0)
        return run;
    for (DriveEntry* drive = list.first(); drive != nullptr; drive = list.next())
        drive->setTagState(1);
    std::unique_ptr<ReadingOperation> op;
    if (settings.getKind() == kOperationVerify) {
        op = std::make_unique<VerifyOperation>(static_cast<Operation&>(settings));
        op->setSelectionMode(0);
    } else {
        OperationSettings restore;
        restore.setKind(kOperationRestore);
        restore.setOverwriteMode(settings.getOverwriteMode());
        op = std::make_unique<RestoreOperation>(restore);
    }
    op->setDestinationMode(settings.getDestinationMode());
    op->setDestinationPath(settings.getDestinationPath());
    op->status.stepBudget = settings.status.stepBudget;
    for (int calls = 0; calls < 1000000; ++calls) {
        op->run(&list, &device, &catalog);
        OperationStatus& st = op->status;
        if (st.subtype == 13 && st.event == 4)
            run.files.push_back({st.text.getName(), device.getFileStatus(), op->getLastFileResult()});
        // A folder that fails is passed over with all it holds: one outcome for it.
        if (st.subtype == 12 && st.event == -1)
            run.files.push_back({st.text.getName(), 0, st.errorCode});
        if (st.event == 9) {
            run.result = st.errorCode;
            break;
        }
        if (st.run == 4)
            break;
        if (st.event == 5)
            st.run = 3;
        else if (st.event == 8)
            st.run = 5;
    }
    return run;
}

}  // namespace engine_test
