#pragma once
// A small simulated PC for the selection tree and the devices: drive letters mapped
// to folders of one temporary directory, fresh interrupt vectors and record stores.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "backup/engine/drive_list.h"
#include "platform/dos/clock.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_find.h"
#include "platform/dos/dos_services.h"
#include "platform/dos/interrupts.h"
#include "support/virtual_clock.h"

namespace engine_test {

class SelectionFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavik-sel-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        dos::resetDrives();
        dos::resetInterrupts();
        ASSERT_TRUE(initSelectionModel());
    }
    void TearDown() override
    {
        termSelectionModel();
        dos::resetDrives();
        dos::resetInterrupts();
        dos::setEquipmentFloppies(-1);
        for (int n = 0; n < 26; ++n)
            dos::setDriveParameters(n, {});
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    // Maps `letter` to a new folder of the temporary directory.
    void mount(char letter, dos::DriveKind kind, const std::string& label = "", dos::MountOptions options = {})
    {
        const std::filesystem::path dir = root_ / std::string(1, letter);
        std::filesystem::create_directories(dir);
        if (options.attributes == dos::AttributeStore::automatic)
            options.attributes = dos::AttributeStore::sideFile;
        ASSERT_TRUE(dos::drives().mount(letter, dir.string(), kind, label, options));
    }
    std::filesystem::path host(char letter, const std::string& relative = "") const
    {
        return root_ / std::string(1, letter) / relative;
    }
    void writeHostFile(char letter, const std::string& relative, const std::string& content) const
    {
        std::filesystem::create_directories(host(letter, relative).parent_path());
        std::ofstream(host(letter, relative), std::ios::binary) << content;
    }
    void makeHostDir(char letter, const std::string& relative) const
    {
        std::filesystem::create_directories(host(letter, relative));
    }

    std::filesystem::path root_;
};

// The drives of a backup run at 10:41 on 15 March 1996: the source on C:, restores on D:,
// set files on E: with only `setDiskSpace` bytes free, and a spare F:.
class BackupDrivesFixture : public SelectionFixture {
protected:
    explicit BackupDrivesFixture(uint64_t setDiskSpace) : setDiskSpace_(setDiskSpace) {}
    void SetUp() override
    {
        SelectionFixture::SetUp();
        test_support::setVirtualClock(1996, 3, 15, 10, 41);
        mount('C', dos::DriveKind::fixed);
        mount('D', dos::DriveKind::fixed);
        dos::MountOptions small;
        small.freeBytes = setDiskSpace_;
        mount('E', dos::DriveKind::fixed, "", small);
        mount('F', dos::DriveKind::fixed);
    }
    void TearDown() override
    {
        dos::clock().followHost();
        SelectionFixture::TearDown();
    }

private:
    uint64_t setDiskSpace_;
};

// The bytes of a file read through the DOS layer, "<missing>" when it cannot be opened.
inline std::string readDosFile(const std::string& path)
{
    std::string content;
    const int handle = dos::sopen(path, dos::oRdOnly | dos::oBinary, dos::shDenyNO);
    if (handle < 0)
        return "<missing>";
    char buffer[4096];
    for (int n = 0; (n = dos::read(handle, buffer, sizeof buffer)) > 0;)
        content.append(buffer, static_cast<size_t>(n));
    dos::close(handle);
    return content;
}

// One entry of a DOS tree, with the bytes of a file.
struct TreeEntry {
    unsigned attrib;
    uint16_t date;
    uint16_t time;
    uint32_t size;
    std::string bytes;
};

// Every entry below a DOS folder by its path relative to `folder`.
inline void collectTree(const std::string& folder, const std::string& relative, std::map<std::string, TreeEntry>* out)
{
    dos::FindData found;
    std::vector<std::string> subfolders;
    for (unsigned rc = dos::findFirst(folder + relative + "\\*.*", 0x17, &found); rc == 0; rc = dos::findNext(&found)) {
        const std::string name = found.name;
        if (name == "." || name == "..")
            continue;
        const std::string path = relative + "\\" + name;
        TreeEntry entry{found.attrib, found.date, found.time, found.size, std::string()};
        if (found.attrib & 0x10)
            subfolders.push_back(path);
        else
            entry.bytes = readDosFile(folder + path);
        (*out)[path] = entry;
    }
    for (const std::string& sub : subfolders)
        collectTree(folder, sub, out);
}

// The copy holds every entry of the source but those left out, byte for byte, with their
// attributes and, for files, their dates and times.
inline void expectSameTree(const std::string& sourceFolder, const std::string& copyFolder,
                           const std::set<std::string>& leftOut = {})
{
    std::map<std::string, TreeEntry> source;
    std::map<std::string, TreeEntry> copy;
    collectTree(sourceFolder, "", &source);
    collectTree(copyFolder, "", &copy);
    for (const std::string& path : leftOut)
        source.erase(path);
    ASSERT_EQ(source.size(), copy.size());
    for (const auto& [path, entry] : source) {
        const auto it = copy.find(path);
        ASSERT_NE(it, copy.end()) << path;
        EXPECT_EQ(it->second.attrib, entry.attrib) << path;
        EXPECT_EQ(it->second.size, entry.size) << path;
        if (entry.attrib & 0x10)
            continue;
        EXPECT_EQ(it->second.date, entry.date) << path;
        EXPECT_EQ(it->second.time, entry.time) << path;
        EXPECT_TRUE(it->second.bytes == entry.bytes) << path;
    }
}

}  // namespace engine_test
