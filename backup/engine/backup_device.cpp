/*
 * Copies DOS files to a backup medium and back, keeping the catalog in step with what the medium
 * took. A backup starts the set, drive, directory and file in turn, copies the data in pieces, and
 * writes the file's catalog entry at its end. A restore or verify seeks to the recorded positions,
 * opens the DOS side, drains the medium and then settles the file. Both directions share the same
 * counters, but bytesMoved_ counts up in a backup and down in a read. The operation must be set
 * before files are moved, as it supplies the buffers, the step budget and the status.
 */
#include "backup/engine/backup_device.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "backup/engine/catalog_file.h"
#include "backup/engine/directory_node.h"
#include "backup/engine/drive_list.h"
#include "backup/engine/media_info.h"
#include "backup/engine/operation.h"
#include "backup/engine/set_records.h"
#include "platform/dos/dos_errno.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_find.h"

namespace {

constexpr uint8_t kReadOnlyAttribute = 0x01;
constexpr uint8_t kArchiveAttribute = 0x20;
constexpr unsigned kFileSearch = 0x07;
// Naming and sweeping must agree on this extension, or copies left by a killed restore would no
// longer be found.
constexpr const char* kCopyExtension = ".$RS";

// The drive root a catalog tree's root directory is named by: "C:\".
bool isDriveRootName(const std::string& name)
{
    return name.size() == 3 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':' && name[2] == '\\';
}

std::string withoutTrailingBackslash(std::string path)
{
    // A drive root keeps its backslash, because "C:" alone means the current directory of that
    // drive. "C:\DATA\" becomes "C:\DATA", while "C:\" has three characters and stays.
    if (path.size() > 3 && path.back() == '\\')
        path.pop_back();
    return path;
}

}  // namespace

bool isSafeNameComponent(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // The colon is refused along with the separators, since "D:X" would lead to another drive.
    return name.find_first_of("\\/:") == std::string::npos;
}

BackupDevice::BackupDevice() = default;

BackupDevice::~BackupDevice()
{
    // A restore cut short by destruction must not leave its named copy in the destination folder.
    abandonFile();
}

// Makes the descriptor on first use, so code in this class never meets a null one, while
// getMediaInfo can still return null before that.
MediaInfo& BackupDevice::media()
{
    if (!mediaInfo_)
        mediaInfo_ = std::make_unique<MediaInfo>();
    return *mediaInfo_;
}

std::unique_ptr<MediaInfo> BackupDevice::exchangeMediaInfo(std::unique_ptr<MediaInfo> media)
{
    // Passing null is allowed: the device then has no descriptor until media() makes a blank one.
    std::swap(mediaInfo_, media);
    return media;
}

// Keeps only the latest error, in the operation's status, so that work can go on after a fault
// that concerns one file. Without an operation the code is dropped.
void BackupDevice::noteError(EngineErrorCode code)
{
    if (operation_ != nullptr)
        operation_->status.errorCode = code;
}

EngineErrorCode BackupDevice::getIdentity(DeviceIdentity* identity)
{
    *identity = DeviceIdentity();
    identity->setDeviceType(type_);
    return eEngineOk;
}

EngineErrorCode BackupDevice::readMediaHeader(MediaInfo*)
{
    return eEngineOk;
}

EngineErrorCode BackupDevice::readMediaInfo()
{
    return readMediaHeader(&media());
}

EngineErrorCode BackupDevice::seek(uint32_t)
{
    return eEngineOk;
}

void BackupDevice::getLabel(std::string* label)
{
    // Appends to what the caller's string already holds instead of replacing it.
    label->append(name_);
}

EngineErrorCode BackupDevice::openSet(int, int)
{
    return eEngineOk;
}

EngineErrorCode BackupDevice::closeSet(int, int)
{
    return eEngineOk;
}

// Reports all bytes as taken, so the loop in copyFileToMedium still runs to its end on a device
// that does not override this.
EngineErrorCode BackupDevice::writeData(const uint8_t*, uint32_t count, uint32_t* written)
{
    *written = count;
    return eEngineOk;
}

EngineErrorCode BackupDevice::writeDrive(DriveEntry*) { return eEngineOk; }
EngineErrorCode BackupDevice::writeDirectory(DirectoryNode*) { return eEngineOk; }
EngineErrorCode BackupDevice::writeFile(const FileRecordData&) { return eEngineOk; }

// Zero bytes with eEngineOk counts as a short piece, which transferFromMedium turns into
// eNextVolumeToRead.
EngineErrorCode BackupDevice::readData(uint8_t*, uint32_t, uint32_t* got)
{
    *got = 0;
    return eEngineOk;
}

