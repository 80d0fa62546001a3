/*
 * Runs an operation as a state machine advanced one call at a time, with its place kept in
 * EngineWalkState. engineStep goes down through driveStep, directoryStep and fileStep; rebuildStep
 * catalogues sets straight from the medium. Both pass their result to handleStepResult, which
 * turns it into status fields and new phases. Phases share their values: 0 new, 1 passed over, 2
 * start, 3 under way, 4 done, -1 failed. The caller answers through status.run: 4 stops, 5 says a
 * medium is ready, and 1 or 3 settles a replace question.
 */
#include "backup/engine/step_engine.h"

#include <cstdio>
#include <string>
#include <strings.h>

#include "backup/engine/backup_device.h"
#include "backup/engine/catalog_file.h"
#include "backup/engine/catalog_records.h"
#include "backup/engine/directory_node.h"
#include "backup/engine/dos_date_text.h"
#include "backup/engine/drive_list.h"
#include "backup/engine/engine_file.h"
#include "backup/engine/media_info.h"
#include "backup/engine/operation.h"
#include "backup/engine/set_records.h"

namespace {

constexpr uint16_t kSubtypeOperation = 10;
constexpr uint16_t kSubtypeDrive = 11;
constexpr uint16_t kSubtypeDirectory = 12;
constexpr uint16_t kSubtypeFile = 13;
constexpr uint16_t kSubtypeSet = 14;

// Everything but a backup counts as reading, a rebuild included.
bool isReading(const Operation* op) { return op->getKind() != kOperationBackup; }

bool isTape(const BackupDevice* device) { return device->getType() == SetInfoRecord::kDeviceTape; }

void setEvent(Operation* op, int16_t event, uint16_t subtype)
{
    op->status.event = event;
    op->status.subtype = subtype;
}

void writeStatusLine(Operation* op, BackupDevice* device, EngineErrorCode result)
{
    char line[40];
    std::snprintf(line, sizeof line, " [%x] status [%x]", static_cast<unsigned>(result),
                  static_cast<unsigned>(device->getFileStatus()));
    op->getLog()->writeLine(line);
}

// "[    n] NAME.EXT          size yyymmddhh:mm:ss" for the entry in the status text, the
// year counted from 1900.
void writeFileLine(Operation* op, const FileRecordData& text, bool whole)
{
    const std::string path = text.getName();
    const size_t slash = path.rfind('\\');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // fileStep adds to eProcessed only at a file's end, so a line of the walk shows the counter
    // before its own file is added.
    uint32_t processed = op->getCounter(Operation::eProcessed).get(nullptr);
    const uint16_t date = text.getDate();
    const uint16_t time = text.getTime();
    char line[200];
    std::snprintf(line, sizeof line, "[%5lu] %-12s %10lu %s%s", static_cast<unsigned long>(processed), name.c_str(),
                  static_cast<unsigned long>(text.getSize()), formatDosDate(date, false).c_str(),
                  formatDosTime(time).c_str());
    // A partial line stays open for writeStatusLine to finish once the result is known.
    if (whole)
        op->getLog()->writeLine(line);
    else
        op->getLog()->write(line, 0);
}

// The entry's record in the status text, its name field holding the full path. A path
// too long for the field is shown by its tail, so the failure still names the entry.
bool fillText(Operation* op, FileNode* node, const std::string& path)
{
    node->read(&op->status.text);
    if (op->status.text.setName(path.c_str()))
        return true;
    // Three dots and kNameSize - 4 characters leave one byte of the field for the terminator.
    const std::string tail = "..." + path.substr(path.size() - (FileRecordData::kNameSize - 4));
    op->status.text.setName(tail.c_str());
    return false;
}

// Has to run before finish, which looks at event 9 to tell a failed operation from a good one.
void endCatalog(Operation* op, BackupDevice* device)
{
    CatalogFile* catalog = op->getCatalogFile();
    if (catalog == nullptr)
        return;
    EngineErrorCode rc = catalog->writeTrailer(device->getMediaInfo()->getVolumeNumber(), op->getCounters());
    const EngineErrorCode closed = errnoToCode(catalog->close());
    // The catalog is closed even when the trailer failed, but the trailer's error is the one kept.
    if (rc == eEngineOk)
        rc = closed;
    // A set whose catalog is incomplete must not read as a good backup.
    if (rc != eEngineOk) {
        op->status.event = 9;
        op->status.errorCode = rc;
    }
}

void finish(Operation* op, DriveList* list, BackupDevice* device, EngineWalkState* walk)
{
    if (walk->savedDrive != nullptr)
        list->setCurrentDrive(walk->savedDrive);
    const EngineErrorCode rc = op->end(device);
    // Read after op->end, so that a failure noted during the end also survives the fields being
    // set below.
    const bool failed = op->status.event == 9;
    op->status.run = 4;
    op->status.subtype = 4;
    op->status.event = failed ? 9 : 4;
    // An error from op->end turns only a backup into a failure; for the other kinds it is dropped.
    if (!failed && rc != eEngineOk && op->getKind() == kOperationBackup) {
        op->status.event = 9;
        op->status.errorCode = rc;
    }
}

bool isSelected(Operation* op, FileNode* node)
{
    // Selection mode 0 takes every entry without a test. Otherwise 0 is not selected and 3 is
    // excluded by the criteria.
    if (op->getSelectionMode() == 0)
        return true;
    const int test = node->test();
    return test != 0 && test != 3;
}

void dropScanOnlyChildren(DirectoryNode* directory)
{
    DirectoryNode* child = directory->getFirstChild();
    bool any = false;
    while (child != nullptr) {
        // The sibling is fetched first because the child may be deleted below.
        DirectoryNode* next = child->getNextSibling();
        if (child->getFlags(kNodeScanOnly) != 0) {
            directory->removeChild(child);
            delete child;
            any = true;
        }
        child = next;
    }
    // With its last child gone the directory counts as not loaded, so its children can be read
    // again later.
    if (any && directory->getFirstChild() == nullptr)
        directory->setFlags(0, kNodeLoaded);
}

// The next directory in pre-order, or null when the drive's tree is done.
DirectoryNode* nextDirectory(DirectoryNode* directory, DirectoryNode* root)
{
    // Children come first, then siblings, then the siblings of the parents. A root with A and B,
    // where A holds A1, is walked as root, A, A1, B.
    if (directory->getFirstChild() != nullptr)
        return directory->getFirstChild();
    for (DirectoryNode* at = directory; at != nullptr && at != root;) {
        if (at->getNextSibling() != nullptr)
            return at->getNextSibling();
        at = at->getParent();
        if (at == nullptr)
            break;
        // By the time the walk climbs to a parent, all its children are done, so those loaded only
        // for the walk can go. The directory passed in may be among them, and the caller must not
        // use it afterwards.
        dropScanOnlyChildren(at);
    }
    return nullptr;
}

// The list's own iterator may have been moved by others between two steps.
DriveEntry* driveAfter(DriveList* list, DriveEntry* drive)
{
    for (DriveEntry* at = list->first(); at != nullptr; at = list->next())
        if (at == drive)
            return list->next();
    // A drive no longer in the list also gives null, which ends the walk over the drives.
    return nullptr;
}

}  // namespace

