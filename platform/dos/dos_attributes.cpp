/*
 * Keeps the hidden, system and archive bits in one of two stores: an extended attribute on each
 * file, or one side file per directory. detectAttributeStore picks the store, and callers pass
 * that choice to the other calls. Side-file changes read all records, alter one and write the
 * whole file again.
 */
#include "platform/dos/dos_attributes.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <map>

namespace dos {

namespace {

constexpr const char* kXattrName = "user.dos.attrib";

// Side file records: one attribute byte, the host name, a NUL.
std::map<std::string, uint8_t> readSideFile(const std::string& hostDir)
{
    std::map<std::string, uint8_t> entries;
    std::ifstream in(hostDir + "/" + kSideFileName, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t pos = 0;
    while (pos + 1 < data.size()) {
        // The search starts after the attribute byte, since that byte may itself be 0. Bytes 22h,
        // "A.TXT", 0 give A.TXT the bits 22h; a last record without its NUL is dropped, and a
        // missing file gives an empty map.
        const size_t end = data.find('\0', pos + 1);
        if (end == std::string::npos)
            break;
        entries[data.substr(pos + 1, end - pos - 1)] = static_cast<uint8_t>(data[pos]);
        pos = end + 1;
    }
    return entries;
}

bool writeSideFile(const std::string& hostDir, const std::map<std::string, uint8_t>& entries)
{
    const std::string path = hostDir + "/" + kSideFileName;
    // No records means no side file; one already absent counts as success.
    if (entries.empty())
        return unlink(path.c_str()) == 0 || errno == ENOENT;
    // The new records go to a second file in the same directory, and the rename then replaces the
    // old file in one step, so a failed write leaves the old records in place.
    const std::string temp = path + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        for (const auto& [name, bits] : entries) {
            out.put(static_cast<char>(bits));
            out.write(name.c_str(), static_cast<std::streamsize>(name.size() + 1));
        }
        if (!out.flush())
            return false;
    }
    return rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace

std::map<std::string, uint8_t> sideFileAttributes(const std::string& hostDir)
{
    return readSideFile(hostDir);
}

AttributeStore detectAttributeStore(const std::string& hostDir)
{
    const uint8_t probe = 0;
    // Asking first avoids a write where the attribute already exists; otherwise a zero byte is set
    // on the directory as the trial and stays there.
    if (getxattr(hostDir.c_str(), kXattrName, nullptr, 0) >= 0 ||
        setxattr(hostDir.c_str(), kXattrName, &probe, 1, 0) == 0)
        return AttributeStore::extendedAttribute;
    return AttributeStore::sideFile;
}

std::optional<uint8_t> keptAttributes(AttributeStore store, const std::string& hostDir, const std::string& hostName)
{
    if (store == AttributeStore::sideFile) {
        const auto entries = readSideFile(hostDir);
        const auto it = entries.find(hostName);
        if (it == entries.end())
            return std::nullopt;
        return static_cast<uint8_t>(it->second & kAttrKeptBeside);
    }
    uint8_t bits = 0;
    const std::string path = hostDir + "/" + hostName;
    // The l calls act on a symbolic link itself, not its target. A value that is not exactly one
    // byte long counts as nothing kept.
    if (lgetxattr(path.c_str(), kXattrName, &bits, 1) != 1)
        return std::nullopt;
    return static_cast<uint8_t>(bits & kAttrKeptBeside);
}

bool keepAttributes(AttributeStore store, const std::string& hostDir, const std::string& hostName, uint8_t bits)
{
    bits &= kAttrKeptBeside;
    if (store == AttributeStore::sideFile) {
        auto entries = readSideFile(hostDir);
        // Zero bits are recorded too, because "kept, none set" differs from std::nullopt: a
        // listing shows a file without a record as archive.
        entries[hostName] = bits;
        return writeSideFile(hostDir, entries);
    }
    const std::string path = hostDir + "/" + hostName;
    return lsetxattr(path.c_str(), kXattrName, &bits, 1, 0) == 0;
}

void forgetAttributes(AttributeStore store, const std::string& hostDir, const std::string& hostName)
{
    if (store != AttributeStore::sideFile)
        return;   // an extended attribute goes with its file
    auto entries = readSideFile(hostDir);
    // Rewrites only when a record went; erasing the last one removes the side file.
    if (entries.erase(hostName) != 0)
        writeSideFile(hostDir, entries);
}

}  // namespace dos
