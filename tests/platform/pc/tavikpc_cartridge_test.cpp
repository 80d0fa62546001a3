// tavikpc's cartridge commands run as a person runs them, on a PC in a temporary directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/pc/profile.h"
#include "platform/scsibus/optical_cartridge.h"
#include "support/tool_run.h"

namespace fs = std::filesystem;

namespace {

// A PC with one empty WORM drive at 0:3 and a device of another kind at 0:6, which serves as the
// wrong place for a cartridge. The profile is a real file because the tool runs as a separate
// process and edits it.
class TavikpcCartridges : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tavikpc_optical_XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in the string itself, so dir_ can be taken
        // from it only afterwards. A fatal failure here keeps the test body from running.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        profile_ = (dir_ / "pc.ini").string();
        // The stream is a temporary that closes at the end of the statement, so the whole profile
        // is on disk before any command reads it.
        std::ofstream(profile_) << "[ASPI]\nManager = Test ASPI\n\n[Adapter 0]\nName = RV-TEST\n\n"
                                   "[Target 0:3]\nKind = worm\nVendor = TAVIK\nProduct = WORM\n\n"
                                   "[Target 0:6]\nKind = other\nType = 3\nVendor = TAVIK\nProduct = CPU\n";
    }
    void TearDown() override { fs::remove_all(dir_); }

    test_support::ToolRun run(const std::string& arguments) const
    {
        // The variable is set for this one command and the test's own environment is untouched.
        // TAVIKPC has to be a string literal, since it is joined to its neighbours at compile
        // time. Single quotes keep spaces in the paths together, and callers quote their own
        // arguments.
        return test_support::runCommand("TAVIK_PC='" + profile_ + "' '" TAVIKPC "' " + arguments);
    }
    // Loads the profile afresh on each call to see what the last command wrote. The drive at 0:3
    // is targets[0] because its section comes first.
    std::string imageOf3() const
    {
        pc::Profile p;
        std::string error;
        EXPECT_TRUE(pc::loadProfile(profile_, p, error)) << error;
        return p.targets.empty() ? std::string() : p.targets[0].image;
    }

    fs::path dir_;
    std::string profile_;
};

TEST_F(TavikpcCartridges, BlankCartridgesOfEachClass)
{
    struct ClassCase {
        const char* name;
        scsibus::CartridgeClass kind;
        const char* text;
        uint32_t nextAvailable;   // past the boot sector of a rewritable cartridge alone
    };
    for (ClassCase c : {ClassCase{"worm", scsibus::CartridgeClass::Worm, "WORM", 65},
                        ClassCase{"eworm", scsibus::CartridgeClass::ErasableWorm, "erasable WORM", 65},
                        ClassCase{"rewritable", scsibus::CartridgeClass::Rewritable, "rewritable", 66}}) {
        const std::string path = (dir_ / (std::string(c.name) + ".img")).string();
        const test_support::ToolRun made = run("create-cartridge '" + path + "' " + c.name + " --sectors 1000");
        EXPECT_EQ(made.exitCode, 0) << made.output;
        EXPECT_EQ(made.output, "Created " + path + ": a blank " + c.text + " cartridge of 1000 sectors of 512 bytes.\n");
        scsibus::OpticalCartridge cartridge;
        std::string error;
        ASSERT_TRUE(cartridge.open(path, error)) << error;
        EXPECT_EQ(cartridge.kind(), c.kind);
        EXPECT_EQ(cartridge.sectorCount(), 1000u);
        EXPECT_EQ(cartridge.nextAvailable(), c.nextAvailable);
        // The rewritable cartridge starts with sector 65 already written, which is why its next
        // free sector is 66; on the other two, 65 is itself the next free one.
        EXPECT_EQ(cartridge.isWritten(65), c.nextAvailable == 66);
        // The class is always worm here, even over an erasable or rewritable image, so a replaced
        // file would be a different cartridge.
        EXPECT_EQ(run("create-cartridge '" + path + "' worm").exitCode, 1) << "an existing file is kept";
    }
    // Exit code 2 marks a command line that cannot be understood, such as a missing or unknown
    // class. Ten sectors is well formed but cannot be made into a cartridge, so it gives 1 like
    // other failed work.
    EXPECT_EQ(run("create-cartridge x.img").exitCode, 2);
    EXPECT_EQ(run("create-cartridge x.img tape").exitCode, 2);
    EXPECT_EQ(run("create-cartridge x.img worm --sectors 10").exitCode, 1);
}

