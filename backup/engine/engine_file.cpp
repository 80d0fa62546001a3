/*
 * Wraps a DOS file in a C stream and builds unique file names from the date and time. EngineFile
 * opens a handle with DOS sharing rules, attaches a stream to it and reports errno-style numbers;
 * DataFile calls it and turns these into engine codes through errnoToCode. The name has to be set
 * before opening, and stream_ is null whenever the file is closed. errno is cleared ahead of calls
 * whose failure is read from it, so an older error is not reported as theirs.
 */
#include "backup/engine/engine_file.h"

#include <cerrno>
#include <cstring>
#include <strings.h>

#include <cstdio>
#include "backup/engine/dos_date_text.h"
#include "platform/dos/dos_errno.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_time.h"

namespace {

// errno after a failed call; a failure that left none still counts as an I/O error.
int lastError()
{
    return errno != 0 ? errno : dos::eIo;
}

}  // namespace

EngineFile::EngineFile(const char* name)
{
    setName(name);
}

EngineFile::~EngineFile()
{
    // Runs before the members are destroyed, so the stream is closed while the buffer it uses
    // still exists.
    close();
}

int EngineFile::setName(const char* name)
{
    std::string full;
    // A name that cannot be resolved leaves the previous one in place.
    if (name == nullptr || !dos::fullPath(name, full))
        return kEngineNameNotParsed;
    fullName_ = full;
    return 0;
}

bool EngineFile::getFullName(char* buffer, size_t size) const
{
    if (buffer == nullptr || size == 0)
        return false;
    // The terminating zero needs a byte as well: a name of 12 characters takes a buffer of 13.
    if (fullName_.size() >= size) {
        buffer[0] = '\0';
        return false;
    }
    std::memcpy(buffer, fullName_.c_str(), fullName_.size() + 1);
    return true;
}

std::string EngineFile::getFileNamePart() const
{
    const dos::PathParts parts = dos::splitPath(fullName_);
    return parts.name + parts.ext;
}

std::string EngineFile::getDirectoryPart() const
{
    const dos::PathParts parts = dos::splitPath(fullName_);
    return parts.drive + parts.dir;
}

namespace {
constexpr size_t kReadBufferSize = 4096;
}  // namespace

// A stream that only reads is buffered: unbuffered, the stream kit reads our handles
// one byte per call. Nobody else can write the file while it is open.
size_t EngineFile::bufferSize(int mode) const
{
    return mode == 0 ? kReadBufferSize : 0;
}

int EngineFile::open(int mode, int form)
{
    if (stream_ != nullptr)
        return kEngineAlreadyOpen;
    // Indexed by mode: 0 reads, 1 creates a file and fails if it exists, 2 updates an existing
    // one, 3 appends, 4 creates or empties. Creating and emptying are done by the flags when the
    // handle is opened; the stream mode only has to agree with them.
    static const struct {
        int flags;
        const char* streamMode;
    } modes[] = {
        {dos::oRdOnly, "r"},
        {dos::oRdWr | dos::oCreat | dos::oExcl, "r+"},
        {dos::oRdWr, "r+"},
        {dos::oWrOnly | dos::oAppend | dos::oCreat, "a"},
        {dos::oRdWr | dos::oCreat | dos::oTrunc, "w+"},
    };
    if (mode < 0 || mode > 4)
        return kEngineUnknownMode;
    int flags = modes[mode].flags;
    std::string streamMode = modes[mode].streamMode;
    if (form == 0) {
        flags |= dos::oText;
        streamMode += "t";
    } else if (form == 1) {
        flags |= dos::oBinary;
        streamMode += "b";
    }
    errno = 0;
    // Others may still read the file while it is open here, but not write to it.
    const int handle = dos::sopen(fullName_, flags, dos::shDenyWR, dos::sIRead | dos::sIWrite);
    if (handle < 0)
        return lastError();
    return attach(handle, mode, streamMode);
}

