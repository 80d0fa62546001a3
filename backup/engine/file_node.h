#pragma once
// The file nodes of the selection tree: a file record (name, attribute, time, date,
// size) in the file store and a node record (medium and catalog positions, tag flags,
// volume, status) in the node store.
#include <cstddef>
#include <cstdint>
#include <string>

#include "backup/engine/file_record.h"

class CatalogEntryRecord;
class DirectoryNode;

// The node record: positions of catalog trees, the flag word and the file's status.
class NodeRecordData {
public:
    static constexpr size_t kSize = 20;
    static constexpr size_t kMediumPositionOffset = 0;
    static constexpr size_t kCatalogPositionOffset = 4;
    static constexpr size_t kStoredLengthOffset = 8;
    static constexpr size_t kFlagsOffset = 12;
    static constexpr size_t kVolumeOffset = 14;
    static constexpr size_t kStatusOffset = 18;
};

// Flag bits of the node record.
constexpr uint16_t kTagStateMask = 0x000F;
constexpr uint16_t kNodeLoaded = 0x0100;
constexpr uint16_t kNodeSubdirsCached = 0x0200;
constexpr uint16_t kNodeHasSubdirs = 0x0400;
constexpr uint16_t kNodeTotalsStale = 0x0800;
constexpr uint16_t kNodeExpanded = 0x1000;
constexpr uint16_t kNodeScanOnly = 0x2000;
constexpr uint16_t kNodeMixed = 0x4000;
constexpr uint16_t kNodeCriteriaApplied = 0x8000;

// Any test result but 0 and 3 (excluded by the criteria) counts as selected.
inline bool isSelectedResult(int result) { return result != 0 && result != 3; }

// The record data of a catalog's file or directory record.
FileRecordData recordDataFromCatalog(const CatalogEntryRecord& record);

class FileNode : public FileRecord {
public:
    explicit FileNode(uint16_t tagBits = 0);
    FileNode(const FileRecordData& data, uint16_t tagBits);
    FileNode(const dos::FindData& found, uint16_t tagBits);
    ~FileNode() override;

    virtual int test();
    virtual void propagateTag(uint16_t mode);
    virtual void select(bool propagate);
    virtual void deselect(bool propagate);

    uint16_t getTagState() const;
    void setTagState(uint16_t state) { setFlags(state, kTagStateMask); }
    uint16_t getFlags(uint16_t mask) const;
    void setFlags(uint16_t value, uint16_t mask);
    uint16_t toggleTag(bool propagate);
    void clearTag(bool propagate);

    DirectoryNode* getParent() const { return parent_; }
    void setParent(DirectoryNode* parent) { parent_ = parent; }
    // "C:\DOS\EDIT.COM"; empty without a parent.
    std::string getFullPath() const;
    uint16_t isIncomplete() const { return getStatus(); }

    uint32_t getMediumPosition() const { return dword(NodeRecordData::kMediumPositionOffset); }
    void setMediumPosition(uint32_t v) { setDword(NodeRecordData::kMediumPositionOffset, v); }
    uint32_t getCatalogPosition() const { return dword(NodeRecordData::kCatalogPositionOffset); }
    void setCatalogPosition(uint32_t v) { setDword(NodeRecordData::kCatalogPositionOffset, v); }
    uint32_t getStoredLength() const { return dword(NodeRecordData::kStoredLengthOffset); }
    void setStoredLength(uint32_t v) { setDword(NodeRecordData::kStoredLengthOffset, v); }
    uint32_t getVolumeNumber() const { return dword(NodeRecordData::kVolumeOffset); }
    void setVolumeNumber(uint32_t v) { setDword(NodeRecordData::kVolumeOffset, v); }
    uint16_t getStatus() const;
    void setStatus(uint16_t status);

    // Refills the node from a catalog file or directory record: the record data and the
    // medium position, stored length, volume and status; `catalogPosition` as given.
    void loadFromCatalog(const CatalogEntryRecord& record, uint32_t catalogPosition);
    // Refills the file record and clears the node record but for the tag bits.
    void loadFound(const dos::FindData& found);

private:
    uint8_t* node() const;
    uint32_t dword(size_t offset) const;
    void setDword(size_t offset, uint32_t value);

    DirectoryNode* parent_ = nullptr;
    RecordHandle nodeHandle_;
};
