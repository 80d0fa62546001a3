/*
 * Runs a file operation in a forked child under ptrace, which stops it at the entry and exit of
 * its system calls, and counts the calls that change files. One run records those changes; other
 * runs then use their numbers to kill the child just before or after a change, or to make one
 * change fail with a chosen error. A separate helper runs several copies of an operation at once,
 * without tracing.
 */
#include "support/kill_points.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace test_support {

namespace {

struct CallKind {
    long number;
    const char* name;
    int pathArg;   // the argument holding a path, -1 for a descriptor's call
};

// A call missing here runs uncounted, and a new entry shifts the numbers of later changes. For
// renames the path recorded is the old name, for links the new one.
const CallKind kChanges[] = {
    {SYS_write, "write", -1},           {SYS_pwrite64, "pwrite64", -1}, {SYS_writev, "writev", -1},
    {SYS_pwritev, "pwritev", -1},       {SYS_rename, "rename", 0},      {SYS_renameat, "renameat", 1},
    {SYS_renameat2, "renameat2", 1},    {SYS_unlink, "unlink", 0},      {SYS_unlinkat, "unlinkat", 1},
    {SYS_truncate, "truncate", 0},      {SYS_ftruncate, "ftruncate", -1}, {SYS_fsync, "fsync", -1},
    {SYS_fdatasync, "fdatasync", -1},   {SYS_fchmod, "fchmod", -1},     {SYS_chmod, "chmod", 0},
    {SYS_fchown, "fchown", -1},         {SYS_fallocate, "fallocate", -1}, {SYS_creat, "creat", 0},
    {SYS_open, "open", 0},              {SYS_openat, "openat", 1},      {SYS_mkdir, "mkdir", 0},
    {SYS_link, "link", 1},              {SYS_linkat, "linkat", 3},
};

// The x86-64 system call order, with r10 where a function call would use rcx; i runs from 0 to 5.
unsigned long long argument(const user_regs_struct& r, int i)
{
    const unsigned long long args[] = {r.rdi, r.rsi, r.rdx, r.r10, r.r8, r.r9};
    return args[i];
}

// Reads at most 64 words, 512 bytes, and returns what it has if a read fails.
std::string childString(pid_t pid, unsigned long long address)
{
    std::string s;
    for (int i = 0; i < 64; ++i) {
        // A peeked word may itself be -1, so errno, cleared first, is what tells an error.
        errno = 0;
        const long word = ptrace(PTRACE_PEEKDATA, pid, address + static_cast<unsigned long long>(i) * sizeof word, nullptr);
        if (errno != 0) break;
        for (size_t b = 0; b < sizeof word; ++b) {
            const char c = static_cast<char>((static_cast<unsigned long>(word) >> (8 * b)) & 0xFF);
            if (c == 0) return s;
            s += c;
        }
    }
    return s;
}

// The change a call makes, or nothing for a call that changes no file.
const CallKind* changeOf(const user_regs_struct& r)
{
    const long nr = static_cast<long>(r.orig_rax);
    for (const CallKind& k : kChanges) {
        if (k.number != nr) continue;
        if (nr == SYS_write && argument(r, 0) <= 2) return nullptr;   // the test's own output
        if (nr == SYS_open || nr == SYS_openat) {
            // O_RDONLY is 0 and cannot be tested as a bit; an open counts when a writing, creating
            // or truncating flag is set.
            const auto flags = static_cast<long>(argument(r, nr == SYS_open ? 1 : 2));
            if ((flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) == 0) return nullptr;
        }
        return &k;
    }
    return nullptr;
}

}  // namespace

// With n changes recorded, failure indexes run from 0 to n - 1 and kill points from 0 to 2n - 1.
ChildEnd KillPoints::runToEnd()
{
    changes_.clear();
    return trace(-1, -1, 0);
}

ChildEnd KillPoints::runKilledAt(int point) { return trace(point, -1, 0); }

ChildEnd KillPoints::runFailing(int index, int error) { return trace(-1, index, error); }

// Change k, counted from 0, has kill point 2k before it and 2k + 1 after it, so point 3 lets the
// second change happen and then kills. A point or index past the last change lets the operation
// run to its own end.
ChildEnd KillPoints::trace(int killPoint, int failIndex, int error)
{
    // Text still buffered would be copied into the child and could be printed twice.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return {};
    if (pid == 0) {
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        // The stop lets the parent set its options before the operation makes its first call.
        // _exit then skips the test program's own exit handlers.
        raise(SIGSTOP);
        _exit(operation_());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // The first option marks system call stops with 0x80, apart from real SIGTRAPs; the second
    // kills the child if the tracer ends.
    ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    const bool recording = killPoint < 0 && failIndex < 0;
    int change = 0;
    bool entering = true;
    bool inChange = false;
    bool failing = false;
    int signal = 0;
    for (;;) {
        ptrace(PTRACE_SYSCALL, pid, nullptr, signal);
        signal = 0;
        if (waitpid(pid, &status, 0) < 0) return {};
        if (WIFEXITED(status)) return {false, WEXITSTATUS(status)};
        if (WIFSIGNALED(status)) return {WTERMSIG(status) == SIGKILL, -1};
        if (!WIFSTOPPED(status)) continue;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            // Other signals are handed on at the next restart, while SIGSTOP is dropped. The
            // entering flag stays as it is, since this stop is neither entry nor exit.
            signal = WSTOPSIG(status) == SIGSTOP ? 0 : WSTOPSIG(status);
            continue;
        }
        user_regs_struct regs{};
        ptrace(PTRACE_GETREGS, pid, nullptr, &regs);
        if (entering) {
            entering = false;
            const CallKind* kind = changeOf(regs);
            inChange = kind != nullptr;
            if (!inChange) continue;
            if (recording)
                changes_.push_back({kind->name, kind->pathArg >= 0 ? childString(pid, argument(regs, kind->pathArg)) : ""});
            // At the entry stop the kernel has not yet run the call, so the change never happens.
            if (killPoint == 2 * change) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                return {true, -1};
            }
            failing = change == failIndex;
            if (failing) {
                regs.orig_rax = static_cast<unsigned long long>(-1);   // the kernel skips the call
                ptrace(PTRACE_SETREGS, pid, nullptr, &regs);
            }
            ++change;
            continue;
        }
        entering = true;
        if (failing) {
            // The kernel reports errors as negative numbers in rax: ENOSPC, 28, becomes -28, which
            // the C library turns into -1 and errno.
            regs.rax = static_cast<unsigned long long>(-static_cast<long long>(error));
            ptrace(PTRACE_SETREGS, pid, nullptr, &regs);
            failing = false;
        }
        // The counter has already moved on: after change 0 it is 1, which makes this point 1.
        if (inChange && killPoint == 2 * change - 1) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return {true, -1};
        }
    }
}

std::vector<int> runConcurrently(int count, const std::function<int(int copy)>& operation)
{
    std::fflush(nullptr);
    int go[2];
    if (pipe(go) != 0) return {};
    std::vector<pid_t> children;
    for (int i = 0; i < count; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            // The read below ends when no process holds the write end any more, so each child must
            // close its own copy or it would wait forever.
            close(go[1]);
            char c;
            while (read(go[0], &c, 1) < 0 && errno == EINTR) {
            }
            _exit(operation(i));
        }
        children.push_back(pid);
    }
    close(go[0]);
    close(go[1]);   // every child starts at once when the pipe closes
    // Codes come in the order of the copies, not of finishing; -1 stands for a child ended by a
    // signal.
    std::vector<int> codes;
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
    return codes;
}

}  // namespace test_support
