/*
 * Replaces a file's contents so that other programs see either the old file or the complete new
 * one. Construction locks the folder, clears leftover copies and reads the present contents,
 * recording in a state whether the file can be rewritten. Committing writes a copy in the same
 * folder, checks it and renames it over the file. The lock is held until the object is destroyed,
 * so the reading and the rewriting form one step for others that take the same lock.
 */
#include "platform/dos/file_rewrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace dos {

namespace {

// A rewrite's copy is the file's name, this mark and mkstemp's six characters.
constexpr const char* kCopyMark = ".$";
// Used both to build the mkstemp pattern and to recognise leftovers, so the two stay in step.
constexpr size_t kCopyRandom = 6;

// write() may take only part of the data, so the loop goes on from `done`. A result of 0 counts as
// failure, or the loop might never end.
bool writeAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// A signal before any data only repeats the read; 0 is the end of the file. On failure `out` may
// hold part of the contents.
bool readAll(int fd, std::string& out)
{
    out.clear();
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out.append(buf, static_cast<size_t>(n));
    }
}

// What a newly made file gets: 0666 less the process's mask, as open() would give it.
unsigned newFileMode()
{
    // umask() tells the old mask only by setting a new one, so it is put back at once. A mask of
    // 022 gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666u & ~static_cast<unsigned>(mask);
}

}  // namespace

FileRewrite::FileRewrite(std::string path) : path_(std::move(path))
{
    const size_t slash = path_.rfind('/');
    // "a/b.ini" gives folder "a", "b.ini" gives "." and "/b.ini" gives "/".
    folder_ = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path_.substr(0, slash);
    name_ = slash == std::string::npos ? path_ : path_.substr(slash + 1);
    folderFd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd_ < 0 || name_.empty()) {
        error_ = path_ + ": the folder cannot be opened";
        return;
    }
    // Waits for another holder; an interrupted wait is simply repeated. The lock is on the folder
    // because the rename puts a different file behind the name, and a lock on the old file would
    // not follow.
    while (::flock(folderFd_, LOCK_EX) != 0)
        if (errno != EINTR) {
            error_ = path_ + ": the folder cannot be locked";
            return;
        }
    removeStaleCopies();
    struct stat st;
    if (::stat(path_.c_str(), &st) != 0) {
        // A file that does not exist is a state of its own and sets no error text.
        state_ = errno == ENOENT ? State::missing : State::unreadable;
        mode_ = newFileMode();
        if (state_ == State::unreadable) error_ = path_ + ": " + std::strerror(errno);
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        state_ = State::unreadable;
        error_ = path_ + ": not a file";
        return;
    }
    mode_ = st.st_mode & 07777;
    uid_ = static_cast<int>(st.st_uid);
    gid_ = static_cast<int>(st.st_gid);
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    const bool read = fd >= 0 && readAll(fd, text_);
    if (fd >= 0) ::close(fd);
    if (!read) {
        state_ = State::unreadable;
        error_ = path_ + ": cannot be read";
        // Drops whatever was read before the failure, so partial contents are not taken for the
        // file's.
        text_.clear();
        return;
    }
    // Renaming needs rights on the folder, not on the file, so a file without any write bit has to
    // be refused explicitly. Its text stays loaded.
    if ((st.st_mode & 0222) == 0) {
        state_ = State::readOnly;
        error_ = path_ + ": the file is read-only";
        return;
    }
    state_ = State::readable;
}

FileRewrite::~FileRewrite()
{
    if (folderFd_ >= 0) ::close(folderFd_);   // releases the lock
}

// Returns false so that callers can record the reason and leave in one statement.
bool FileRewrite::fail(const std::string& why)
{
    error_ = path_ + ": " + why;
    return false;
}

// Lists the folder through a duplicate descriptor, because closedir() closes the one it was given
// while the lock must stay with `folderFd_`.
void FileRewrite::removeStaleCopies() const
{
    // Under the lock no other rewrite is running, so every copy of this file is a leftover.
    DIR* d = ::fdopendir(::dup(folderFd_));
    if (d == nullptr) return;
    const std::string stem = name_ + kCopyMark;
    while (const dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        // Both length and beginning must match: for "a.ini" that is "a.ini.$" and six more
        // characters, 13 in all.
        if (n.size() == stem.size() + kCopyRandom && n.compare(0, stem.size(), stem) == 0)
            ::unlinkat(folderFd_, n.c_str(), 0);
    }
    ::closedir(d);
}

bool FileRewrite::commit(const std::string& bytes)
{
    if (!writable()) return false;
    // The copy lies in the same folder because rename() cannot cross file systems.
    std::string copy = folder_ + "/" + name_ + kCopyMark + std::string(kCopyRandom, 'X');
    const int fd = ::mkstemp(copy.data());
    if (fd < 0) return fail(std::string("cannot make a copy beside it: ") + std::strerror(errno));
    auto abandon = [&](const std::string& why) {
        ::close(fd);
        ::unlink(copy.c_str());
        return fail(why);
    };
    // The error text is built before abandon() runs, whose close and unlink could change errno.
    if (!writeAll(fd, bytes)) return abandon(std::string("cannot write the new contents: ") + std::strerror(errno));
    if (::fchmod(fd, static_cast<mode_t>(mode_)) != 0) return abandon("cannot give the copy the file's mode");
    // The owner is known only when the file already existed.
    if (uid_ >= 0) {
        // Only a privileged process may give a file away; the mode is kept all the same.
        [[maybe_unused]] const int owned = ::fchown(fd, static_cast<uid_t>(uid_), static_cast<gid_t>(gid_));
    }
    // The data must reach the disk before the rename, or a crash could leave the name on
    // incomplete contents.
    if (::fsync(fd) != 0) return abandon(std::string("cannot write the new contents: ") + std::strerror(errno));
    std::string back;
    if (::lseek(fd, 0, SEEK_SET) != 0 || !readAll(fd, back) || back != bytes)
        return abandon("the new contents did not read back as written");
    if (::close(fd) != 0) {
        ::unlink(copy.c_str());
        // Does not go through abandon(), which would close the descriptor a second time.
        return fail("cannot close the new contents");
    }
    if (::rename(copy.c_str(), path_.c_str()) != 0) {
        // Saved first, since unlink() may overwrite errno.
        const int e = errno;
        ::unlink(copy.c_str());
        return fail(std::string("cannot replace the file: ") + std::strerror(e));
    }
    ::fsync(folderFd_);
    // The object now describes the new file, so a further commit under the same lock starts from
    // it.
    text_ = bytes;
    state_ = State::readable;
    return true;
}

}  // namespace dos