EngineErrorCode BackupDevice::readSetHeader(MediaInfo*) { return eEngineOk; }
EngineErrorCode BackupDevice::readDrive(DriveEntry*) { return eEngineOk; }
EngineErrorCode BackupDevice::readDirectory(DirectoryNode*) { return eEngineOk; }
EngineErrorCode BackupDevice::readFile(FileNode*) { return eEngineOk; }
EngineErrorCode BackupDevice::nextVolume(int) { return eEngineOk; }
EngineErrorCode BackupDevice::readVolumeHeader(int) { return eEngineOk; }

void BackupDevice::fillSetRecord(SetInfoRecord* record)
{
    MediaInfo& m = media();
    *record = SetInfoRecord();
    record->setLength(SetInfoRecord::kSize);
    record->setDeviceType(type_);
    record->setFormatVersion(m.getFormatVersion());
    // The texts are set empty first because the descriptor may hold null for any of the three, and
    // those are skipped below.
    record->setTapeName("");
    record->setTapeComment("");
    record->setTapeLabel("");
    if (m.tapeName() != nullptr)
        record->setTapeName(m.tapeName());
    if (m.tapeComment() != nullptr)
        record->setTapeComment(m.tapeComment());
    if (m.tapeLabel() != nullptr)
        record->setTapeLabel(m.tapeLabel());
    record->setTapeDateTime(m.getTapeDate(), m.getTapeTime());
    record->setVolumeNumber(m.getVolumeNumber());
    record->setEccFlag(m.getEccFlag());
    record->setSetStart(m.getSetStart());
}

// Reverses fillSetRecord except for the device type, which is not taken over from the record. A
// null target means the device's own descriptor.
void BackupDevice::applySetRecord(const SetInfoRecord& record, MediaInfo* target)
{
    MediaInfo& m = target != nullptr ? *target : media();
    m.setFormatVersion(record.getFormatVersion());
    m.setTapeName(record.getTapeName().c_str());
    m.setTapeComment(record.getTapeComment().c_str());
    m.setTapeLabel(record.getTapeLabel().c_str());
    m.setTapeDateTime(record.getTapeDate(), record.getTapeTime());
    m.setVolumeNumber(record.getVolumeNumber());
    m.setEccFlag(record.getEccFlag());
    m.setSetStart(record.getSetStart());
}

EngineErrorCode BackupDevice::loadSetFromCatalog(CatalogFile* catalog)
{
    CatalogSetHeader header;
    HeaderBlock block;
    if (const EngineErrorCode rc = catalog->readHeader(&header, &block))
        return rc;
    // The set's texts and dates come from the catalog header, but its start position comes from
    // the set record inside the header block.
    takeSetFields(header, &media());
    media().setSetStart(block.getSetRecord().getSetStart());
    return eEngineOk;
}

void BackupDevice::takeSetFields(const CatalogSetHeader& header, MediaInfo* target)
{
    target->setSetName(header.getSetName().c_str());
    target->setSetComment(header.getSetComment().c_str());
    target->setSetLabel(header.getSetLabel().c_str());
    target->setSetDateTime(header.getCreationDate(), header.getCreationTime());
    target->setSetVolume(header.getSetVolume());
}

EngineErrorCode BackupDevice::setStart()
{
    direction_ = kDirectionWriting;
    CatalogFile* catalog = operation_->getCatalogFile();
    HeaderBlock block;
    DeviceIdentity identity;
    if (const EngineErrorCode rc = getIdentity(&identity))
        return rc;
    SetInfoRecord record;
    fillSetRecord(&record);
    block.setIdentity(identity);
    block.setSetRecord(record);
    if (const EngineErrorCode rc = catalog->writeHeaderBlock(block))
        return rc;
    // Reads back the block just written, so the order matters: the descriptor must hold the set's
    // name and start before writeSetStart runs.
    if (const EngineErrorCode rc = loadSetFromCatalog(catalog))
        return rc;
    return writeSetStart();
}

EngineErrorCode BackupDevice::setEnd()
{
    direction_ = kDirectionWriting;
    const EngineErrorCode rc = writeSetEnd();
    // The catalog is closed even when the medium failed, and the medium's error is then the one
    // returned.
    const EngineErrorCode closed = errnoToCode(operation_->getCatalogFile()->close());
    return rc != eEngineOk ? rc : closed;
}

