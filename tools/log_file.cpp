/*
 * Wraps a C stream in a small class that reports failures as error numbers, and adds a log that
 * writes at the end of its file. A name is set first, then open turns it into a DOS handle and the
 * handle into a stream; a non-null stream_ is what marks the file as open.
 */
#include "tools/log_file.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/dos/dos_errno.h"
#include "platform/dos/dos_files.h"
#include "platform/win/windows.h"

namespace {

// The flags decide whether the file is created or truncated; the stream mode merely has to agree
// with the handle. That is why mode 1 can create a file and still use "r+".
struct OpenMode {
    const char* stream;
    int flags;
};

// By File::open's mode number.
constexpr OpenMode kModes[] = {
    {"r", dos::oRdOnly},
    {"r+", dos::oRdWr | dos::oCreat | dos::oExcl},
    {"r+", dos::oRdWr},
    {"a", dos::oWrOnly | dos::oCreat | dos::oAppend},
    {"w+", dos::oRdWr | dos::oCreat | dos::oTrunc},
};

// Falls back to eIo when errno was left at zero, so a failure is never reported as 0. Callers
// clear errno first to avoid picking up an old value.
int16_t lastError() { return static_cast<int16_t>(errno != 0 ? errno : dos::eIo); }

}  // namespace

File::File() = default;

File::~File()
{
    if (isValid()) close();
}

uint16_t File::setName(const char* name)
{
    OFSTRUCT of;
    // OF_PARSE fills in the full path without opening the file.
    if (name == nullptr || OpenFile(name, &of, OF_PARSE) == HFILE_ERROR) return 2;
    snprintf(name_, sizeof name_, "%s", of.szPathName);
    return 0;
}

int16_t File::open(int mode, int kind)
{
    if (isValid()) return -2;
    if (mode < 0 || mode > 4) return 19;
    std::string streamMode = kModes[mode].stream;
    int flags = kModes[mode].flags;
    if (kind == 0) {
        streamMode += 't';
        flags |= dos::oText;
    } else if (kind == 1) {
        streamMode += 'b';
        flags |= dos::oBinary;
    }
    errno = 0;
    const int handle = dos::sopen(name_, flags, dos::shDenyNO, dos::sIRead | dos::sIWrite);
    if (handle < 0) return lastError();
    stream_ = dos::fdopen(handle, streamMode);
    if (stream_ == nullptr) {
        // The error is taken before the handle is closed, since closing may change errno.
        const int16_t error = lastError();
        dos::close(handle);
        return error;
    }
    return 0;
}

int16_t File::close()
{
    if (!isValid()) return 0;
    errno = 0;
    const int result = fclose(stream_);
    // Cleared even when fclose fails, because the stream may not be used again either way.
    stream_ = nullptr;
    return result == 0 ? 0 : lastError();
}

// Committing or closing a file that is not open counts as success, while reading, writing and
// seeking return eBadF.
int16_t File::commit()
{
    if (!isValid()) return 0;
    errno = 0;
    return fflush(stream_) == 0 ? 0 : lastError();
}

void File::getFullName(char* out) const { std::memcpy(out, name_, sizeof name_); }

int16_t File::write(const void* data, unsigned n, unsigned& written)
{
    written = 0;
    if (!isValid()) return dos::eBadF;
    errno = 0;
    written = static_cast<unsigned>(fwrite(data, 1, n, stream_));
    return written == n ? 0 : lastError();
}

int16_t File::read(void* data, unsigned n, unsigned& got)
{
    got = 0;
    if (!isValid()) return dos::eBadF;
    errno = 0;
    got = static_cast<unsigned>(fread(data, 1, n, stream_));
    // A short read at the end of the file is a success, and got tells how much arrived.
    return got == n || feof(stream_) ? 0 : lastError();
}

int16_t File::seekToEnd()
{
    if (!isValid()) return dos::eBadF;
    errno = 0;
    return fseek(stream_, 0, SEEK_END) == 0 ? 0 : lastError();
}

int16_t File::seekToStart() { return seekTo(0); }

int16_t File::seekTo(long position)
{
    if (!isValid()) return dos::eBadF;
    errno = 0;
    return fseek(stream_, position, SEEK_SET) == 0 ? 0 : lastError();
}

long File::position() const { return isValid() ? ftell(stream_) : -1; }

int16_t File::remove()
{
    errno = 0;
    return dos::remove(name_) == 0 ? 0 : lastError();
}

Log::Log() = default;

Log::~Log() = default;

int16_t Log::writeln(const char* text, int addNewline)
{
    // Later steps still run after an error, and the first error is the one returned. A line feed
    // anywhere in the text suppresses the added one: "a" becomes a full line, but "a\nb" is
    // written as it stands.
    int16_t error = seekToEnd();
    unsigned written = 0;
    const unsigned n = static_cast<unsigned>(std::strlen(text));
    const int16_t writeError = write(text, n, written);
    if (error == 0) error = writeError;
    if (addNewline != 0 && std::strchr(text, '\n') == nullptr) {
        const int16_t newlineError = write("\n", 1, written);
        if (error == 0) error = newlineError;
    }
    return error;
}
