#include "platform/scsibus/image_file.h"

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scsibus {

namespace {

// A growing image has the host's blocks reserved this far ahead of its end, so the host
// has them in hand for the writes that follow instead of finding them page by page.
constexpr uint64_t kReservePiece = 64 * 1024 * 1024;

}  // namespace

ImageFile::~ImageFile()
{
    close();
}

void ImageFile::close()
{
    sync();
    writeback_.reset();
    // What was reserved past the end goes back to the host.
    struct stat st {};
    if (fd_ >= 0 && reservedPastEnd_ && ::fstat(fd_, &st) == 0)
        ::ftruncate(fd_, st.st_size);
    reservedPastEnd_ = false;
    if (fd_ >= 0) {
        closedAs_ = identity();
        ::close(fd_);  // also drops the lock
    }
    fd_ = -1;
    size_ = 0;
    writebackFrom_ = 0;
    writtenTo_ = 0;
}

bool ImageFile::open(const std::string& path, bool readOnly, std::string& error, Durability durability, Growth growth)
{
    close();
    readOnly_ = readOnly;
    syncOnRequest_ = durability == Durability::onSync;
    int fd = -1;
    // A file without write permission is write-protected media, also to a program run as
    // root, whom the host would let write it.
    struct stat named {};
    if (::stat(path.c_str(), &named) == 0 && (named.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        readOnly_ = true;
    if (!readOnly_) {
        fd = ::open(path.c_str(), O_RDWR | (durability == Durability::eachWrite ? O_DSYNC : 0) | O_CLOEXEC);
        if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
            readOnly_ = true;
    }
    if (fd < 0 && readOnly_)
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = path + ": not a regular file";
        ::close(fd);
        return false;
    }
    if (::flock(fd, (readOnly_ ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
        error = path + (errno == EWOULDBLOCK ? ": in use by another program" : std::string(": ") + std::strerror(errno));
        ::close(fd);
        return false;
    }
    fd_ = fd;
    size_ = static_cast<uint64_t>(st.st_size);
    reservedTo_ = size_;
    reserving_ = growth == Growth::atEnd && !readOnly_;
    // Room a killed program left reserved goes back when this one closes the image.
    reservedPastEnd_ = reserving_;
    return true;
}

std::optional<ImageFile::Identity> ImageFile::identity() const
{
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0)
        return std::nullopt;
    auto nanoseconds = [](const timespec& t) { return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; };
    return Identity{st.st_dev, st.st_ino, static_cast<uint64_t>(st.st_size), nanoseconds(st.st_mtim),
                    nanoseconds(st.st_ctim)};
}

bool ImageFile::read(uint64_t offset, uint8_t* to, uint32_t count) const
{
    while (count > 0) {
        const ssize_t n = ::pread(fd_, to, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        to += n;
        offset += static_cast<uint64_t>(n);
        count -= static_cast<uint32_t>(n);
    }
    return true;
}

bool ImageFile::sync()
{
    if (!unsynced_)
        return true;
    if (writeback_)
        writeback_->wait();
    if (fd_ < 0 || ::fdatasync(fd_) != 0)
        return false;
    unsynced_ = false;
    return true;
}

void ImageFile::startWriteback()
{
    if (fd_ < 0 || writtenTo_ <= writebackFrom_)
        return;
    if (!writeback_)
        writeback_ = std::make_unique<ImageWriteback>(fd_);
    writeback_->start(writebackFrom_, writtenTo_);
    writebackFrom_ = writtenTo_;
}

bool ImageFile::write(uint64_t offset, const uint8_t* from, uint32_t count)
{
    if (readOnly_)
        return false;
    unsynced_ = syncOnRequest_;
    if (offset < writebackFrom_)
        writebackFrom_ = offset;
    writtenTo_ = std::max(writtenTo_, offset + count);
    if (reserving_ && offset + count > reservedTo_) {
        const uint64_t from = std::max(reservedTo_, offset);
        // A host that cannot reserve (no room for a whole piece, or a file system without
        // it) still takes the writes themselves. A failed reservation may hold part of the
        // piece all the same, so it is given back as a whole one is.
        reserving_ = ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(from), kReservePiece) == 0;
        reservedPastEnd_ = true;
        reservedTo_ = from + kReservePiece;
    }
    while (count > 0) {
        const ssize_t n = ::pwrite(fd_, from, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        from += n;
        offset += static_cast<uint64_t>(n);
        count -= static_cast<uint32_t>(n);
    }
    return true;
}

bool ImageFile::truncate(uint64_t bytes)
{
    if (readOnly_ || ::ftruncate(fd_, static_cast<off_t>(bytes)) != 0 || ::fdatasync(fd_) != 0)
        return false;
    unsynced_ = false;
    size_ = bytes;
    reservedTo_ = bytes;   // cutting the file gave back what lay past it
    reservedPastEnd_ = false;
    return true;
}

}  // namespace scsibus
