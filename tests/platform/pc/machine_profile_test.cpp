/*
 * Checks which environment variable decides the PC profile's path, and that creating a blank image
 * leaves an existing file alone. The fixture gives a test its own temporary directory and records
 * the three variables before the body runs, so a body may set or clear them freely and TearDown
 * puts them back.
 */
#include "platform/pc/machine_profile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class MachineProfile : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("tavik_pc_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Absence is stored as nullopt, not as an empty string, so TearDown can unset the variable
        // again. The value is copied because a later setenv may invalidate the pointer from
        // getenv.
        for (const char* name : {"TAVIK_PC", "XDG_DATA_HOME", "HOME"}) {
            const char* v = std::getenv(name);
            saved_.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
        }
    }
    void TearDown() override
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        fs::remove_all(dir_);
    }
    fs::path dir_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(MachineProfile, ThePathComesFromTavikPcThenXdgDataHomeThenHome)
{
    ::setenv("HOME", "/home/ann", 1);
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("TAVIK_PC");
    EXPECT_EQ(pc::profilePath(), "/home/ann/.local/share/tavikscsi/pc.ini");
    ::setenv("XDG_DATA_HOME", "/data", 1);
    EXPECT_EQ(pc::profilePath(), "/data/tavikscsi/pc.ini");
    ::setenv("TAVIK_PC", "/pcs/lab.ini", 1);
    // HOME and XDG_DATA_HOME are still set here, so this shows precedence; TAVIK_PC names the file
    // itself and nothing is appended.
    EXPECT_EQ(pc::profilePath(), "/pcs/lab.ini");
}

TEST_F(MachineProfile, ABlankImageNeverReplacesAFile)
{
    const std::string image = (dir_ / "x.img").string();
    std::string error;
    ASSERT_TRUE(pc::createBlankImage(image, 4096, error)) << error;
    EXPECT_EQ(fs::file_size(image), 4096u);
    // A different size is asked for, so truncation or resizing would show in the next check.
    EXPECT_FALSE(pc::createBlankImage(image, 512, error));
    EXPECT_EQ(fs::file_size(image), 4096u);
    EXPECT_NE(error.find("File exists"), std::string::npos) << error;
}

}  // namespace
