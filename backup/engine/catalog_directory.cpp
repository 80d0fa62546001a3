/*
 * Keeps the catalogs of one folder as CatalogFile objects in a tree that owns them. A scan fills
 * the tree from the *.CAT files whose header and trailer read well and renames damaged ones, while
 * first and next walk it through one shared iterator. The delete methods walk with iterators of
 * their own and remove catalogs that describe the same set as a given file or belong to a given
 * tape. They leave the tree's objects in place, so these methods test for existence before using a
 * file.
 */
#include "backup/engine/catalog_directory.h"

#include <memory>
#include <string>
#include <vector>

#include "backup/engine/catalog_file.h"
#include "backup/engine/catalog_records.h"
#include "backup/engine/set_records.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_find.h"

namespace {
constexpr const char* kDamagedExtension = ".BAD";
// Every catalog starts with a set header followed by a header block; the drive and entry records
// begin at this offset.
constexpr size_t kCatalogHeadSize = CatalogSetHeader::kSize + HeaderBlock::kSize;

// A catalog's bytes before its trailer; empty when it cannot be read whole.
std::string bytesBeforeTrailer(const std::string& path)
{
    const int handle = dos::sopen(path, dos::oRdOnly | dos::oBinary, dos::shDenyWR);
    if (handle < 0)
        return {};
    const int64_t length = dos::filelength(handle);
    std::string bytes;
    // A file too short for the head and trailer yields the same empty result as one that cannot be
    // opened. The check also keeps the subtraction below from going under zero.
    if (length >= static_cast<int64_t>(kCatalogHeadSize + CatalogTrailer::kSize)) {
        bytes.resize(static_cast<size_t>(length) - CatalogTrailer::kSize);
        if (dos::read(handle, bytes.data(), static_cast<uint32_t>(bytes.size())) != static_cast<int>(bytes.size()))
            bytes.clear();
    }
    dos::close(handle);
    return bytes;
}

const uint8_t* at(const std::string& bytes, size_t offset)
{
    return reinterpret_cast<const uint8_t*>(bytes.data()) + offset;
}

// What a medium tells of a record: a drive's number, kind and place, an entry's name, depth,
// size, place, bytes and status; the dates and attributes a backup takes from the disk are
// not on every medium.
std::string mediumFields(const std::string& bytes, size_t offset)
{
    const uint8_t type = *at(bytes, offset);
    // The type byte leads the text, so a drive and an entry cannot compare equal whatever their
    // numbers are.
    std::string fields(1, static_cast<char>(type));
    // The blank after each number keeps neighbours apart: 1 and 23 give "1 23 ", while 12 and 3
    // give "12 3 ".
    auto number = [&fields](uint32_t value) { fields += std::to_string(value) + ' '; };
    // The caller guarantees one kCatalogUnit of bytes, and a drive record has its own size, so its
    // end is checked here.
    if (type == kCatalogDriveType && offset + CatalogDriveRecord::kSize <= bytes.size()) {
        const CatalogDriveRecord drive(at(bytes, offset));
        for (uint32_t value : {uint32_t{drive.getDriveKind()}, uint32_t{drive.getDriveNumber()},
                               drive.getMediumPosition(), drive.getVolumeNumber(), uint32_t{drive.getSetVolume()}})
            number(value);
        return fields;
    }
    const CatalogEntryRecord entry(at(bytes, offset));
    fields += entry.getName() + ' ';
    for (uint32_t value : {uint32_t{entry.getDepth()}, entry.getSize(), entry.getMediumPosition(),
                           entry.getBytesWritten(), entry.getVolumeNumber(), uint32_t{entry.getSetVolume()},
                           uint32_t{entry.getStatus()}})
        number(value);
    return fields;
}

// Two catalogs' bytes before their trailers describe one set.
bool sameSet(const std::string& a, const std::string& b)
{
    // Unreadable catalogs arrive as empty strings and so match nothing, not even each other, which
    // keeps them from being deleted as copies.
    if (a.size() < kCatalogHeadSize || b.size() < kCatalogHeadSize)
        return false;
    const CatalogSetHeader headerA(at(a, 0)), headerB(at(b, 0));
    const SetInfoRecord setA = HeaderBlock(at(a, CatalogSetHeader::kSize)).getSetRecord();
    const SetInfoRecord setB = HeaderBlock(at(b, CatalogSetHeader::kSize)).getSetRecord();
    // A set start of 0 on either side agrees with any value; two nonzero starts must be equal.
    const bool startsAgree = setA.getSetStart() == setB.getSetStart() || setA.getSetStart() == 0 || setB.getSetStart() == 0;
    if (headerA.getSetName() != headerB.getSetName() || headerA.getSetComment() != headerB.getSetComment() ||
        headerA.getCreationDate() != headerB.getCreationDate() || headerA.getCreationTime() != headerB.getCreationTime() ||
        setA.getDeviceType() != setB.getDeviceType() || setA.getTapeName() != setB.getTapeName() ||
        setA.getTapeDate() != setB.getTapeDate() || setA.getTapeTime() != setB.getTapeTime() ||
        setA.getVolumeNumber() != setB.getVolumeNumber() || !startsAgree)
        return false;
    std::vector<std::string> recordsA, recordsB;
    for (auto [bytes, records] : {std::pair{&a, &recordsA}, std::pair{&b, &recordsB}}) {
        for (size_t offset = kCatalogHeadSize; offset + kCatalogUnit <= bytes->size();) {
            records->push_back(mediumFields(*bytes, offset));
            // The step depends on the type byte, since drive records and other records differ in
            // size. A remainder shorter than one unit ends the walk.
            offset += *at(*bytes, offset) == kCatalogDriveType ? CatalogDriveRecord::kSize : kCatalogUnit;
        }
    }
    // Equal means the same number of records in the same order, each with the same medium fields.
    return recordsA == recordsB;
}
}  // namespace

