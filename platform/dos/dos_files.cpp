/*
 * Implements the C library's file calls and the _dos_ calls on top of host files. A DOS path is
 * resolved to a drive, a host folder and perhaps an existing entry, then DOS rules are checked
 * before the host is asked to act. Open files live in one table keyed by handle, which also serves
 * the sharing checks and the refusal to delete or move an open file. After a change to a name, the
 * kept attributes and the directory cache are brought up to date. Writes leave notes in the table
 * entry that close() settles.
 */
#include "platform/dos/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "platform/dos/dos_attributes.h"
#include "platform/dos/dos_errno.h"
#include "platform/dos/dos_handles.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/dos_paths.h"

namespace dos {

namespace {

constexpr int kFirstHandle = 5;   // 0-4 are the standard devices
constexpr int kMaxHandles = 255;
constexpr uint64_t kFileLimit = 0xFFFFFFFFull;

// A map keeps its elements in place, so an OpenFile pointer stays valid while other handles come
// and go, until its own handle is erased.
std::map<int, OpenFile>& table()
{
    static std::map<int, OpenFile> files;
    return files;
}

// Gives the lowest free number, 5 at first and 254 at most, or -1. The number is not reserved: it
// stays free until the caller stores an entry under it.
int freeHandle()
{
    for (int h = kFirstHandle; h < kMaxHandles; ++h)
        if (table().count(h) == 0)
            return h;
    return -1;
}

bool deniesWrite(int share) { return share == shDenyWR || share == shDenyRW; }
bool deniesRead(int share) { return share == shDenyRD || share == shDenyRW; }

// The check runs both ways: what the new open denies against the rights of existing handles, and
// what they deny against the rights now asked for. With a handle open for writing, a new shDenyWR
// open fails even if it just reads. Files are compared by device and inode, so two host names of
// one file count as the same file.
bool sharingAllows(const struct stat& st, bool canRead, bool canWrite, int share)
{
    for (const auto& [h, f] : table()) {
        if (f.device != st.st_dev || f.inode != st.st_ino)
            continue;
        if ((deniesWrite(share) && f.canWrite) || (deniesRead(share) && f.canRead) ||
            (deniesWrite(f.share) && canWrite) || (deniesRead(f.share) && canRead))
            return false;
    }
    return true;
}

int fromHost()
{
    return fail(periodErrno(errno));
}

// The root has no entry of its own in a parent folder, so it is answered as a plain directory.
uint8_t attributesOf(const ResolvedPath& r)
{
    return r.isRoot() ? kAttrDirectory : r.entry.attrib;
}

bool entryIsOpen(const DirEntry& e)
{
    // A DirEntry starts with inode 0, which here means that no host file is known for it.
    return e.inode != 0 && isOpen(e.device, e.inode);
}

// The table entry of a host file just opened in `hostDir` of `drive`.
OpenFile openedFile(int fd, const struct stat& st, const Drive& drive, int shflag, const std::string& hostDir)
{
    OpenFile f;
    f.fd = fd;
    f.device = st.st_dev;
    f.inode = st.st_ino;
    f.driveNumber = drive.number;
    f.share = shflag;
    f.hostDir = hostDir;
    return f;
}

}  // namespace

OpenFile* openFile(int handle)
{
    const auto it = table().find(handle);
    return it == table().end() ? nullptr : &it->second;
}

bool isOpen(dev_t device, ino_t inode)
{
    for (const auto& [h, f] : table())
        if (f.device == device && f.inode == inode)
            return true;
    return false;
}

// The order of the checks decides which error the caller sees. A directory gives eAcces even with
// oCreat and oExcl, and a file of 4 GiB or more gives eFBig before eExist is considered. Nothing
// on the host changes until the host open.
int sopen(const std::string& path, int oflag, int shflag, int pmode)
{
    ResolvedPath r;
    if (const int err = resolvePath(path, r))
        return fail(err);
    const int accessMode = oflag & 3;
    const bool canRead = accessMode != oWrOnly;
    const bool canWrite = accessMode != oRdOnly;
    const bool create = (oflag & oCreat) != 0;
    if (r.isRoot() || (r.exists && (r.entry.isDirectory() || r.entry.special)))
        return fail(eAcces);
    if (r.exists && r.entry.tooLarge)
        return fail(eFBig);
    if (r.exists && create && (oflag & oExcl))
        return fail(eExist);
    if (!r.exists && !create)
        return fail(eNoEnt);
    // Truncating or creating needs a writable drive even when the caller asked for read access
    // alone.
    const bool changes = canWrite || (oflag & oTrunc) || !r.exists;
    if (changes && (!r.drive->isWritable() || (r.exists && (r.entry.attrib & kAttrReadOnly))))
        return fail(eAcces);
    // A handle is found before the host open, so a full table cannot leave a newly created file
    // behind.
    const int handle = freeHandle();
    if (handle < 0)
        return fail(eMFile);

    // An existing name is opened without waiting, in case a FIFO took it since it was
    // looked at; a file made here is a regular file. A regular file ignores the flag.
    int hostFlags = O_NOFOLLOW | O_CLOEXEC | (canRead && canWrite ? O_RDWR : canWrite ? O_WRONLY : O_RDONLY);
    // O_EXCL makes the open fail if the name has appeared since the lookup, instead of taking a
    // file that was not checked. O_TRUNC is left out because the sharing check needs the opened
    // file, and a refused open must not have emptied it.
    hostFlags |= r.exists ? O_NONBLOCK : O_CREAT | O_EXCL;
    // Without sIWrite the new file is read-only for later opens, while this descriptor can still
    // write to it.
    const mode_t mode = (pmode & sIWrite) ? 0644 : 0444;
    const int fd = ::open(r.hostPath.c_str(), hostFlags, mode);
    if (fd < 0)
        return fromHost();
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !sharingAllows(st, canRead, canWrite, shflag)) {
        ::close(fd);
        // A file created by this call is removed again when the open is refused.
        if (!r.exists)
            ::unlink(r.hostPath.c_str());
        return fail(eAcces);
    }
    const std::string hostName = r.exists ? r.entry.hostName : r.leaf;
    if (!r.exists) {
        // Drops attributes still kept under this name, so the new file does not take over those of
        // an earlier one.
        forgetAttributes(r.drive->attributes, r.parentHost, hostName);
        entryAdded(r.parentHost, hostName, false);
    }
    // An empty file is not truncated, which would make the host flush it when it closes;
    // an existing one still gets the time a truncation gives it.
    static const struct timespec kNow[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
    if ((oflag & oTrunc) && (st.st_size != 0 ? ::ftruncate(fd, 0) != 0 : r.exists && futimens(fd, kNow) != 0)) {
        ::close(fd);
        return fromHost();
    }
    OpenFile f = openedFile(fd, st, *r.drive, shflag, r.parentHost);
    f.canRead = canRead;
    f.canWrite = canWrite;
    f.append = (oflag & oAppend) != 0;
    // Creation and truncation count as writing, so close() looks at the archive bit even if no
    // data follows.
    f.written = !r.exists || (oflag & oTrunc);
    f.hostName = hostName;
    table()[handle] = f;
    return handle;
}

// Opens a file that has no name in its folder. The host discards it on closing unless
// linkUnnamed() names it first. The empty hostName in its table entry marks this state.
int createUnnamed(const std::string& dir, int shflag)
{
    // The folder is reached as a search in it is, without a look at the folder's own entry.
    const char last = dir.empty() ? ':' : dir.back();
    ResolvedPath r;
    // The pattern makes the folder the parent of the resolved path. "C:\TMP" becomes "C:\TMP\*.*",
    // while "C:" becomes "C:*.*" and an empty string "*.*", with no backslash that would turn them
    // into the root.
    if (const int err = resolvePath(dir + (last == ':' || last == '\\' || last == '/' ? "" : "\\") + "*.*", r, true))
        return fail(err);
    if (!r.drive->isWritable())
        return fail(eAcces);
    const int handle = freeHandle();
    if (handle < 0)
        return fail(eMFile);
    const int fd = ::open(r.parentHost.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
    if (fd < 0)
        return fromHost();
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        ::close(fd);
        return fromHost();
    }
    OpenFile f = openedFile(fd, st, *r.drive, shflag, r.parentHost);
    f.canRead = true;
    f.canWrite = true;
    f.written = true;
    table()[handle] = f;
    return handle;
}

// Gives the file of createUnnamed() a name while its handle stays open and usable. A handle that
// already has a name is refused with eBadF, so this works once per handle. An existing target is
// not replaced.
int linkUnnamed(int handle, const std::string& path)
{
    OpenFile* f = openFile(handle);
    if (f == nullptr || !f->hostName.empty())
        return fail(eBadF);
    ResolvedPath r;
    if (const int err = resolvePath(path, r))
        return fail(err);
    if (r.drive->number != f->driveNumber)
        return fail(eXDev);
    if (r.exists)
        return fail(eExist);
    if (!r.drive->isWritable())
        return fail(eAcces);
    // The descriptor's /proc name links for any user; the descriptor itself, where /proc is
    // missing, takes a privilege.
    const std::string byName = "/proc/self/fd/" + std::to_string(f->fd);
    // The /proc name is a symbolic link, so AT_SYMLINK_FOLLOW is needed to link the file behind
    // it. The second way is tried after ENOENT alone; another error, such as a target that has
    // just appeared, is final.
    if (::linkat(AT_FDCWD, byName.c_str(), AT_FDCWD, r.hostPath.c_str(), AT_SYMLINK_FOLLOW) != 0 &&
        (errno != ENOENT || ::linkat(f->fd, "", AT_FDCWD, r.hostPath.c_str(), AT_EMPTY_PATH) != 0))
        return fromHost();
    forgetAttributes(r.drive->attributes, r.parentHost, r.leaf);
    entryAdded(r.parentHost, r.leaf, false);
    // From here on the handle counts as named: close() treats its attributes, and a second link is
    // refused.
    f->hostDir = r.parentHost;
    f->hostName = r.leaf;
    return 0;
}

int read(int handle, void* buffer, uint32_t count)
{
    OpenFile* f = openFile(handle);
    if (f == nullptr || !f->canRead)
        return fail(eBadF);
    const ssize_t n = ::read(f->fd, buffer, count);
    if (n < 0)
        return fromHost();
    // The position is kept in step with the host's offset, which lseek() relies on. At the end of
    // the file n is 0 and nothing moves.
    f->position += n;
    return static_cast<int>(n);
}

// Writes at the handle's position, or at the end in append mode. Space is limited by the largest
// DOS file and, on a drive with fixed free space, by what is left there. Running out of that space
// gives a short count with errno set to eNoSpc, not -1, so callers must compare the count.
int write(int handle, const void* data, uint32_t count)
{
    OpenFile* f = openFile(handle);
    if (f == nullptr || !f->canWrite)
        return fail(eBadF);
    if (f->append) {
        // The host file is not opened with O_APPEND, so the end is looked up before each write,
        // including what other handles have added.
        const off_t end = ::lseek(f->fd, 0, SEEK_END);
        if (end < 0)
            return fromHost();
        f->position = end;
    }
    const int64_t position = f->position;
    // The sum is made in 64 bits. At position 0xFFFFFFF0 a count of 15 still fits, while 16 is
    // refused before a byte is written.
    if (static_cast<uint64_t>(position) + count > kFileLimit)
        return fail(eNoSpc);
    uint32_t allowed = count;
    Drive* d = drives().drive(f->driveNumber);
    // Only a drive with fixed free space needs the file's size to know what grows.
    struct stat st {};
    const bool limited = d != nullptr && d->freeBytes;
    if (limited && fstat(f->fd, &st) != 0)
        return fromHost();
    const uint64_t end = static_cast<uint64_t>(position) + count;
    const uint64_t growth = end > static_cast<uint64_t>(st.st_size) ? end - static_cast<uint64_t>(st.st_size) : 0;
    // Overwriting costs no space, just growth does. With size 1000, position 900, count 300 and
    // 100 bytes free, the growth is 200, so 100 bytes are cut and 200 are written, up to offset
    // 1100.
    if (limited && growth > *d->freeBytes)
        allowed = static_cast<uint32_t>(count - (growth - *d->freeBytes));
    const ssize_t n = allowed == 0 ? 0 : ::write(f->fd, data, allowed);
    if (n < 0)
        return fromHost();
    f->position += n;
    f->written = true;
    // The write moves the host's time, so a stamp set earlier through setFileTime() has to be
    // applied again on closing.
    f->stampDue = f->stampSet;
    if (limited) {
        // Charges what was really written, so a short host write does not use up space for the
        // rest.
        const uint64_t newEnd = static_cast<uint64_t>(position) + static_cast<uint64_t>(n);
        if (newEnd > static_cast<uint64_t>(st.st_size))
            *d->freeBytes -= newEnd - static_cast<uint64_t>(st.st_size);
    }
    if (static_cast<uint32_t>(n) < count)
        errno = eNoSpc;
    return static_cast<int>(n);
}

// Origin 0 counts from the start, 1 from the position and 2 from the end. In a file of 100 bytes,
// offset -10 from the end gives 90, while -101 gives eInval and leaves the position alone. A
// target beyond the end is allowed and does not make the file grow by itself.
int64_t lseek(int handle, int64_t offset, int origin)
{
    OpenFile* f = openFile(handle);
    if (f == nullptr)
        return fail(eBadF);
    if (origin < 0 || origin > 2)
        return fail(eInval);
    int64_t start = origin == 0 ? 0 : f->position;
    if (origin == 2) {
        struct stat st {};
        if (fstat(f->fd, &st) != 0)
            return fromHost();
        start = st.st_size;
    }
    const int64_t target = start + offset;
    if (target < 0 || static_cast<uint64_t>(target) > kFileLimit)
        return fail(eInval);
    // The host's offset is already there, so the system call is saved.
    if (target == f->position)
        return target;
    const off_t at = ::lseek(f->fd, static_cast<off_t>(target), SEEK_SET);
    if (at < 0)
        return fromHost();
    f->position = at;
    return f->position;
}

namespace {

// Sets the modification time and leaves the access time as it is. A stamp that converts to a
// negative host time is refused.
bool applyStamp(int fd, uint16_t date, uint16_t time)
{
    const std::time_t t = hostFromStamp(date, time);
    if (t < 0)
        return false;
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = t;
    times[1].tv_nsec = 0;
    return futimens(fd, times) == 0;
}

}  // namespace

// Settles what the writes left open, then gives up the descriptor and the handle. The stamp needs
// the descriptor, so it comes before the host close.
int close(int handle)
{
    OpenFile* f = openFile(handle);
    if (f == nullptr)
        return fail(eBadF);
    const int callerErrno = errno;   // a good close leaves the caller's error alone
    if (f->stampDue)
        applyStamp(f->fd, f->date, f->time);
    if (f->written && !f->hostName.empty()) {
        // The drive may have been unmounted while the handle was open; the attributes are then
        // skipped and the file is still closed.
        if (Drive* d = drives().drive(f->driveNumber)) {
            const auto kept = keptAttributes(d->attributes, f->hostDir, f->hostName);
            // The archive bit is added to a record that lacks it. Where nothing is kept, no record
            // is made.
            if (kept && (*kept & kAttrArchive) == 0) {
                keepAttributes(d->attributes, f->hostDir, f->hostName, static_cast<uint8_t>(*kept | kAttrArchive));
                attributesChanged(*d, f->hostDir);
            }
        }
    }
    const int rc = ::close(f->fd);
    // Linux gives up the descriptor even when its close reports an error, so the handle is freed
    // either way. The pointer f is dead after this.
    table().erase(handle);
    if (rc != 0)
        return fromHost();
    errno = callerErrno;
    return 0;
}

// Asks the host to put the data on the disk. A stamp that is due still waits for close().
int commit(int handle)
{
    const OpenFile* f = openFile(handle);
    if (f == nullptr)
        return fail(eBadF);
    return ::fsync(f->fd) == 0 ? 0 : fromHost();
}

int64_t filelength(int handle)
{
    OpenFile* f = openFile(handle);
    if (f == nullptr)
        return fail(eBadF);
    struct stat st {};
    if (fstat(f->fd, &st) != 0)
        return fromHost();
    return st.st_size;
}

// The host fills added bytes with zeros when the file grows. The handle's position does not move,
// so after cutting 100 bytes to 40 it may lie beyond the end.
int chsize(int handle, int64_t size)
{
    OpenFile* f = openFile(handle);
    if (f == nullptr || !f->canWrite)
        return fail(eBadF);
    if (size < 0 || static_cast<uint64_t>(size) > kFileLimit)
        return fail(eInval);
    if (::ftruncate(f->fd, static_cast<off_t>(size)) != 0)
        return fromHost();
    f->written = true;
    f->stampDue = f->stampSet;
    return 0;
}

namespace {

// Another open file's lock on the whole of `fd`'s file.
bool heldElsewhere(int fd)
{
    // A write lock conflicts with read and write locks alike, so asking for one finds either kind.
    // A length of 0 reaches to the end of the file however far it grows. These locks belong to the
    // open file and not to the process, so two handles of this process can block each other.
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

}  // namespace

int lockFile(int handle)
{
    const OpenFile* f = openFile(handle);
    if (f == nullptr)
        return fail(eBadF);
    // A read lock is all a read-only handle may take; no other lock may be there already.
    struct flock lock {};
    lock.l_type = f->canWrite ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    // The probe is needed for a read-only handle: its read lock alone would be granted beside
    // another read lock. Neither call waits for a lock to be released.
    if (heldElsewhere(f->fd) || ::fcntl(f->fd, F_OFD_SETLK, &lock) != 0)
        return fail(eAcces);
    return 0;
}

int unlockFile(int handle)
{
    const OpenFile* f = openFile(handle);
    if (f == nullptr)
        return fail(eBadF);
    struct flock lock {};
    lock.l_type = F_UNLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(f->fd, F_OFD_SETLK, &lock) == 0 ? 0 : fromHost();
}

// Uses a descriptor of its own, so locks taken through this process's handles are seen too, and
// closing it does not release them. A file that cannot be resolved or opened counts as not locked.
bool isFileLocked(const std::string& path)
{
    ResolvedPath r;
    if (resolvePath(path, r) != 0 || !r.exists || r.entry.special || r.entry.isDirectory())
        return false;
    const int fd = ::open(r.hostPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = heldElsewhere(fd);
    ::close(fd);
    return held;
}

unsigned getFileTime(int handle, uint16_t* date, uint16_t* time)
{
    OpenFile* f = openFile(handle);
    struct stat st {};
    if (f == nullptr || fstat(f->fd, &st) != 0) {
        errno = eBadF;
        return kDosInvalidHandle;
    }
    // A stamp set through this handle is reported even after later writes have moved the host's
    // time, since close() will restore it.
    const DosStamp s = f->stampSet ? DosStamp{f->date, f->time} : stampFromHost(st.st_mtime);
    *date = s.date;
    *time = s.time;
    return 0;
}

// Applies the stamp at once and remembers it for later writes. A refused stamp leaves an earlier
// one in force.
unsigned setFileTime(int handle, uint16_t date, uint16_t time)
{
    OpenFile* f = openFile(handle);
    if (f == nullptr) {
        errno = eBadF;
        return kDosInvalidHandle;
    }
    if (!applyStamp(f->fd, date, time)) {
        errno = eInval;
        return kDosInvalidData;
    }
    f->stampSet = true;
    // The host file carries the stamp at this moment; a later write or chsize() makes it due
    // again.
    f->stampDue = false;
    f->date = date;
    f->time = time;
    return 0;
}

int access(const std::string& path, int mode)
{
    ResolvedPath r;
    if (const int err = resolvePath(path, r))
        return fail(err);
    if (!r.exists)
        return fail(eNoEnt);
    // Bit 2 asks for writing and is the one bit tested. Other modes just ask whether the entry
    // exists.
    if ((mode & 2) && (!r.drive->isWritable() || (attributesOf(r) & kAttrReadOnly) || r.entry.special))
        return fail(eAcces);
    return 0;
}

int remove(const std::string& path)
{
    ResolvedPath r;
    if (const int err = resolvePath(path, r))
        return fail(err);
    if (!r.exists)
        return fail(eNoEnt);
    // The host would let an open file be unlinked, so the table is asked to refuse it as DOS
    // sharing does.
    if (r.isRoot() || r.entry.isDirectory() || r.entry.special || (r.entry.attrib & kAttrReadOnly) ||
        !r.drive->isWritable() || entryIsOpen(r.entry))
        return fail(eAcces);
    if (::unlink(r.hostPath.c_str()) != 0)
        return fromHost();
    // Done after the unlink, so a failed removal keeps the attributes and the cached name.
    forgetAttributes(r.drive->attributes, r.parentHost, r.entry.hostName);
    entryRemoved(r.parentHost, r.entry.shortName);
    return 0;
}

namespace {

// The two paths of a move within one drive; 0 or the period errno.
int resolveMove(const std::string& from, const std::string& to, ResolvedPath& a, ResolvedPath& b)
{
    if (const int err = resolvePath(from, a))
        return err;
    if (const int err = resolveInRound(to, b))
        return err;
    if (!a.exists)
        return eNoEnt;
    if (a.drive != b.drive)
        return eXDev;
    if (a.isRoot() || b.isRoot() || a.entry.special || !a.drive->isWritable() || entryIsOpen(a.entry))
        return eAcces;
    return 0;
}

// Renames a's host entry to `hostName` in b's folder; a side-file record is carried over
// (an extended attribute moves with its file).
int moveEntry(const ResolvedPath& a, const ResolvedPath& b, const std::string& hostName)
{
    const bool side = a.drive->attributes == AttributeStore::sideFile;
    const auto kept = side ? keptAttributes(a.drive->attributes, a.parentHost, a.entry.hostName) : std::nullopt;
    if (::rename(a.hostPath.c_str(), b.hostPath.c_str()) != 0)
        return fromHost();
    if (side) {
        forgetAttributes(a.drive->attributes, a.parentHost, a.entry.hostName);
        // The replaced file's record goes even if the source had none, or its bits would pass to
        // the file that took its name.
        if (b.exists)
            forgetAttributes(a.drive->attributes, b.parentHost, hostName);
        if (kept)
            keepAttributes(a.drive->attributes, b.parentHost, hostName, *kept);
    }
    // The replaced entry leaves the cache before the moved one is entered.
    if (b.exists)
        entryRemoved(b.parentHost, b.entry.shortName);
    entryMoved(a.parentHost, a.entry.shortName, b.parentHost, hostName, a.entry.isDirectory());
    if (a.entry.isDirectory())
        directoryChanged(a.hostPath);
    return 0;
}

}  // namespace

int rename(const std::string& from, const std::string& to)
{
    ResolvedPath a;
    ResolvedPath b;
    if (const int err = resolveMove(from, to, a, b))
        return fail(err);
    if (b.exists)
        return fail(eAcces);
    return moveEntry(a, b, b.leaf);
}

bool isSpecialFile(const std::string& path)
{
    ResolvedPath r;
    return resolvePath(path, r) == 0 && r.exists && r.entry.special;
}

// Like rename(), but for files alone and with an existing target allowed, unless that is
// read-only, open, a directory or special.
int replace(const std::string& from, const std::string& to)
{
    ResolvedPath a;
    ResolvedPath b;
    if (const int err = resolveMove(from, to, a, b))
        return fail(err);
    if (a.entry.isDirectory() ||
        (b.exists && (b.entry.isDirectory() || b.entry.special || (b.entry.attrib & kAttrReadOnly) || entryIsOpen(b.entry))))
        return fail(eAcces);
    // An existing target keeps the spelling of its host name, so the replacement appears under the
    // same one.
    return moveEntry(a, b, b.exists ? b.entry.hostName : b.leaf);
}

int mkdir(const std::string& path)
{
    ResolvedPath r;
    if (const int err = resolvePath(path, r))
        return fail(err);
    if (r.exists || !r.drive->isWritable())
        return fail(eAcces);
    if (::mkdir(r.hostPath.c_str(), 0755) != 0)
        return fromHost();
    forgetAttributes(r.drive->attributes, r.parentHost, r.leaf);
    entryAdded(r.parentHost, r.leaf, true);
    directoryCreated(*r.drive, r.hostPath);
    return 0;
}

int rmdir(const std::string& path)
{
    ResolvedPath r;
    if (const int err = resolvePath(path, r))
        return fail(err);
    if (!r.exists)
        return fail(eNoEnt);
    // The drive part is cut off for the comparison: "C:\DIR" becomes "\DIR", the form currentDir
    // has. The current directory of a drive cannot be removed.
    if (r.isRoot() || !r.entry.isDirectory() || r.entry.special || !r.drive->isWritable() ||
        r.path.text().substr(2) == r.drive->currentDir)
        return fail(eAcces);
    std::vector<DirEntry> entries;
    // A folder that cannot be listed is treated like one that is not empty.
    if (!listDirectory(*r.drive, r.hostPath, entries) || !entries.empty())
        return fail(eAcces);
    // The side file must go first, because the host refuses to remove a folder that still holds
    // it.
    if (r.drive->attributes == AttributeStore::sideFile)
        ::unlink((r.hostPath + "/" + kSideFileName).c_str());
    if (::rmdir(r.hostPath.c_str()) != 0)
        return fromHost();
    directoryChanged(r.hostPath);
    forgetAttributes(r.drive->attributes, r.parentHost, r.entry.hostName);
    entryRemoved(r.parentHost, r.entry.shortName);
    return 0;
}

// Changes the directory of the drive named in the path and leaves the current drive alone, so
// "D:\GAMES" given on C: takes effect once D: is used.
int chdir(const std::string& path)
{
    ResolvedPath r;
    if (const int err = resolvePath(path, r))
        return fail(err);
    if (!r.exists || !(attributesOf(r) & kAttrDirectory) || r.entry.special)
        return fail(eNoEnt);
    r.drive->currentDir = r.path.text().substr(2);
    return 0;
}

std::string getcwd()
{
    const Drive* d = drives().drive(drives().currentDrive());
    // A current drive that is not mounted is answered with its root.
    const std::string dir = d != nullptr ? d->currentDir : "\\";
    return std::string(1, static_cast<char>('A' + drives().currentDrive())) + ":" + dir;
}

namespace {

// An existing entry for the _dos_ calls: 0 or their DOS error code, with errno set.
unsigned resolveExisting(const std::string& path, ResolvedPath& r)
{
    if (const int err = resolvePath(path, r)) {
        errno = err;
        // Of the path errors, eAcces is reported as a drive that is not ready and the rest as a
        // path not found. A good path whose last part is missing gives file not found below.
        return err == eAcces ? kDosNotReady : kDosPathNotFound;
    }
    if (!r.exists) {
        errno = eNoEnt;
        return kDosFileNotFound;
    }
    return 0;
}

}  // namespace

unsigned getFileAttr(const std::string& path, unsigned* attrib)
{
    ResolvedPath r;
    if (const unsigned rc = resolveExisting(path, r))
        return rc;
    *attrib = attributesOf(r);
    return 0;
}

// Read-only is carried by the host's permission bits as well as by the kept attributes, so both
// are changed here. Bits above 0x3F and the volume and directory bits are refused.
unsigned setFileAttr(const std::string& path, unsigned attrib)
{
    ResolvedPath r;
    if (const unsigned rc = resolveExisting(path, r))
        return rc;
    if (r.isRoot() || r.entry.special || !r.drive->isWritable() || (attrib & (kAttrVolume | kAttrDirectory)) ||
        (attrib & ~0x3Fu)) {
        errno = eAcces;
        return kDosAccessDenied;
    }
    if (attributesOf(r) == attrib)
        return 0;
    const mode_t was = r.entry.hostMode;
    // Setting read-only removes write permission for everyone, while clearing it gives it back to
    // the owner alone: 0666 becomes 0444, and then 0644.
    const mode_t mode = (attrib & kAttrReadOnly) ? (was & ~mode_t{S_IWUSR | S_IWGRP | S_IWOTH}) : (was | S_IWUSR);
    const bool done = (mode == was || ::chmod(r.hostPath.c_str(), mode) == 0) &&
                      keepAttributes(r.drive->attributes, r.parentHost, r.entry.hostName, static_cast<uint8_t>(attrib));
    // Also done on failure, since the permission bits may have changed before the attributes could
    // be kept.
    attributesChanged(*r.drive, r.parentHost);
    if (!done) {
        errno = periodErrno(errno);
        return kDosAccessDenied;
    }
    return 0;
}

// Works on the text of the path, so the file need not exist. On failure out is left as it was.
bool fullPath(const std::string& path, std::string& out)
{
    DosPath p;
    if (parsePath(path, p, true) != 0)
        return false;
    out = p.text();
    return true;
}

// "C:\DOS\EDIT.COM" gives "C:", "\DOS\", "EDIT" and ".COM". The separators stay with their parts,
// so joining the four gives the input back.
PathParts splitPath(const std::string& path)
{
    PathParts parts;
    std::string rest = path;
    if (rest.size() >= 2 && rest[1] == ':') {
        parts.drive = rest.substr(0, 2);
        rest = rest.substr(2);
    }
    const size_t slash = rest.find_last_of("\\/");
    if (slash != std::string::npos) {
        parts.dir = rest.substr(0, slash + 1);
        rest = rest.substr(slash + 1);
    }
    // The dot is looked for after the folder has been cut off, so the one in "\A.B\FILE" does not
    // start an extension.
    const size_t dot = rest.rfind('.');
    if (dot != std::string::npos) {
        parts.ext = rest.substr(dot);
        rest = rest.substr(0, dot);
    }
    parts.name = rest;
    return parts;
}

// Makes a unique name by creating the file, which stays behind empty and so holds the name for the
// caller. The name has 8 characters: "~", up to 3 of the prefix and 4 hexadecimal digits.
int tempFileName(const std::string& prefix, std::string& out)
{
    std::string dir = drives().tempDir();
    if (dir.empty() || (dir.back() != '\\' && dir.back() != '/'))
        dir += "\\";
    const std::string stem = "~" + upperCase(prefix.substr(0, 3));
    const unsigned start = clock().tickCount() & 0xFFFFu;
    for (unsigned i = 0; i < 0x10000u; ++i) {
        char unique[16];
        // The mask wraps the number. With prefix "abc" and a start of 0xFFFF, "~ABCFFFF.TMP" is
        // tried first and "~ABC0000.TMP" next, until 65536 names have been tried.
        std::snprintf(unique, sizeof unique, "%04X", (start + i) & 0xFFFFu);
        const std::string candidate = dir + stem + unique + ".TMP";
        // oExcl makes the test and the creation one step, so two callers cannot get the same name.
        const int h = sopen(candidate, oRdWr | oCreat | oExcl | oBinary, shDenyNO);
        if (h >= 0) {
            close(h);
            return fullPath(candidate, out) ? 0 : fail(eNoEnt);
        }
        // A name in use moves on to the next number; another error would come back for the others
        // too, so it ends the search with errno as sopen() set it.
        if (errno != eExist)
            return -1;
    }
    return fail(eExist);
}

}  // namespace dos
