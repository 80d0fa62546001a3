/*
 * Writes, reads and corrects one catalog on disk. A new catalog gets its 800 bytes of headers from
 * writeHeader, then typed records appended in 40-byte units, and last the trailer, which ends the
 * lock taken at creation. Readers walk the same units from offset 800 and judge each by its first
 * byte. The two headers are cached after a successful read or writeHeader, and the getters, the
 * comparison, the medium match and writeTrailer draw on that cache. Calls share one file position,
 * so the order of reads and seeks matters.
 */
#include "backup/engine/catalog_file.h"

#include <cerrno>

#include "backup/engine/byte_fields.h"
#include "backup/engine/media_info.h"
#include "platform/dos/dos_files.h"

CatalogFile::CatalogFile()
{
    // Each size used in the file is a multiple of this unit: 320 and 480 for the headers, 40 or 80
    // for the records.
    setRecordLength(kCatalogUnit);
}

CatalogFile::CatalogFile(const char* path) : RecordFile(path)
{
    setRecordLength(kCatalogUnit);
}

// The lock sits on a second handle, apart from the one RecordFile reads and writes with, because
// writeHeader and writeHeaderBlock close the file when they finish and the lock has to outlast
// that. The first step that fails sets createResult_ and skips the rest.
CatalogFile::CatalogFile(const char* folder, EngineErrorCode* result)
{
    setRecordLength(kCatalogUnit);
    createResult_ = createUnique(folder, ".CAT");
    if (createResult_ == eEngineOk)
        createResult_ = errnoToCode(close());
    if (createResult_ == eEngineOk) {
        lockHandle_ = dos::sopen(getName(), dos::oRdOnly | dos::oBinary, dos::shDenyNO);
        if (lockHandle_ < 0 || dos::lockFile(lockHandle_) != 0)
            createResult_ = errnoToCode(errno);
    }
    // The cause is already stored in createResult_, so an errno changed by this close cannot
    // replace it.
    if (createResult_ != eEngineOk)
        releaseLock();
    if (result != nullptr)
        *result = createResult_;
}

CatalogFile::~CatalogFile()
{
    releaseLock();
}

// Closing the handle gives up the lock with it. Resetting to -1 lets writeTrailer, remove and the
// destructor each call this without closing a handle twice; 0 counts as a real handle.
void CatalogFile::releaseLock()
{
    if (lockHandle_ >= 0)
        dos::close(lockHandle_);
    lockHandle_ = -1;
}

int CatalogFile::remove()
{
    // The lock handle keeps the file open, which can make the system refuse to delete it.
    releaseLock();
    return RecordFile::remove();
}

// Not a pure comparison: the first call on an object may open its file to fill the header cache,
// hence the const_casts below. A catalog whose header cannot be read has the stamp 0 and so sorts
// behind the dated ones.
int CatalogFile::compareTo(const RWCollectable* other) const
{
    const auto* o = dynamic_cast<const CatalogFile*>(other);
    if (o == nullptr)
        return 1;
    // The tree orders ascending; newer sets must come first.
    const uint32_t mine = const_cast<CatalogFile*>(this)->getCreationDateTime();
    const uint32_t theirs = const_cast<CatalogFile*>(o)->getCreationDateTime();
    // The stamp has the date in its low word, so the halves are swapped to let the date decide
    // before the time. Date 2A21h with time 6000h comes as 60002A21h and becomes 2A216000h; the
    // next day at 0800h becomes 2A220800h and is rightly the newer one.
    const uint32_t a = (mine << 16) | (mine >> 16);
    const uint32_t b = (theirs << 16) | (theirs >> 16);
    return a > b ? -1 : a < b ? 1 : 0;
}

// Reuses a file that is already open for writing and leaves its position alone. Otherwise the file
// is closed and opened again, so callers must seek or append rather than count on the old
// position.
EngineErrorCode CatalogFile::openForUpdate()
{
    if (isOpen() && getOpenMode() != 0)
        return eEngineOk;
    // A reader may have left the file open for reading only.
    if (const int rc = close())
        return errnoToCode(rc);
    return errnoToCode(open(2, 1));
}

