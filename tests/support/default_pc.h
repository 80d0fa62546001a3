#pragma once
// The default PC as a user's first run makes it: TAVIK_PC names a profile in a fresh folder
// under the build tree, and the PC is started the way every program starts it, which creates
// the default PC there. The folder goes, and TAVIK_PC is put back, when the object does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/dos/dos_drives.h"
#include "platform/machine/machine_startup.h"

namespace test_support {

class DefaultPc {
public:
    DefaultPc()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::path(TAVIK_BINARY_DIR) / "test_dirs" /
               (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::remove_all(dir_);
        if (const char* named = std::getenv("TAVIK_PC"))
            saved_ = named;
        ::setenv("TAVIK_PC", (dir_ / "pc.ini").c_str(), 1);
        machine::resetMachine();
        dos::resetDrives();
        const machine::Machine& m = machine::startMachine();
        EXPECT_TRUE(m.problems.empty()) << m.problems.front();
    }
    ~DefaultPc()
    {
        machine::resetMachine();
        if (saved_)
            ::setenv("TAVIK_PC", saved_->c_str(), 1);
        else
            ::unsetenv("TAVIK_PC");
        std::filesystem::remove_all(dir_);
    }
    DefaultPc(const DefaultPc&) = delete;
    DefaultPc& operator=(const DefaultPc&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    // A file of the C: drive by its path there, "/" between folders.
    std::filesystem::path onC(const std::string& path) const { return dir_ / "drive_c" / path; }

private:
    std::filesystem::path dir_;
    std::optional<std::string> saved_;
};

}  // namespace test_support
