#pragma once
// One host directory as DOS sees it: every entry but "." and ".." with its 8.3 name,
// attributes, packed stamp and size, in a fixed order (by DOS name).
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos/dos_drives.h"

namespace dos {

constexpr uint32_t kLargestFile = 0xFFFFFFFFu;

struct DirEntry {
    std::string shortName;
    std::string hostName;
    uint8_t attrib = 0;
    uint16_t date = 0;
    uint16_t time = 0;
    uint32_t size = 0;
    bool tooLarge = false;   // 4 GiB or more: listed with size kLargestFile, never opened
    bool special = false;    // a link, FIFO, socket or device: listed, never followed or opened
    dev_t device = 0;        // the host file, for telling whether a handle has it open
    ino_t inode = 0;
    mode_t hostMode = 0;     // its permission bits when it was looked at

    bool isDirectory() const { return (attrib & 0x10) != 0; }
};

enum class Lookup : uint8_t { found, absent, unreadable };

// Starts a new DOS call: every directory it reaches is checked against the host once.
void beginLookupRound();

// False when the host directory cannot be read (errno is left set).
bool directoryReadable(const Drive& drive, const std::string& hostDir);
bool listDirectory(const Drive& drive, const std::string& hostDir, std::vector<DirEntry>& out);
// The entries whose DOS names match a search pattern ("*.*", "A?.TXT"), in the same order;
// only those are read from the host.
bool listMatching(const Drive& drive, const std::string& hostDir, const std::string& pattern,
                  std::vector<DirEntry>& out);

// The one entry whose DOS name is `shortName` (upper-case).
Lookup lookupEntry(const Drive& drive, const std::string& hostDir, const std::string& shortName, DirEntry& out);
// The host name of the subdirectory `shortName`, for walking a path; a link to a
// directory is none.
Lookup lookupDirectory(const Drive& drive, const std::string& hostDir, const std::string& shortName,
                       std::string& hostName);

// The names of a directory are cached until the host reports a change to them (or,
// where it cannot watch a directory, while its inode and change times stay). The
// layer's own changes are applied to the cached names at once.
void entryAdded(const std::string& hostDir, const std::string& hostName, bool isDirectory);
void entryRemoved(const std::string& hostDir, const std::string& shortName);
void entryMoved(const std::string& fromDir, const std::string& shortName, const std::string& toDir,
                const std::string& hostName, bool isDirectory);
// A directory the layer has just made, so known to be empty.
void directoryCreated(const Drive& drive, const std::string& hostDir);
// The layer rewrote kept attributes of entries of `hostDir`.
void attributesChanged(const Drive& drive, const std::string& hostDir);
// Drops the cached names of `hostDir` and of every directory below it.
void directoryChanged(const std::string& hostDir);
void forgetAllDirectories();

}  // namespace dos
