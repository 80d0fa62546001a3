#pragma once
// Tells cheaply whether a file may have been changed by another process: the host's change
// notices for the file's folder, read without waiting. Where the host gives none (no watch
// could be set, notices lost, a child process of the one that set it) every question is
// answered "maybe", so a caller that then looks at the file itself never misses a change.
#include <string>

#include "platform/dos/host_notices.h"

namespace scsibus {

class FileWatch {
public:
    explicit FileWatch(const std::string& path);

    // Whether the file may have been written, replaced or removed since the last call that
    // answered true (the first call always does).
    bool mayHaveChanged();
    // The next call answers true: what the caller saw could not be taken.
    void lookAgain() { pending_ = true; }

private:
    dos::HostNotices notices_;
    std::string name_;
    bool pending_ = true;
};

}  // namespace scsibus
