#include "platform/dos/dos_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "platform/dos/dos_attributes.h"
#include "platform/dos/dos_names.h"

namespace dos {

namespace {

struct NameMap {
    dev_t device = 0;
    ino_t inode = 0;
    struct timespec modified {};
    std::vector<std::pair<std::string, std::string>> names;   // (DOS name, host name), by DOS name
};

constexpr size_t kCachedDirectories = 64;

std::map<std::string, NameMap>& nameCache()
{
    static std::map<std::string, NameMap> cache;
    return cache;
}

// `fresh` is set when the names were read now rather than taken from the cache.
const NameMap* directoryNames(const Drive& drive, const std::string& hostDir, bool* fresh = nullptr,
                              bool reread = false)
{
    struct stat st {};
    if (stat(hostDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return nullptr;
    auto& cache = nameCache();
    const auto it = cache.find(hostDir);
    if (fresh != nullptr)
        *fresh = false;
    if (!reread && it != cache.end() && it->second.device == st.st_dev && it->second.inode == st.st_ino &&
        it->second.modified.tv_sec == st.st_mtim.tv_sec && it->second.modified.tv_nsec == st.st_mtim.tv_nsec)
        return &it->second;

    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(hostDir.c_str()), closedir);
    if (!dir)
        return nullptr;
    std::vector<std::string> hostNames;
    while (const dirent* e = readdir(dir.get())) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        if (drive.attributes == AttributeStore::sideFile && std::strcmp(e->d_name, kSideFileName) == 0)
            continue;
        hostNames.emplace_back(e->d_name);
    }
    const std::vector<std::string> shorts = shortNames(hostNames);
    NameMap map;
    map.device = st.st_dev;
    map.inode = st.st_ino;
    map.modified = st.st_mtim;
    for (size_t i = 0; i < hostNames.size(); ++i)
        map.names.emplace_back(shorts[i], hostNames[i]);
    std::sort(map.names.begin(), map.names.end());
    if (fresh != nullptr)
        *fresh = true;
    if (cache.size() >= kCachedDirectories)
        cache.clear();
    return &(cache[hostDir] = std::move(map));
}

// `side` holds the directory's side file when the drive keeps one and the caller read it.
DirEntry describe(const Drive& drive, const std::string& hostDir, const std::string& shortName,
                  const std::string& hostName, const std::map<std::string, uint8_t>* side = nullptr)
{
    DirEntry entry;
    entry.shortName = shortName;
    entry.hostName = hostName;
    struct stat st {};
    const std::string path = hostDir + "/" + hostName;
    if (lstat(path.c_str(), &st) != 0) {
        entry.special = true;   // vanished or unreadable: still shown, opening will tell
    } else {
        const DosStamp stamp = stampFromHost(st.st_mtime);
        entry.date = stamp.date;
        entry.time = stamp.time;
        entry.special = !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
        if (S_ISDIR(st.st_mode))
            entry.attrib |= kAttrDirectory;
        if (!entry.special && (st.st_mode & S_IWUSR) == 0)
            entry.attrib |= kAttrReadOnly;
        if (S_ISREG(st.st_mode)) {
            entry.tooLarge = static_cast<uint64_t>(st.st_size) > kLargestFile;
            entry.size = entry.tooLarge ? kLargestFile : static_cast<uint32_t>(st.st_size);
        }
    }
    std::optional<uint8_t> kept;
    if (!entry.special && side != nullptr) {
        const auto it = side->find(hostName);
        if (it != side->end())
            kept = static_cast<uint8_t>(it->second & kAttrKeptBeside);
    } else if (!entry.special) {
        kept = keptAttributes(drive.attributes, hostDir, hostName);
    }
    // A file DOS never wrote to has not been backed up either.
    entry.attrib |= kept ? *kept : (entry.isDirectory() ? 0 : kAttrArchive);
    return entry;
}

}  // namespace

bool listDirectory(const Drive& drive, const std::string& hostDir, std::vector<DirEntry>& out)
{
    out.clear();
    const NameMap* map = directoryNames(drive, hostDir);
    if (map == nullptr)
        return false;
    out.reserve(map->names.size());
    std::map<std::string, uint8_t> side;
    if (drive.attributes == AttributeStore::sideFile)
        side = sideFileAttributes(hostDir);
    for (const auto& [shortName, hostName] : map->names)
        out.push_back(describe(drive, hostDir, shortName, hostName,
                               drive.attributes == AttributeStore::sideFile ? &side : nullptr));
    return true;
}

bool lookupEntry(const Drive& drive, const std::string& hostDir, const std::string& shortName, DirEntry& out)
{
    bool fresh = false;
    const NameMap* map = directoryNames(drive, hostDir, &fresh);
    for (int pass = 0; map != nullptr && pass < 2; ++pass) {
        const auto it = std::lower_bound(map->names.begin(), map->names.end(), shortName,
                                         [](const auto& entry, const std::string& n) { return entry.first < n; });
        if (it != map->names.end() && it->first == shortName) {
            out = describe(drive, hostDir, it->first, it->second);
            return true;
        }
        // A name missing from cached names may have come within the directory's last
        // clock tick; only names read now can tell that it does not exist.
        if (fresh)
            break;
        map = directoryNames(drive, hostDir, &fresh, true);
    }
    return false;
}

void directoryChanged(const std::string& hostDir)
{
    nameCache().erase(hostDir);
}

void forgetAllDirectories()
{
    nameCache().clear();
}

const DirEntry* findEntry(const std::vector<DirEntry>& entries, const std::string& shortName)
{
    const auto it = std::lower_bound(entries.begin(), entries.end(), shortName,
                                     [](const DirEntry& e, const std::string& n) { return e.shortName < n; });
    return it != entries.end() && it->shortName == shortName ? &*it : nullptr;
}

}  // namespace dos
