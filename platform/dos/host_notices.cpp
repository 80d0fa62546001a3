/*
 * Counts forks in a process-wide counter that rises only in the child, and compares it with the
 * value each object saved at open or close; a difference means the queue belongs to a parent.
 * Watches share the object's one descriptor, and takeAll drains it until nothing waits.
 */
#include "platform/dos/host_notices.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

namespace dos {

namespace {

std::atomic<unsigned> forks{0};

unsigned forkCount()
{
    // The static makes the first call, from the first object's constructor, register the handler,
    // and no later call register it again.
    static const bool counting = pthread_atfork(nullptr, nullptr, [] { ++forks; }) == 0;
    (void)counting;
    return forks.load();
}

}  // namespace

HostNotices::HostNotices() : forks_(forkCount()) {}

bool HostNotices::open()
{
    if (fd_ < 0)
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    forks_ = forkCount();
    return fd_ >= 0;
}

void HostNotices::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    forks_ = forkCount();
}

bool HostNotices::forked() const
{
    return forks_ != forkCount();
}

int HostNotices::watch(const std::string& folder, uint32_t changes)
{
    return fd_ < 0 ? -1 : ::inotify_add_watch(fd_, folder.c_str(), changes);
}

void HostNotices::unwatch(int watch)
{
    if (fd_ >= 0 && watch >= 0)
        ::inotify_rm_watch(fd_, watch);
}

void HostNotices::takeAll(const std::function<void(const inotify_event&, const char* name)>& take)
{
    if (fd_ < 0)
        return;
    constexpr size_t kLargestNotice = sizeof(inotify_event) + NAME_MAX + 1;
    alignas(inotify_event) char buffer[16 * kLargestNotice];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        // EAGAIN only means an empty queue; another error may have lost notices, so it is reported
        // as an overflow.
        if (n < 0 && errno != EAGAIN) {
            inotify_event lost {};
            lost.mask = IN_Q_OVERFLOW;
            take(lost, "");
        }
        if (n <= 0)
            return;
        for (size_t at = 0; at + sizeof(inotify_event) <= static_cast<size_t>(n);) {
            inotify_event e {};
            std::memcpy(&e, buffer + at, sizeof e);
            take(e, e.len != 0 ? buffer + at + sizeof e : "");
            at += sizeof e + e.len;
        }
        // With a NAME_MAX of 255 a notice takes at most 272 bytes and the buffer 4352, so a read
        // of 4080 or less ends the loop.
        if (static_cast<size_t>(n) + kLargestNotice <= sizeof buffer)
            return;   // room was left, so the queue is empty
    }
}

}  // namespace dos
