#pragma once
// One host directory as DOS sees it: every entry but "." and ".." with its 8.3 name,
// attributes, packed stamp and size, in a fixed order (by DOS name).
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

    bool isDirectory() const { return (attrib & 0x10) != 0; }
};

// False when the host directory cannot be read (errno is left set).
bool listDirectory(const Drive& drive, const std::string& hostDir, std::vector<DirEntry>& out);

// The one entry whose DOS name is `shortName` (upper-case); false when there is none.
bool lookupEntry(const Drive& drive, const std::string& hostDir, const std::string& shortName, DirEntry& out);

// The names of a directory are cached while its modification time stays; the layer's
// own changes drop the cache at once, so even changes within one clock tick show.
void directoryChanged(const std::string& hostDir);
void forgetAllDirectories();

// The entry whose DOS name is `shortName` (already upper-case), or null.
const DirEntry* findEntry(const std::vector<DirEntry>& entries, const std::string& shortName);

}  // namespace dos