// engineStep uses this to open the set again after eMediumChanged, as opposed to going on to the
// next volume.
EngineErrorCode openSetToRead(BackupDevice* device)
{
    if (const EngineErrorCode rc = device->openSet(0, 0))
        return rc;
    // A tape's open finds the set by its date and time and reads its header on the way;
    // set files are opened at their start.
    if (isTape(device))
        return eEngineOk;
    return device->readVolumeHeader(0);
}

// The bare name is compared whole and without regard to case, so the folder does not matter. Only
// a backup passes these files over, by way of walkTakes.
EngineErrorCode isSwapFile(const FileNode* file)
{
    static const char* const kSwapFiles[] = {"@#!TAVIK.MAP", "386SPART.PAR", "SPART.PAR", "WIN386.SWP"};
    const std::string name = file->getName();
    for (const char* swap : kSwapFiles)
        if (strcasecmp(name.c_str(), swap) == 0)
            return eSwapFile;
    return eEngineOk;
}

namespace {

// A file the walk processes rather than passes over.
bool walkTakes(Operation* op, FileNode* file)
{
    if (!isSelected(op, file) || file->getStatus() == kFileStatusNotOpened)
        return false;
    // The rest of a file whose start lies on an earlier volume is no file to restore or
    // compare.
    if (isReading(op) && file->getStatus() == kFileStatusContinuedHere)
        return false;
    return op->getKind() != kOperationBackup || isSwapFile(file) == eEngineOk;
}

}  // namespace