EngineErrorCode BackupDevice::driveStart(DriveEntry* drive)
{
    direction_ = kDirectionWriting;
    // Taken before the write, since a later restore seeks to where the record begins, not to where
    // it ends.
    position_ = getPosition();
    // A record that fills the medium is on it, the rest carried: the volume change follows.
    const EngineErrorCode written = writeDrive(drive);
    if (written != eEngineOk && written != eMediumFull)
        return written;
    CatalogDriveRecord record;
    if (!record.setLabel(drive->getLabel().c_str()) || !record.setDisplayText(drive->getDisplayName().c_str()))
        return eNameTooLong;
    record.setDriveKind(drive->getKind());
    record.setDriveNumber(drive->getDriveNumber());
    record.setMediumPosition(position_);
    record.setVolumeNumber(media().getVolumeNumber());
    record.setSetVolume(media().getSetVolume());
    if (const EngineErrorCode rc = operation_->getCatalogFile()->writeDriveRecord(record))
        return rc;
    // May still be eMediumFull, handed on only after the catalog has its entry.
    return written;
}

EngineErrorCode BackupDevice::directoryStart(DirectoryNode* directory)
{
    direction_ = kDirectionWriting;
    position_ = getPosition();
    CatalogEntryRecord record(kCatalogDirectoryType);
    // Checked before anything goes to the medium, so a name the catalog cannot hold leaves no
    // directory record behind.
    if (!record.setName(directory->getName().c_str()))
        return eNameTooLong;
    const EngineErrorCode written = writeDirectory(directory);
    if (written != eEngineOk && written != eMediumFull)
        return written;
    record.setAttributes(directory->getAttribute());
    record.setDepth(static_cast<uint8_t>(directory->getDepth()));
    record.setTime(directory->getTime());
    record.setDate(directory->getDate());
    record.setMediumPosition(position_);
    record.setVolumeNumber(media().getVolumeNumber());
    record.setSetVolume(media().getSetVolume());
    if (const EngineErrorCode rc = operation_->getCatalogFile()->writeDirectoryRecord(record))
        return rc;
    return written;
}

EngineErrorCode BackupDevice::fileStart(FileNode* file)
{
    direction_ = kDirectionReading;
    fileStatus_ = kFileStatusGood;
    file->read(&currentRecord_);
    currentPath_ = file->getFullPath();
    fileSize_ = currentRecord_.getSize();
    bytesMoved_ = 0;
    byteCount_ = 0;
    pendingOffset_ = 0;
    pendingLength_ = 0;
    bytesThisStep_ = 0;
    operation_->status.bytesDone = 0;
    // Kept from the start of the file, because the descriptor's numbers may change if the data
    // runs on to another volume, and the catalog entry must name the volume where the file begins.
    volumeNumber_ = media().getVolumeNumber();
    setVolume_ = media().getSetVolume();
    dataFile_ = std::make_unique<DataFile>();
    // A file that cannot be opened does not stop the backup: the error is noted, the file record
    // is still written, and the catalog entry gets size 0 with the status kFileStatusNotOpened.
    if (EngineErrorCode rc = dataFile_->openForReading(currentPath_.c_str(), 0)) {
        // Access denied has two causes, told apart here: a special file gives eNotRegularFile,
        // anything else eFileBusy.
        if (rc == eAccessDenied)
            rc = dos::isSpecialFile(currentPath_) ? eNotRegularFile : eFileBusy;
        noteError(rc);
        dataFile_.reset();
        fileStatus_ = kFileStatusNotOpened;
        fileSize_ = 0;
    }
    position_ = getPosition();
    direction_ = kDirectionWriting;
    return writeFile(currentRecord_);
}

