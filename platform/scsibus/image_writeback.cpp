/*
 * Runs a thread that asks the host to begin writing out ranges of an open file. `start` merges a
 * range into the one pending, `run` takes it and makes the system call without the lock, and
 * `wait` returns once nothing is pending or in hand. One condition variable wakes both the worker
 * and the waiters, hence `notify_all`.
 */
#include "platform/scsibus/image_writeback.h"

#include <fcntl.h>

#include <algorithm>

namespace scsibus {

ImageWriteback::ImageWriteback(int fd) : fd_(fd), thread_([this] { run(); }) {}

ImageWriteback::~ImageWriteback()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void ImageWriteback::start(uint64_t from, uint64_t to)
{
    if (to <= from)
        return;
    {
        std::lock_guard lock(mutex_);
        if (from_ == to_) {
            from_ = from;
            to_ = to;
        } else {
            from_ = std::min(from_, from);
            to_ = std::max(to_, to);
        }
    }
    changed_.notify_all();
}

void ImageWriteback::wait()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return from_ == to_ && !busy_; });
}

void ImageWriteback::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || from_ != to_; });
        if (from_ == to_)
            return;   // stopping, with nothing left in hand
        const uint64_t from = from_;
        const uint64_t to = to_;
        // Emptied before unlocking, so ranges asked for during the call gather afresh for the next
        // round.
        from_ = to_ = 0;
        busy_ = true;
        lock.unlock();
        ::sync_file_range(fd_, static_cast<off_t>(from), static_cast<off_t>(to - from), SYNC_FILE_RANGE_WRITE);
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

}  // namespace scsibus
