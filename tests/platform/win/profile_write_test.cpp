// Private profile writes against what goes wrong around them: files that must be left
// alone, kills at every point and two programs writing at once.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/host/session.h"
#include "platform/win/system.h"
#include "support/kill_points.h"
#include "support/temp_dir.h"

namespace {

constexpr const char* kFile = "C:\\PANORA.INI";

// The mask drops the file type and keeps the twelve permission bits, so the result compares
// directly with octal literals such as 0640.
unsigned modeOf(const std::filesystem::path& path)
{
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

}  // namespace

class ProfileWriteTest : public test_support::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // substr(3) cuts the drive prefix, so "C:\PANORA.INI" becomes PANORA.INI inside the
        // temporary folder. A DOS name shorter than three characters would throw. The folder is
        // captured by value, so the mapping does not depend on the fixture staying alive.
        win::system().hostPath = [d = dir](const std::string& dos) { return (d / dos.substr(3)).string(); };
        ini = dir / "PANORA.INI";
    }
    host::Session session;
    std::filesystem::path ini;
};

TEST_F(ProfileWriteTest, FilesThatMustNotBeReplacedAreLeftAlone)
{
    // The written field is both the expected return value and the choice of expected content: the
    // new text when TRUE, the old bytes when FALSE.
    struct Case {
        const char* name;
        unsigned mode;
        BOOL written;
    } cases[] = {
        {"0640 is written and stays 0640", 0640, TRUE},
        {"read-only 0444 is refused, whoever runs the program", 0444, FALSE},
        {"an unreadable 0000 file is refused", 0000, FALSE},
    };
    const std::string before = "[Stowby]\r\nPath=C:\\CATALOGS\r\n[Other]\r\nx=1\r\n";
    for (const Case& c : cases) {
        writeFile(ini.string(), before);
        chmod(ini.c_str(), c.mode);
        EXPECT_EQ(WritePrivateProfileString("Stowby", "Log", "1", kFile), c.written) << c.name;
        // A writer that swaps in a new file has to carry the mode over, or 0640 would turn into
        // whatever the umask gives.
        EXPECT_EQ(modeOf(ini), c.mode) << c.name;
        // The new key lands at the end of its own section, ahead of [Other], and not at the end of
        // the file.
        EXPECT_EQ(readFile(ini.string()), c.written ? "[Stowby]\r\nPath=C:\\CATALOGS\r\nLog=1\r\n[Other]\r\nx=1\r\n" : before)
            << c.name;
        // Names are listed with a trailing space, so a forgotten temporary copy would show up as a
        // second name.
        EXPECT_EQ(listing(), "PANORA.INI ") << c.name;
        std::filesystem::remove(ini);
    }
    // A folder now bears the profile's name, so there is no file to write and the call has to
    // fail.
    std::filesystem::create_directory(ini);
    EXPECT_FALSE(WritePrivateProfileString("Stowby", "Log", "1", kFile));
    EXPECT_EQ(listing(), "PANORA.INI ");   // no copy is left beside the folder
}

TEST_F(ProfileWriteTest, ANewSectionGoesBeforeAnEndOfFileMark)
{
    writeFile(ini.string(), "[Stowby]\r\nPath=C:\\CATALOGS\r\n\x1A");
    ASSERT_EQ(WritePrivateProfileString("Vinyra", "Disc", "1", kFile), TRUE);
    // The section goes in after a blank line, and the 0x1A mark stays last but gains a line end of
    // its own.
    EXPECT_EQ(readFile(ini.string()), "[Stowby]\r\nPath=C:\\CATALOGS\r\n\r\n[Vinyra]\r\nDisc=1\r\n\x1A\r\n");
    char value[8] = {};
    EXPECT_EQ(GetPrivateProfileString("Vinyra", "Disc", "", value, sizeof value, kFile), 1);
}

TEST_F(ProfileWriteTest, AKilledWriteLeavesTheOldFileOrTheNewOne)
{
    const std::string before = "[Stowby]\r\nPath=C:\\CATALOGS\r\n[Other]\r\nx=1\r\n";
    writeFile(ini.string(), before);
    test_support::KillPoints run([] { return WritePrivateProfileString("Other", "x", "2", kFile); });
    ASSERT_EQ(run.runToEnd().exitCode, TRUE);
    // The uninterrupted run supplies the reference for the new content. It must differ from the
    // old, or the comparison in the loop would prove nothing.
    const std::string after = readFile(ini.string());
    ASSERT_NE(after, before);
    for (int point = 0; point < run.points(); ++point) {
        // Restores the old content, since the previous round ended with a completed write.
        writeFile(ini.string(), before);
        // A run whose calls differ from the counted one (a sanitizer's own) may end before its point.
        const test_support::ChildEnd end = run.runKilledAt(point);
        EXPECT_TRUE(end.killed || end.exitCode == TRUE) << point;
        const std::string now = readFile(ini.string());
        EXPECT_TRUE(now == before || now == after) << "killed at " << point;
        EXPECT_TRUE(WritePrivateProfileString("Other", "x", "2", kFile)) << point;
        EXPECT_EQ(listing(), "PANORA.INI ") << point;   // the next write removed what the kill left
    }
}

TEST_F(ProfileWriteTest, TwoProgramsWritingAtOnceKeepEverySection)
{
    writeFile(ini.string(), "[Base]\r\nkept=yes\r\n");
    // Each copy writes 12 keys to a section of its own and adds up the TRUE results, so an exit
    // code of 12 means that no call failed.
    const std::vector<int> codes = test_support::runConcurrently(3, [](int copy) {
        const std::string section = "Program" + std::to_string(copy);
        int written = 0;
        for (int i = 0; i < 12; ++i)
            written += WritePrivateProfileString(section.c_str(), ("k" + std::to_string(i)).c_str(), "v", kFile);
        return written;
    });
    EXPECT_EQ(codes, (std::vector<int>{12, 12, 12}));
    char buf[16];
    for (int copy = 0; copy < 3; ++copy)
        for (int i = 0; i < 12; ++i) {
            const std::string section = "Program" + std::to_string(copy), key = "k" + std::to_string(i);
            // The return value is the length copied: 1 for "v", but 4 if the key is missing and
            // the default "lost" comes back.
            EXPECT_EQ(GetPrivateProfileString(section.c_str(), key.c_str(), "lost", buf, sizeof buf, kFile), 1)
                << section << " " << key;
        }
    EXPECT_EQ(GetPrivateProfileString("Base", "kept", "lost", buf, sizeof buf, kFile), 3);
    EXPECT_EQ(listing(), "PANORA.INI ");
}
