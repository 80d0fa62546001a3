#pragma once
// The host's notices of changes in folders (inotify), read without waiting. A child process
// inherits the queue of the process that opened it and would take that process's notices:
// `forked` tells a queue's owner that it is in such a child, where it must not read the queue.
#include <sys/inotify.h>

#include <cstdint>
#include <functional>
#include <string>

namespace dos {

class HostNotices {
public:
    HostNotices();
    ~HostNotices() { close(); }
    HostNotices(const HostNotices&) = delete;
    HostNotices& operator=(const HostNotices&) = delete;

    // False when the host gives no queue.
    bool open();
    void close();
    bool isOpen() const { return fd_ >= 0; }
    // The process forked since the queue was opened (or closed), and this is the child.
    bool forked() const;

    // A watch of `folder` for the notices in `changes`; -1 when the host refuses one.
    int watch(const std::string& folder, uint32_t changes);
    void unwatch(int watch);

    // Hands every notice waiting to `take`, with the name it carries ("" for none); a queue
    // the host could not read is one notice of IN_Q_OVERFLOW.
    void takeAll(const std::function<void(const inotify_event&, const char* name)>& take);

private:
    int fd_ = -1;
    unsigned forks_ = 0;   // the process's forks when the queue was opened or closed
};

}  // namespace dos
