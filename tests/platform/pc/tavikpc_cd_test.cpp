// tavikpc's disc commands run as a person runs them, on a PC in a temporary directory.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/pc/profile.h"
#include "support/tool_run.h"

namespace fs = std::filesystem;

namespace {

// A PC with an empty CD-ROM drive at 0:5, first in the profile, and a processor device at 0:6 that
// must refuse discs.
class TavikpcDiscs : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tavikpc_cd_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        profile_ = (dir_ / "pc.ini").string();
        std::ofstream(profile_) << "[ASPI]\nManager = Test ASPI\n\n[Adapter 0]\nName = RV-TEST\n\n"
                                   "[Target 0:5]\nKind = cdrom\nVendor = TAVIK\nProduct = CDROM\n\n"
                                   "[Target 0:6]\nKind = other\nType = 3\nVendor = TAVIK\nProduct = CPU\n";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Returns the exit code and, when a string is given, appends the output to it. Output of
    // several runs therefore piles up in one string unless the caller starts a new one.
    int run(const std::string& arguments, std::string* output = nullptr) const
    {
        const test_support::ToolRun r =
            test_support::runCommand("TAVIK_PC='" + profile_ + "' '" TAVIKPC "' " + arguments);
        if (output)
            output->append(r.output);
        return r.exitCode;
    }

    std::string imageOfTheDrive() const
    {
        pc::Profile profile;
        std::string error;
        EXPECT_TRUE(pc::loadProfile(profile_, profile, error)) << error;
        // The question mark is neither a path nor empty, so a profile that lost its drive fails
        // both the inserted and the ejected check.
        return profile.targets.empty() ? "?" : profile.targets[0].image;
    }

    fs::path dir_;
    std::string profile_;
};

TEST_F(TavikpcDiscs, MakeInsertAndEjectADisc)
{
    const std::string cue = (dir_ / "tones.cue").string();
    std::string output;
    ASSERT_EQ(run("make-cd '" + cue + "' --upc 0123456789012 4 5", &output), 0) << output;
    EXPECT_NE(output.find("2 audio tracks"), std::string::npos) << output;
    // Tracks of 4 and 5 seconds make 9 seconds, at 75 sectors a second and 2352 bytes a sector:
    // 1,587,600 bytes, with nothing added between the tracks.
    EXPECT_EQ(fs::file_size(dir_ / "tones.bin"), 9u * 75 * 2352);
    EXPECT_NE(run("make-cd '" + cue + "'"), 0);   // never over an existing disc

    ASSERT_EQ(run("insert-disc 0:5 '" + cue + "'", &output), 0) << output;
    EXPECT_EQ(imageOfTheDrive(), cue);
    // The same drive is now addressed with its LUN; 0:5 and 0:5:0 must find the same section. A
    // second Image line would be a repeated key, which makes the profile unloadable.
    ASSERT_EQ(run("insert-disc 0:5:0 '" + cue + "'"), 0);   // replaces, never doubles the line
    EXPECT_EQ(imageOfTheDrive(), cue);
    ASSERT_EQ(run("eject-disc 0:5"), 0);
    EXPECT_EQ(imageOfTheDrive(), "");
}

TEST_F(TavikpcDiscs, RefusesWhatIsNotADiscOrNotADrive)
{
    // The message is a fragment looked for anywhere in the output. In the first case both the
    // drive and the file are wrong, and the complaint is about the file. The numeric cases sit
    // just under their limits: 3 seconds against 4, and 299 sectors against 300.
    struct Case {
        std::string arguments;
        std::string message;
    } cases[] = {
        {"insert-disc 0:6 x.cue", "cannot be read"},
        {"eject-disc 0:6", "is not a CD-ROM drive"},
        {"eject-disc 0:7", "has no device at 0:7"},
        {"eject-disc zero", "is not a SCSI address"},
        {"make-cd a.cue --upc 123", "a UPC has 13 digits"},
        {"make-cd a.cue 0", "usage"},
        {"make-cd a.cue 4 3", "a track lasts at least 4 seconds"},
        {"make-cd a.cue --data 299", "a data track 300 sectors"},
    };
    for (const Case& c : cases) {
        std::string output;
        EXPECT_NE(run(c.arguments, &output), 0) << c.arguments;
        EXPECT_NE(output.find(c.message), std::string::npos) << c.arguments << ": " << output;
    }
    // None of the refused commands may have touched the profile.
    EXPECT_EQ(imageOfTheDrive(), "");
}

}  // namespace