// Takes over the handle: on failure it is closed here, on success it belongs to the stream and
// goes with it.
int EngineFile::attach(int handle, int mode, const std::string& streamMode)
{
    stream_ = dos::fdopen(handle, streamMode);
    if (stream_ == nullptr) {
        // Read before the handle is closed, since closing can change errno.
        const int error = lastError();
        dos::close(handle);
        return error;
    }
    // The stream kit would size a buffer of its own at 8 KiB, whatever it is asked for.
    if (const size_t size = bufferSize(mode); size != 0) {
        // The buffer stays allocated after close, so opening the same object again for reading
        // reuses it.
        if (bufferLength_ != size) {
            buffer_ = std::make_unique_for_overwrite<char[]>(size);
            bufferLength_ = size;
        }
        // Must come before the first read or seek, because a stream accepts a buffer only while it
        // is unused.
        std::setvbuf(stream_, buffer_.get(), _IOFBF, size);
    } else {
        std::setvbuf(stream_, nullptr, _IONBF, 0);
    }
    openMode_ = mode;
    return 0;
}

int EngineFile::close()
{
    if (stream_ == nullptr)
        return 0;
    errno = 0;
    const int rc = std::fclose(stream_);
    // After fclose the stream is gone even if it failed, so the pointer is cleared in both cases
    // and a second close returns 0.
    stream_ = nullptr;
    return rc == 0 ? 0 : lastError();
}

int EngineFile::read(void* buffer, uint32_t count, uint32_t* countRead)
{
    *countRead = 0;
    if (stream_ == nullptr)
        return dos::eBadF;
    if (count == 0)
        return 0;
    errno = 0;
    const size_t n = std::fread(buffer, 1, count, stream_);
    *countRead = static_cast<uint32_t>(n);
    // A short read is a success, and the end shows only when nothing is left. With 100 bytes
    // remaining, a request for 512 returns 0 with a count of 100, and the next one returns
    // kEngineEndOfFile with a count of 0.
    if (n > 0)
        return 0;
    return std::ferror(stream_) ? lastError() : kEngineEndOfFile;
}

int EngineFile::write(const void* data, uint32_t count, uint32_t* countWritten)
{
    *countWritten = 0;
    if (stream_ == nullptr)
        return dos::eBadF;
    if (count == 0)
        return 0;
    errno = 0;
    const size_t n = std::fwrite(data, 1, count, stream_);
    // On an unbuffered stream the kit counts a write whole even when its handle refused
    // it; only the stream's error flag tells.
    if (n == count && !std::ferror(stream_)) {
        *countWritten = static_cast<uint32_t>(n);
        return 0;
    }
    // A write that falls short without setting errno is taken for a full disk.
    const int error = errno != 0 ? errno : dos::eNoSpc;
    // The success test above looks at this flag, so leaving it set would make later good writes
    // count as failed.
    if (std::ferror(stream_))
        std::clearerr(stream_);
    return error;
}

int EngineFile::rewind()
{
    return seek(0, 0);
}

int EngineFile::seekToEnd()
{
    if (stream_ == nullptr)
        return dos::eBadF;
    errno = 0;
    return std::fseek(stream_, 0, SEEK_END) == 0 ? 0 : lastError();
}

int EngineFile::seek(int32_t offset, int origin)
{
    if (stream_ == nullptr)
        return dos::eBadF;
    if (origin < 0 || origin > 2)
        return dos::eInval;
    errno = 0;
    // Needed for the checks below: whether the stream is already in place, and where a relative
    // seek has to end.
    const long before = std::ftell(stream_);
    if (before < 0)
        return lastError();
    // A reading stream that is already there keeps its buffer.
    if (openMode_ == 0 && ((origin == 0 && offset == before) || (origin == 1 && offset == 0)))
        return 0;
    if (std::fseek(stream_, offset, origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END) != 0)
        return lastError();
    const long after = std::ftell(stream_);
    if (after < 0)
        return lastError();
    // Confirms the arrival: from 100 with an offset of 20 the position must be 120. A seek from
    // the end is not compared, because its target depends on the file length, which is not known
    // here.
    if ((origin == 0 && after != offset) || (origin == 1 && after != before + offset))
        return kEngineSeekMissed;
    return 0;
}

int EngineFile::tell(uint32_t* position)
{
    *position = 0;
    if (stream_ == nullptr)
        return dos::eBadF;
    errno = 0;
    const long at = std::ftell(stream_);
    if (at < 0)
        return lastError();
    *position = static_cast<uint32_t>(at);
    return 0;
}

