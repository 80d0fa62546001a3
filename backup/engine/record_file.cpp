/*
 * Moves records at a file's start, end, current position or remembered position, and turns the
 * integer results of the base file calls into engine codes. The transfer methods end in
 * noteLastPosition, which stores what tell reports after a successful transfer; seekTo sets the
 * same field, and readAtLast goes back to it. The methods that take a count of 0 rely on
 * recordLength_, so it has to be set first, by writeFirst, readFirst or setRecordLength.
 */
#include "backup/engine/record_file.h"

#include "platform/dos/dos_errno.h"

EngineErrorCode RecordFile::noteLastPosition()
{
    uint32_t at = 0;
    const int rc = tell(&at);
    if (rc == 0)
        lastPosition_ = at;
    return errnoToCode(rc);
}

EngineErrorCode RecordFile::writeFirst(const void* data, uint32_t count, uint32_t* countWritten,
                                       uint16_t recordLength)
{
    *countWritten = 0;
    // Zero keeps the length set earlier; the first record may have a size of its own, since count,
    // not recordLength, governs this transfer.
    if (recordLength != 0)
        recordLength_ = recordLength;
    if (const int rc = rewind())
        return errnoToCode(rc);
    if (const int rc = write(data, count, countWritten))
        return errnoToCode(rc);
    return noteLastPosition();
}

EngineErrorCode RecordFile::readFirst(void* data, uint32_t count, uint32_t* countRead, uint16_t recordLength)
{
    *countRead = 0;
    if (recordLength != 0)
        recordLength_ = recordLength;
    if (const int rc = rewind())
        return errnoToCode(rc);
    if (const int rc = read(data, count, countRead))
        return errnoToCode(rc);
    return noteLastPosition();
}

EngineErrorCode RecordFile::writeRecord(const void* data, uint32_t* countWritten, uint32_t count)
{
    *countWritten = 0;
    // With recordLength_ 128, a count of 0 writes 128 bytes and a count of 40 writes 40.
    if (const int rc = write(data, count != 0 ? count : recordLength_, countWritten))
        return errnoToCode(rc);
    return noteLastPosition();
}

EngineErrorCode RecordFile::readRecord(void* data, uint32_t* countRead, uint32_t count)
{
    *countRead = 0;
    if (const int rc = read(data, count != 0 ? count : recordLength_, countRead))
        return errnoToCode(rc);
    return noteLastPosition();
}

EngineErrorCode RecordFile::append(const void* data, uint32_t* countWritten, uint32_t count)
{
    *countWritten = 0;
    if (const int rc = seekToEnd())
        return errnoToCode(rc);
    return writeRecord(data, countWritten, count);
}

EngineErrorCode RecordFile::readAtLast(void* data, uint32_t* countRead, uint32_t count)
{
    *countRead = 0;
    if (const int rc = seek(static_cast<int32_t>(lastPosition_), 0))
        return errnoToCode(rc);
    return readRecord(data, countRead, count);
}

int32_t RecordFile::seekTo(int32_t position)
{
    if (position == -1) {
        uint32_t at = 0;
        if (tell(&at) != 0)
            return -1;
        position = static_cast<int32_t>(at);
    }
    // Negative positions other than -1 are refused here, and so is a told position of 2 GB or
    // more, which turns negative in the cast.
    if (position < 0 || seek(position, 0) != 0)
        return -1;
    lastPosition_ = static_cast<uint32_t>(position);
    return position;
}

EngineErrorCode RecordFile::openOrCreate()
{
    // If creating fails for whatever reason, the existing file is tried, and the code of that
    // second open is the result.
    if (open(1, 1) == 0)
        return eEngineOk;
    return errnoToCode(open(2, 1));
}

EngineErrorCode RecordFile::openOrCreate(const char* name)
{
    if (const int rc = setName(name))
        return errnoToCode(rc);
    return openOrCreate();
}

EngineErrorCode RecordFile::createUnique(const char* folder, const char* extension)
{
    uint16_t date = 0, time = 0;
    // Date and time are read once, so the candidate names differ only by step.
    getCurrentDosDateTime(&date, &time);
    for (unsigned step = 0; step < kUniqueNameCandidates; ++step) {
        const std::string name = uniqueNameCandidate(extension, folder, date, time, step);
        if (const int rc = setName(name.c_str()))
            return errnoToCode(rc);
        const int rc = open(1, 1);
        if (rc == 0)
            return eEngineOk;
        // Only a name already taken leads to the next candidate; another error ends the search at
        // once.
        if (rc != dos::eExist)
            return errnoToCode(rc);
    }
    return eFileExists;
}

EngineErrorCode RecordFile::openForReading()
{
    return errnoToCode(open(0, 1));
}

EngineErrorCode RecordFile::openForReading(const char* name)
{
    if (const int rc = setName(name))
        return errnoToCode(rc);
    return openForReading();
}
