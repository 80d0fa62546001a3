#pragma once
// Files of fixed-length records that remember where the last record was; results
// are engine codes.
#include <cstdint>

#include "backup/engine/engine_file.h"

class RecordFile : public EngineFile {
public:
    RecordFile() = default;
    explicit RecordFile(const char* name) : EngineFile(name) {}

    EngineErrorCode writeFirst(const void* data, uint32_t count, uint32_t* countWritten, uint16_t recordLength);
    EngineErrorCode readFirst(void* data, uint32_t count, uint32_t* countRead, uint16_t recordLength);
    // At the current position; a count of 0 means the record length.
    EngineErrorCode writeRecord(const void* data, uint32_t* countWritten, uint32_t count = 0);
    EngineErrorCode readRecord(void* data, uint32_t* countRead, uint32_t count = 0);
    EngineErrorCode append(const void* data, uint32_t* countWritten, uint32_t count = 0);
    EngineErrorCode readAtLast(void* data, uint32_t* countRead, uint32_t count = 0);
    // -1 is the current position; the result is the position, or -1.
    int32_t seekTo(int32_t position);

    // Creates a new file, else opens the existing one for reading and writing.
    EngineErrorCode openOrCreate();
    EngineErrorCode openOrCreate(const char* name);
    // A new file under a unique name in `folder`; never an existing file.
    EngineErrorCode createUnique(const char* folder, const char* extension);
    EngineErrorCode openForReading();
    EngineErrorCode openForReading(const char* name);

    uint32_t getLastPosition() const { return lastPosition_; }
    uint16_t getRecordLength() const { return recordLength_; }
    void setRecordLength(uint16_t length) { recordLength_ = length; }

private:
    EngineErrorCode noteLastPosition();

    uint32_t lastPosition_ = 0;
    uint16_t recordLength_ = 0;
};
