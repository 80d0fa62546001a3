#pragma once
// Every file the engine touches: a C stream over the DOS file layer with its full
// path. EngineFile gives the C library's error numbers; DataFile and RecordFile map
// them to engine codes. Every open denies other handles write access. Catalogs and
// logs write unbuffered, so a record that does not reach the disk fails at once. Data
// files (the files copied and the set files) move through a 64 KiB buffer in both
// directions, a set read back and a restored copy through 256 KiB; their users flush
// before anything that looks at the disk behind them.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "backup/engine/engine_error.h"

// C error 2 stands for the end of a file in EngineFile's results, so the mapping
// gives 278 for it just as for a missing file.
constexpr int kEngineEndOfFile = 2;
constexpr int kEngineNameNotParsed = 2;
constexpr int kEngineAlreadyOpen = 11;
constexpr int kEngineLogAtEnd = 12;
constexpr int kEngineUnknownMode = 22;
constexpr int kEngineSeekMissed = 269;

class EngineFile {
public:
    EngineFile() = default;
    explicit EngineFile(const char* name);
    virtual ~EngineFile();
    EngineFile(const EngineFile&) = delete;
    EngineFile& operator=(const EngineFile&) = delete;

    int setName(const char* name);
    // False, and an empty text, when the path does not fit the buffer.
    bool getFullName(char* buffer, size_t size) const;
    const std::string& getName() const { return fullName_; }
    std::string getFileNamePart() const;    // "NAME.EXT"
    std::string getDirectoryPart() const;   // "C:\DIR\"

    // mode 0 read, 1 create new, 2 read-write existing, 3 append, 4 create or empty;
    // form 0 text, 1 binary, other neither.
    int open(int mode, int form);
    int close();
    bool isOpen() const { return stream_ != nullptr; }
    int getOpenMode() const { return openMode_; }   // the mode of the last successful open

    int read(void* buffer, uint32_t count, uint32_t* countRead);
    int write(const void* data, uint32_t count, uint32_t* countWritten);
    int rewind();
    int seekToEnd();
    int seek(int32_t offset, int origin);
    int tell(uint32_t* position);
    int flush();
    int remove();
    bool exists() const;
    int changeSize(uint32_t size);

protected:
    // The stream buffer an open in `mode` gets; 0 leaves the stream unbuffered.
    virtual size_t bufferSize(int mode) const;
    // Puts a stream opened in `mode` on a DOS handle, which the close closes; on failure
    // the handle is closed.
    int attach(int handle, int mode, const std::string& streamMode);

    FILE* stream_ = nullptr;
    std::string fullName_;
    int openMode_ = -1;

private:
    std::unique_ptr<char[]> buffer_;
    size_t bufferLength_ = 0;
};

// The C library's error number as the engine sees it; any number not listed is 273.
EngineErrorCode errnoToCode(int error);

class DataFile : public EngineFile {
public:
    DataFile() = default;
    explicit DataFile(const char* name) : EngineFile(name) {}

    // 0 read, 1 read-write at the end of an existing file, 2 create or empty; others do nothing.
    EngineErrorCode openByMode(int type);
    EngineErrorCode openForReading(const char* name, int type);
    EngineErrorCode openForWriting(const char* name, int type);
    // A new file without a name in `folder`, binary, to be named `name` by link() once it
    // is complete; closed unnamed it is gone. Fails where the disk cannot make one.
    EngineErrorCode createUnnamed(const char* folder, const char* name);
    // Names the file; eFileExists when the name is taken, which it never replaces.
    EngineErrorCode link();
    bool isUnnamed() const { return unnamed_ && stream_ != nullptr; }
    EngineErrorCode close();
    EngineErrorCode read(void* buffer, uint32_t count, uint32_t* countRead);
    EngineErrorCode write(const void* data, uint32_t count, uint32_t* countWritten);
    // A date of 0 leaves date and time alone; a time of 0 is midnight.
    EngineErrorCode setDateTimeAttributes(uint16_t time, uint16_t date, uint8_t attributes);
    // Stamps the open file through its handle, once its data are written.
    bool stampOpen(uint16_t time, uint16_t date);
    // Size, date and time of the open file, from its handle; false when it is not open.
    bool describeOpen(uint32_t* size, uint16_t* date, uint16_t* time) const;
    // Puts what the buffer holds on the disk.
    EngineErrorCode commit();
    // The same, and the disk keeps it, so that a copy renamed over a file stands even
    // after a power cut.
    EngineErrorCode sync();

    static constexpr size_t kBufferSize = 64 * 1024;
    // A set read back and a restored copy go front to back in one go, in fewer and larger
    // host calls.
    static constexpr size_t kStreamBufferSize = 256 * 1024;
    // The buffer of the opens to come; kBufferSize until set.
    void setBufferSize(size_t size) { bufferSize_ = size; }

protected:
    size_t bufferSize(int) const override { return bufferSize_; }

private:
    size_t bufferSize_ = kBufferSize;
    bool unnamed_ = false;
};

// The current date and time as DOS words.
void getCurrentDosDateTime(uint16_t* date, uint16_t* time);

// A file name not yet taken in `folder` (with its trailing "\", or null for the current
// directory): year, month and day as two digits each, two letters from the time, the
// extension. False when none of the 729 names of the day is known to be free.
bool makeUniqueName(std::string* out, const char* extension, const char* folder);
// Whether a bare file name ("NAME.EXT") is one `makeUniqueName` gives with `extension`.
bool isUniqueName(const std::string& name, const char* extension);
// The candidate `step` places after the one of `time`.
std::string uniqueNameCandidate(const char* extension, const char* folder, uint16_t date, uint16_t time,
                                unsigned step);
constexpr unsigned kUniqueNameCandidates = 729;
