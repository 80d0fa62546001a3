/*
 * Appends text to a stream and reads it back by the line, answering 0 or an error number.
 * OperationLog puts prefix, text and line end together in memory before EngineLog::write sees
 * them. Its line methods go through the virtual write, so the time prefix is added in one place.
 */
#include "backup/engine/engine_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/dos/clock.h"
#include "platform/dos/dos_errno.h"

// Each call seeks to the end first, so a readLine in between does not misplace the text. The flush
// runs even after a failed step, but the earlier error is the one returned.
int EngineLog::write(const char* text, int lineFlag)
{
    if (stream_ == nullptr)
        return dos::eBadF;
    const char* t = text != nullptr ? text : "";
    int rc = seekToEnd();
    uint32_t written = 0;
    if (rc == 0)
        rc = EngineFile::write(t, static_cast<uint32_t>(std::strlen(t)), &written);
    // A line feed anywhere counts: "a\nb" gets none added at its end.
    if (rc == 0 && lineFlag && std::strchr(t, '\n') == nullptr)
        rc = EngineFile::write("\n", 1, &written);
    const int flushed = flush();
    return rc != 0 ? rc : flushed;
}

int EngineLog::readLine(char* buffer, int size)
{
    if (stream_ == nullptr)
        return dos::eBadF;
    // fgets answers null for both end and failure; errno is cleared so that an old number is not
    // taken for this call's.
    errno = 0;
    if (std::fgets(buffer, size, stream_) != nullptr)
        return 0;
    if (std::feof(stream_))
        return kEngineLogAtEnd;
    return errno != 0 ? errno : dos::eIo;
}

int OperationLog::write(const char* text, int)
{
    std::string line;
    if (timeStamps_) {
        const dos::DateTime now = dos::clock().now();
        char stamp[48];
        std::snprintf(stamp, sizeof stamp, "%02u:%02u:%02u| ", unsigned{now.hour}, unsigned{now.minute},
                      unsigned{now.second});
        line = stamp;
    }
    line += text != nullptr ? text : "";
    return EngineLog::write(line.c_str(), 0);
}

int OperationLog::writeLine(const char* text)
{
    std::string line = text != nullptr ? text : "";
    line += " \n";
    return write(line.c_str(), 0);
}

int OperationLog::writeStampedLine(const char* text)
{
    const uint16_t saved = timeStamps_;
    timeStamps_ = 1;
    const int rc = writeLine(text != nullptr ? text : "");
    // Restored whether or not the write succeeded, so the caller's setting survives.
    timeStamps_ = saved;
    return rc;
}
