/*
 * Turns the walk's fixed points into device calls for backup, restore, verify and rebuild. The
 * first three run through runWalk; a rebuild calls rebuildStep itself and begins a new catalog in
 * finishSet. The file hooks of backup, restore and verify switch on the walk's file phase and keep
 * a failure as the last file result, apart from the code they return. A rebuild holds its catalog
 * by raw pointer until run passes it to the catalog directory or it is removed, so the pointer
 * must be cleared at either point.
 */
#include "backup/engine/operations.h"

#include <cctype>
#include <string>
#include <vector>

#include "backup/engine/backup_device.h"
#include "backup/engine/catalog_directory.h"
#include "backup/engine/catalog_file.h"
#include "backup/engine/catalog_records.h"
#include "backup/engine/drive_list.h"
#include "backup/engine/media_info.h"
#include "backup/engine/operation_settings.h"
#include "backup/engine/set_records.h"
#include "backup/engine/step_engine.h"

namespace {

// A hook's failure is the file's result.
bool recordHookResult(Operation* op, EngineErrorCode rc)
{
    // eFileDataComplete and eMediumFull report how far the copying got, so they leave the stored
    // result alone. The return value tells the caller whether a failure was stored.
    if (rc == eEngineOk || rc == eFileDataComplete || rc == eMediumFull)
        return false;
    op->setLastFileResult(rc);
    return true;
}

// The device marks a file it could not read or copy whole in its file status and
// notes why in the status record; that reason is the file's result.
void recordFileResult(Operation* op, BackupDevice* device, EngineErrorCode rc)
{
    if (recordHookResult(op, rc))
        return;
    // An earlier result is kept. The two continued statuses belong to a file split across volumes,
    // which is no failure. When the status record gives no reason, eIncorrectByteCount stands in,
    // so a bad file never ends up with eEngineOk.
    if (op->getLastFileResult() == eEngineOk && device->getFileStatus() != kFileStatusGood &&
        device->getFileStatus() != kFileStatusContinuedHere && device->getFileStatus() != kFileStatusContinuesNext)
        op->setLastFileResult(op->status.errorCode != eEngineOk ? op->status.errorCode : eIncorrectByteCount);
}

// The records that place the rest of a file continued from the previous volume, from its
// full path in `text`: its drive, every folder of its path and the file with status 304h.
EngineErrorCode writeContinuedFile(CatalogFile* catalog, const FileRecordData& text, BackupDevice* device)
{
    const std::string path = text.getName();
    // The shortest path that passes has four characters, such as "C:\A". Anything else, an empty
    // name included, writes nothing and counts as success.
    if (path.size() < 4 || path[1] != ':' || path[2] != '\\')
        return eEngineOk;
    const MediaInfo* media = device->getMediaInfo();
    CatalogDriveRecord drive;
    const char letter[3] = {path[0], ':', '\0'};
    drive.setDisplayText(letter);
    // The volume does not say what kind of drive it was; a drive of no kind lists nothing.
    drive.setDriveKind(kDriveOther);
    // Drives count from 0 whatever the letter's case: "c" and "C" both give 2.
    drive.setDriveNumber(static_cast<uint16_t>(std::toupper(static_cast<unsigned char>(path[0])) - 'A'));
    // Position 0: no drive or directory record of these stands on this volume.
    drive.setMediumPosition(0);
    drive.setVolumeNumber(media->getVolumeNumber());
    drive.setSetVolume(media->getSetVolume());
    std::vector<CatalogEntryRecord> directories;
    size_t start = 0;
    // For "C:\DOS\A.TXT" the first pass takes "C:\" at depth 0 and the second "DOS" at depth 1.
    // Then start is 7 and no backslash is left, so the loop ends and the file name is the rest,
    // "A.TXT". A file in the root gets the root entry alone.
    for (size_t slash = 2; slash != std::string::npos; start = slash + 1, slash = path.find('\\', start)) {
        CatalogEntryRecord directory(kCatalogDirectoryType);
        const std::string name = directories.empty() ? path.substr(0, 3) : path.substr(start, slash - start);
        if (!directory.setName(name.c_str()))
            return eNameTooLong;
        directory.setDepth(static_cast<uint8_t>(directories.size()));
        directory.setMediumPosition(0);
        directory.setVolumeNumber(media->getVolumeNumber());
        directory.setSetVolume(media->getSetVolume());
        directories.push_back(directory);
    }
    CatalogEntryRecord file(kCatalogFileType);
    if (!file.setName(path.substr(start).c_str()))
        return eNameTooLong;
    file.setAttributes(text.getAttribute());
    file.setTime(text.getTime());
    file.setDate(text.getDate());
    file.setSize(device->getFileSize());
    file.setBytesWritten(device->getFileSize());
    // Not 0 as for the drive and folders above, since the rest of the file does stand on this
    // volume.
    file.setMediumPosition(1);
    file.setVolumeNumber(media->getVolumeNumber());
    file.setSetVolume(media->getSetVolume());
    return catalog->writeContinuedPath(&drive, directories, file);
}

}  // namespace

