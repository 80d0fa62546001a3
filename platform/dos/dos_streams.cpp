// C streams over DOS handles, so code written against the C library's buffered
// streams gets DOS paths, sharing and text-mode line ends.
#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/dos/dos_errno.h"
#include "platform/dos/dos_files.h"

namespace dos {

namespace {

// What a stream's callbacks need to reach its DOS handle. fdopen() allocates it and cookieClose()
// deletes it.
struct Cookie {
    int handle;
    bool text;
};

// Open streams and their handles, for streamHandle(). As a function-local static the map is built
// at first use.
std::map<FILE*, int>& streams()
{
    static std::map<FILE*, int> open;
    return open;
}

// Reads a chunk and, in text mode, squeezes it in place: `out` never passes `i`, so no unread byte
// is overwritten. The bytes "a", CR, LF come back as "a", LF with a count of 2.
ssize_t cookieRead(void* c, char* buffer, size_t size)
{
    const Cookie* cookie = static_cast<Cookie*>(c);
    const int n = read(cookie->handle, buffer, static_cast<uint32_t>(size));
    // End of file, errors and binary data pass through unchanged.
    if (n <= 0 || !cookie->text)
        return n;
    // CR LF becomes LF; a CR at the end of the chunk waits for the next byte.
    size_t out = 0;
    for (int i = 0; i < n; ++i) {
        if (buffer[i] == '\r') {
            char next = 0;
            if (i + 1 < n) {
                next = buffer[i + 1];
            } else if (read(cookie->handle, &next, 1) == 1) {
                lseek(cookie->handle, -1, 1);
            }
            // Only the CR is dropped here; the LF is copied by the next turn of the loop or the
            // next read. A CR before anything else is kept.
            if (next == '\n')
                continue;
        }
        buffer[out++] = buffer[i];
    }
    // Returning 0 would tell the C library that the file has ended.
    if (out == 0) {
        // The chunk was a lone CR LF split; read on so a non-empty read never gives 0.
        return cookieRead(c, buffer, size);
    }
    return static_cast<ssize_t>(out);
}

// In text mode each LF goes out as CR LF.
ssize_t cookieWrite(void* c, const char* data, size_t size)
{
    const Cookie* cookie = static_cast<Cookie*>(c);
    if (!cookie->text) {
        const int n = write(cookie->handle, data, static_cast<uint32_t>(size));
        return n < 0 ? -1 : n;
    }
    std::string converted;
    converted.reserve(size + size / 16);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n')
            converted += '\r';
        converted += data[i];
    }
    const int n = write(cookie->handle, converted.data(), static_cast<uint32_t>(converted.size()));
    // The C library counts its own bytes, not the converted ones: for "a", LF, "b" four bytes are
    // written and 3 is returned.
    return n == static_cast<int>(converted.size()) ? static_cast<ssize_t>(size) : -1;
}

// Translates the C origin to the DOS one (0 start, 1 current, 2 end) and hands the resulting
// offset back through `position`, as fopencookie requires.
int cookieSeek(void* c, off64_t* position, int whence)
{
    const Cookie* cookie = static_cast<Cookie*>(c);
    const int origin = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? 1 : 2;
    const int64_t at = lseek(cookie->handle, *position, origin);
    if (at < 0)
        return -1;
    *position = at;
    return 0;
}

int cookieClose(void* c)
{
    Cookie* cookie = static_cast<Cookie*>(c);
    // The callback is not given the FILE*, so the entry is found by its handle. It goes before the
    // handle is closed, since the number may then be used again.
    for (auto it = streams().begin(); it != streams().end(); ++it)
        if (it->second == cookie->handle) {
            streams().erase(it);
            break;
        }
    const int rc = close(cookie->handle);
    delete cookie;
    return rc;
}

}  // namespace

FILE* fsopen(const std::string& path, const std::string& mode, int shflag)
{
    if (mode.empty() || std::strchr("rwa", mode[0]) == nullptr) {
        errno = eInval;
        return nullptr;
    }
    const bool plus = mode.find('+') != std::string::npos;
    // Text is the default; only a "b" in the mode turns conversion off.
    const bool text = mode.find('b') == std::string::npos;
    int oflag = text ? oText : oBinary;
    switch (mode[0]) {
    case 'r':
        oflag |= plus ? oRdWr : oRdOnly;
        break;
    case 'w':
        oflag |= (plus ? oRdWr : oWrOnly) | oCreat | oTrunc;
        break;
    default:
        oflag |= (plus ? oRdWr : oWrOnly) | oCreat | oAppend;
        break;
    }
    const int handle = sopen(path, oflag, shflag);
    if (handle < 0)
        return nullptr;
    FILE* stream = fdopen(handle, mode);
    // fdopen() leaves the handle open when it fails, so the handle opened here must be closed
    // here.
    if (stream == nullptr)
        close(handle);
    return stream;
}

FILE* fdopen(int handle, const std::string& mode)
{
    if (mode.empty() || std::strchr("rwa", mode[0]) == nullptr) {
        errno = eInval;
        return nullptr;
    }
    const bool plus = mode.find('+') != std::string::npos;
    const bool text = mode.find('b') == std::string::npos;
    // The host mode carries no "b" or "t", because the callbacks do the line-end conversion
    // themselves.
    const std::string hostMode = std::string(1, mode[0]) + (plus ? "+" : "");
    auto* cookie = new Cookie{handle, text};
    FILE* stream = fopencookie(cookie, hostMode.c_str(), {cookieRead, cookieWrite, cookieSeek, cookieClose});
    if (stream == nullptr) {
        delete cookie;
        errno = eNoMem;
        return nullptr;
    }
    streams()[stream] = handle;
    return stream;
}

// Gives -1 for a stream that was not opened through fdopen() or is already closed.
int streamHandle(FILE* stream)
{
    const auto it = streams().find(stream);
    return it == streams().end() ? -1 : it->second;
}

}  // namespace dos
