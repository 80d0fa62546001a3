/*
 * Hands out fixed-size records from blocks of 64, named by a handle of block pointer and index.
 * RecordStore::allocate takes the first block with room or appends a new one, and the block then
 * picks the index from its free list. Blocks stay in the list until the store is destroyed, so a
 * handle's block pointer holds as long as the store does.
 */
#include "backup/engine/record_store.h"

#include <cstring>
#include <new>

RecordStore* gNodeStore = nullptr;
RecordStore* gFileStore = nullptr;

MemoryBlock::MemoryBlock(uint16_t elementSize, uint16_t elementCount)
    : data_(new (std::nothrow) uint8_t[size_t{elementSize} * elementCount]),
      elementSize_(elementSize),
      elementCount_(elementCount)
{
}

MemoryBlock::~MemoryBlock()
{
    delete[] data_;
}

RecordBlock::RecordBlock(uint16_t recordSize) : recordSize_(recordSize) {}

RecordBlock::~RecordBlock()
{
    delete freeListMemory_;
    delete recordMemory_;
}

// Both memories are made or neither: on failure capacity_ stays 0, so hasRoom still answers true
// and a later allocate tries again.
bool RecordBlock::createMemory()
{
    freeListMemory_ = new (std::nothrow) MemoryBlock(sizeof(int16_t), kRecordsPerBlock);
    recordMemory_ = new (std::nothrow) MemoryBlock(recordSize_, kRecordsPerBlock);
    if (freeListMemory_ == nullptr || recordMemory_ == nullptr || freeListMemory_->getData() == nullptr ||
        recordMemory_->getData() == nullptr) {
        delete freeListMemory_;
        delete recordMemory_;
        freeListMemory_ = nullptr;
        recordMemory_ = nullptr;
        return false;
    }
    // A free entry holds the negated index of the next free one, an entry in use its index + 1, so
    // a positive value means in use. ~i is -(i + 1): entry 0 starts as -1, pointing to 1, and
    // entry 63 as -64, the end of the list.
    for (uint16_t i = 0; i < kRecordsPerBlock; ++i)
        freeList()[i] = static_cast<int16_t>(~i);
    std::memset(recordMemory_->getData(), 0, size_t{recordSize_} * kRecordsPerBlock);
    freeHead_ = 0;
    capacity_ = kRecordsPerBlock;
    return true;
}

int RecordBlock::allocate()
{
    if (capacity_ == 0 && !createMemory())
        return -1;
    // When the block is full freeHead_ is 64, which must not be used as an index.
    if (usedCount_ == capacity_)
        return -1;
    const int16_t index = freeHead_;
    // In a fresh block index 0 is taken, the head becomes 1 and entry 0 becomes 1; freeing it
    // writes -1 back and sets the head to 0.
    freeHead_ = static_cast<int16_t>(-freeList()[index]);
    freeList()[index] = static_cast<int16_t>(index + 1);
    ++usedCount_;
    return index;
}

bool RecordBlock::free(uint16_t index)
{
    // An entry in use holds its index + 1; anything else is already free.
    if (index >= capacity_ || freeList()[index] != index + 1)
        return false;
    freeList()[index] = static_cast<int16_t>(-freeHead_);
    freeHead_ = static_cast<int16_t>(index);
    --usedCount_;
    return true;
}

// Checks the range only, so a handle must not be used once its record has been freed.
uint8_t* RecordBlock::recordAt(uint16_t index) const
{
    if (index >= capacity_)
        return nullptr;
    return recordMemory_->getData() + size_t{index} * recordSize_;
}

RecordStore::RecordStore(uint16_t recordSize) : recordSize_(recordSize) {}

RecordStore::~RecordStore()
{
    // The iterator walks this list, so it goes before the blocks do.
    delete iterator_;
    clearAndDestroy();
}

int RecordStore::allocate(RecordHandle* handle)
{
    *handle = RecordHandle{};
    if (iterator_ == nullptr)
        iterator_ = new (std::nothrow) RWSlistCollectablesIterator(*this);
    if (iterator_ == nullptr)
        return 0;
    RecordBlock* chosen = nullptr;
    // The last search may have stopped midway, so this one starts over.
    iterator_->reset();
    while (RWCollectable* item = (*iterator_)()) {
        auto* block = static_cast<RecordBlock*>(item);
        if (block->hasRoom()) {
            chosen = block;
            break;
        }
    }
    if (chosen == nullptr) {
        chosen = new (std::nothrow) RecordBlock(recordSize_);
        if (chosen == nullptr)
            return 0;
        append(chosen);
    }
    const int index = chosen->allocate();
    if (index < 0)
        return 0;
    handle->block = chosen;
    handle->index = static_cast<uint16_t>(index);
    return 1;
}

int RecordStore::free(const RecordHandle& handle)
{
    return !handle.isNull() && handle.block->free(handle.index) ? 1 : 0;
}

int RecordStore::read(const RecordHandle& handle, void* destination) const
{
    const uint8_t* record = lock(handle);
    if (record == nullptr)
        return 0;
    std::memcpy(destination, record, recordSize_);
    return 1;
}

int RecordStore::write(const RecordHandle& handle, const void* source)
{
    uint8_t* record = lock(handle);
    if (record == nullptr)
        return 0;
    std::memcpy(record, source, recordSize_);
    return 1;
}

uint8_t* RecordStore::lock(const RecordHandle& handle) const
{
    return handle.isNull() ? nullptr : handle.block->recordAt(handle.index);
}

// Nothing to release: lock returns a pointer straight into block memory, which does not move.
void RecordStore::unlock(const RecordHandle&) const {}