BackupOperation::BackupOperation(const OperationSettings& settings) : Operation(settings)
{
    // Settings may carry another kind, and runWalk closes the catalog only for kOperationBackup.
    setKind(kOperationBackup);
    clearArchive_ = settings.getClearArchive();
}

BackupOperation::BackupOperation(uint16_t selectionMode) : Operation(kOperationBackup)
{
    setSelectionMode(selectionMode);
}

EngineErrorCode BackupOperation::run(DriveList* list, BackupDevice* device, CatalogFile* catalog)
{
    return runWalk(list, device, catalog, "Backup starting...", "Backup finished.");
}

EngineErrorCode BackupOperation::begin(BackupDevice* device)
{
    if (const EngineErrorCode rc = device->openSet(2, 0))
        return rc;
    return device->setStart();
}

EngineErrorCode BackupOperation::end(BackupDevice* device)
{
    // The second argument is 1 only when the run is at 4 and the event is 6; any other ending
    // passes 0.
    return device->closeSet(2, status.run == 4 && status.event == 6 ? 1 : 0);
}

EngineErrorCode BackupOperation::processDrive(DriveEntry* drive, BackupDevice* device)
{
    return device->driveStart(drive);
}

EngineErrorCode BackupOperation::processDirectory(DirectoryNode* directory, const std::string&, BackupDevice* device)
{
    return device->directoryStart(directory);
}

EngineErrorCode BackupOperation::processFile(FileNode* file, FileRecordData*, BackupDevice* device)
{
    EngineErrorCode rc = eEngineOk;
    switch (getWalkState()->filePhase) {
    case 2:
        // Cleared for each file, or recordFileResult could blame this file for the reason an
        // earlier one failed.
        status.errorCode = eEngineOk;
        rc = device->fileStart(file);
        break;
    case 3:
        rc = device->copyFileToMedium();
        break;
    default:
        rc = device->fileEnd();
        // A new failure at the end replaces the stored result. The hook then returns eEngineOk, so
        // a failure in fileEnd is seen only through the last file result.
        recordFileResult(this, device, rc == getLastFileResult() ? eEngineOk : rc);
        return eEngineOk;
    }
    recordFileResult(this, device, rc);
    return rc;
}

EngineErrorCode BackupOperation::endSet(BackupDevice* device)
{
    // When setEnd fails, finish is not called and the first error goes back.
    if (const EngineErrorCode rc = device->setEnd())
        return rc;
    return device->finish();
}

void ReadingOperation::setDestinationPath(const std::string& path)
{
    destinationPath_ = path;
    // "C:\OUT" becomes "C:\OUT\" and a path already ending in a backslash stays as it is, so a
    // stored path can be passed in again. An empty path becomes "\".
    if (destinationPath_.empty() || destinationPath_.back() != '\\')
        destinationPath_ += '\\';
}

EngineErrorCode ReadingOperation::begin(BackupDevice* device)
{
    return openSetToRead(device);
}

EngineErrorCode ReadingOperation::end(BackupDevice* device)
{
    // finishRead runs even when closeSet fails; if both fail, the code of closeSet is the one
    // returned.
    const EngineErrorCode rc = device->closeSet(0, 0);
    const EngineErrorCode read = device->finishRead();
    return rc != eEngineOk ? rc : read;
}