// Stamps the caller's header too, so the caller can read the chosen date and time from it
// afterwards. The file is closed again on success and failure alike.
EngineErrorCode CatalogFile::writeHeader(CatalogSetHeader& header)
{
    header.setFixedFields();
    // A header that already has a date or time keeps both its stamp and its set volume; only a
    // wholly undated one starts a new set as volume 1.
    if (header.getCreationDate() == 0 && header.getCreationTime() == 0) {
        uint16_t date = 0, time = 0;
        getCurrentDosDateTime(&date, &time);
        header.setCreationDateTime(date, time);
        header.setSetVolume(1);
    }
    // The empty block reserves bytes 320 to 799, so that records can be appended from offset 800
    // before writeHeaderBlock fills in the real block.
    const HeaderBlock emptyBlock;
    if (const EngineErrorCode rc = openForUpdate())
        return rc;
    uint32_t written = 0;
    EngineErrorCode rc = writeFirst(header.bytes(), CatalogSetHeader::kSize, &written, kCatalogUnit);
    if (rc == eEngineOk)
        rc = writeRecord(emptyBlock.bytes(), &written, HeaderBlock::kSize);
    // Closing can fail as well, for instance when buffered data cannot be written. An earlier
    // write error takes precedence over it.
    const EngineErrorCode closed = errnoToCode(close());
    if (rc == eEngineOk)
        rc = closed;
    if (rc != eEngineOk)
        return rc;
    // The cache is replaced only after both writes and the close succeeded. Until writeHeaderBlock
    // runs, it holds the empty block.
    setHeader_ = std::make_unique<CatalogSetHeader>(header);
    headerBlock_ = std::make_unique<HeaderBlock>(emptyBlock);
    cached_ = true;
    return eEngineOk;
}

// Overwrites the 480 bytes behind the set header in place and leaves the records alone, so it may
// be called after records were appended. It closes the file at the end.
EngineErrorCode CatalogFile::writeHeaderBlock(HeaderBlock& block)
{
    block.setTypeAndLength();
    if (const EngineErrorCode rc = openForUpdate())
        return rc;
    uint32_t written = 0;
    EngineErrorCode rc = seekTo(kHeaderBlockOffset) < 0 ? eDosGeneralError : eEngineOk;
    if (rc == eEngineOk)
        rc = writeRecord(block.bytes(), &written, HeaderBlock::kSize);
    const EngineErrorCode closed = errnoToCode(close());
    if (rc == eEngineOk)
        rc = closed;
    if (rc != eEngineOk)
        return rc;
    headerBlock_ = std::make_unique<HeaderBlock>(block);
    if (setHeader_ == nullptr) {
        // Without the set header in hand the cache stays off; it is read with both.
        headerBlock_.reset();
        cached_ = false;
    }
    return eEngineOk;
}

// Either pointer may be null; with both null the call just fills the cache. Once cached, the
// headers are served from memory and the disk is not looked at again.
EngineErrorCode CatalogFile::readHeader(CatalogSetHeader* header, HeaderBlock* block)
{
    if (!cached_) {
        // A file the caller had open stays open; one opened here is closed again before the result
        // is judged.
        const bool wasOpen = isOpen();
        if (!wasOpen)
            if (const EngineErrorCode rc = openForReading())
                return rc;
        uint8_t bytes[CatalogSetHeader::kSize + HeaderBlock::kSize];
        uint32_t got = 0;
        EngineErrorCode rc = readFirst(bytes, sizeof bytes, &got, kCatalogUnit);
        if (rc == eEngineOk && got != sizeof bytes)
            rc = eFileNotFound;
        if (!wasOpen)
            close();
        if (rc != eEngineOk)
            return rc;
        auto h = std::make_unique<CatalogSetHeader>(bytes);
        auto b = std::make_unique<HeaderBlock>(bytes + CatalogSetHeader::kSize);
        // The cache is set only after both headers pass, so the getters never see one header
        // without the other.
        if (!h->isValid() || !b->isValid())
            return eUnexpectedRecord;
        setHeader_ = std::move(h);
        headerBlock_ = std::move(b);
        cached_ = true;
    }
    if (header != nullptr)
        *header = *setHeader_;
    if (block != nullptr)
        *block = *headerBlock_;
    return eEngineOk;
}

bool CatalogFile::cached()
{
    return readHeader(nullptr, nullptr) == eEngineOk;
}

