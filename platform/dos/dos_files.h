#pragma once
// The DOS file API over the mapped drives: handles with DOS sharing, C streams over
// them, and the file and directory calls of the period's C library. Paths are DOS
// paths. Failures return -1 (or a DOS error code for the _dos_-style calls) and leave
// a period errno (dos_errno.h). Links, FIFOs, sockets and devices are never opened,
// and files of 4 GiB or more are refused with eFBig.
#include <cstdint>
#include <cstdio>
#include <string>

namespace dos {

// Open flags and share modes, with the period's values.
constexpr int oRdOnly = 0x0000;
constexpr int oWrOnly = 0x0001;
constexpr int oRdWr = 0x0002;
constexpr int oAppend = 0x0008;
constexpr int oCreat = 0x0100;
constexpr int oTrunc = 0x0200;
constexpr int oExcl = 0x0400;
constexpr int oText = 0x4000;
constexpr int oBinary = 0x8000;

constexpr int shCompat = 0x00;
constexpr int shDenyRW = 0x10;
constexpr int shDenyWR = 0x20;
constexpr int shDenyRD = 0x30;
constexpr int shDenyNO = 0x40;

constexpr int sIWrite = 0x0080;
constexpr int sIRead = 0x0100;

// Handles. A write never takes a file past 4 GiB - 1 (eNoSpc) nor past a drive's
// fixed free space, where it writes what fits and reports the short count.
int sopen(const std::string& path, int oflag, int shflag, int pmode = sIRead | sIWrite);
int read(int handle, void* buffer, uint32_t count);
int write(int handle, const void* data, uint32_t count);
int64_t lseek(int handle, int64_t offset, int origin);
int close(int handle);
int64_t filelength(int handle);
int chsize(int handle, int64_t size);
// Puts what was written through the handle on the disk itself (DOS's commit file).
int commit(int handle);
// A lock on a whole open file that every process of the PC sees (the lock of a file
// shared on a network), held until unlockFile or the handle's close; -1 with eAcces when
// another handle holds one.
int lockFile(int handle);
int unlockFile(int handle);
// Whether a handle of any process holds the lock of lockFile on the file.
bool isFileLocked(const std::string& path);
// The stamp of an open file; a stamp set stays whatever is written before the close.
unsigned getFileTime(int handle, uint16_t* date, uint16_t* time);
unsigned setFileTime(int handle, uint16_t date, uint16_t time);

// A C stream over a DOS handle ("r", "w", "a", "r+", "w+", "a+" with "t" or "b"; text by
// default, with CR LF line ends on the disk). fclose() closes the handle.
FILE* fsopen(const std::string& path, const std::string& mode, int shflag);
// A C stream over an open handle; on failure the handle stays open.
FILE* fdopen(int handle, const std::string& mode);
int streamHandle(FILE* stream);   // -1 for a stream that is not ours

// access modes: 0 exists, 2 writable, 4 readable, 6 both.
int access(const std::string& path, int mode);
int remove(const std::string& path);
int rename(const std::string& from, const std::string& to);
// Moves the file `from` onto `to` in one host rename, so that `to` is never missing: an
// existing `to` is replaced under its own host name (its long or lower-case name stays),
// a new one gets the name a new file gets. A read-only or open `to` is refused.
int replace(const std::string& from, const std::string& to);
int mkdir(const std::string& path);
int rmdir(const std::string& path);
int chdir(const std::string& path);            // the drive's current directory; the current drive stays
std::string getcwd();                          // "C:\DIR" of the current drive

unsigned getFileAttr(const std::string& path, unsigned* attrib);
// Whether the path names a link, FIFO, socket or device: listed, never opened.
bool isSpecialFile(const std::string& path);
unsigned setFileAttr(const std::string& path, unsigned attrib);

// The full DOS path of a name (nothing needs to exist); false when it cannot be parsed.
bool fullPath(const std::string& path, std::string& out);

struct PathParts {
    std::string drive;   // "C:"
    std::string dir;     // "\DIR\" with its trailing backslash
    std::string name;    // "FILE"
    std::string ext;     // ".TXT" with its dot
};
PathParts splitPath(const std::string& path);

// A new file without a name in the folder `dir`, open for reading and writing, that no
// one sees until linkUnnamed names it and that goes with its close unless named: a copy
// that must never stand half-written. -1 where the host cannot make one.
int createUnnamed(const std::string& dir, int shflag);
// Names the unnamed file of `handle` `path`, on its drive; -1 with eExist when the name
// is taken, which it never replaces.
int linkUnnamed(int handle, const std::string& path);

// Creates an empty file "~PPPhhhh.TMP" in the temporary directory and gives its full path.
int tempFileName(const std::string& prefix, std::string& out);

}  // namespace dos