// Works in steps. eFileDataComplete ends the file, eMediumFull asks for another volume, and
// eEngineOk means the step ended before that. The members keep the place between calls, and the
// operation's buffer must keep its content while a piece is pending.
EngineErrorCode BackupDevice::copyFileToMedium()
{
    direction_ = kDirectionReading;
    if (!dataFile_)
        return eNoFileObject;
    uint8_t* buffer = operation_->getBuffer();
    const uint32_t budget = operation_->status.stepBudget;
    while (bytesMoved_ < fileSize_) {
        // Only an empty pending piece leads to a new read. If the medium takes 1000 of 4096 bytes
        // and is full, the next call sends the other 3096 from offset 1000 without touching the
        // file.
        if (pendingLength_ == 0) {
            // A file of 10000 bytes goes out as 4096, 4096 and 1808.
            const uint32_t want = std::min(kPieceSize, fileSize_ - bytesMoved_);
            uint32_t got = 0;
            // After a failure the file is not read again; got stays 0 and the remaining pieces are
            // all zeros.
            if (fileStatus_ == kFileStatusGood) {
                const EngineErrorCode rc = dataFile_->read(buffer, want, &got);
                if (got < want) {
                    // The file ended early or failed: the medium still gets the announced
                    // length, and the end record says how much of it is the file's.
                    fileStatus_ = kFileStatusCopyFailed;
                    byteCount_ = bytesMoved_ + got;
                    noteError(rc == eEngineOk || rc == eFileNotFound ? eIncorrectByteCount : rc);
                }
            }
            // Clears what the read did not fill, so old buffer content never reaches the medium.
            // If a 10000-byte file ends at 5000, the second piece has 904 real bytes, byteCount_
            // becomes 4096 + 904 = 5000, and zeros make up the rest.
            std::memset(buffer + got, 0, kPieceSize - got);
            pendingOffset_ = 0;
            pendingLength_ = want;
        }
        direction_ = kDirectionWriting;
        uint32_t written = 0;
        const EngineErrorCode rc = writeData(buffer + pendingOffset_, pendingLength_, &written);
        written = std::min(written, pendingLength_);
        bytesMoved_ += written;
        pendingOffset_ += written;
        pendingLength_ -= written;
        operation_->status.bytesDone += written;
        bytesThisStep_ += written;
        if (rc == eMediumFull)
            return eMediumFull;
        if (rc != eEngineOk) {
            noteError(rc);
            // An earlier read failure has already fixed the count of real bytes, and the zeros
            // written since must not raise it.
            if (fileStatus_ == kFileStatusGood)
                byteCount_ = bytesMoved_;
            fileStatus_ = kFileStatusCopyFailed;
            return eEngineOk;
        }
        // The budget is tested only between whole pieces, so a step can overrun it by up to one
        // piece. A budget of 0 copies without a pause.
        if (pendingLength_ == 0 && budget != 0 && bytesThisStep_ > budget) {
            bytesThisStep_ = 0;
            return bytesMoved_ == fileSize_ ? eFileDataComplete : eEngineOk;
        }
    }
    bytesThisStep_ = 0;
    return eFileDataComplete;
}

EngineErrorCode BackupDevice::fileEnd()
{
    // This is the return value unless the catalog write fails; errors found below go to the status
    // and the catalog entry instead.
    const uint16_t lastResult = operation_->getLastFileResult();
    direction_ = kDirectionReading;
    if (dataFile_) {
        // A file that grew or was rewritten while it was copied is not the copy on the medium.
        // Its handle tells without a search of its folder.
        uint32_t size = 0;
        uint16_t date = 0;
        uint16_t time = 0;
        // Compared only while the status is good, so an earlier and more exact failure is not
        // overwritten.
        if (fileStatus_ == kFileStatusGood && dataFile_->describeOpen(&size, &date, &time) &&
            (size != currentRecord_.getSize() || date != currentRecord_.getDate() || time != currentRecord_.getTime())) {
            fileStatus_ = kFileStatusSizeDiffers;
            noteError(eIncorrectByteCount);
        }
        dataFile_->close();
        dataFile_.reset();
    }
    // Catches a copy that was ended early, such as 8192 of 10000 bytes moved with no error seen.
    if (fileStatus_ == kFileStatusGood && bytesMoved_ != fileSize_) {
        fileStatus_ = kFileStatusSizeDiffers;
        noteError(eIncorrectByteCount);
    }
    // Only a file copied whole is backed up; any other keeps its archive bit.
    if (fileStatus_ == kFileStatusGood && operation_->getClearArchive() != 0 &&
        (currentRecord_.getAttribute() & kArchiveAttribute) != 0)
        dos::setFileAttr(currentPath_, currentRecord_.getAttribute() & ~kArchiveAttribute);
    uint32_t bytesDone = bytesMoved_;
    // Only a failed copy gets an end record, and readFileFinish reads one only for that same
    // status; the two conditions must stay matched. The catalog then counts the real bytes, 5000
    // in the example above, not the 10000 on the medium.
    if (fileStatus_ == kFileStatusCopyFailed) {
        direction_ = kDirectionWriting;
        if (const EngineErrorCode rc = writeFileEnd())
            noteError(rc);
        bytesDone = byteCount_;
    }
    CatalogEntryRecord record(kCatalogFileType);
    record.setName(currentRecord_.getName().c_str());
    record.setAttributes(currentRecord_.getAttribute());
    record.setTime(currentRecord_.getTime());
    record.setDate(currentRecord_.getDate());
    record.setSize(fileSize_);
    record.setMediumPosition(position_);
    record.setBytesWritten(bytesDone);
    record.setVolumeNumber(volumeNumber_);
    record.setSetVolume(setVolume_);
    record.setStatus(fileStatus_);
    if (const EngineErrorCode rc = operation_->getCatalogFile()->writeFileRecord(record))
        return rc;
    return lastResult;
}