// Finds the trailer by its distance from the end of the file, not by walking the records. A file
// that was already open stays open, with its position moved to the end.
EngineErrorCode CatalogFile::readTrailer(CatalogTrailer* trailer)
{
    const bool wasOpen = isOpen();
    if (!wasOpen)
        if (const EngineErrorCode rc = openForReading())
            return rc;
    uint32_t end = 0;
    EngineErrorCode rc = errnoToCode(seekToEnd());
    if (rc == eEngineOk)
        rc = errnoToCode(tell(&end));
    uint8_t bytes[CatalogTrailer::kSize];
    uint32_t got = 0;
    // The smallest complete catalog has 880 bytes: 800 of headers and the 80-byte trailer. Without
    // this test a shorter file would have header bytes read as a trailer.
    if (rc == eEngineOk && end < kRecordsOffset + CatalogTrailer::kSize)
        rc = eUnexpectedRecord;
    if (rc == eEngineOk)
        rc = errnoToCode(seek(static_cast<int32_t>(end - CatalogTrailer::kSize), 0));
    if (rc == eEngineOk)
        rc = errnoToCode(read(bytes, sizeof bytes, &got));
    if (rc == eEngineOk && got != sizeof bytes)
        rc = eFileNotFound;
    if (!wasOpen)
        close();
    if (rc != eEngineOk)
        return rc;
    if (bytes[0] != kCatalogTrailerType)
        return eUnexpectedRecord;
    if (trailer != nullptr)
        *trailer = CatalogTrailer(bytes);
    return eEngineOk;
}

EngineErrorCode CatalogFile::appendUnits(const uint8_t* bytes, uint32_t size)
{
    if (const EngineErrorCode rc = openForUpdate())
        return rc;
    uint32_t written = 0;
    return append(bytes, &written, size);
}

// Must be the last append, since readTrailer looks for the trailer in the final 80 bytes. The
// header block has to be written before, because the volume count is taken from its set record.
EngineErrorCode CatalogFile::writeTrailer(uint32_t deviceVolume, const CountPair counters[4])
{
    if (!cached())
        return eUnexpectedRecord;
    CatalogTrailer trailer;
    // With volume 2 in the header block and `deviceVolume` 4, the set spans 4 - 2 + 1 = 3 volumes.
    trailer.setVolumeCount(
        static_cast<uint16_t>(deviceVolume - headerBlock_->getSetRecord().getVolumeNumber() + 1));
    for (int i = 0; i < 4; ++i)
        trailer.setCounter(i, counters[i]);
    // The lock ends only after a successful append. After a failure it stays until remove or the
    // destructor, so the catalog still counts as one being written.
    const EngineErrorCode rc = appendUnits(trailer.bytes(), CatalogTrailer::kSize);
    if (rc == eEngineOk)
        releaseLock();
    return rc;
}

// The type byte is forced here, as in the three writers below, so the caller's record is changed
// whatever type it had.
EngineErrorCode CatalogFile::writeDriveRecord(CatalogDriveRecord& record)
{
    record.bytes()[0] = kCatalogDriveType;
    return appendUnits(record.bytes(), CatalogDriveRecord::kSize);
}

EngineErrorCode CatalogFile::writeDirectoryRecord(CatalogEntryRecord& record)
{
    record.setType(kCatalogDirectoryType);
    return appendUnits(record.bytes(), CatalogEntryRecord::kSize);
}

EngineErrorCode CatalogFile::writeFileRecord(CatalogEntryRecord& record)
{
    record.setType(kCatalogFileType);
    return appendUnits(record.bytes(), CatalogEntryRecord::kSize);
}

EngineErrorCode CatalogFile::writeContinuationRecord(CatalogEntryRecord& record)
{
    record.setType(kCatalogContinuationType);
    return appendUnits(record.bytes(), CatalogEntryRecord::kSize);
}

// One 40-byte unit at the current position; 157 when fewer remain.
EngineErrorCode CatalogFile::readUnit(uint8_t* unit)
{
    if (!isOpen())
        if (const EngineErrorCode rc = openForReading())
            return rc;
    uint32_t got = 0;
    const EngineErrorCode rc = readRecord(unit, &got, kCatalogUnit);
    // A short unit and eFileNotFound both mean that the records ran out; folding them into one
    // code lets the readers' loops simply pass it on.
    if (rc == eFileNotFound || (rc == eEngineOk && got != kCatalogUnit))
        return eEndOfRecords;
    return rc;
}

