#pragma once
// A small simulated PC for the selection tree and the devices: drive letters mapped
// to folders of one temporary directory, fresh interrupt vectors and record stores.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "backup/engine/drive_list.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_services.h"
#include "platform/dos/interrupts.h"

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

}  // namespace engine_test
