/*
 * Keeps a backup set as a row of DOS files, one per volume, and reads it back or rebuilds its
 * catalog from the records found there. Writing goes from openSet to the volume-start record and
 * set header, then records and file data in turn, and finishSet adds a closing header. Reading
 * follows the same sequence, so both sides depend on the file position left by the previous call.
 * The shared state is the open set file, the path whose extension carries the volume number, and a
 * running count of free bytes. When a volume is full, nextVolume and openNextVolume carry an
 * unfinished file across.
 */
#include "backup/engine/disk_device.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "backup/engine/catalog_file.h"
#include "backup/engine/directory_node.h"
#include "backup/engine/drive_list.h"
#include "backup/engine/media_info.h"
#include "backup/engine/operation.h"
#include "backup/engine/set_records.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/interrupts.h"

namespace {

// A file record with this status has no data behind it, so the rebuild counts it as busy and moves
// straight on to the next record.
constexpr uint16_t kStatusBusy = 277;

// Gives the rebuild a directory's level: "C:\" has one backslash and "C:\A\B\" has three, and the
// caller takes one off.
size_t countBackslashes(const std::string& text)
{
    size_t count = 0;
    for (const char c : text)
        count += c == '\\' ? 1 : 0;
    return count;
}

// A continued file's name: set files name it by its full path, older ones by the bare name.
std::string baseName(const std::string& path)
{
    const size_t cut = path.rfind('\\');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

std::string addTrailingBackslash(const std::string& path)
{
    // An empty path comes back as a lone backslash.
    return !path.empty() && path.back() == '\\' ? path : path + "\\";
}

std::string removeTrailingBackslash(const std::string& path)
{
    // One backslash at most is taken off: "C:\DATA\" becomes "C:\DATA".
    return path.size() > 3 && path.back() == '\\' ? path.substr(0, path.size() - 1) : path;
}

DiskDevice::DiskDevice()
{
    type_ = SetInfoRecord::kDeviceDisk;
}

DiskDevice::DiskDevice(const uint8_t* description, bool useDriveNumber) : DiskDevice()
{
    init(description, useDriveNumber);
}

// Of the description only the drive number and the path are used; the drive kind is asked for
// again, and the space fields stay unknown until refreshSpace. With an empty path and no drive
// number to use, the device stays on drive 0.
void DiskDevice::init(const uint8_t* description, bool useDriveNumber)
{
    const std::string path = textAt(description, 12, kPathSize);
    if (useDriveNumber)
        driveNumber_ = getWordAt(description, 2);
    else if (!path.empty())
        driveNumber_ = static_cast<uint16_t>(std::toupper(static_cast<unsigned char>(path[0])) - 'A');
    // The scope operator is needed: the member getDriveKind, which takes no argument, would
    // otherwise hide the global function.
    driveKind_ = ::getDriveKind(driveNumber_);
    setPath(path.c_str());
}

DiskDevice::DiskDevice(const char* path) : DiskDevice()
{
    uint8_t description[kInfoSize] = {};
    // A null path, or one without room for its closing zero, is replaced by an empty one, not cut
    // short.
    putTextAt(description, 12, kPathSize, path != nullptr && std::strlen(path) < kPathSize ? path : "");
    init(description, false);
}

DiskDevice::DiskDevice(CatalogFile* catalog) : DiskDevice()
{
    CatalogSetHeader header;
    HeaderBlock block;
    // A constructor returns no code, so without a readable catalog header the device just keeps
    // its default drive, empty path and unknown space.
    if (catalog == nullptr || catalog->readHeader(&header, &block) != eEngineOk)
        return;
    const DeviceIdentity identity = block.getIdentity();
    driveKind_ = identity.getDriveKind();
    // The identity counts drives from 1 and this class from 0: D: is 4 there and 3 here.
    // getIdentity adds the one back.
    driveNumber_ = static_cast<uint16_t>(identity.getDriveNumber() - 1);
    setPath(identity.getPath().c_str());
    auto media = std::make_unique<MediaInfo>();
    media->loadFromCatalog(header, block);
    exchangeMediaInfo(std::move(media));
}

DiskDevice::~DiskDevice() = default;

// Fills the layout that init reads: kind at 0, number at 2, free bytes at 4, total at 8, path at
// 12. The caller's buffer must hold all 140 bytes, 12 plus the 128 of the path field.
void DiskDevice::getDeviceInfo(uint8_t* description) const
{
    std::memset(description, 0, kInfoSize);
    putWordAt(description, 0, driveKind_);
    putWordAt(description, 2, driveNumber_);
    putDwordAt(description, 4, freeBytes_);
    putDwordAt(description, 8, totalBytes_);
    putTextAt(description, 12, kPathSize, path_.c_str());
}

bool DiskDevice::setPath(const char* path)
{
    // The longest path accepted is 127 characters, which leaves a byte for the closing zero in the
    // 128-byte field.
    if (path == nullptr || std::strlen(path) >= kPathSize)
        return false;
    path_ = path;
    return true;
}

// Turns the path of one volume into that of another, so NAME.001 with volume 12 becomes NAME.012.
// On failure the path is unchanged.
bool DiskDevice::setExtension(uint32_t volume)
{
    const size_t dot = path_.rfind('.');
    // The last dot must stand exactly four characters from the end, so an extension of three
    // characters is replaced and the length stays the same. Three digits set the limit of 999
    // volumes.
    if (dot == std::string::npos || dot + 4 != path_.size() || volume > 999)
        return false;
    char extension[8];
    std::snprintf(extension, sizeof extension, "%03u", static_cast<unsigned>(volume));
    path_.replace(dot + 1, 3, extension);
    return true;
}

uint32_t DiskDevice::currentVolume() const
{
    const size_t dot = path_.rfind('.');
    // Base 10 is given outright so that leading zeros don't make the number octal: "012" is volume
    // 12. An extension that starts with no digit gives 0.
    return dot == std::string::npos ? 0 : static_cast<uint32_t>(std::strtoul(path_.c_str() + dot + 1, nullptr, 10));
}

// Asks DOS for the drive's space with function 36h, which counts drives from 1 in DL. The value
// 0xFFFFFFFF stands for unknown in both fields; the write methods test for it before they
// subtract, and it passes the low-space test in prepareNewSet.
void DiskDevice::refreshSpace()
{
    dos::Registers r;
    r.ax = 0x3600;
    r.dx = static_cast<uint16_t>(driveNumber_ + 1);
    if (!dos::interrupts().issue(0x21, r) || r.ax == 0xFFFF) {
        freeBytes_ = 0xFFFFFFFF;
        totalBytes_ = 0xFFFFFFFF;
        return;
    }
    // DOS returns sectors per cluster in AX, bytes per sector in CX, free clusters in BX and all
    // clusters in DX. With 8, 512 and 1000 free clusters this gives 4,096,000 bytes. Widening AX
    // first makes the whole product 32 bits wide.
    freeBytes_ = uint32_t{r.ax} * r.cx * r.bx;
    totalBytes_ = uint32_t{r.ax} * r.cx * r.dx;
}

int DiskDevice::isAvailable()
{
    if (checkReady() != eEngineOk)
        return 0;
    readMediaInfo();
    // Mode 0 asks only whether the path exists, not whether it can be written.
    return dos::access(removeTrailingBackslash(path_), 0) == 0 ? 1 : 0;
}

EngineErrorCode DiskDevice::getIdentity(DeviceIdentity* identity)
{
    *identity = DeviceIdentity();
    identity->setDeviceType(SetInfoRecord::kDeviceDisk);
    identity->setDriveKind(driveKind_);
    identity->setDriveNumber(static_cast<uint16_t>(driveNumber_ + 1));
    // A DOS drive has no SCSI address, so the three address fields are set to -1.
    identity->setHostAdapter(-1);
    identity->setTargetId(-1);
    identity->setLun(-1);
    return identity->setPath(path_.c_str()) ? eEngineOk : eNameTooLong;
}

EngineErrorCode DiskDevice::checkReady()
{
    return isDosDriveReady(driveNumber_) ? eEngineOk : eDosDriveNotReady;
}

// Opens the volume through a file object of its own, so a set already open in setFile_ keeps its
// position. A path that can't be opened counts as a blank medium.
EngineErrorCode DiskDevice::readMediaHeader(MediaInfo* target)
{
    if (checkReady() != eEngineOk)
        return eNoMediaPresent;
    DataFile file;
    if (file.openForReading(path_.c_str(), 0) != eEngineOk)
        return eBlankMedium;
    uint8_t bytes[HeaderBlock::kSize];
    uint32_t got = 0;
    file.read(bytes, sizeof bytes, &got);
    file.close();
    const HeaderBlock block(bytes);
    // A short or invalid header block is no error here: the method still returns eEngineOk and
    // leaves the target as it was.
    if (got == sizeof bytes && block.isValid())
        applySetRecord(block.getSetRecord(), target);
    return eEngineOk;
}

// A CD-ROM is taken as protected and other drives as writable, except removable and network ones,
// where only creating a file tells. There a failure at any step of the trial counts as protected.
int DiskDevice::isWriteProtected()
{
    if (driveKind_ == kDriveCdrom)
        return 1;
    if (driveKind_ != kDriveRemovable && driveKind_ != kDriveNetwork)
        return 0;
    std::string probe;
    const std::string root = std::string(1, static_cast<char>('A' + driveNumber_)) + ":\\";
    // Volumes are numbered from .001, so the trial file's .000 can't be taken for one of them.
    if (!makeUniqueName(&probe, ".000", root.c_str()))
        return 1;
    DataFile file;
    if (file.openForWriting(probe.c_str(), 2) != eEngineOk)
        return 1;
    file.close();
    file.remove();
    return 0;
}

uint32_t DiskDevice::getPosition()
{
    uint32_t position = 0;
    if (setFile_)
        setFile_->tell(&position);
    return position;
}

EngineErrorCode DiskDevice::seek(uint32_t position)
{
    // The file's seek takes a signed 32-bit offset, so a position above INT32_MAX would turn
    // negative.
    if (!setFile_ || position > static_cast<uint32_t>(INT32_MAX) ||
        setFile_->seek(static_cast<int32_t>(position), SEEK_SET) != 0)
        return eSeeking;
    return eEngineOk;
}

void DiskDevice::getLabel(std::string* label)
{
    label->append("DOS: ");
    label->append(path_);
}

// Settles the name of the file that openSet is about to create. For a new set path_ comes in as
// the folder and goes out as the full name of the first volume; for a later volume only the
// extension changes.
EngineErrorCode DiskDevice::prepareNewSet()
{
    if (checkReady() != eEngineOk)
        return eNoMediaPresent;
    refreshSpace();
    if (freeBytes_ < kLowSpace)
        return eDosDiskFull;
    MediaInfo& m = media();
    // A volume number other than 0 means a set is under way. nextVolume has already raised it, so
    // 2 leads to NAME.002.
    if (m.getVolumeNumber() != 0)
        return setExtension(m.getVolumeNumber()) ? eEngineOk : eNameTooLong;
    m.setFormatVersion(1);
    m.setTapeName("TavikSCSI Backup");
    m.setTapeComment("");
    m.setTapeLabel("");
    uint16_t date = 0;
    uint16_t time = 0;
    getCurrentDosDateTime(&date, &time);
    m.setTapeDateTime(date, time);
    // This must be set before the header block is built from the media info, and it sends the next
    // call here down the branch for later volumes.
    m.setVolumeNumber(1);
    m.setEccFlag(0);
    const std::string folder = addTrailingBackslash(path_);
    if (const EngineErrorCode rc = makeFolder(folder))
        return rc;
    std::string name;
    if (!makeUniqueName(&name, ".001", folder.c_str()))
        return eFileExists;
    // From here on path_ names a file, no longer the folder.
    return setPath(name.c_str()) ? eEngineOk : eNameTooLong;
}

EngineErrorCode DiskDevice::openForReading()
{
    setFile_ = std::make_unique<DataFile>();
    setFile_->setBufferSize(DataFile::kStreamBufferSize);
    if (const EngineErrorCode rc = setFile_->openForReading(path_.c_str(), 0)) {
        // An empty setFile_ is how the other methods tell that no set is open, so a failed open
        // must not leave the object behind.
        setFile_.reset();
        return rc;
    }
    return eEngineOk;
}

// Mode 0 reads; every other mode creates a volume and writes its header block at offset 0. The
// volume-start record must be the next thing written, because readers expect it at offset 480, the
// set header at 624 and the records from 944.
EngineErrorCode DiskDevice::openSet(int mode, int)
{
    if (mode == 0)
        return openForReading();
    if (const EngineErrorCode rc = prepareNewSet())
        return rc;
    setFile_ = std::make_unique<DataFile>();
    if (const EngineErrorCode rc = setFile_->openForWriting(path_.c_str(), 2)) {
        setFile_.reset();
        return rc;
    }
    DeviceIdentity identity;
    if (const EngineErrorCode rc = getIdentity(&identity))
        return rc;
    SetInfoRecord record;
    fillSetRecord(&record);
    HeaderBlock block;
    block.setIdentity(identity);
    block.setSetRecord(record);
    return writeBytes(block.bytes(), HeaderBlock::kSize);
}

EngineErrorCode DiskDevice::closeSet(int, int)
{
    // Closing twice is harmless, which lets reopenVolume and openNextVolume close without asking
    // first.
    if (!setFile_)
        return eEngineOk;
    const EngineErrorCode rc = setFile_->close();
    setFile_.reset();
    return rc;
}

// Writes as much as this volume takes. On eMediumFull the caller must go by *written, which may be
// anything from 0 to the full count, and carry the rest to the next volume.
EngineErrorCode DiskDevice::writeData(const uint8_t* data, uint32_t count, uint32_t* written)
{
    *written = 0;
    if (!setFile_)
        return eNoFileObject;
    const uint32_t position = getPosition();
    // With a cap of 1000, a position of 900 and 300 bytes to write, the room is 100: those are
    // written and eMediumFull is returned.
    const uint32_t room = position >= volumeCap_ ? 0 : volumeCap_ - position;
    const uint32_t allowed = count < room ? count : room;
    const EngineErrorCode rc = allowed == 0 ? eEngineOk : setFile_->write(data, allowed, written);
    // The count is kept by subtraction and stops at 0, since a wrapped value would look like
    // plenty of space.
    if (freeBytes_ != 0xFFFFFFFF)
        freeBytes_ = *written < freeBytes_ ? freeBytes_ - *written : 0;
    if (rc == eDosDiskFull || *written < count)
        return rc == eEngineOk || rc == eDosDiskFull ? eMediumFull : rc;
    if (rc != eEngineOk)
        return rc;
    // Close to the end of the room, or without knowing it, the data go to the disk piece
    // by piece, so that DOS counts them and the buffer never holds more than fits.
    if (freeBytes_ == 0xFFFFFFFF || freeBytes_ < kLowSpace + DataFile::kBufferSize) {
        if (const EngineErrorCode flushed = setFile_->commit())
            return flushed == eDosDiskFull ? eDosFileWrite : flushed;
    }
    if (freeBytes_ < kLowSpace) {
        // The running count is only an estimate, so DOS is asked again before the volume is
        // declared full. If it is, eMediumFull is returned although all the bytes were written.
        refreshSpace();
        if (freeBytes_ < kLowSpace)
            return eMediumFull;
    }
    return eEngineOk;
}

// Writes a header or record whole or fails with eDosFileWrite; a record is never split between
// volumes. Neither the cap nor the low-space limit is tested here, so records can follow after
// writeData has reported a full medium. The default cap lies 65,535 bytes below the highest offset
// seek accepts, which leaves them room.
EngineErrorCode DiskDevice::writeBytes(const uint8_t* data, uint32_t count)
{
    if (!setFile_)
        return eNoFileObject;
    uint32_t written = 0;
    const EngineErrorCode rc = setFile_->write(data, count, &written);
    if (freeBytes_ != 0xFFFFFFFF)
        freeBytes_ = written < freeBytes_ ? freeBytes_ - written : 0;
    return rc != eEngineOk || written != count ? eDosFileWrite : eEngineOk;
}

EngineErrorCode DiskDevice::writeRecord(const DiskSetRecord& record)
{
    return writeBytes(record.bytes(), static_cast<uint32_t>(record.size()));
}

EngineErrorCode DiskDevice::readBytes(uint8_t* data, uint32_t count)
{
    if (!setFile_)
        return eNoFileObject;
    uint32_t got = 0;
    const EngineErrorCode rc = setFile_->read(data, count, &got);
    // eFileNotFound from the read is let through and the byte count decides, so a record cut off
    // by the end of the file gives eDosFileRead.
    return (rc != eEngineOk && rc != eFileNotFound) || got != count ? eDosFileRead : eEngineOk;
}

EngineErrorCode DiskDevice::readRecord(DiskSetRecord* record)
{
    return readBytes(record->bytes(), DiskSetRecord::kSize);
}

EngineErrorCode DiskDevice::writeCatalogSetHeader()
{
    CatalogSetHeader header;
    if (const EngineErrorCode rc = operation_->getCatalogFile()->readHeader(&header, nullptr))
        return rc;
    // The catalog's copy may carry the number of another volume, so the current one is put in
    // before each write.
    header.setSetVolume(media().getSetVolume());
    return writeBytes(header.bytes(), CatalogSetHeader::kSize);
}

// The remaining count is what the continued file still owes at the start of this volume; 0 means
// that no file is continued.
EngineErrorCode DiskDevice::writeVolumeStart(const FileRecordData& continued, uint32_t remaining)
{
    DiskSetRecord record(kDiskVolumeStart);
    record.setRecordData(continued);
    record.setDword(DiskSetRecord::kRemainingOffset, remaining);
    return writeRecord(record);
}

EngineErrorCode DiskDevice::writeSetStart()
{
    if (const EngineErrorCode rc = writeVolumeStart(FileRecordData(), 0))
        return rc;
    return writeCatalogSetHeader();
}

EngineErrorCode DiskDevice::writeSetEnd()
{
    DiskSetRecord record(kDiskSetEnd);
    const CountPair* counters = operation_->getCounters();
    for (size_t i = 0; i < 4; ++i) {
        uint32_t bytes = 0;
        const uint32_t files = counters[i].get(&bytes);
        // Each pair takes 8 bytes, files first and bytes 4 further on: pair 2 lies at 16 and 20
        // from the start of the counters.
        record.setDword(DiskSetRecord::kCountersOffset + 8 * i, files);
        record.setDword(DiskSetRecord::kCountersOffset + 8 * i + 4, bytes);
    }
    record.setDword(DiskSetRecord::kSetEndVolumeOffset, media().getVolumeNumber());
    record.setWord(DiskSetRecord::kSetEndSetVolumeOffset, media().getSetVolume());
    return writeRecord(record);
}

EngineErrorCode DiskDevice::writeDrive(DriveEntry* drive)
{
    DiskSetRecord record(kDiskDrive);
    record.bytes()[DiskSetRecord::kDriveNumberOffset] = static_cast<uint8_t>(drive->getDriveNumber());
    record.bytes()[DiskSetRecord::kDriveKindOffset] = static_cast<uint8_t>(drive->getKind());
    if (!putTextAt(record.bytes(), DiskSetRecord::kLabelOffset, DiskSetRecord::kLabelSize, drive->getLabel().c_str()))
        return eNameTooLong;
    record.setDword(DiskSetRecord::kVolumeOffset, media().getVolumeNumber());
    record.setWord(DiskSetRecord::kSetVolumeOffset, media().getSetVolume());
    return writeRecord(record);
}

EngineErrorCode DiskDevice::writeDirectory(DirectoryNode* directory)
{
    FileRecordData data;
    directory->read(&data);
    // The full path with its trailing backslash: its backslashes give the level.
    const std::string path = directory->getFullPath(directory->getDriveLetter()) + "\\";
    // A path too long for the field fails before anything is written, so the set holds no
    // half-made record.
    if (!data.setName(path.c_str()))
        return eNameTooLong;
    DiskSetRecord record(kDiskDirectory);
    record.setRecordData(data);
    record.setDword(DiskSetRecord::kVolumeOffset, media().getVolumeNumber());
    record.setWord(DiskSetRecord::kSetVolumeOffset, media().getSetVolume());
    return writeRecord(record);
}

// A file whose status isn't good gets no record, and the call still succeeds. The size stored here
// is what a rebuild uses to step over the data, so it must match the bytes that follow.
EngineErrorCode DiskDevice::writeFile(const FileRecordData& data)
{
    if (fileStatus_ != kFileStatusGood)
        return eEngineOk;
    DiskSetRecord record(kDiskFile);
    record.setRecordData(data);
    record.setWord(DiskSetRecord::kStatusOffset, fileStatus_);
    record.setDword(DiskSetRecord::kFileSizeOffset, fileSize_);
    record.setDword(DiskSetRecord::kVolumeOffset, volumeNumber_);
    record.setWord(DiskSetRecord::kSetVolumeOffset, setVolume_);
    return writeRecord(record);
}

EngineErrorCode DiskDevice::writeFileEnd()
{
    DiskSetRecord record(kDiskFileEnd);
    record.setWord(DiskSetRecord::kStatusOffset, fileStatus_);
    // The size field has another meaning in this record: the bytes actually copied, not the file's
    // size. readFileEnd and the rebuild both read it that way.
    record.setDword(DiskSetRecord::kFileSizeOffset, byteCount_);
    record.setDword(DiskSetRecord::kVolumeOffset, media().getVolumeNumber());
    record.setWord(DiskSetRecord::kSetVolumeOffset, media().getSetVolume());
    return writeRecord(record);
}

// Adds a second copy of the set header at the end and stores its offset in the volume-start
// record, where readVolumeHeader and the rebuild look for it.
EngineErrorCode DiskDevice::finishSet()
{
    if (!setFile_)
        return eNoFileObject;
    uint32_t end = 0;
    if (setFile_->seekToEnd() != 0 || setFile_->tell(&end) != 0)
        return eSeeking;
    // The header goes first and the offset after it, so a failed header write leaves no offset
    // pointing at it.
    if (const EngineErrorCode rc = writeCatalogSetHeader())
        return rc;
    uint8_t offset[4];
    putDwordAt(offset, 0, end);
    if (setFile_->seek(kVolumeStartOffset + DiskSetRecord::kClosingHeaderOffset, SEEK_SET) != 0)
        return eSeeking;
    if (const EngineErrorCode rc = writeBytes(offset, sizeof offset))
        return rc;
    // The patch left the position near the start of the file; anything written next would
    // overwrite the records there.
    return setFile_->seekToEnd() == 0 ? eEngineOk : eSeeking;
}

EngineErrorCode DiskDevice::readData(uint8_t* data, uint32_t count, uint32_t* got)
{
    *got = 0;
    if (!setFile_)
        return eNoFileObject;
    const EngineErrorCode rc = setFile_->read(data, count, got);
    // The end of the data is not an error for the caller, who sees it from *got being smaller than
    // asked.
    return rc == eFileNotFound ? eEngineOk : rc;
}

// Reads from the current position, which must be just behind the volume-start record or at the
// closing header. A null target means the device's own media info.
EngineErrorCode DiskDevice::readSetHeader(MediaInfo* target)
{
    uint8_t bytes[CatalogSetHeader::kSize];
    if (const EngineErrorCode rc = readBytes(bytes, sizeof bytes))
        return rc;
    const CatalogSetHeader header(bytes);
    if (!header.isValid())
        return eInvalidFileBlock;
    takeSetFields(header, target != nullptr ? target : &media());
    return eEngineOk;
}

// The drive, directory and file readers move past one record of fixed size and leave their
// argument untouched.
EngineErrorCode DiskDevice::readDrive(DriveEntry*)
{
    return skipRecord();
}

EngineErrorCode DiskDevice::readDirectory(DirectoryNode*)
{
    return skipRecord();
}

EngineErrorCode DiskDevice::readFile(FileNode*)
{
    return skipRecord();
}

EngineErrorCode DiskDevice::skipRecord()
{
    DiskSetRecord record;
    return readRecord(&record);
}

EngineErrorCode DiskDevice::readFileEnd()
{
    DiskSetRecord record;
    if (const EngineErrorCode rc = readRecord(&record))
        return rc;
    if (record.getType() != kDiskFileEnd)
        return eInvalidFileBlock;
    byteCount_ = record.dword(DiskSetRecord::kFileSizeOffset);
    return eEngineOk;
}

// Must be called with the file at its start, and leaves it at the set header.
EngineErrorCode DiskDevice::readVolumeStart(DiskSetRecord* volumeStart)
{
    if (!setFile_)
        return eNoFileObject;
    uint8_t bytes[HeaderBlock::kSize];
    if (const EngineErrorCode rc = readBytes(bytes, sizeof bytes))
        return rc;
    const HeaderBlock block(bytes);
    if (!block.isValid())
        return eInvalidFileBlock;
    applySetRecord(block.getSetRecord());
    if (const EngineErrorCode rc = readRecord(volumeStart))
        return rc;
    recordsEnd_ = volumeStart->dword(DiskSetRecord::kClosingHeaderOffset);
    return volumeStart->getType() == kDiskVolumeStart ? eEngineOk : eInvalidFileBlock;
}

// With flag 0 the opening set header is read and the file is left at the first record. With any
// other flag the media info comes from the closing header, which needs a jump to the end and back.
EngineErrorCode DiskDevice::readVolumeHeader(int flag)
{
    DiskSetRecord volumeStart;
    if (const EngineErrorCode rc = readVolumeStart(&volumeStart))
        return rc;
    if (flag == 0) {
        if (const EngineErrorCode rc = readSetHeader(nullptr))
            return rc;
        // A rebuild that starts on a later volume passes the rest of the continued file.
        const uint32_t remaining = volumeStart.dword(DiskSetRecord::kRemainingOffset);
        if (operation_ == nullptr || operation_->getKind() != kOperationRebuild || remaining == 0)
            return eEngineOk;
        operation_->status.text = volumeStart.getRecordData();
        byteCount_ = 1;
        return skipFileData(remaining);
    }
    const uint32_t closing = volumeStart.dword(DiskSetRecord::kClosingHeaderOffset);
    // An offset below 944 would point into the volume's own opening blocks, so it can't be a
    // closing header; 0 falls under this too. A failed seek or read gives the same code.
    if (closing < kRecordsOffset || seek(closing) != eEngineOk || readSetHeader(nullptr) != eEngineOk)
        return eNoClosingHeader;
    return seek(kRecordsOffset);
}

// Takes two calls. With flag 1 it raises the volume numbers and closes the full file; with another
// flag it creates the next file and writes its opening blocks. The numbers must be raised first,
// because prepareNewSet makes the new extension from them.
EngineErrorCode DiskDevice::nextVolume(int flag)
{
    MediaInfo& m = media();
    if (flag == 1) {
        m.setVolumeNumber(m.getVolumeNumber() + 1);
        m.setSetVolume(static_cast<uint16_t>(m.getSetVolume() + 1));
        return closeSet(1, 0);
    }
    if (const EngineErrorCode rc = openSet(2, 0))
        return rc;
    const uint32_t remaining = getRemainingBytes();
    // The continued file is named by its full path, as on tape, so that a catalog rebuilt
    // from this volume alone can place it and the files behind it; a path too long for the
    // field keeps the bare name, as set files written before did.
    FileRecordData continued;
    if (remaining != 0) {
        continued = getCurrentRecord();
        if (!continued.setName(getCurrentPath().c_str()))
            continued = getCurrentRecord();
    }
    if (const EngineErrorCode rc = writeVolumeStart(continued, remaining))
        return rc;
    return writeCatalogSetHeader();
}

// Only closes the file and points the path at the volume named in the operation's status; opening
// it is left to the caller.
EngineErrorCode DiskDevice::reopenVolume()
{
    closeSet(0, 0);
    return setExtension(operation_->status.volume) ? eEngineOk : eNameTooLong;
}

// Goes on to the next volume while reading, and checks that it continues the file left unfinished.
// After NAME.999 there is no further name, and eNameTooLong is returned.
EngineErrorCode DiskDevice::openNextVolume()
{
    closeSet(0, 0);
    if (!setExtension(currentVolume() + 1))
        return eNameTooLong;
    if (const EngineErrorCode rc = openForReading())
        return rc;
    DiskSetRecord volumeStart;
    if (const EngineErrorCode rc = readVolumeStart(&volumeStart))
        return rc;
    if (const EngineErrorCode rc = readSetHeader(nullptr))
        return rc;
    operation_->status.volume = currentVolume();
    const FileRecordData continued = volumeStart.getRecordData();
    const uint32_t remaining = volumeStart.dword(DiskSetRecord::kRemainingOffset);
    if (operation_->getKind() == kOperationRebuild) {
        // A volume that does not continue by what the previous one left owing is damaged.
        if (remaining != getRemainingBytes())
            return endDamagedSet();
        operation_->status.text = continued;
        byteCount_ = 1;
        return skipFileData(remaining);
    }
    // A file being read goes on only where this volume says it does, with as many
    // bytes as are still missing; anything else is another set or a damaged volume.
    if (bytesMoved_ != 0 && (remaining != bytesMoved_ || baseName(continued.getName()) != getCurrentRecord().getName()))
        return eInvalidFileBlock;
    return eEngineOk;
}

// Moves past a file's data as far as this volume holds them and records the size and the part
// passed. With a length of 1000, a position of 900 and a size of 300, it passes 100 and stops at
// the end, with 200 left for the next volume.
EngineErrorCode DiskDevice::skipFileData(uint32_t size)
{
    uint32_t length = 0;
    uint16_t date = 0;
    uint16_t time = 0;
    if (!setFile_ || !setFile_->describeOpen(&length, &date, &time))
        return eSeeking;
    // In 64 bits: a damaged size must not wrap the position back onto its own record. Data
    // running past the end of this set file owe the rest to the next volume, which checks it.
    const uint32_t position = getPosition();
    const uint64_t end = uint64_t{position} + size;
    // If the position is already beyond the end of the file, nothing is passed; the plain
    // difference would wrap to a huge number.
    const uint32_t here = end <= length ? size : length > position ? length - position : 0;
    fileSize_ = size;
    bytesMoved_ = here;
    return seek(position + here);
}

// The trailer closes the catalog with the counts so far. The result is never eEngineOk, so the
// caller can't go on reading; an error in writing the trailer takes precedence.
EngineErrorCode DiskDevice::endDamagedSet()
{
    if (const EngineErrorCode rc =
            operation_->getCatalogFile()->writeTrailer(media().getVolumeNumber(), operation_->getCounters()))
        return rc;
    return eDataEndedEarly;
}

// Turns one record into one catalog entry per call and leaves the file at the next record. The
// caller repeats it: eEngineOk means go on, eNextVolumeToRead means this volume has no further
// record, and eSetEnded means the catalog is complete.
EngineErrorCode DiskDevice::rebuildCatalog()
{
    CatalogFile* catalog = operation_->getCatalogFile();
    // Taken before the read, because the catalog entry must point at the record itself and not at
    // the data behind it.
    const uint32_t position = getPosition();
    DiskSetRecord record;
    uint32_t got = 0;
    if (!setFile_ || setFile_->read(record.bytes(), DiskSetRecord::kHeadSize, &got) != eEngineOk ||
        got != DiskSetRecord::kHeadSize)
        return eNextVolumeToRead;
    const uint16_t type = record.getType();
    const uint32_t payload = type == kDiskSetEnd ? DiskSetRecord::kSetEndPayloadLength : DiskSetRecord::kPayloadLength;
    // The payload is read only for the types listed, so a new record type has to be added here as
    // well as in the switch.
    if (type == kDiskDirectory || type == kDiskFile || type == kDiskDrive || type == kDiskOldDrive ||
        type == kDiskFileEnd || type == kDiskSetEnd)
        if (const EngineErrorCode rc = readBytes(record.bytes() + DiskSetRecord::kHeadSize, payload))
            return rc;
    // These two fields hold the volume only in directory, file and drive records. A set-end record
    // keeps its numbers at other offsets, and its case doesn't use these values.
    const uint32_t volume = record.dword(DiskSetRecord::kVolumeOffset);
    const uint16_t setVolume = record.word(DiskSetRecord::kSetVolumeOffset);
    switch (type) {
    case kDiskDirectory: {
        const FileRecordData data = record.getRecordData();
        const std::string stored = data.getName();
        const std::string path = removeTrailingBackslash(stored);
        operation_->getCounter(Operation::eProcessed).add(1, data.getSize());
        CatalogEntryRecord entry(kCatalogDirectoryType);
        const size_t cut = path.rfind('\\');
        // The catalog takes the last part of the path, "B" for "C:\A\B", while a drive root of
        // three characters keeps its whole name.
        const std::string name = path.size() == 3 || cut == std::string::npos ? path : path.substr(cut + 1);
        if (!entry.setName(name.c_str()))
            return eNameTooLong;
        entry.setAttributes(data.getAttribute());
        // The stored path ends with a backslash: a drive root is level 0, as in the backup.
        entry.setDepth(static_cast<uint8_t>(std::max<size_t>(countBackslashes(stored), 1) - 1));
        entry.setTime(data.getTime());
        entry.setDate(data.getDate());
        entry.setSize(data.getSize());
        entry.setMediumPosition(position);
        entry.setVolumeNumber(volume);
        entry.setSetVolume(setVolume);
        return catalog->writeDirectoryRecord(entry);
    }
    case kDiskFile: {
        const FileRecordData data = record.getRecordData();
        const uint16_t status = record.word(DiskSetRecord::kStatusOffset);
        const uint32_t size = record.dword(DiskSetRecord::kFileSizeOffset);
        operation_->getCounter(Operation::eProcessed).add(1, size);
        operation_->getCounter(status == 0            ? Operation::eCompleted
                               : status == kStatusBusy ? Operation::eBusy
                                                       : Operation::eFailed)
            .add(1, size);
        // On the set's last volume every file's data end before the closing set header.
        if (status != kStatusBusy && recordsEnd_ != 0 && uint64_t{getPosition()} + size > recordsEnd_)
            return endDamagedSet();
        operation_->status.text = data;
        CatalogEntryRecord entry(kCatalogFileType);
        if (!entry.setName(data.getName().c_str()))
            return eNameTooLong;
        entry.setAttributes(data.getAttribute());
        entry.setTime(data.getTime());
        entry.setDate(data.getDate());
        entry.setSize(size);
        entry.setMediumPosition(position);
        entry.setBytesWritten(size);
        entry.setVolumeNumber(volume);
        entry.setSetVolume(setVolume);
        entry.setStatus(status);
        // The entry is written before the data are passed, so a file that runs on to the next
        // volume is already in the catalog when openNextVolume continues it.
        if (const EngineErrorCode rc = catalog->writeFileRecord(entry))
            return rc;
        if (status != kStatusBusy)
            return skipFileData(size);
        return eEngineOk;
    }
    case kDiskDrive:
    case kDiskOldDrive: {
        CatalogDriveRecord entry;
        entry.setDriveNumber(record.bytes()[DiskSetRecord::kDriveNumberOffset]);
        entry.setDriveKind(record.bytes()[DiskSetRecord::kDriveKindOffset]);
        if (!entry.setLabel(textAt(record.bytes(), DiskSetRecord::kLabelOffset, DiskSetRecord::kLabelSize).c_str()))
            return eNameTooLong;
        entry.setMediumPosition(position);
        entry.setVolumeNumber(volume);
        entry.setSetVolume(setVolume);
        return catalog->writeDriveRecord(entry);
    }
    // This record comes after the file's data, so the entry to correct is the last one written: it
    // is marked as a failed copy with the number of bytes that were copied.
    case kDiskFileEnd: {
        const uint32_t copied = record.dword(DiskSetRecord::kFileSizeOffset);
        return catalog->markLastRecord(kFileStatusCopyFailed, &copied);
    }
    case kDiskSetEnd:
        if (const EngineErrorCode rc = catalog->writeTrailer(media().getVolumeNumber(), operation_->getCounters()))
            return rc;
        return eSetEnded;
    default:
        return eEngineOk;
    }
}