// Takes one file one phase further. Phase 0 decides, 2 starts it, 3 moves data call after call, 4
// and -1 end and count it, and 5 waits for the user's answer about replacing.
EngineErrorCode fileStep(Operation* op, BackupDevice* device, EngineWalkState* walk)
{
    FileNode* file = walk->currentFile;
    FileRecordData* text = &op->status.text;
    // While waiting, run 1 passes the file over and run 3 replaces it by going through phase 2
    // again, now with the confirmation set; another value leaves it waiting.
    if (walk->filePhase == 5) {
        if (op->status.run == 1) {
            walk->filePhase = 1;
            return eEngineOk;
        }
        if (op->status.run != 3)
            return eEngineOk;
        walk->filePhase = 2;
        op->setReplaceConfirmed(1);
    }
    switch (walk->filePhase) {
    case 0: {
        walk->filePhase = walkTakes(op, file) ? 2 : 1;
        walk->fileStarted = 0;
        op->status.subtype = kSubtypeFile;
        op->status.currentNode = file;
        op->status.bytesDone = 0;
        return eEngineOk;
    }
    case 2: {
        const std::string path = file->getFullPath();
        if (!fillText(op, file, path)) {
            op->setLastFileResult(eNameTooLong);
            return eNameTooLong;
        }
        // The wanted volume is noted before the result goes up. The phase stays 2, so once the
        // medium has been reopened the file starts again and the volumes agree.
        if (isReading(op) && file->getVolumeNumber() != op->status.volume) {
            op->status.volume = file->getVolumeNumber();
            return eMediumChanged;
        }
        // A backup passes over its own catalog, log and report, compared by full path without
        // regard to case.
        if (op->getKind() == kOperationBackup) {
            CatalogFile* catalog = op->getCatalogFile();
            const bool own = (catalog != nullptr && strcasecmp(path.c_str(), catalog->getName().c_str()) == 0) ||
                             (op->getLog() != nullptr && strcasecmp(path.c_str(), op->getLog()->getName().c_str()) == 0) ||
                             strcasecmp(path.c_str(), op->getReportName().c_str()) == 0;
            if (own) {
                walk->filePhase = 1;
                return eEngineOk;
            }
        }
        if (op->isLogOpen())
            writeFileLine(op, *text, false);
        // Cleared before the call, because processFile can also report a failure through this
        // field while returning eEngineOk; that case is picked up below.
        op->setLastFileResult(0);
        walk->fileStarted = 1;
        EngineErrorCode c = op->processFile(file, text, device);
        if (c != eEngineOk) {
            // A file whose record fills the medium goes on on the next one: no failure.
            if (c != eMediumFull)
                op->setLastFileResult(c);
            if (c == eAskReplace) {
                walk->filePhase = 5;
                op->status.event = 5;
                return eEngineOk;
            }
            if (c == ePassOverFile) {
                walk->filePhase = 1;
                op->status.event = 1;
                return eEngineOk;
            }
            // The data goes on in phase 3 after the change of volume, while the code still goes up
            // so that handleStepResult asks for a medium.
            if (c == eMediumFull)
                walk->filePhase = 3;
        } else {
            c = op->getLastFileResult();
            if (c == eEngineOk)
                walk->filePhase = 3;
        }
        // After any other error the phase is still 2 here; handleStepResult then sets phase and
        // event to -1.
        op->status.event = walk->filePhase;
        return c;
    }
    case 3: {
        // Both eEngineOk and an error leave the phase at 3, so the next call carries on with the
        // data unless handleStepResult changes the phase. Only eFileDataComplete leads on to the
        // end.
        const EngineErrorCode b = op->processFile(file, text, device);
        if (b != eFileDataComplete)
            return b;
        walk->filePhase = 4;
        [[fallthrough]];
    }
    case 4:
    case -1: {
        // A file that failed before its start has nothing of its own for the end hook.
        const bool started = walk->fileStarted != 0;
        if (started)
            op->processFile(file, text, device);
        else if (op->isLogOpen())
            writeFileLine(op, *text, false);
        walk->fileStarted = 0;
        // Also after a failure the phase becomes 4, which lets directoryStep move on to the next
        // file.
        walk->filePhase = 4;
        const EngineErrorCode b = op->getLastFileResult();
        const uint32_t size = text->getSize();
        // Each file ended here adds one to a single result counter, with its full size, and one to
        // eProcessed, with the bytes done. A 1000-byte file that failed with bytesDone at 300 adds
        // 1000 to eFailed and 300 to eProcessed.
        if (b == eEngineOk)
            op->getCounter(Operation::eCompleted).add(1, size);
        else if (b == eFileBusy)
            op->getCounter(Operation::eBusy).add(1, size);
        else
            op->getCounter(Operation::eFailed).add(1, size);
        op->getCounter(Operation::eProcessed).add(1, op->status.bytesDone);
        if (op->isLogOpen())
            writeStatusLine(op, device, b);
        return eEngineOk;
    }
    default:
        return eEngineOk;
    }
}