EngineErrorCode BackupDevice::finish()
{
    direction_ = kDirectionWriting;
    return finishSet();
}

EngineErrorCode BackupDevice::readSetStart(MediaInfo* target)
{
    direction_ = kDirectionReading;
    // Folders are swept once per set, so a new set starts with none marked as done.
    sweptFolders_.clear();
    return readSetHeader(target != nullptr ? target : &media());
}

EngineErrorCode BackupDevice::readSetFinish()
{
    direction_ = kDirectionReading;
    return readSetEnd();
}

EngineErrorCode BackupDevice::readDriveStart(DriveEntry* drive)
{
    direction_ = kDirectionReading;
    if (const EngineErrorCode rc = seek(drive->getMediumPosition()))
        return rc;
    return readDrive(drive);
}

// The folder a directory of a catalog tree goes to, by the destination mode; names
// that would leave the destination are refused.
EngineErrorCode BackupDevice::destinationFolder(DirectoryNode* directory, std::string* folder)
{
    std::string relative;
    const DirectoryNode* root = directory;
    // Climbs to the root and puts each name in front, so B inside A gives "\B" and then "\A\B".
    // The root's own name is left out, as it is a drive and not a folder.
    for (; root->getParent() != nullptr; root = root->getParent()) {
        const std::string name = root->getName();
        if (!isSafeNameComponent(name))
            return eUnsafeName;
        relative.insert(0, "\\" + name);
    }
    // For directory \A\B of drive C: and the destination "D:\OUT", mode 1 gives "D:\OUT", mode 2
    // gives "D:\OUT\A\B", and any other mode gives "C:\A\B".
    switch (operation_->getDestinationMode()) {
    case 1:
        *folder = withoutTrailingBackslash(operation_->getDestinationPath());
        break;
    case 2:
        *folder = withoutTrailingBackslash(operation_->getDestinationPath()) + relative;
        break;
    default:
        // Here the root's name decides the drive written to, so it must have the exact form of a
        // drive root.
        if (!isDriveRootName(root->getName()))
            return eUnsafeName;
        *folder = root->getName().substr(0, 2) + relative;
        break;
    }
    // For the root directory itself only "C:" is left, which would mean the drive's current
    // directory.
    if (folder->size() == 2)
        *folder += "\\";
    return eEngineOk;
}

EngineErrorCode BackupDevice::makeFolder(const std::string& path)
{
    const std::string folder = withoutTrailingBackslash(path);
    if (folder.size() <= 3 || dos::access(folder, 0) == 0)
        return eEngineOk;
    if (dos::mkdir(folder) == 0)
        return eEngineOk;
    // The whole path is tried first, which is enough when the parent exists. Only a missing parent
    // is worth walking the path for.
    if (errno != dos::eNoEnt)
        return eDosMkdir;
    // Makes the parents from the top down. For "C:\A\B\C" the levels are "C:", which is skipped as
    // too short, then "C:\A" and "C:\A\B".
    for (size_t at = folder.find('\\'); at != std::string::npos; at = folder.find('\\', at + 1)) {
        const std::string level = folder.substr(0, at);
        if (level.size() > 3 && dos::access(level, 0) != 0 && dos::mkdir(level) != 0)
            return eDosMkdir;
    }
    // No backslash follows the last level, so the loop does not reach it and it is made here.
    return dos::access(folder, 0) == 0 || dos::mkdir(folder) == 0 ? eEngineOk : eDosMkdir;
}

EngineErrorCode BackupDevice::readDirectoryStart(DirectoryNode* directory, std::string* path)
{
    direction_ = kDirectionReading;
    // Position 0 holds the set's start, never a directory: such a record only names the
    // folders of a file continued from an earlier volume.
    if (directory->getMediumPosition() != 0) {
        if (const EngineErrorCode rc = seek(directory->getMediumPosition()))
            return rc;
        if (const EngineErrorCode rc = readDirectory(directory))
            return rc;
    }
    std::string folder;
    // For other kinds of operation the folder stays empty and the caller's path is emptied too.
    if (operation_->getKind() == kOperationRestore || operation_->getKind() == kOperationVerify)
        if (const EngineErrorCode rc = destinationFolder(directory, &folder))
            return rc;
    if (path != nullptr)
        *path = folder;
    // A verify needs the folder's name but must not create anything on the disk.
    if (operation_->getKind() != kOperationRestore)
        return eEngineOk;
    if (const EngineErrorCode rc = makeFolder(folder))
        return rc;
    // Runs when the folder exists and before its files are restored, so it meets only copies from
    // earlier runs or from other restores.
    removeLeftoverCopies(folder);
    return eEngineOk;
}