namespace {

// Units a record of this type occupies.
int unitsOf(uint8_t type)
{
    return type == kCatalogDriveType || type == kCatalogTrailerType ? 2 : 1;
}

}  // namespace

EngineErrorCode CatalogFile::readFirstDrive(CatalogDriveRecord* record)
{
    if (const EngineErrorCode rc = positionAt(kRecordsOffset))
        return rc;
    return readNextDrive(record);
}

// Skips directory, file and continuation units until a drive record or the trailer turns up.
EngineErrorCode CatalogFile::readNextDrive(CatalogDriveRecord* record)
{
    // In a file just opened the position lies before the records, so the search starts at 800;
    // otherwise it goes on from the last position.
    if (const EngineErrorCode rc = positionAt(getLastPosition() < kRecordsOffset ? kRecordsOffset : -1))
        return rc;
    uint8_t units[2 * kCatalogUnit];
    for (;;) {
        if (const EngineErrorCode rc = readUnit(units))
            return rc;
        if (units[0] == kCatalogTrailerType)
            return eEndOfRecords;
        if (units[0] == kCatalogDriveType) {
            // Only the first half has been read so far; a drive record fills two units.
            if (const EngineErrorCode rc = readUnit(units + kCatalogUnit))
                return rc;
            *record = CatalogDriveRecord(units);
            return eEngineOk;
        }
    }
}

EngineErrorCode CatalogFile::positionAt(int32_t offset)
{
    if (!isOpen())
        if (const EngineErrorCode rc = openForReading())
            return rc;
    const int32_t at = offset == -1 ? static_cast<int32_t>(getLastPosition()) : offset;
    // Offsets inside the headers are refused, including a last position still below 800. A reader
    // called with -1 on a freshly opened file therefore gets eEndOfRecords.
    if (at < static_cast<int32_t>(kRecordsOffset) || seekTo(at) < 0)
        return eEndOfRecords;
    return eEngineOk;
}

// Passes over file and continuation records to the next directory, but stops with
// eUnexpectedRecord at a drive record, so a search does not run on into the next drive.
EngineErrorCode CatalogFile::readDirectory(int32_t offset, CatalogEntryRecord* record)
{
    if (const EngineErrorCode rc = positionAt(offset))
        return rc;
    uint8_t unit[kCatalogUnit];
    for (;;) {
        if (const EngineErrorCode rc = readUnit(unit))
            return rc;
        if (unit[0] == kCatalogDirectoryType) {
            *record = CatalogEntryRecord(unit);
            return eEngineOk;
        }
        if (unit[0] <= kCatalogDriveType)
            return eUnexpectedRecord;
        // Past the test above this can only be the trailer. Its second half is read away so that
        // its first byte is not taken for a record type; the next read then reports the end.
        if (unitsOf(unit[0]) == 2)
            if (const EngineErrorCode rc = readUnit(unit))
                return rc;
    }
}

// Skips continuation records only. A directory, drive or trailer gives eUnexpectedRecord, which
// tells the caller that the files of this directory are through; the position is then behind the
// first unit of that record.
EngineErrorCode CatalogFile::readFile(int32_t offset, CatalogEntryRecord* record)
{
    if (const EngineErrorCode rc = positionAt(offset))
        return rc;
    uint8_t unit[kCatalogUnit];
    for (;;) {
        if (const EngineErrorCode rc = readUnit(unit))
            return rc;
        if (unit[0] == kCatalogContinuationType)
            continue;
        if (unit[0] != kCatalogFileType)
            return eUnexpectedRecord;
        *record = CatalogEntryRecord(unit);
        return eEngineOk;
    }
}

std::string CatalogFile::getSetName()
{
    return cached() ? setHeader_->getSetName() : std::string();
}

std::string CatalogFile::getSetComment()
{
    return cached() ? setHeader_->getSetComment() : std::string();
}

uint32_t CatalogFile::getCreationDateTime()
{
    if (!cached())
        return 0;
    return uint32_t{setHeader_->getCreationDate()} | (uint32_t{setHeader_->getCreationTime()} << 16);
}

int16_t CatalogFile::getDeviceType()
{
    return cached() ? static_cast<int16_t>(headerBlock_->getIdentity().getDeviceType()) : int16_t{-1};
}