// Takes the current directory one phase further: its own record first, then its files one after
// another through fileStep. driveStep chooses the next directory once the phase is 1 or 4.
EngineErrorCode directoryStep(Operation* op, BackupDevice* device, EngineWalkState* walk)
{
    DirectoryNode* directory = walk->currentDirectory;
    EngineErrorCode result = eEngineOk;
    switch (walk->directoryPhase) {
    case 0:
        walk->directoryPhase = isSelected(op, directory) ? 2 : 1;
        setEvent(op, walk->directoryPhase, kSubtypeDirectory);
        op->status.currentNode = directory;
        return eEngineOk;
    case 2: {
        const std::string path = directory->getFullPath(walk->currentDrive->getDriveLetter());
        if (!fillText(op, directory, path))
            return eNameTooLong;
        // As for a file, the phase stays 2, so the directory starts again when its volume is in.
        if (isReading(op) && directory->getVolumeNumber() != op->status.volume) {
            op->status.volume = directory->getVolumeNumber();
            return eMediumChanged;
        }
        if (op->isLogOpen()) {
            const std::string line = "Directory: " + path;
            op->getLog()->write(line.c_str(), 0);
        }
        result = op->processDirectory(directory, path, device);
        if (op->isLogOpen())
            writeStatusLine(op, device, result);
        uint32_t subdirectories = 0;
        // The files are passed over as a whole only when the list is already there, nothing in it
        // is selected and selection is in use.
        const bool anyFiles = directory->getFileList() == nullptr || directory->getSelectionCounts(&subdirectories) != 0 ||
                              op->getSelectionMode() == 0;
        walk->currentFile = anyFiles ? directory->firstFileOf(path) : nullptr;
        walk->filePhase = 0;
        // eMediumFull is no failure of the directory: the walk enters phase 3, and the code is
        // returned with the first step there so that the next volume is asked for.
        if (result != eEngineOk && result != eMediumFull) {
            // Its files then fail with its code (phase -1 below).
            op->setLastFileResult(result);
            walk->directoryPhase = -1;
            return result;
        }
        walk->directoryPhase = 3;
        [[fallthrough]];
    }
    case 3:
        if (walk->currentFile != nullptr) {
            const EngineErrorCode rc = fileStep(op, device, walk);
            if (rc != eEngineOk)
                return rc;
            op->status.event = walk->filePhase;
            // The event set above still tells what became of the file, although the phase is
            // already reset for the next one.
            if (walk->filePhase == 1 || walk->filePhase == 4) {
                walk->currentFile = directory->nextFile();
                walk->filePhase = 0;
            }
            return result;
        }
        walk->directoryPhase = 4;
        setEvent(op, 4, kSubtypeDirectory);
        return result;
    case -1:
        // A failed directory has been reported once; each file of it the walk would have
        // taken is then reported failed with its code, one a call, before it ends as done.
        while (FileNode* file = walk->currentFile) {
            if (!walkTakes(op, file)) {
                walk->currentFile = directory->nextFile();
                continue;
            }
            // The code left by the failed directory serves for each of its files.
            const EngineErrorCode code = op->getLastFileResult();
            fillText(op, file, file->getFullPath());
            op->status.subtype = kSubtypeFile;
            op->status.currentNode = file;
            op->status.bytesDone = 0;
            // With fileStarted 0 and phase -1, fileStep goes straight to its end: the file is
            // logged and counted but processFile is not called.
            walk->fileStarted = 0;
            walk->filePhase = -1;
            fileStep(op, device, walk);
            walk->currentFile = directory->nextFile();
            walk->filePhase = 0;
            op->status.event = -1;
            op->status.errorCode = code;
            return eEngineOk;
        }
        // With three files to report, three calls each give event -1, and the fourth arrives here
        // and ends the directory with event 4.
        [[fallthrough]];
    case 4:
        walk->directoryPhase = 4;
        setEvent(op, 4, kSubtypeDirectory);
        return eEngineOk;
    default:
        return eEngineOk;
    }
}