void BackupDevice::removeLeftoverCopies(const std::string& folder)
{
    const std::string prefix = folder + (folder.back() == '\\' ? "" : "\\");
    // Several directories can share one folder, as in destination mode 1, and insert tells whether
    // this one was swept already in this set.
    if (!sweptFolders_.insert(prefix).second)
        return;
    // Names are gathered first and removed after the search is closed, so that deleting does not
    // disturb the search.
    std::vector<std::string> leftovers;
    dos::FindData found;
    // The extension alone does not condemn a file: its name must also pass isUniqueName, which
    // spares other files that happen to end the same way.
    for (unsigned rc = dos::findFirst(prefix + "*" + kCopyExtension, kFileSearch, &found); rc == 0;
         rc = dos::findNext(&found))
        if (isUniqueName(found.name, kCopyExtension))
            leftovers.push_back(prefix + found.name);
    dos::findClose(&found);
    // A copy another restore holds open is refused by the remove.
    for (const std::string& name : leftovers)
        dos::remove(name);
}

EngineErrorCode BackupDevice::readFileStart(FileNode* file, FileRecordData* existing)
{
    direction_ = kDirectionReading;
    transferFailed_ = false;
    if (const EngineErrorCode rc = seek(file->getMediumPosition()))
        return rc;
    fileStatus_ = file->getStatus();
    file->read(&currentRecord_);
    fileSize_ = currentRecord_.getSize();
    // Counts down here: the bytes still to come from the medium, padding included.
    bytesMoved_ = fileSize_;
    // The part of those bytes that really belongs to the file. It is smaller than the size for a
    // copy that failed at the backup.
    byteCount_ = file->getStoredLength();
    bytesThisStep_ = 0;
    operation_->status.bytesDone = 0;
    // Must come before a new file is opened, so that a copy left from the previous file is closed
    // and removed under its own name.
    abandonFile();
    const uint16_t kind = operation_->getKind();
    if (kind == kOperationRestore || kind == kOperationVerify) {
        const std::string name = currentRecord_.getName();
        if (file->getParent() == nullptr || !isSafeNameComponent(name))
            return eUnsafeName;
        std::string folder;
        if (const EngineErrorCode rc = destinationFolder(file->getParent(), &folder))
            return rc;
        currentPath_ = folder + (folder.back() == '\\' ? "" : "\\") + name;
        dos::FindData found;
        const bool exists = dos::findFirst(currentPath_, kFileSearch, &found) == 0;
        if (exists)
            dos::findClose(&found);
        auto data = std::make_unique<DataFile>();
        if (kind == kOperationRestore) {
            if (exists) {
                if (existing != nullptr) {
                    *existing = FileRecordData();
                    existing->setName(currentPath_.c_str());
                    existing->setAttribute(found.attrib);
                    existing->setTime(found.time);
                    existing->setDate(found.date);
                    existing->setSize(found.size);
                }
                // Mode 2 passes over an existing file and mode 0 asks first. Nothing has been
                // opened at this point, so the call can be repeated once the replacement is
                // confirmed.
                const uint16_t mode = operation_->getOverwriteMode();
                if (mode == 2)
                    return ePassOverFile;
                if (mode == 0 && operation_->getReplaceConfirmed() == 0)
                    return eAskReplace;
                // A confirmation covers one file; left set, it would also let the next one be
                // replaced unasked.
                operation_->setReplaceConfirmed(0);
            }
            // A file new to its folder is written without a name and takes the target's once
            // it is complete; one that replaces a file goes to a new name beside it, renamed
            // over it only once complete. Either way a failed or stopped restore leaves the
            // folder as it was.
            direction_ = kDirectionWriting;
            data->setBufferSize(DataFile::kStreamBufferSize);
            // A new file also takes the named route when an unnamed one cannot be created.
            if (exists || data->createUnnamed(folder.c_str(), currentPath_.c_str()) != eEngineOk) {
                std::string temporary;
                if (!makeUniqueName(&temporary, kCopyExtension, (folder + (folder.back() == '\\' ? "" : "\\")).c_str()))
                    return eFileExists;
                if (const EngineErrorCode rc = data->openForWriting(temporary.c_str(), 2))
                    return rc;
                // Set only after the open succeeded, since this flag is what permits abandonFile
                // and readFileFinish to delete the file.
                partialCopy_ = true;
            }
        } else {
            // A copy that failed at the backup holds only the bytes copied before the failure.
            const uint32_t expected = fileStatus_ == kFileStatusCopyFailed ? byteCount_ : fileSize_;
            // A wrong size settles the verify without reading any data.
            if (!exists || found.size != expected)
                return eCompareFailure;
            direction_ = kDirectionComparing;
            if (const EngineErrorCode rc = data->openForReading(currentPath_.c_str(), 0))
                return rc;
        }
        // Handed over only now, so every return above leaves no current file behind.
        dataFile_ = std::move(data);
    }
    direction_ = kDirectionReading;
    if (fileStatus_ == kFileStatusContinuedHere)
        return eEngineOk;
    return readFile(file);
}

