#include "platform/scsibus/file_watch.h"

#include <pthread.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace scsibus {

namespace {

// A child shares its parent's notices and would take them from it: it keeps none of its own.
std::atomic<unsigned> forks{0};

void countForks()
{
    static const bool counting = pthread_atfork(nullptr, nullptr, [] { ++forks; }) == 0;
    (void)counting;
}

// Whatever writes the file ends with one of these for its name: a rewrite closes it, a
// replacement moves another file onto it.
constexpr uint32_t kChanges = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE;

}  // namespace

FileWatch::FileWatch(const std::string& path)
{
    countForks();
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    name_ = slash == std::string::npos ? path : path.substr(slash + 1);
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0 && ::inotify_add_watch(fd_, folder.c_str(), kChanges | IN_ONLYDIR) < 0)
        stop();
    forks_ = forks.load();
}

FileWatch::~FileWatch()
{
    stop();
}

void FileWatch::stop()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool FileWatch::mayHaveChanged()
{
    if (fd_ < 0 || forks_ != forks.load())
        return true;
    alignas(inotify_event) char notices[4096];
    for (;;) {
        const ssize_t n = ::read(fd_, notices, sizeof notices);
        if (n <= 0)
            break;   // none waiting
        for (ssize_t at = 0; at < n;) {
            inotify_event e;
            std::memcpy(&e, notices + at, sizeof e);
            const char* name = notices + at + sizeof e;
            if ((e.mask & (IN_Q_OVERFLOW | IN_IGNORED)) != 0 || (e.len != 0 && name_ == name))
                pending_ = true;
            if ((e.mask & IN_IGNORED) != 0)
                stop();   // the folder is gone: from now on the caller looks every time
            at += static_cast<ssize_t>(sizeof e + e.len);
        }
        if (fd_ < 0)
            return true;
    }
    const bool answer = pending_;
    pending_ = false;
    return answer;
}

}  // namespace scsibus