// Walks one drive's tree. Phase 2 handles the drive record, and phase 3 runs directoryStep in a
// loop until something is worth returning to the caller.
EngineErrorCode driveStep(Operation* op, BackupDevice* device, EngineWalkState* walk)
{
    DriveEntry* drive = walk->currentDrive;
    switch (walk->drivePhase) {
    case 0:
        walk->drivePhase = drive->getTagState() != 0 ? 2 : 1;
        setEvent(op, walk->drivePhase, kSubtypeDrive);
        return eEngineOk;
    case -1:
        // A drive that failed is ended as done; its failure has been reported.
        walk->currentDirectory = nullptr;
        walk->drivePhase = 4;
        setEvent(op, 4, kSubtypeDrive);
        return eEngineOk;
    case 2: {
        // A drive can be tagged before its tree has been read; the root is loaded now and
        // selected.
        if (drive->getRoot() == nullptr) {
            if (drive->loadRoot(false, 0) == 0 && drive->getRoot() != nullptr)
                drive->getRoot()->select(true);
        }
        // The walk is set up before processDrive is called. If that fills the medium, the next
        // call goes on with the root directory instead of handling the drive twice.
        walk->driveRoot = drive->getRoot();
        walk->currentDirectory = walk->driveRoot;
        walk->directoryPhase = 0;
        walk->drivePhase = 3;
        // The drive record is handled like every other step's result.
        if (const EngineErrorCode rc = op->processDrive(drive, device))
            return rc;
        // Without a root there is nothing to walk; the non-zero result makes handleStepResult
        // report the drive.
        if (walk->driveRoot == nullptr) {
            walk->drivePhase = 4;
            setEvent(op, 4, kSubtypeDrive);
            return 0xFFFF;
        }
        [[fallthrough]];
    }
    case 3: {
        EngineErrorCode pending = eEngineOk;
        for (;;) {
            DirectoryNode* directory = walk->currentDirectory;
            if (directory == nullptr)
                return pending;
            if (const EngineErrorCode rc = directoryStep(op, device, walk))
                return rc;
            const int16_t phase = walk->directoryPhase;
            if (phase != 1 && phase != 4) {
                if (op->status.event == 1 && op->status.subtype == kSubtypeFile) {
                    // Passed-over files are not returned one by one. With a skipLimit of 100 every
                    // hundredth gives control back, so a long run of them does not hold up the
                    // caller; with 0 none does.
                    if (op->status.skipLimit != 0 && ++walk->skipCount >= op->status.skipLimit) {
                        walk->skipCount = 0;
                        return eEngineOk;
                    }
                    continue;
                }
                return eEngineOk;
            }
            // Only a directory that was processed has missing children read in. They are marked
            // scan-only so that nextDirectory can delete them once walked, which keeps the tree
            // from growing with the walk.
            if (phase == 4 && !directory->isLoaded()) {
                if (const int rc = directory->loadChildren(false)) {
                    pending = static_cast<EngineErrorCode>(rc);
                } else {
                    for (DirectoryNode* child = directory->getFirstChild(); child != nullptr;
                         child = child->getNextSibling())
                        child->setFlags(kNodeScanOnly, kNodeScanOnly);
                }
            }
            // Called after the children are loaded, since it goes to the first child if there is
            // one.
            walk->currentDirectory = nextDirectory(directory, walk->driveRoot);
            // The finished directory may have been one the walk loaded and deleted again.
            op->status.currentNode = nullptr;
            if (walk->currentDirectory == nullptr) {
                walk->drivePhase = 4;
                setEvent(op, 4, kSubtypeDrive);
            }
            walk->directoryPhase = 0;
            // A passed-over directory is no event for the caller, so the loop goes straight on to
            // the next.
            if (phase == 4 || walk->currentDirectory == nullptr)
                return pending;
        }
    }
    default:
        return eEngineOk;
    }
}

