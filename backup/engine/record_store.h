#pragma once
// Paged stores of fixed-size records: blocks of 64 records, each block with an
// in-place free list, so the selection tree never allocates records one by one.
#include <cstdint>

#include "platform/rwtools/rwslist.h"

class MemoryBlock : public RWCollectable {
public:
    MemoryBlock(uint16_t elementSize, uint16_t elementCount);
    ~MemoryBlock() override;
    MemoryBlock(const MemoryBlock&) = delete;
    MemoryBlock& operator=(const MemoryBlock&) = delete;

    uint8_t* getData() const { return data_; }   // null when the allocation failed
    uint16_t getElementSize() const { return elementSize_; }
    uint16_t getElementCount() const { return elementCount_; }

private:
    uint8_t* data_;
    uint16_t elementSize_;
    uint16_t elementCount_;
};

class RecordBlock : public RWCollectable {
public:
    static constexpr uint16_t kRecordsPerBlock = 64;

    explicit RecordBlock(uint16_t recordSize);
    ~RecordBlock() override;
    RecordBlock(const RecordBlock&) = delete;
    RecordBlock& operator=(const RecordBlock&) = delete;

    bool hasRoom() const { return capacity_ == 0 || usedCount_ < capacity_; }
    // The index of a new record, or -1 when the block is full or its memory cannot be made.
    int allocate();
    bool free(uint16_t index);
    uint8_t* recordAt(uint16_t index) const;   // null for an index outside the block
    uint16_t getUsedCount() const { return usedCount_; }

private:
    bool createMemory();
    int16_t* freeList() const { return reinterpret_cast<int16_t*>(freeListMemory_->getData()); }

    int16_t freeHead_ = 0;
    uint16_t usedCount_ = 0;
    uint16_t recordSize_;
    uint16_t capacity_ = 0;
    MemoryBlock* freeListMemory_ = nullptr;
    MemoryBlock* recordMemory_ = nullptr;
};

struct RecordHandle {
    RecordBlock* block = nullptr;
    uint16_t index = 0;

    bool isNull() const { return block == nullptr; }
};

class RecordStore : public RWSlistCollectables {
public:
    explicit RecordStore(uint16_t recordSize);
    ~RecordStore() override;

    int allocate(RecordHandle* handle);
    // 0 for a null handle, an index outside the block or a record not in use.
    int free(const RecordHandle& handle);
    int read(const RecordHandle& handle, void* destination) const;
    int write(const RecordHandle& handle, const void* source);
    uint8_t* lock(const RecordHandle& handle) const;
    void unlock(const RecordHandle& handle) const;

    uint16_t getRecordSize() const { return recordSize_; }

private:
    uint16_t recordSize_;
    RWSlistCollectablesIterator* iterator_ = nullptr;
};

// The two process-wide stores, made at program start (node records and 128-byte file records).
extern RecordStore* gNodeStore;
extern RecordStore* gFileStore;