CatalogDirectory::CatalogDirectory(const char* folder)
{
    setFolder(folder);
    scan();
}

CatalogDirectory::~CatalogDirectory()
{
    // The iterator refers to this tree, so it goes before the contents do.
    delete iterator_;
    clearAndDestroy();
}

std::string CatalogDirectory::getFolder(bool withBackslash) const
{
    if (withBackslash || folder_.empty())
        return folder_;
    // setFolder guarantees that a nonempty folder ends in a backslash, so cutting one character is
    // enough.
    return folder_.substr(0, folder_.size() - 1);
}

// Changes the path alone; the tree keeps the former folder's catalogs until the next scan.
void CatalogDirectory::setFolder(const char* folder)
{
    folder_ = folder != nullptr ? folder : "";
    if (!folder_.empty() && folder_.back() != '\\')
        folder_ += '\\';
}

void CatalogDirectory::scan()
{
    // Destroys the listed objects, so CatalogFile pointers obtained earlier from first or next are
    // no longer valid after a scan.
    clearAndDestroy();
    // Paths are collected and renamed after the search ends, so the folder does not change under
    // findFirst and findNext.
    std::vector<std::string> damaged;
    dos::FindData found;
    for (unsigned rc = dos::findFirst(folder_ + "*.CAT", 0, &found); rc == 0; rc = dos::findNext(&found)) {
        const std::string path = folder_ + found.name;
        // Another program is writing it: neither listed nor judged.
        if (dos::isFileLocked(path))
            continue;
        auto file = std::make_unique<CatalogFile>(path.c_str());
        EngineErrorCode result = file->readHeader(nullptr, nullptr);
        if (result == eEngineOk)
            result = file->readTrailer(nullptr);
        if (result == eEngineOk) {
            // Ownership passes to the tree here; on the other paths the unique_ptr frees the
            // object at the end of the round.
            insert(file.release());
            continue;
        }
        // Damaged means read and found wanting; a file that could not be read stays.
        if (result == eUnexpectedRecord || result == eFileNotFound)
            damaged.push_back(path);
    }
    // Put aside, not deleted: what a killed backup left may still be rebuilt or looked at.
    for (const std::string& path : damaged) {
        // The file stays in its folder under the new extension, FOO.CAT becoming FOO.BAD, so the
        // *.CAT search passes it by next time.
        const dos::PathParts parts = dos::splitPath(path);
        dos::rename(path, parts.drive + parts.dir + parts.name + kDamagedExtension);
    }
    loaded_ = true;
}

// Starts the shared walk, so a second caller's first() also restarts a walk still in progress.
CatalogFile* CatalogDirectory::first(bool rescan)
{
    if (!loaded_ || rescan)
        scan();
    if (iterator_ == nullptr)
        iterator_ = new RWBinaryTreeIterator(*this);
    iterator_->reset();
    return next();
}

CatalogFile* CatalogDirectory::next()
{
    // Returns null until first() has created the iterator, and afterwards when the walk reaches
    // its end.
    if (!loaded_ || iterator_ == nullptr)
        return nullptr;
    return static_cast<CatalogFile*>((*iterator_)());
}

// Takes ownership in both cases. Before the first load the object is deleted and the folder
// scanned instead, so the caller must not use `file` after the call.
void CatalogDirectory::add(CatalogFile* file)
{
    if (!loaded_) {
        delete file;
        scan();
        return;
    }
    // Inserting changes the tree under the shared iterator, so its position is given up and a walk
    // in progress begins again.
    if (iterator_ != nullptr)
        iterator_->reset();
    insert(file);
}

void CatalogDirectory::deleteCopiesOf(const std::string& path)
{
    const std::string kept = bytesBeforeTrailer(path);
    if (kept.empty())
        return;
    RWBinaryTreeIterator it(*this);
    while (RWCollectable* item = it()) {
        auto* file = static_cast<CatalogFile*>(item);
        // The kept file is skipped by name, since it would match itself; the costly read and
        // comparison come last.
        if (file->getName() == path || !file->exists() || !sameSet(bytesBeforeTrailer(file->getName()), kept))
            continue;
        // Closed first so that an open handle does not stand in the way of the removal.
        file->close();
        file->remove();
    }
}

void CatalogDirectory::deleteForTape(uint16_t tapeDate, uint16_t tapeTime, uint32_t volumeNumber)
{
    RWBinaryTreeIterator it(*this);
    while (RWCollectable* item = it()) {
        auto* file = static_cast<CatalogFile*>(item);
        HeaderBlock block;
        // A catalog whose header cannot be read is left alone, as nothing shows which tape it
        // belongs to.
        if (!file->exists() || file->readHeader(nullptr, &block) != eEngineOk)
            continue;
        const SetInfoRecord record = block.getSetRecord();
        // Date, time and volume number must all match, so catalogs of the tape's other volumes
        // stay.
        if (record.getTapeDate() == tapeDate && record.getTapeTime() == tapeTime &&
            record.getVolumeNumber() == volumeNumber) {
            file->close();
            file->remove();
        }
    }
}