// Does one step of a backup or a read in three parts: first the caller's answer in status.run,
// then the current state, then handleStepResult. States 2 and 3 walk the drives, 7 closes a
// backup's catalog, and 4 finishes.
EngineErrorCode engineStep(Operation* op, DriveList* list, BackupDevice* device)
{
    EngineWalkState* walk = op->getWalkState();
    EngineErrorCode result = eEngineOk;
    if (op->status.run == 4 && walk->engineState != 9 && walk->engineState != 4) {
        // Only a file whose data is moving has anything on the medium to end.
        const bool moving = walk->filePhase == 3;
        walk->filePhase = 4;
        if (walk->currentFile != nullptr && walk->directoryPhase == 3 && moving)
            fileStep(op, device, walk);
        walk->currentFile = nullptr;
        walk->directoryPhase = 4;
        if (walk->currentDirectory != nullptr)
            directoryStep(op, device, walk);
        walk->currentDirectory = nullptr;
        walk->drivePhase = 4;
        // A backup that got past its begin goes through state 7, so a stopped set still gets its
        // catalog trailer; the switch below carries this out in the same call.
        walk->engineState = op->getKind() == kOperationBackup && walk->engineState >= 2 ? 7 : 4;
    } else if (op->status.run == 5) {
        EngineErrorCode rc = eEngineOk;
        if (isReading(op)) {
            // handleStepResult left this flag to tell the two requests apart: 1 after
            // eMediumChanged, 0 when the set goes on to its next volume.
            if (walk->reopened != 0) {
                rc = openSetToRead(device);
            } else {
                rc = device->openNextVolume();
            }
            walk->reopened = 0;
        } else if (op->status.event == 6) {
            // The second half of a volume change: nextVolume(1) was called when the medium filled
            // up, and this call follows once the caller says the new one is ready.
            rc = device->nextVolume(0);
            if (rc == eEngineOk)
                op->status.event = 3;
        }
        if (rc != eEngineOk) {
            op->status.event = 9;
            op->status.errorCode = rc;
            op->status.subtype = kSubtypeOperation;
            walk->engineState = 9;
        } else {
            // Back to running, or the next call would try to open yet another volume.
            op->status.run = 3;
            // A reading device has set the volume it opened.
            if (!isReading(op))
                op->status.volume = device->getMediaInfo()->getVolumeNumber();
        }
    }

    switch (walk->engineState) {
    case -1:
        finish(op, list, device, walk);
        break;
    case 0: {
        result = op->begin(device);
        walk->engineState = result == eEngineOk ? 2 : -1;
        // A medium refused before its descriptor was made has no volume yet.
        if (const MediaInfo* media = device->getMediaInfo())
            op->status.volume = media->getVolumeNumber();
        setEvent(op, walk->engineState, kSubtypeOperation);
        break;
    }
    case 2:
        // The walk moves the list's current drive along with it; finish puts this one back.
        walk->savedDrive = list->getCurrentDrive();
        walk->currentDrive = list->first();
        if (walk->currentDrive != nullptr)
            list->setCurrentDrive(walk->currentDrive);
        walk->engineState = 3;
        [[fallthrough]];
    case 3:
        // An untagged drive is passed over within the same call, while a finished one ends the
        // loop so that the caller sees its event.
        for (;;) {
            if (walk->currentDrive != nullptr) {
                result = driveStep(op, device, walk);
                if (result != eEngineOk || (walk->drivePhase != 1 && walk->drivePhase != 4))
                    break;
            }
            // Kept because drivePhase is reset below, before the test that uses it.
            const int16_t phase = walk->drivePhase;
            walk->currentDrive = walk->currentDrive != nullptr ? driveAfter(list, walk->currentDrive) : nullptr;
            if (walk->currentDrive == nullptr) {
                walk->engineState = op->getKind() == kOperationBackup ? 7 : 4;
                walk->filePhase = 0;
                // After the last drive, or at once for an empty list, the set is ended here;
                // catalog and finish wait for the next call.
                result = op->endSet(device);
                setEvent(op, 4, kSubtypeOperation);
            } else {
                list->setCurrentDrive(walk->currentDrive);
            }
            walk->drivePhase = 0;
            if (phase == 4 || walk->currentDrive == nullptr)
                break;
        }
        // A stop present at the start of the call has already changed the state above, so this
        // handles one that came up during the step itself.
        if (op->status.run == 4 && walk->engineState != 9) {
            if (op->getKind() == kOperationBackup)
                endCatalog(op, device);
            walk->engineState = 4;
            finish(op, list, device, walk);
        }
        break;
    case 7:
        endCatalog(op, device);
        walk->engineState = 4;
        finish(op, list, device, walk);
        break;
    case 4:
        finish(op, list, device, walk);
        break;
    default:
        break;
    }
    return handleStepResult(op, device, result, walk);
}

