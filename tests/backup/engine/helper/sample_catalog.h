/*
 * Writes a fixed catalog through CatalogFile and reads catalogs back through CatalogDirectory as
 * text. The writer keeps to one order: set header, header block, drive record, directory and file
 * records, trailer, close. The lister depends on that layout, because it steps over the directory
 * records before it asks for files.
 */
#pragma once
// A small but complete catalog, written the way a backup writes one, and a one-line
// listing of a catalog folder; shared by the tests and the helper process.
#include <string>
#include <vector>

#include "backup/engine/catalog_directory.h"
#include "backup/engine/catalog_file.h"
#include "backup/engine/dos_date_text.h"

namespace sample_catalog {

// Drive C: with \DOCS holding two files, the second continued on volume 2.
inline EngineErrorCode write(CatalogFile& file, const char* setName)
{
    CatalogSetHeader header;
    header.setSetName(setName);
    header.setSetComment("weekly");
    // An error here, as at the later steps, returns at once without calling close.
    if (const EngineErrorCode rc = file.writeHeader(header))
        return rc;
    HeaderBlock block;
    DeviceIdentity identity;
    identity.setDeviceType(SetInfoRecord::kDeviceDisk);
    identity.setDriveKind(2);
    identity.setDriveNumber(1);
    identity.setHostAdapter(-1);
    identity.setTargetId(-1);
    identity.setLun(-1);
    identity.setPath("A:\\");
    block.setIdentity(identity);
    SetInfoRecord record;
    record.setTapeName("DISKSET");
    // The tape takes its date and time from the set header, so the two agree.
    record.setTapeDateTime(header.getCreationDate(), header.getCreationTime());
    record.setVolumeNumber(1);
    block.setSetRecord(record);
    if (const EngineErrorCode rc = file.writeHeaderBlock(block))
        return rc;
    CatalogDriveRecord drive;
    drive.setLabel("SYSTEM");
    drive.setDisplayText("C:SYSTEM");
    drive.setVolumeNumber(1);
    drive.setSetVolume(1);
    drive.setDriveKind(3);
    drive.setDriveNumber(2);
    if (const EngineErrorCode rc = file.writeDriveRecord(drive))
        return rc;
    CatalogEntryRecord root(kCatalogDirectoryType);
    root.setName("C:\\");
    root.setAttributes(0x10);
    CatalogEntryRecord docs(kCatalogDirectoryType);
    docs.setName("DOCS");
    docs.setAttributes(0x10);
    docs.setDepth(1);
    CatalogEntryRecord a;
    a.setName("A.TXT");
    a.setSize(123);
    a.setBytesWritten(123);
    a.setVolumeNumber(1);
    CatalogEntryRecord b;
    b.setName("B.DAT");
    b.setSize(456);
    b.setMediumPosition(4096);
    b.setVolumeNumber(1);
    b.setStatus(0x305);
    // The same name with volume 2 marks the rest of B.DAT.
    CatalogEntryRecord continued;
    continued.setName("B.DAT");
    continued.setVolumeNumber(2);
    // All five writes run, in the order listed, before the loop looks at the first result. A
    // failure therefore does not stop the writes after it, but the earliest error is the one
    // returned.
    for (EngineErrorCode rc : {file.writeDirectoryRecord(root), file.writeDirectoryRecord(docs), file.writeFileRecord(a),
                               file.writeFileRecord(b), file.writeContinuationRecord(continued)})
        if (rc)
            return rc;
    CountPair counters[4];
    // Two files with 123 + 456 = 579 bytes; the next pair repeats the figures of A.TXT alone.
    counters[0].set(2, 579);
    counters[1].set(1, 123);
    if (const EngineErrorCode rc = file.writeTrailer(2, counters))
        return rc;
    // A failing close counts as a failed write.
    return errnoToCode(file.close());
}

// One line per catalog, newest first: name, set name, date, time, the files of \DOCS.
inline std::vector<std::string> list(const char* folder)
{
    std::vector<std::string> lines;
    CatalogDirectory directory(folder);
    for (CatalogFile* file = directory.first(false); file != nullptr; file = directory.next()) {
        // The low half holds the DOS date and the high half the time: 0xBF7D279F would give
        // 12/31/1999 and 23:59:58.
        const uint32_t stamp = file->getCreationDateTime();
        std::string line = file->getFileNamePart() + "|" + file->getSetName() + "|" +
                           formatDosDate(static_cast<uint16_t>(stamp), true) + "|" +
                           formatDosTime(static_cast<uint16_t>(stamp >> 16)) + "|";
        CatalogEntryRecord directoryRecord;
        // The records read here are not used; the two calls only move the reading position on to
        // the files of \DOCS.
        file->readDirectory(CatalogFile::kRecordsOffset + 80, &directoryRecord);
        file->readDirectory(-1, &directoryRecord);
        CatalogEntryRecord entry;
        // Passing -1 reads on from the current position. Any nonzero result ends the loop, so a
        // read error shows only as a shorter line. A.TXT appears as "A.TXT:123 ".
        for (int32_t at = -1; file->readFile(at, &entry) == 0; at = -1)
            line += entry.getName() + ":" + std::to_string(entry.getSize()) + " ";
        file->close();
        lines.push_back(line);
    }
    return lines;
}

}  // namespace sample_catalog