// Drains the medium into the restored file, or compares it with the file on disk. eEngineOk means
// the step's budget is spent and the call must be repeated; eNextVolumeToRead means the rest lies
// on another volume.
EngineErrorCode BackupDevice::transferFromMedium()
{
    if (!dataFile_)
        return eNoFileObject;
    const bool verify = operation_->getKind() == kOperationVerify;
    uint8_t* buffer = operation_->getBuffer();
    uint8_t* compare = operation_->getCompareBuffer();
    if (verify && compare == nullptr)
        return eNoFileObject;
    const uint32_t budget = operation_->status.stepBudget;
    while (bytesMoved_ > 0) {
        const uint32_t want = std::min(kPieceSize, bytesMoved_);
        uint32_t got = 0;
        direction_ = kDirectionReading;
        EngineErrorCode rc = readData(buffer, want, &got);
        got = std::min(got, want);
        // A medium that ends inside the file hands out what it held first; the rest
        // follows on the next volume.
        const bool volumeEnded = rc == eNextVolumeToRead;
        if (volumeEnded)
            rc = eEngineOk;
        // Only real bytes are written or compared; padding is read past. With 10000 bytes
        // announced and 5000 real, the pieces use 4096, 904 and 0 bytes.
        const uint32_t use = std::min(got, byteCount_);
        if (rc == eEngineOk && use != 0) {
            uint32_t done = 0;
            if (verify) {
                direction_ = kDirectionComparing;
                rc = dataFile_->read(compare, use, &done);
                // A file on disk that ends too soon is a difference, not a read error.
                if (rc == eFileNotFound || (rc == eEngineOk && (done != use || std::memcmp(buffer, compare, use) != 0)))
                    rc = eCompareFailure;
            } else {
                direction_ = kDirectionWriting;
                rc = dataFile_->write(buffer, use, &done);
                if (rc == eEngineOk && done != use)
                    rc = eDosFileWrite;
            }
        }
        if (rc != eEngineOk) {
            noteError(rc);
            fileStatus_ = kFileStatusCopyFailed;
            // Tells readFileFinish to discard the copy and not to look for an end record, as the
            // medium's place is no longer known to be at one.
            transferFailed_ = true;
            return rc;
        }
        byteCount_ -= use;
        bytesMoved_ -= got;
        operation_->status.bytesDone += got;
        bytesThisStep_ += got;
        // The counters are already updated, so the next call goes on where this volume stopped. If
        // 1000 of 4096 bytes came, those are stored and only the rest is asked for.
        if (got < want || volumeEnded)
            return eNextVolumeToRead;
        if (budget != 0 && bytesThisStep_ > budget) {
            bytesThisStep_ = 0;
            return bytesMoved_ == 0 ? eFileDataComplete : eEngineOk;
        }
    }
    bytesThisStep_ = 0;
    return eFileDataComplete;
}

EngineErrorCode BackupDevice::replaceTarget()
{
    const std::string temporary = dataFile_->getName();
    // One rename puts the copy in the target's place under the target's own host name, so
    // the old file stays whole until the new one stands; nothing is removed first.
    unsigned attrib = 0;
    // The read-only bit is lifted for the rename and put back if the rename fails, so the old file
    // keeps its attributes.
    const bool readOnly = dos::getFileAttr(currentPath_, &attrib) == 0 && (attrib & kReadOnlyAttribute) != 0;
    if (readOnly)
        dos::setFileAttr(currentPath_, attrib & ~kReadOnlyAttribute);
    if (dos::replace(temporary, currentPath_) != 0) {
        // Taken at once, because the calls below can change errno.
        const EngineErrorCode rc = errnoToCode(errno);
        if (readOnly)
            dos::setFileAttr(currentPath_, attrib);
        dataFile_->remove();
        return rc;
    }
    partialCopy_ = false;
    // From here on the object stands for the target, so the date and attributes set later go to
    // the right file.
    dataFile_->setName(currentPath_.c_str());
    return eEngineOk;
}

