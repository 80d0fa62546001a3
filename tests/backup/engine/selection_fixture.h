#pragma once
// A small simulated PC for the selection tree and the devices: drive letters mapped
// to folders of one temporary directory, fresh interrupt vectors and record stores.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "backup/engine/drive_list.h"
#include "platform/dos/clock.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_files.h"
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

}  // namespace engine_test