// The one place where codes become status. Event 6 asks for a medium to write, 8 for one to read,
// 9 ends the operation and -1 reports a single failed item. Where the code has been dealt with,
// eEngineOk is returned and the caller goes by the status.
EngineErrorCode handleStepResult(Operation* op, BackupDevice* device, EngineErrorCode r, EngineWalkState* walk)
{
    const bool reading = isReading(op);
    // Captures r by reference and stores its value at the time of the call, so r must hold the
    // code to report before this is called and may be reset only afterwards.
    auto fatal = [&](bool closeCatalog) {
        if (closeCatalog) {
            walk->rebuildPhase = 4;
            if (CatalogFile* catalog = op->getCatalogFile()) {
                catalog->close();
                // Taking the catalog off the operation keeps endCatalog from writing a trailer to
                // the closed file later.
                op->setCatalogFile(nullptr);
                // A rebuild made this catalog itself; its file stays for the next scan of the
                // folder to judge.
                if (op->getKind() == kOperationRebuild)
                    delete catalog;
            }
        }
        op->status.event = 9;
        op->status.errorCode = r;
        walk->engineState = 9;
    };
    switch (r) {
    case eEngineOk:
        break;
    case eNextVolumeToRead:
    case eNoClosingHeader:
        if (!reading) {
            fatal(false);
            break;
        }
        ++op->status.volume;
        walk->expectedVolume = op->status.volume;
        // The next volume is normally one higher, but a continued file's catalog record names it
        // exactly. After volume 2 the guess is 3; a continuation record saying 4 makes it 4. If
        // the record cannot be read, the guess stands.
        if (walk->currentFile != nullptr && walk->currentFile->getStatus() == kFileStatusContinuesNext &&
            op->getKind() != kOperationRebuild) {
            CatalogEntryRecord record;
            CatalogFile* catalog = op->getCatalogFile();
            if (catalog != nullptr &&
                catalog->readFile(static_cast<int32_t>(walk->currentFile->getCatalogPosition()), &record) == 0 &&
                record.getType() == kCatalogContinuationType)
                op->status.volume = record.getVolumeNumber();
        }
        walk->reopened = 0;
        op->status.event = 8;
        r = eEngineOk;
        break;
    case eMediumChanged:
        if (!reading) {
            fatal(false);
            break;
        }
        // The step has already put the wanted number in status.volume and left its phase alone, so
        // the same entry is tried again on the reopened medium.
        device->reopenVolume();
        walk->reopened = 1;
        op->status.event = 8;
        r = eEngineOk;
        break;
    // Errors of the data stream itself stop the whole operation, since the items after this one
    // depend on the same stream.
    case eDataEndedEarly:
    case eErrEod:
    case eErrWritingTape:
    case eErrReadingTape:
    case eDosFileRead:
    case eDosFileWrite:
    case eDosDiskFull:
        fatal(true);
        r = eEngineOk;
        break;
    case eMediumFull:
        if (reading) {
            fatal(false);
            break;
        }
        if (const EngineErrorCode rc = device->nextVolume(1)) {
            // Replaces the full-medium code first, so that fatal reports why the change of volume
            // failed.
            r = rc;
            fatal(false);
            break;
        }
        op->status.event = 6;
        r = eEngineOk;
        break;
    // Only a rebuild expects this. A tape may hold another set, so phase 2 looks for it; on other
    // devices the rebuild is over.
    case eSetEnded:
        if (op->getKind() != kOperationRebuild) {
            fatal(false);
            break;
        }
        walk->rebuildPhase = isTape(device) ? 2 : 4;
        if (CatalogFile* catalog = op->getCatalogFile()) {
            catalog->close();
            op->setCatalogFile(nullptr);
            delete catalog;
        }
        r = eEngineOk;
        break;
    default:
        // The subtype tells which level was at work, and only that level and those below it fail.
        // After a failed file the directory goes on with the next one; a failed operation gets
        // event 9.
        switch (op->status.subtype) {
        case kSubtypeOperation:
            walk->engineState = -1;
            op->status.event = 9;
            break;
        case kSubtypeDrive:
            walk->drivePhase = walk->directoryPhase = walk->filePhase = -1;
            op->status.event = -1;
            break;
        case kSubtypeDirectory:
            walk->directoryPhase = walk->filePhase = -1;
            op->status.event = -1;
            break;
        case kSubtypeFile:
            walk->filePhase = -1;
            op->status.event = -1;
            break;
        default:
            break;
        }
        op->status.errorCode = r;
        r = eEngineOk;
        break;
    }
    // Also reached when event 9 was set earlier in the step, such as by endCatalog or a failed
    // volume change; run 4 then tells the caller that it is over.
    if (op->status.event == 9) {
        device->abandonFile();
        op->status.run = 4;
        op->status.subtype = 4;
    }
    return r;
}

