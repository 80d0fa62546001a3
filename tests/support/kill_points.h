#pragma once
// Runs an operation in a child process and stops it at chosen points: the child is traced
// system call by system call, and the calls that change files (writes, renames, links,
// removals, truncations, syncs, mode changes, opens that create or write) are the points.
// Point 2i is just before change i, point 2i + 1 just after it. A test counts the changes
// of a whole run, then kills a fresh run at every point (or makes one change fail, as a
// full disk would) and checks what the files hold afterwards. The child never returns into the test: it ends with
// _exit, so nothing of the test's own state is written twice.
#include <functional>
#include <string>
#include <vector>

namespace test_support {

struct ChildEnd {
    bool killed = false;
    int exitCode = -1;   // the operation's result when it ran to its end
};

// One change the child made or was about to make: the call's name and its file where known.
struct FileChange {
    std::string call;
    std::string path;
};

class KillPoints {
public:
    explicit KillPoints(std::function<int()> operation) : operation_(std::move(operation)) {}

    // A whole run; the changes it made are kept for changes().
    ChildEnd runToEnd();
    const std::vector<FileChange>& changes() const { return changes_; }
    int points() const { return static_cast<int>(changes_.size()) * 2; }

    // A run killed with SIGKILL at `point`.
    ChildEnd runKilledAt(int point);
    // A run in which change `index` fails with `error` (ENOSPC, EIO ...) without taking place.
    ChildEnd runFailing(int index, int error);

private:
    ChildEnd trace(int killPoint, int failIndex, int error);

    std::function<int()> operation_;
    std::vector<FileChange> changes_;
};

// Starts `count` copies of `operation` at once in child processes and waits for them all;
// the exit codes in start order.
std::vector<int> runConcurrently(int count, const std::function<int(int copy)>& operation);

}  // namespace test_support
