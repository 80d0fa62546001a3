/*
 * Mounts a new host directory as C: in a cleared drive registry and makes C: current. The same
 * files can then be reached from both sides, through DOS or through the host helpers, whose paths
 * are relative to the directory. The registry is shared by the whole process, so a second object
 * clears the mount of the first.
 */
#pragma once
// A fresh DOS drive registry with C: on a new temporary directory, for tests of
// everything that touches DOS files. The directory and the registry go with the object.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos/dos_drives.h"

namespace test_support {

class TempDosDrive {
public:
    explicit TempDosDrive(dos::AttributeStore store = dos::AttributeStore::automatic, const std::string& label = "")
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavik-dos-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
        dos::resetDrives();
        dos::MountOptions options;
        options.attributes = store;
        dos::drives().mount('C', dir_.string(), dos::DriveKind::fixed, label, options);
        // DOS counts drives from 0 for A:, so 2 is the C: just mounted.
        dos::drives().setCurrentDrive(2);
    }
    ~TempDosDrive()
    {
        // The registry lets go of C: before its directory disappears.
        dos::resetDrives();
        std::error_code ignored;
        // A test may have taken rights away from the directory; without them its entries could not
        // be removed.
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(dir_, ignored);
    }
    TempDosDrive(const TempDosDrive&) = delete;
    TempDosDrive& operator=(const TempDosDrive&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    std::string host(const std::string& relative) const { return (dir_ / relative).string(); }

    void writeHostFile(const std::string& relative, const std::string& content) const
    {
        // Missing parent directories are made first, because opening an output stream does not
        // create them.
        std::filesystem::create_directories((dir_ / relative).parent_path());
        std::ofstream(dir_ / relative, std::ios::binary) << content;
    }
    std::string readHostFile(const std::string& relative) const
    {
        std::ifstream in(dir_ / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path dir_;
};

}  // namespace test_support