EngineErrorCode ReadingOperation::processDrive(DriveEntry* drive, BackupDevice* device)
{
    // Position 0 means the drive has no record on the medium, as writeContinuedFile sets it, so
    // there is nothing to read.
    if (drive->getMediumPosition() == 0)
        return eEngineOk;
    return device->readDriveStart(drive);
}

EngineErrorCode ReadingOperation::processDirectory(DirectoryNode* directory, const std::string&, BackupDevice* device)
{
    std::string folder;
    return device->readDirectoryStart(directory, &folder);
}

EngineErrorCode ReadingOperation::processFile(FileNode* file, FileRecordData* text, BackupDevice* device)
{
    EngineErrorCode rc = eEngineOk;
    switch (getWalkState()->filePhase) {
    case 2: {
        status.errorCode = eEngineOk;
        FileRecordData existing;
        rc = device->readFileStart(file, &existing);
        // The caller's record is overwritten only when the device asks about replacing a file; it
        // then describes the existing one.
        if (rc == eAskReplace)
            *text = existing;
        break;
    }
    case 3:
        rc = device->transferFromMedium();
        break;
    default:
        rc = device->readFileFinish();
        recordFileResult(this, device, rc);
        return eEngineOk;
    }
    // A file the backup recorded as incomplete (302h, 303h) is still restored or compared
    // as far as the medium holds it; its status is its result only once it is done.
    if (rc != eAskReplace && rc != ePassOverFile && rc != eNextVolumeToRead && rc != eNoClosingHeader)
        recordHookResult(this, rc);
    // The codes kept out of the file's result above still reach the engine here.
    return rc;
}

EngineErrorCode ReadingOperation::endSet(BackupDevice* device)
{
    return device->readSetFinish();
}

RestoreOperation::RestoreOperation(const OperationSettings& settings) : ReadingOperation(settings)
{
    // The class decides what the devices do, whatever kind the settings carry.
    setKind(kOperationRestore);
    overwriteMode_ = settings.getOverwriteMode();
}

EngineErrorCode RestoreOperation::run(DriveList* list, BackupDevice* device, CatalogFile* catalog)
{
    return runWalk(list, device, catalog, "Restore starting...", "Restore finished.");
}

VerifyOperation::VerifyOperation(Operation& backup)
    : ReadingOperation(kOperationVerify), compare_(std::make_unique<uint8_t[]>(kBufferSize))
{
    setSelectionMode(1);
    // Only the name is shared, as each operation has its own log object. With a name set, openLog
    // makes no temporary one.
    if (backup.getLog() != nullptr && getLog() != nullptr)
        getLog()->setName(backup.getLog()->getName().c_str());
}

// The cast picks the constructor for Operation; without it this constructor would delegate to
// itself.
VerifyOperation::VerifyOperation(ReadingOperation& restore) : VerifyOperation(static_cast<Operation&>(restore))
{
    setDestinationMode(restore.getDestinationMode());
    setDestinationPath(restore.getDestinationPath());
}

EngineErrorCode VerifyOperation::run(DriveList* list, BackupDevice* device, CatalogFile* catalog)
{
    return runWalk(list, device, catalog, "Verify starting...", "Verify finished.");
}

RebuildOperation::RebuildOperation(CatalogDirectory* directory, uint16_t selectionMode)
    : ReadingOperation(kOperationRebuild), catalogDirectory_(directory)
{
    setSelectionMode(selectionMode);
}

RebuildOperation::~RebuildOperation()
{
    // A catalog begun for a set that was never read to its end is no catalog.
    if (CatalogFile* catalog = getCatalogFile()) {
        // Closing and removing both need the object, so it is deleted last.
        catalog->close();
        catalog->remove();
        delete catalog;
    }
}

