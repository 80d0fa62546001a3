#pragma once
// The in-memory index of the catalog files of the catalog folder, newest set first.
#include <cstdint>
#include <string>

#include "platform/rwtools/rwbintree.h"

class CatalogFile;

class CatalogDirectory : public RWBinaryTree {
public:
    CatalogDirectory() = default;
    // Scans the folder at once; a trailing backslash is added.
    explicit CatalogDirectory(const char* folder);
    ~CatalogDirectory() override;

    std::string getFolder(bool withBackslash = true) const;
    void setFolder(const char* folder);

    // Rescans when not loaded or asked to: keeps every catalog whose header and trailer
    // can be read, renames those it read and found damaged to the extension ".BAD", and
    // passes over (leaving on disk) those another program is writing and those it could
    // not open or read. The first catalog or null.
    CatalogFile* first(bool rescan);
    CatalogFile* next();
    // Takes ownership; before the first scan the object is dropped and the scan finds its file.
    void add(CatalogFile* file);
    // Deletes from the disk every catalog of that tape identity; the tree keeps them
    // until the next scan.
    void deleteForTape(uint16_t tapeDate, uint16_t tapeTime, uint32_t volumeNumber);
    // Deletes from the disk every other catalog of the set that the complete catalog at `path`
    // describes: the same tape and set identity, the same place on the tape (or none known) and
    // the same records as far as a medium tells them. Sets of tapes formatted within one time
    // stamp differ in their records and stay.
    void deleteCopiesOf(const std::string& path);

    bool isLoaded() const { return loaded_; }

private:
    void scan();

    std::string folder_;
    bool loaded_ = false;
    RWBinaryTreeIterator* iterator_ = nullptr;
};