// The rebuild's counterpart of fileStep. No selection tree exists here, so processFile gets a null
// node and works with the status text alone.
EngineErrorCode rebuildFileStep(Operation* op, BackupDevice* device, EngineWalkState* walk)
{
    EngineErrorCode rc = eEngineOk;
    switch (walk->filePhase) {
    case 0:
        op->status.subtype = kSubtypeSet;
        walk->filePhase = 2;
        break;
    case 2:
        walk->currentFile = nullptr;
        rc = op->processFile(nullptr, &op->status.text, device);
        if (rc != eEngineOk) {
            op->setLastFileResult(rc);
            walk->filePhase = -1;
        } else if (op->getLastFileResult() == eEngineOk) {
            walk->filePhase = 3;
        }
        break;
    case 3:
        rc = op->processFile(nullptr, &op->status.text, device);
        if (rc == eFileDataComplete) {
            walk->filePhase = 4;
            op->setLastFileResult(0);
            rc = eEngineOk;
        }
        break;
    default:
        op->processFile(nullptr, &op->status.text, device);
        walk->filePhase = 4;
        rc = eEngineOk;
        break;
    }
    // rebuildStep takes event 4 from here as the sign that the set is done.
    op->status.event = walk->filePhase;
    return rc;
}

// Catalogues the sets of a medium: phase 0 begins, 2 prepares the next set, 3 reads it one step a
// call, and 4 ends. Selection mode 0 leaves the reading to the device, other modes go through
// rebuildFileStep.
EngineErrorCode rebuildStep(Operation* op, BackupDevice* device, EngineWalkState* walk)
{
    EngineErrorCode result = eEngineOk;
    if (op->status.run == 4 && walk->rebuildPhase != 4) {
        if (CatalogFile* catalog = op->getCatalogFile()) {
            // A stopped rebuild still closes its catalog properly: last record marked, trailer
            // written, and only then the file closed and deleted from memory by the eSetEnded
            // handling.
            catalog->markLastRecord();
            catalog->writeTrailer(device->getMediaInfo()->getVolumeNumber(), op->getCounters());
        }
        handleStepResult(op, device, eSetEnded, walk);
        // Set after the call, because on a tape handleStepResult has just chosen phase 2 to look
        // for another set.
        walk->rebuildPhase = 4;
    } else if (op->status.run == 5) {
        // A set being catalogued goes on on the next volume in either variant; the file-by-file
        // variant otherwise starts over at the new medium's first set.
        if (op->getSelectionMode() != 0 && walk->rebuildPhase != 3) {
            result = device->openSet(0, 1);
            if (result == eEngineOk)
                walk->rebuildPhase = 2;
        } else {
            result = device->openNextVolume();
            if (result != eEngineOk)
                return handleStepResult(op, device, result, walk);
        }
        op->status.run = 3;
        op->status.event = 3;
    }
    switch (walk->rebuildPhase) {
    case 0:
        op->status.subtype = kSubtypeSet;
        result = op->begin(device);
        if (result == eEngineOk) {
            walk->rebuildPhase = 2;
            op->status.event = 2;
        }
        break;
    case 2:
        result = op->finishSet(device);
        if (result == eEngineOk) {
            // Each set starts with a fresh file phase, as the one before it left 4 behind.
            walk->rebuildPhase = 3;
            walk->filePhase = 0;
            op->status.event = 3;
        }
        break;
    case 3:
        if (op->getSelectionMode() == 0) {
            result = device->rebuildCatalog();
            // Written as a whole line, since no status line follows in this variant.
            if (op->isLogOpen() && result == eEngineOk)
                writeFileLine(op, op->status.text, true);
        } else {
            result = rebuildFileStep(op, device, walk);
        }
        // Event 4 means the set is complete; a tape goes on with phase 2, other devices end on the
        // next call.
        if (op->status.event == 4)
            walk->rebuildPhase = isTape(device) ? 2 : 4;
        break;
    case 4:
        op->end(device);
        op->status.run = 4;
        op->status.subtype = 4;
        op->status.event = 4;
        break;
    default:
        break;
    }
    return handleStepResult(op, device, result, walk);
}