EngineErrorCode RebuildOperation::run(DriveList*, BackupDevice* device, CatalogFile*)
{
    if (status.run == 0)
        startRun(device, "Rebuild starting...");
    if (getWalkState() == nullptr)
        return eEngineOk;
    const EngineErrorCode rc = rebuildStep(this, device, getWalkState());
    // Event 4 before the run has reached 4 hands the finished catalog over. The pointer is cleared
    // at once, or the next finishSet or the destructor would remove the file and delete the
    // object.
    if (status.event == 4 && status.run != 4 && getCatalogFile() != nullptr) {
        catalogDirectory_->add(getCatalogFile());
        setCatalogFile(nullptr);
    }
    // Also reached when finishSet dropped its catalog; replaceEarlierCopies returns at once when
    // no name is noted.
    if (getCatalogFile() == nullptr)
        replaceEarlierCopies();
    if (status.run == 4 || status.event == 9)
        finishLog("Rebuild finished.");
    return rc;
}

void RebuildOperation::replaceEarlierCopies()
{
    if (catalogName_.empty())
        return;
    // The name is taken out first, so each catalog is tried once, whatever the outcome.
    const std::string name = std::move(catalogName_);
    catalogName_.clear();
    CatalogFile rebuilt(name.c_str());
    CatalogTrailer trailer;
    // Earlier copies go only after the new catalog's trailer has been read back. If that fails,
    // they stay.
    if (rebuilt.readTrailer(&trailer) == eEngineOk)
        catalogDirectory_->deleteCopiesOf(name);
}

EngineErrorCode RebuildOperation::begin(BackupDevice* device)
{
    media_ = device->getMediaInfo();
    // 0 marks that no volume header has been handled yet; finishSet relies on it to spot the first
    // one.
    status.volume = 0;
    return device->openSet(0, 1);
}

EngineErrorCode RebuildOperation::processFile(FileNode*, FileRecordData*, BackupDevice* device)
{
    return device->rebuildCatalog();
}

EngineErrorCode RebuildOperation::finishSet(BackupDevice* device)
{
    // A catalog still held here was never handed over by run, so it is dropped before the next one
    // begins.
    if (CatalogFile* held = getCatalogFile()) {
        held->close();
        held->remove();
        delete held;
        setCatalogFile(nullptr);
    }
    EngineErrorCode made = eEngineOk;
    // The unique_ptr frees the object if the constructor reports an error through made.
    auto catalog = std::make_unique<CatalogFile>(catalogDirectory_->getFolder(true).c_str(), &made);
    if (made != eEngineOk)
        return made;
    // From here the operation owns the catalog by raw pointer. If a later step fails, it stays
    // held until the next finishSet or the destructor removes it.
    setCatalogFile(catalog.release());
    CatalogFile* file = getCatalogFile();
    // Noted now because run gives the pointer away before replaceEarlierCopies needs the name.
    catalogName_ = file->getName();

    const EngineErrorCode rc = device->readVolumeHeader(getSelectionMode());
    MediaInfo* media = device->getMediaInfo();
    // No further set: the catalog begun for it goes again rather than staying behind empty.
    if (rc == eErrEod) {
        file->close();
        file->remove();
        delete file;
        setCatalogFile(nullptr);
        return rc;
    }
    if (rc == eEngineOk) {
        CatalogSetHeader header;
        header.setSetName(media->setName());
        header.setSetComment(media->setComment());
        header.setSetLabel(media->setLabel());
        header.setCreationDateTime(media->getSetDate(), media->getSetTime());
        header.setSetVolume(media->getSetVolume());
        file->writeHeader(header);
        HeaderBlock block;
        DeviceIdentity identity;
        device->getIdentity(&identity);
        SetInfoRecord record;
        device->fillSetRecord(&record);
        block.setIdentity(identity);
        block.setSetRecord(record);
        file->writeHeaderBlock(block);
    }
    // A rebuild that starts on a later volume meets the rest of a split file first.
    if (rc == eEngineOk && status.volume == 0 && media->getVolumeNumber() != 1)
        if (const EngineErrorCode placed = writeContinuedFile(file, status.text, device))
            return placed;
    // Ends the first-volume case. Starting on volume 2, the 0 becomes 2 here, so later sets do not
    // place the continued file again.
    status.volume = media->getVolumeNumber();
    return rc;
}
