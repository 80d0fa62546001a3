#include "backup/engine/catalog_directory.h"

#include <memory>
#include <string>
#include <vector>

#include "backup/engine/catalog_file.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_find.h"

namespace {
constexpr const char* kDamagedExtension = ".BAD";
}  // namespace

CatalogDirectory::CatalogDirectory(const char* folder)
{
    setFolder(folder);
    scan();
}

CatalogDirectory::~CatalogDirectory()
{
    delete iterator_;
    clearAndDestroy();
}

std::string CatalogDirectory::getFolder(bool withBackslash) const
{
    if (withBackslash || folder_.empty())
        return folder_;
    return folder_.substr(0, folder_.size() - 1);
}

void CatalogDirectory::setFolder(const char* folder)
{
    folder_ = folder != nullptr ? folder : "";
    if (!folder_.empty() && folder_.back() != '\\')
        folder_ += '\\';
}

void CatalogDirectory::scan()
{
    clearAndDestroy();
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
            insert(file.release());
            continue;
        }
        // Damaged means read and found wanting; a file that could not be read stays.
        if (result == eUnexpectedRecord || result == eFileNotFound)
            damaged.push_back(path);
    }
    // Put aside, not deleted: what a killed backup left may still be rebuilt or looked at.
    for (const std::string& path : damaged) {
        const dos::PathParts parts = dos::splitPath(path);
        dos::rename(path, parts.drive + parts.dir + parts.name + kDamagedExtension);
    }
    loaded_ = true;
}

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
    if (!loaded_ || iterator_ == nullptr)
        return nullptr;
    return static_cast<CatalogFile*>((*iterator_)());
}

void CatalogDirectory::add(CatalogFile* file)
{
    if (!loaded_) {
        delete file;
        scan();
        return;
    }
    if (iterator_ != nullptr)
        iterator_->reset();
    insert(file);
}

void CatalogDirectory::deleteForTape(uint16_t tapeDate, uint16_t tapeTime, uint32_t volumeNumber)
{
    RWBinaryTreeIterator it(*this);
    while (RWCollectable* item = it()) {
        auto* file = static_cast<CatalogFile*>(item);
        HeaderBlock block;
        if (!file->exists() || file->readHeader(nullptr, &block) != eEngineOk)
            continue;
        const SetInfoRecord record = block.getSetRecord();
        if (record.getTapeDate() == tapeDate && record.getTapeTime() == tapeTime &&
            record.getVolumeNumber() == volumeNumber) {
            file->close();
            file->remove();
        }
    }
}