int EngineFile::flush()
{
    if (stream_ == nullptr)
        return 0;
    errno = 0;
    return std::fflush(stream_) == 0 ? 0 : lastError();
}

int EngineFile::remove()
{
    errno = 0;
    return dos::remove(fullName_) == 0 ? 0 : lastError();
}

bool EngineFile::exists() const
{
    return !fullName_.empty() && dos::access(fullName_, 0) == 0;
}

int EngineFile::changeSize(uint32_t size)
{
    if (stream_ == nullptr)
        return dos::eBadF;
    // The size is changed on the handle below the stream, so bytes the stream still holds must
    // reach the file first.
    if (const int rc = flush())
        return rc;
    errno = 0;
    return dos::chsize(dos::streamHandle(stream_), size) == 0 ? 0 : lastError();
}

// Maps errno-style numbers to engine codes. A number without a case of its own becomes
// eDosGeneralError, so a failure never turns into success.
EngineErrorCode errnoToCode(int error)
{
    switch (error) {
    case 0:
        return eEngineOk;
    case dos::eNoEnt:
        return eFileNotFound;
    case dos::eBadF:
        return eBadHandle;
    case dos::eAcces:
        return eAccessDenied;
    case dos::eExist:
        return eFileExists;
    case dos::eInval:
        return eInvalidArgument;
    case dos::eMFile:
        return eTooManyOpenFiles;
    case dos::eNoSpc:
        return eDosDiskFull;
    default:
        return eDosGeneralError;
    }
}

// All three types open in binary form: 0 for reading, 1 for updating an existing file from its
// end, 2 for a new or emptied file.
EngineErrorCode DataFile::openByMode(int type)
{
    switch (type) {
    case 0:
        return errnoToCode(open(0, 1));
    case 1:
        if (const int rc = open(2, 1))
            return errnoToCode(rc);
        return errnoToCode(seekToEnd());
    case 2:
        return errnoToCode(open(4, 1));
    default:
        return eEngineOk;
    }
}

EngineErrorCode DataFile::openForReading(const char* name, int type)
{
    if (const int rc = setName(name))
        return errnoToCode(rc);
    return openByMode(type);
}

EngineErrorCode DataFile::openForWriting(const char* name, int type)
{
    return openForReading(name, type);
}

EngineErrorCode DataFile::createUnnamed(const char* folder, const char* name)
{
    // Stores the final name without creating it. The file itself is made nameless in the folder,
    // and link later gives it this name.
    if (const int rc = setName(name))
        return errnoToCode(rc);
    errno = 0;
    const int handle = dos::createUnnamed(folder, dos::shDenyWR);
    if (handle < 0)
        return errnoToCode(lastError());
    if (const int rc = attach(handle, 4, "w+b"))
        return errnoToCode(rc);
    unnamed_ = true;
    return eEngineOk;
}

EngineErrorCode DataFile::link()
{
    if (stream_ == nullptr || !unnamed_)
        return eBadHandle;
    errno = 0;
    if (dos::linkUnnamed(dos::streamHandle(stream_), fullName_) != 0)
        return errnoToCode(lastError());
    // Cleared only after success, so a failed link can be tried again.
    unnamed_ = false;
    return eEngineOk;
}

EngineErrorCode DataFile::close()
{
    return errnoToCode(EngineFile::close());
}

EngineErrorCode DataFile::read(void* buffer, uint32_t count, uint32_t* countRead)
{
    return errnoToCode(EngineFile::read(buffer, count, countRead));
}

EngineErrorCode DataFile::write(const void* data, uint32_t count, uint32_t* countWritten)
{
    return errnoToCode(EngineFile::write(data, count, countWritten));
}

EngineErrorCode DataFile::setDateTimeAttributes(uint16_t time, uint16_t date, uint8_t attributes)
{
    // A date of 0 leaves the time stamp alone, and the attributes are set all the same.
    if (date != 0) {
        bool stamped = false;
        if (stream_ != nullptr) {
            // Flushed first, because data written after the stamp would change the file's time
            // again.
            stamped = std::fflush(stream_) == 0 && dos::setFileTime(dos::streamHandle(stream_), date, time) == 0;
        } else {
            // A closed file is opened just for the stamp, since DOS sets file times through a
            // handle.
            const int handle = dos::sopen(fullName_, dos::oRdOnly | dos::oBinary, dos::shDenyWR);
            if (handle >= 0) {
                stamped = dos::setFileTime(handle, date, time) == 0;
                // The close stands on the left so that it runs even when the stamp failed; a
                // failed close counts as a failure too.
                stamped = dos::close(handle) == 0 && stamped;
            }
        }
        if (!stamped)
            return eDosFileInfo;
    }
    return dos::setFileAttr(fullName_, attributes) == 0 ? eEngineOk : eDosFileInfo;
}

