#include "platform/scsibus/file_watch.h"

namespace scsibus {

namespace {

// Whatever writes the file ends with one of these for its name: a rewrite closes it, a
// replacement moves another file onto it.
constexpr uint32_t kChanges = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE;

}  // namespace

FileWatch::FileWatch(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    name_ = slash == std::string::npos ? path : path.substr(slash + 1);
    if (notices_.open() && notices_.watch(folder, kChanges | IN_ONLYDIR) < 0)
        notices_.close();
}

bool FileWatch::mayHaveChanged()
{
    if (!notices_.isOpen() || notices_.forked())
        return true;
    bool lost = false;
    notices_.takeAll([&](const inotify_event& e, const char* name) {
        if ((e.mask & (IN_Q_OVERFLOW | IN_IGNORED)) != 0 || name_ == name)
            pending_ = true;
        lost = lost || (e.mask & IN_IGNORED) != 0;
    });
    // The folder is gone: from now on the caller looks every time.
    if (lost)
        notices_.close();
    const bool answer = pending_;
    pending_ = false;
    return answer;
}

}  // namespace scsibus
