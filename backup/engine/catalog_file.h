#pragma once
// One catalog file: the set header, the header block, the typed records of every
// drive, directory and file of a backup set in medium order, and a closing trailer.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backup/engine/catalog_records.h"
#include "backup/engine/record_file.h"
#include "backup/engine/set_records.h"
#include "platform/rwtools/rwcollectable.h"

class MediaInfo;

class CatalogFile : public RWCollectable, public RecordFile {
public:
    static constexpr uint32_t kHeaderBlockOffset = CatalogSetHeader::kSize;
    static constexpr uint32_t kRecordsOffset = CatalogSetHeader::kSize + HeaderBlock::kSize;   // 800
    static constexpr uint16_t kFileStatusTruncated = 0x303;
    static constexpr uint16_t kFileStatusContinued = 0x304;

    CatalogFile();
    explicit CatalogFile(const char* path);
    // A new, empty file with a unique name and the extension ".CAT" in `folder` (with its
    // trailing "\"), closed again at once; `result` tells whether it was made. The file
    // stays locked until its trailer is written (or the object goes), so that the scan of
    // another program takes it for one being written, not for a damaged one.
    CatalogFile(const char* folder, EngineErrorCode* result);
    ~CatalogFile() override;

    // Newest set first; a missing other compares as smaller.
    int compareTo(const RWCollectable* other) const override;

    EngineErrorCode writeHeader(CatalogSetHeader& header);
    EngineErrorCode writeHeaderBlock(HeaderBlock& block);
    // 63 when a header is not what it must be, 278 when the file is too short for them.
    EngineErrorCode readHeader(CatalogSetHeader* header, HeaderBlock* block);
    // 63 when the file ends in no trailer.
    EngineErrorCode readTrailer(CatalogTrailer* trailer);
    // Volumes = `deviceVolume` - the header block's volume + 1; counters processed,
    // completed, failed, busy.
    EngineErrorCode writeTrailer(uint32_t deviceVolume, const CountPair counters[4]);

    EngineErrorCode writeDriveRecord(CatalogDriveRecord& record);
    EngineErrorCode writeDirectoryRecord(CatalogEntryRecord& record);
    EngineErrorCode writeFileRecord(CatalogEntryRecord& record);
    EngineErrorCode writeContinuationRecord(CatalogEntryRecord& record);

    // Record readers: 157 at the end of the records, 63 for a record of a type that
    // cannot stand there. `offset` -1 continues behind the last record read.
    EngineErrorCode readFirstDrive(CatalogDriveRecord* record);
    EngineErrorCode readNextDrive(CatalogDriveRecord* record);
    EngineErrorCode readDirectory(int32_t offset, CatalogEntryRecord* record);
    EngineErrorCode readFile(int32_t offset, CatalogEntryRecord* record);

    std::string getSetName();
    std::string getSetComment();
    uint32_t getCreationDateTime();   // date in the low word; 0 when unreadable
    int16_t getDeviceType();          // -1 when unreadable
    uint16_t getVersion();            // 0 for 0101h; 55AAh when unreadable

    // flags 1: the medium's tape date, time and volume (the header block's when
    // `volume` is -1); 2: the set's date and time. 1 on a match.
    int matchesMedium(const MediaInfo& media, int64_t volume, int flags);

    // The last record, when it is a file record, gets `status` (303h: the set ended
    // inside its data) and, when given, the bytes written.
    EngineErrorCode markLastRecord(uint16_t status = kFileStatusTruncated, const uint32_t* bytesWritten = nullptr);

    // The path records that open the catalog of a further volume: from offset 800 the
    // drive record (when given), the directory records, and the file record with status 304h.
    EngineErrorCode writeContinuedPath(CatalogDriveRecord* drive, std::vector<CatalogEntryRecord>& directories,
                                       CatalogEntryRecord& file);

    EngineErrorCode getCreateResult() const { return createResult_; }
    bool isLockedForWriting() const { return lockHandle_ >= 0; }
    // Removes the file, letting go of its lock first.
    int remove();

private:
    EngineErrorCode openForUpdate();
    // Opens for reading when closed and goes to `offset` (-1: behind the last record).
    EngineErrorCode positionAt(int32_t offset);
    EngineErrorCode appendUnits(const uint8_t* bytes, uint32_t size);
    EngineErrorCode readUnit(uint8_t* unit);
    bool cached();
    void releaseLock();

    std::unique_ptr<CatalogSetHeader> setHeader_;
    std::unique_ptr<HeaderBlock> headerBlock_;
    bool cached_ = false;
    EngineErrorCode createResult_ = 0;
    int lockHandle_ = -1;   // a DOS handle holding the lock while the catalog is written
};