bool DataFile::stampOpen(uint16_t time, uint16_t date)
{
    return stream_ != nullptr && std::fflush(stream_) == 0 &&
           dos::setFileTime(dos::streamHandle(stream_), date, time) == 0;
}

EngineErrorCode DataFile::commit()
{
    return errnoToCode(flush());
}

EngineErrorCode DataFile::sync()
{
    // The stream is emptied first, because dos::commit is given only the handle and cannot see
    // bytes the stream still holds.
    if (const EngineErrorCode rc = commit())
        return rc;
    errno = 0;
    return dos::commit(dos::streamHandle(stream_)) == 0 ? eEngineOk : errnoToCode(lastError());
}

bool DataFile::describeOpen(uint32_t* size, uint16_t* date, uint16_t* time) const
{
    if (stream_ == nullptr)
        return false;
    const int handle = dos::streamHandle(stream_);
    const int64_t length = dos::filelength(handle);
    if (length < 0 || dos::getFileTime(handle, date, time) != 0)
        return false;
    *size = static_cast<uint32_t>(length);
    return true;
}

void getCurrentDosDateTime(uint16_t* date, uint16_t* time)
{
    const dos::DosStamp now = dos::currentStamp();
    *date = now.date;
    *time = now.time;
}

namespace {
// 27 characters, so two of them write a number from 0 to 728 in base 27.
constexpr char kNameLetters[] = "0ABCDEFGHIJKLMNOPQRSTUVWXYZ";
}  // namespace

// Accepts a bare name without a folder: six digits, two characters from kNameLetters and the
// extension, as in 240315OG plus extension. The case of the extension does not matter.
bool isUniqueName(const std::string& name, const char* extension)
{
    const size_t length = std::strlen(extension);
    if (name.size() != 8 + length || strncasecmp(name.c_str() + 8, extension, length) != 0)
        return false;
    for (size_t i = 0; i < 6; ++i)
        if (name[i] < '0' || name[i] > '9')
            return false;
    return std::strchr(kNameLetters, name[6]) != nullptr && std::strchr(kNameLetters, name[7]) != nullptr;
}

std::string uniqueNameCandidate(const char* extension, const char* folder, uint16_t date, uint16_t time,
                                unsigned step)
{
    std::string name = folder != nullptr ? folder : "";
    name += formatDosDateTwoDigitYear(date);
    // Numbers the two-minute slots of the day: 13:45 gives 13 * 30 + 22 = 412, since the shift by
    // 6 drops the lowest bit of the minutes. With n = 412 the quotient 15 and the remainder 7 pick
    // O and G. The modulus must not exceed 27 * 27 = 729, or the quotient would run past the
    // letters.
    const unsigned n = ((time >> 11) * 30u + ((time >> 6) & 0x1Fu) + step) % kUniqueNameCandidates;
    name += kNameLetters[n / 27];
    name += kNameLetters[n % 27];
    name += extension != nullptr ? extension : "";
    return name;
}

bool makeUniqueName(std::string* out, const char* extension, const char* folder)
{
    uint16_t date = 0, time = 0;
    getCurrentDosDateTime(&date, &time);
    // Starts at the slot of the current time and steps on, wrapping round, until each candidate
    // has been tried once. Date and time are read once before the loop, so the candidates do not
    // shift while it runs.
    for (unsigned step = 0; step < kUniqueNameCandidates; ++step) {
        std::string candidate = uniqueNameCandidate(extension, folder, date, time, step);
        // Only a name reported as not found counts as free; any other error leaves open whether
        // the file exists, so the search moves on.
        if (dos::access(candidate, 0) != 0 && errno == dos::eNoEnt) {
            *out = std::move(candidate);
            return true;
        }
    }
    return false;
}
