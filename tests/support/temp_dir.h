/*
 * Names the directory after the running test, Suite.Name under test_dirs, so that tests of
 * different names keep apart. The file helpers take whole paths, which callers build from dir. A
 * derived fixture with its own SetUp has to call this one before it uses dir.
 */
#pragma once
// A fresh directory per test under the build tree, removed afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace test_support {

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::path(TAVIK_BINARY_DIR) / "test_dirs" / (std::string(info->test_suite_name()) + "." + info->name());
        // A run that stopped before TearDown leaves its files behind, and they would turn up in
        // listing().
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Names of the files in the test directory.
    std::string listing() {
        // The iterator promises no order, and a blank follows each name: a lone a.txt gives "a.txt
        // ".
        std::string names;
        for (const auto& e : std::filesystem::directory_iterator(dir)) names += e.path().filename().string() + " ";
        return names;
    }

    std::filesystem::path dir;
};

}  // namespace test_support