uint16_t CatalogFile::getVersion()
{
    // The difference wraps in 16 bits: 0102h gives 1, 0100h gives FFFFh.
    return cached() ? static_cast<uint16_t>(setHeader_->getVersion() - CatalogSetHeader::kVersion) : uint16_t{0x55AA};
}

// Each flag adds a condition and both must hold when both are set. With flags 0 any catalog with
// readable headers matches.
int CatalogFile::matchesMedium(const MediaInfo& media, int64_t volume, int flags)
{
    if (!cached())
        return 0;
    const SetInfoRecord record = headerBlock_->getSetRecord();
    if (flags & 1) {
        // A `volume` of 0 or more takes the place of the catalog's own number, so a further volume
        // of the same tape set can be matched. The 64-bit type keeps -1 apart from every 32-bit
        // volume number.
        const uint32_t wanted = volume < 0 ? record.getVolumeNumber() : static_cast<uint32_t>(volume);
        if (record.getTapeDate() != media.getTapeDate() || record.getTapeTime() != media.getTapeTime() ||
            wanted != media.getVolumeNumber())
            return 0;
    }
    if (flags & 2) {
        if (media.getSetDate() != setHeader_->getCreationDate() || media.getSetTime() != setHeader_->getCreationTime())
            return 0;
    }
    return 1;
}

// Rewrites the last 40 bytes in place and leaves the file open, flushed. It has to come before
// writeTrailer: afterwards the last unit is the second half of the trailer and the call changes
// nothing.
EngineErrorCode CatalogFile::markLastRecord(uint16_t status, const uint32_t* bytesWritten)
{
    if (const EngineErrorCode rc = openForUpdate())
        return rc;
    uint32_t end = 0;
    if (const int rc = seekToEnd())
        return errnoToCode(rc);
    if (const int rc = tell(&end))
        return errnoToCode(rc);
    if (end < kRecordsOffset + kCatalogUnit)
        return eEndOfRecords;
    uint8_t unit[kCatalogUnit];
    uint32_t got = 0;
    if (seekTo(static_cast<int32_t>(end - kCatalogUnit)) < 0)
        return eDosGeneralError;
    if (const EngineErrorCode rc = readRecord(unit, &got, kCatalogUnit))
        return rc;
    if (got != kCatalogUnit || unit[0] != kCatalogFileType)
        return eEngineOk;
    CatalogEntryRecord record(unit);
    record.setStatus(status);
    if (bytesWritten != nullptr)
        record.setBytesWritten(*bytesWritten);
    // The read moved the position behind the record, so without this second seek the changed copy
    // would be written after it.
    if (seekTo(static_cast<int32_t>(end - kCatalogUnit)) < 0)
        return eDosGeneralError;
    uint32_t written = 0;
    if (const EngineErrorCode rc = writeRecord(record.bytes(), &written, kCatalogUnit))
        return rc;
    return errnoToCode(flush());
}

// Writes from offset 800 rather than appending, so it belongs before any other record of the
// volume. A drive, two directories and the file take 80 + 2 * 40 + 40 = 200 bytes and end at
// offset 1000. The file stays open, and the types and the file's status are changed in the
// caller's records.
EngineErrorCode CatalogFile::writeContinuedPath(CatalogDriveRecord* drive, std::vector<CatalogEntryRecord>& directories,
                                                CatalogEntryRecord& file)
{
    if (const EngineErrorCode rc = openForUpdate())
        return rc;
    if (seekTo(kRecordsOffset) < 0)
        return eDosGeneralError;
    uint32_t written = 0;
    if (drive != nullptr) {
        drive->bytes()[0] = kCatalogDriveType;
        if (const EngineErrorCode rc = writeRecord(drive->bytes(), &written, CatalogDriveRecord::kSize))
            return rc;
    }
    for (CatalogEntryRecord& directory : directories) {
        directory.setType(kCatalogDirectoryType);
        if (const EngineErrorCode rc = writeRecord(directory.bytes(), &written, CatalogEntryRecord::kSize))
            return rc;
    }
    file.setType(kCatalogFileType);
    file.setStatus(kFileStatusContinued);
    return writeRecord(file.bytes(), &written, CatalogEntryRecord::kSize);
}