EngineErrorCode BackupDevice::nameCopy()
{
    // Named while it is open: closed unnamed, the copy is gone. A file that took the
    // target's name meanwhile is replaced as any existing file is, by a named copy the
    // disk keeps first.
    const EngineErrorCode rc = dataFile_->link();
    // Success ends here, and so does any error other than a name already taken.
    if (rc != eFileExists)
        return rc;
    std::string temporary;
    if (!makeUniqueName(&temporary, kCopyExtension, dataFile_->getDirectoryPart().c_str()))
        return eFileExists;
    dataFile_->setName(temporary.c_str());
    if (const EngineErrorCode named = dataFile_->link())
        return named;
    // Makes readFileFinish rename this copy over the target, or remove it if the sync below fails.
    partialCopy_ = true;
    return dataFile_->sync();
}

EngineErrorCode BackupDevice::readFileFinish()
{
    direction_ = kDirectionReading;
    // Carries only errors from naming, replacing or stamping the file. A copy discarded for bad
    // data can still give eEngineOk, so the file status must be looked at as well.
    EngineErrorCode result = eEngineOk;
    // A file whose data did not all arrive is never left behind as if it were whole.
    bool discard = transferFailed_ || bytesMoved_ != 0;
    if (bytesMoved_ != 0)
        fileStatus_ = kFileStatusCopyFailed;
    // An end record exists only for a copy that failed at the backup. If it cannot be read, the
    // length of the real data is unconfirmed and the copy is dropped.
    if (!transferFailed_ && fileStatus_ == kFileStatusCopyFailed && readFileEnd() != eEngineOk)
        discard = true;
    if (!dataFile_)
        return result;
    const bool restore = operation_->getKind() == kOperationRestore;
    uint32_t size = 0;
    // The length must be asked for while the file is open; it is compared with the recorded size
    // at the end.
    if (restore && dataFile_->tell(&size) != 0)
        discard = true;
    // What the buffer still holds must reach the disk before the copy may stand for the file.
    // Over an existing file the disk must also keep it first, so that a power cut leaves the
    // old file or the new one; a file new to the destination puts nothing at risk (the medium
    // still holds it), and sparing it that wait keeps a restore into a new folder fast. A copy
    // without a name never replaces a file: it is kept before it stands for one that came.
    if (restore && !discard) {
        unsigned attrib = 0;
        const bool replacing = !dataFile_->isUnnamed() && dos::getFileAttr(currentPath_, &attrib) == 0;
        if (const EngineErrorCode rc = replacing ? dataFile_->sync() : dataFile_->commit()) {
            noteError(rc);
            fileStatus_ = kFileStatusCopyFailed;
            discard = true;
        }
    }
    // Must come before the close, which would destroy a copy without a name.
    if (restore && !discard && dataFile_->isUnnamed()) {
        result = nameCopy();
        discard = result != eEngineOk;
    }
    // The stamp goes on through the open handle; a rename keeps it.
    const bool stamped = restore && !discard && dataFile_->stampOpen(currentRecord_.getTime(), currentRecord_.getDate());
    dataFile_->close();
    if (restore) {
        if (discard) {
            // Only a named copy needs removing; one without a name vanished with the close.
            if (partialCopy_)
                dataFile_->remove();
        } else {
            // Remembered first, because replaceTarget clears the flag.
            const bool replaced = partialCopy_;
            if (replaced)
                result = replaceTarget();
            // A file DOS has just made holds the archive attribute alone.
            const bool settled = !replaced && stamped && currentRecord_.getAttribute() == kArchiveAttribute;
            // Skipped for a new file whose stamp went on and whose attributes are already right,
            // which saves another pass over the disk for each such file.
            if (result == eEngineOk && !settled)
                result = dataFile_->setDateTimeAttributes(currentRecord_.getTime(), stamped ? 0 : currentRecord_.getDate(),
                                                          currentRecord_.getAttribute());
            // A copy that failed at the backup is kept with its real bytes, 5000 of 10000 for
            // example, and is reported as differing in size.
            if (size != fileSize_)
                fileStatus_ = kFileStatusSizeDiffers;
        }
    }
    partialCopy_ = false;
    dataFile_.reset();
    return result;
}

void BackupDevice::abandonFile()
{
    if (!dataFile_)
        return;
    dataFile_->close();
    // Restricted to a restore's named copy: the current file may also be a backup's source or a
    // verify's original, which must stay.
    if (partialCopy_)
        dataFile_->remove();
    partialCopy_ = false;
    dataFile_.reset();
}
