#pragma once
// Drives a backup device the way the step engine does: the set start, every tagged
// drive, every directory in pre-order with its files, the data in budgeted steps, a
// fresh medium whenever the device reports a full one; and the restore or verify of a
// catalog tree, changing set files by the volume numbers the catalog records.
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

// Restores or verifies every file of a catalog tree except those the backup could not open.
inline RestoreRun readBackSet(CatalogFile& catalog, BackupDevice& device, TestOperation& op)
{
    RestoreRun run;
    op.setCatalogFile(&catalog);
    device.setOperation(&op);
    DriveList list(&catalog);
    if ((run.result = list.getCatalogResult()) != 0)
        return run;
    uint32_t openVolume = 0;
    auto ensureVolume = [&](uint32_t volume) -> EngineErrorCode {
        if (volume == openVolume)
            return 0;
        op.status.volume = volume;
        if (const EngineErrorCode rc = device.reopenVolume())
            return rc;
        if (const EngineErrorCode rc = device.openSet(0, 0))
            return rc;
        openVolume = volume;
        return device.readVolumeHeader(0);
    };
    std::function<void(DirectoryNode*)> walk = [&](DirectoryNode* directory) {
        std::string folder;
        EngineErrorCode rc = ensureVolume(directory->getVolumeNumber());
        if (rc == 0)
            rc = device.readDirectoryStart(directory, &folder);
        if (rc == 0)
            rc = directory->loadChildren(true);
        if (rc != 0) {
            run.files.push_back({directory->getFullPath(directory->getDriveLetter()), 0, rc});
            return;
        }
        for (FileNode* file = directory->firstFile(); file != nullptr; file = directory->nextFile()) {
            if (file->getStatus() == kFileStatusNotOpened)
                continue;
            FileRecordData existing;
            rc = ensureVolume(file->getVolumeNumber());
            if (rc == 0)
                rc = device.readFileStart(file, &existing);
            while (rc == 0) {
                rc = device.transferFromMedium();
                if (rc == eNextVolumeToRead) {
                    rc = device.openNextVolume();
                    openVolume = op.status.volume;
                }
            }
            if (rc == eFileDataComplete)
                rc = 0;
            const EngineErrorCode finished = device.readFileFinish();
            run.files.push_back({file->getFullPath(), device.getFileStatus(), rc != 0 ? rc : finished});
        }
        for (DirectoryNode* child = directory->getFirstChild(); child != nullptr; child = child->getNextSibling())
            walk(child);
    };
    for (DriveEntry* drive = list.first(); drive != nullptr; drive = list.next()) {
        if ((run.result = ensureVolume(1)) != 0 || (run.result = device.readDriveStart(drive)) != 0 ||
            (run.result = drive->loadRoot(true, 0)) != 0)
            return run;
        walk(drive->getRoot());
    }
    device.closeSet(0, 0);
    return run;
}

}  // namespace engine_test