TEST_F(TavikpcCartridges, InsertAndEject)
{
    const std::string path = (dir_ / "w.img").string();
    ASSERT_EQ(run("create-cartridge '" + path + "' worm").exitCode, 0);
    const test_support::ToolRun inserted = run("insert-cartridge 0:3 '" + path + "'");
    EXPECT_EQ(inserted.exitCode, 0) << inserted.output;
    EXPECT_EQ(imageOf3(), path);
    EXPECT_EQ(run("eject-cartridge 0:3").output, "The optical drive at 0:3 is empty.\n");
    // Ejecting leaves the target in the profile and takes away just its image.
    EXPECT_EQ(imageOf3(), "");

    // The cartridge is a good one, so the drive's kind is the only reason left to refuse.
    const test_support::ToolRun wrongDrive = run("insert-cartridge 0:6 '" + path + "'");
    EXPECT_EQ(wrongDrive.exitCode, 1);
    EXPECT_NE(wrongDrive.output.find("is not a WORM or optical drive"), std::string::npos) << wrongDrive.output;
    std::ofstream(dir_ / "junk.img") << "not a cartridge";
    const test_support::ToolRun junk = run("insert-cartridge 0:3 '" + (dir_ / "junk.img").string() + "'");
    EXPECT_EQ(junk.exitCode, 1);
    EXPECT_NE(junk.output.find("not an optical cartridge image"), std::string::npos) << junk.output;
}

// A header naming a sector outside the cartridge is refused when it is inserted, before a
// history mark or a write can land outside the image's sector map.
TEST_F(TavikpcCartridges, HeadersNamingSectorsOutsideAreRefused)
{
    struct HeaderCase {
        const char* field;
        size_t offset;
        uint32_t value;
    };
    // The cartridge has 72 sectors, numbered 0 to 71, so 72 is the first number outside. History
    // marks 0 and 65 do lie inside it and are refused all the same: that field is held to a
    // narrower range than the others. 0xFFFFFFFF covers a value that would wrap if anything were
    // added to it.
    for (HeaderCase c : {HeaderCase{"last history mark", 44, 256}, HeaderCase{"last history mark", 44, 0},
                         HeaderCase{"last history mark", 44, 65}, HeaderCase{"next available", 20, 72},
                         HeaderCase{"initial data", 28, 0xFFFFFFFF}, HeaderCase{"current mark", 32, 72},
                         HeaderCase{"format base", 36, 1000}}) {
        const std::string path = (dir_ / "r.img").string();
        // Each case damages one field of a new image; the old file must go first because
        // create-cartridge refuses an existing one.
        fs::remove(path);
        ASSERT_EQ(run("create-cartridge '" + path + "' rewritable --sectors 72").exitCode, 0);
        {
            // Opening for both reading and writing keeps the rest of the image, where writing
            // alone would empty it. The block closes the stream so the bytes are on disk before
            // the tool runs.
            std::fstream image(path, std::ios::in | std::ios::out | std::ios::binary);
            // The field is stored lowest byte first: 256 becomes 00 01 00 00.
            const char bytes[4] = {static_cast<char>(c.value), static_cast<char>(c.value >> 8),
                                   static_cast<char>(c.value >> 16), static_cast<char>(c.value >> 24)};
            image.seekp(static_cast<std::streamoff>(c.offset));
            image.write(bytes, sizeof bytes);
        }
        const test_support::ToolRun inserted = run("insert-cartridge 0:3 '" + path + "'");
        EXPECT_EQ(inserted.exitCode, 1) << c.field << " " << c.value;
        EXPECT_NE(inserted.output.find("the cartridge image is damaged"), std::string::npos)
            << c.field << " " << c.value << ": " << inserted.output;
        // The refusal must come before the profile is changed, so the drive is still empty.
        EXPECT_EQ(imageOf3(), "");
    }
}

}  // namespace
