#include "platform/dos/dos_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/dos/dos_attributes.h"
#include "platform/dos/dos_names.h"

namespace dos {

bool listDirectory(const Drive& drive, const std::string& hostDir, std::vector<DirEntry>& out)
{
    out.clear();
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(hostDir.c_str()), closedir);
    if (!dir)
        return false;
    std::vector<std::string> hostNames;
    while (const dirent* e = readdir(dir.get())) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        if (drive.attributes == AttributeStore::sideFile && std::strcmp(e->d_name, kSideFileName) == 0)
            continue;
        hostNames.emplace_back(e->d_name);
    }
    const std::vector<std::string> names = shortNames(hostNames);
    out.reserve(hostNames.size());
    for (size_t i = 0; i < hostNames.size(); ++i) {
        DirEntry entry;
        entry.shortName = names[i];
        entry.hostName = hostNames[i];
        struct stat st {};
        if (fstatat(dirfd(dir.get()), hostNames[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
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
        const auto kept = entry.special ? std::nullopt : keptAttributes(drive.attributes, hostDir, hostNames[i]);
        // A file DOS never wrote to has not been backed up either.
        entry.attrib |= kept ? *kept : (entry.isDirectory() ? 0 : kAttrArchive);
        out.push_back(std::move(entry));
    }
    std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.shortName < b.shortName; });
    return true;
}

const DirEntry* findEntry(const std::vector<DirEntry>& entries, const std::string& shortName)
{
    const auto it = std::lower_bound(entries.begin(), entries.end(), shortName,
                                     [](const DirEntry& e, const std::string& n) { return e.shortName < n; });
    return it != entries.end() && it->shortName == shortName ? &*it : nullptr;
}

}  // namespace dos
