#pragma once
// DOS paths: drive letters, "\" (or "/") separators, "." and "..", relative to the
// current drive and directory; resolved case-insensitively against the host tree.
#include <string>
#include <vector>

#include "platform/dos/dos_directory.h"
#include "platform/dos/dos_drives.h"

namespace dos {

constexpr size_t kMaxPath = 127;   // characters of a full path, drive letter included

struct DosPath {
    int drive = 0;
    std::vector<std::string> components;   // upper-case 8.3 names, root first

    std::string text() const;               // "C:\DIR\FILE.TXT", "C:\" for the root
};

// Whether a path component holds "*" or "?".
bool isWild(const std::string& name);

// 0, or the period errno: eNoEnt for a name that is not 8.3 or an unmounted drive.
// With `wildLeaf` the last component may hold "*" and "?".
int parsePath(const std::string& text, DosPath& out, bool wildLeaf = false);

struct ResolvedPath {
    Drive* drive = nullptr;
    DosPath path;
    std::string parentHost;   // host directory holding the leaf (the root for the root itself)
    std::string leaf;         // DOS name of the last component; empty for the root
    bool exists = false;
    DirEntry entry;           // the leaf's entry when it exists
    std::string hostPath;     // the leaf's host path: its existing name, or the DOS name for a new one

    bool isRoot() const { return path.components.empty(); }
};

// Walks the path; every directory on the way must exist. 0 or the period errno.
// A drive without its medium gives eAcces.
int resolvePath(const std::string& text, ResolvedPath& out, bool wildLeaf = false);
// The same within the call that resolved a path before, for a call on two paths.
int resolveInRound(const std::string& text, ResolvedPath& out, bool wildLeaf = false);

}  // namespace dos
