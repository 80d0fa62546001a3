/*
 * Keeps a file's tag, positions, volume and status in a node store record reached by handle, next
 * to the file record held by the base class. The accessors lock the record on each use; without a
 * store or handle they read 0 and drop what is set. A tag change rewrites the low four flag bits
 * and then, if asked, corrects the parent's selection counts and carries on upwards through the
 * parent.
 */
#include "backup/engine/file_node.h"

#include "backup/engine/byte_fields.h"
#include "backup/engine/catalog_records.h"
#include "backup/engine/directory_node.h"
#include "backup/engine/drive_list.h"
#include "backup/engine/selection_criteria.h"
#include "platform/dos/dos_find.h"

FileRecordData recordDataFromCatalog(const CatalogEntryRecord& record)
{
    FileRecordData data;
    data.setName(record.getName().c_str());
    data.setAttribute(record.getAttributes());
    data.setTime(record.getTime());
    data.setDate(record.getDate());
    data.setSize(record.getSize());
    return data;
}

FileNode::FileNode(uint16_t tagBits)
{
    if (gNodeStore != nullptr && gNodeStore->allocate(&nodeHandle_) == 1) {
        uint8_t empty[NodeRecordData::kSize] = {};
        // The whole flag word takes `tagBits` unmasked, so bits above the tag state can be set
        // here too; all other fields start at 0.
        putWordAt(empty, NodeRecordData::kFlagsOffset, tagBits);
        gNodeStore->write(nodeHandle_, empty);
    }
}

FileNode::FileNode(const FileRecordData& data, uint16_t tagBits) : FileNode(tagBits)
{
    write(data);
}

FileNode::FileNode(const dos::FindData& found, uint16_t tagBits) : FileNode(tagBits)
{
    // loadFound leaves the flag word alone, so the bits stored by the delegated constructor stay.
    loadFound(found);
}

// Gives back only the node record; the base destructor then frees the file record.
FileNode::~FileNode()
{
    if (gNodeStore != nullptr)
        gNodeStore->free(nodeHandle_);
}

// The pointer leads into the locked record, so the setters change it in place without a store
// write.
uint8_t* FileNode::node() const
{
    return gNodeStore == nullptr || nodeHandle_.isNull() ? nullptr : gNodeStore->lock(nodeHandle_);
}

uint32_t FileNode::dword(size_t offset) const
{
    const uint8_t* n = node();
    return n == nullptr ? 0 : getDwordAt(n, offset);
}

void FileNode::setDword(size_t offset, uint32_t value)
{
    if (uint8_t* n = node())
        putDwordAt(n, offset, value);
}

uint16_t FileNode::getStatus() const
{
    const uint8_t* n = node();
    return n == nullptr ? 0 : getWordAt(n, NodeRecordData::kStatusOffset);
}

void FileNode::setStatus(uint16_t status)
{
    if (uint8_t* n = node())
        putWordAt(n, NodeRecordData::kStatusOffset, status);
}

uint16_t FileNode::getFlags(uint16_t mask) const
{
    const uint8_t* n = node();
    return n == nullptr ? 0 : static_cast<uint16_t>(getWordAt(n, NodeRecordData::kFlagsOffset) & mask);
}

void FileNode::setFlags(uint16_t value, uint16_t mask)
{
    if (uint8_t* n = node()) {
        const uint16_t old = getWordAt(n, NodeRecordData::kFlagsOffset);
        // Bits outside the mask are kept: 0x0801 with value 2 and mask 0x000F becomes 0x0802.
        putWordAt(n, NodeRecordData::kFlagsOffset, static_cast<uint16_t>((old & ~mask) | (value & mask)));
    }
}

// 1 is selected, 2 deselected, 0 no tag of its own; stored values 3 to 15 read as 0.
uint16_t FileNode::getTagState() const
{
    const uint16_t state = getFlags(kTagStateMask);
    return state <= 2 ? state : 0;
}

int FileNode::test()
{
    return currentCriteria().test(*this);
}

// Must run after the tag is stored, because test() decides the direction and `mode` is merely
// handed to the parent. The count moves by one and stays between 0 and the parent's entries: with
// 3 of 5 selected, a deselected file gives 2, while at 5 of 5 a selected one leaves 5.
void FileNode::propagateTag(uint16_t mode)
{
    DirectoryNode* parent = parent_;
    if (parent == nullptr)
        return;
    parent->setFlags(kNodeTotalsStale, kNodeTotalsStale);
    uint32_t subdirectories = 0;
    uint32_t files = parent->getSelectionCounts(&subdirectories);
    uint32_t entries = parent->getEntryTotals(nullptr);
    if (isSelectedResult(test())) {
        if (files != entries)
            ++files;
    } else if (files != 0) {
        --files;
    }
    parent->setSelectionCounts(files, subdirectories);
    parent->propagateTag(mode);
}

void FileNode::select(bool propagate)
{
    setTagState(1);
    if (propagate)
        propagateTag(1);
}

void FileNode::deselect(bool propagate)
{
    setTagState(2);
    if (propagate)
        propagateTag(2);
}

// An untagged file gets the opposite of its present test result: 2 if selected, else 1. After that
// the state alternates between 1 and 2; going back to 0 takes clearTag. Returns the new state.
uint16_t FileNode::toggleTag(bool propagate)
{
    const uint16_t old = getTagState();
    uint16_t state = 1;
    if (old == 0)
        state = isSelectedResult(test()) ? 2 : 1;
    else if (old == 1)
        state = 2;
    setTagState(state);
    if (propagate)
        propagateTag(state);
    return state;
}

// With the tag gone, the following test() may count the file as selected or not, so the parent's
// count can move either way.
void FileNode::clearTag(bool propagate)
{
    setTagState(0);
    if (propagate)
        propagateTag(0);
}

std::string FileNode::getFullPath() const
{
    if (parent_ == nullptr)
        return std::string();
    return parent_->getFullPath(parent_->getDriveLetter()) + "\\" + getName();
}

// The flag word is not touched, so a tag set before the refill still holds.
void FileNode::loadFromCatalog(const CatalogEntryRecord& record, uint32_t catalogPosition)
{
    write(recordDataFromCatalog(record));
    setMediumPosition(record.getMediumPosition());
    setCatalogPosition(catalogPosition);
    setStoredLength(record.getBytesWritten());
    setVolumeNumber(record.getVolumeNumber());
    setStatus(record.getStatus());
}

// Zeroes the catalog fields, so nothing from an earlier loadFromCatalog remains beside the found
// file's data.
void FileNode::loadFound(const dos::FindData& found)
{
    write(recordDataOf(found));
    setMediumPosition(0);
    setCatalogPosition(0);
    setStoredLength(0);
    setVolumeNumber(0);
    setStatus(0);
}
