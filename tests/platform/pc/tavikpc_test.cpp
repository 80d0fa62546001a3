// tavikpc run as a person runs it, on a PC in a temporary directory named by TAVIK_PC.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/tool_run.h"

namespace fs = std::filesystem;

namespace {

using test_support::ToolRun;

// Starts with no PC at all: the profile's path is chosen, but neither the file nor its folder
// exists. Tests get one from init or write their own.
class Tavikpc : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tavikpc_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // The extra folder keeps the PC apart from the tapes and images that tests put directly in
        // dir_, and shows that init creates missing folders.
        profile_ = (dir_ / "pc" / "pc.ini").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    ToolRun run(const std::string& arguments) const
    {
        return test_support::runCommand("TAVIK_PC='" + profile_ + "' '" TAVIKPC "' " + arguments);
    }

    fs::path dir_;
    std::string profile_;
    // A default medium's path as the loaded profile gives it.
    std::string media(const std::string& name) const { return (dir_ / "pc" / "media" / name).string(); }
};

TEST_F(Tavikpc, InitCreatesTheDefaultPcOnceAndListShowsItsBus)
{
    const ToolRun init = run("init");
    EXPECT_EQ(init.exitCode, 0);
    EXPECT_EQ(init.output, "Created the default PC: " + profile_ + "\n");
    EXPECT_TRUE(fs::exists(dir_ / "pc" / "media" / "disk0.img"));
    EXPECT_TRUE(fs::is_directory(dir_ / "pc" / "drive_c"));
    EXPECT_TRUE(fs::exists(dir_ / "pc" / "media" / "tape0.tap"));
    for (const char* file : {"TAPEDRV.DAT", "TAVIK/TAPEDRV.DAT", "TVKSCSI.INI", "CONFIG.SYS", "AUTOEXEC.BAT", "WINDOWS/WIN.INI",
                             "WINDOWS/SYSTEM.INI"})
        EXPECT_TRUE(fs::exists(dir_ / "pc" / "drive_c" / file)) << file;
    EXPECT_TRUE(fs::exists(dir_ / "pc" / "media" / "cd0.cue"));
    EXPECT_TRUE(fs::exists(dir_ / "pc" / "media" / "cd0.bin"));

    // The added comment line makes the file differ from what init writes.
    std::ofstream(profile_, std::ios::app) << "; kept\n";
    const ToolRun again = run("init");
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.output, "The PC's profile " + profile_ + " exists; it is left as it is.\n");

    const ToolRun list = run("list");
    EXPECT_EQ(list.exitCode, 0);
    // The whole text is compared, so column widths and order count too. Seven devices are listed,
    // but the media part names just the four with a tape, cartridge or disc; the disk's image is
    // not among them. Paths there are absolute, although the profile itself stores them relative
    // to its folder.
    EXPECT_EQ(list.output, "Simulated PC: " + profile_ +
                               "\n"
                               "ASPI manager: Tavik ASPI, 1 host adapter\n"
                               "Host adapter 0: RV-2000 SCSI, SCSI id 7\n"
                               "  0:0:0  direct access     TAVIK    SIM DISK         1.00\n"
                               "  0:1:0  processor         TAVIK    SIM PROCESSOR    1.00\n"
                               "  0:2:0  sequential access TAVIK    SIM TAPE         1.00\n"
                               "  0:3:0  write-once        TAVIK    SIM WORM         1.00\n"
                               "  0:4:0  optical memory    TAVIK    SIM REWRITABLE   1.00\n"
                               "  0:5:0  CD-ROM            TAVIK    SIM CD-ROM       1.00\n"
                               "  0:6:0  scanner           TAVIK    SIM SCANNER      1.00\n"
                               "Media:\n"
                               "  0:2:0  " + media("tape0.tap") + "\n"
                               "  0:3:0  " + media("worm0.img") + "\n"
                               "  0:4:0  " + media("optical0.img") + "\n"
                               "  0:5:0  " + media("cd0.cue") + "\n");
}

TEST_F(Tavikpc, TapesAreCreatedInsertedAndEjected)
{
    ASSERT_EQ(run("init").exitCode, 0);
    const std::string tape = (dir_ / "dat.tap").string();
    const ToolRun made = run("create-tape '" + tape + "' --density 11 --size 8 --protect");
    EXPECT_EQ(made.exitCode, 0);
    // The density is read and printed as hexadecimal: 11 on the command line is 11h here.
    EXPECT_EQ(made.output, "Created " + tape + ": a blank tape of 8 MiB, density 11h, write-protected.\n");
    // The size of 8 MiB is a capacity recorded for the tape, not space taken in advance, so a
    // blank tape is a file of 24 bytes.
    EXPECT_EQ(fs::file_size(tape), 24u);
    // An existing tape is failed work and gives 1, while a density of 0 is a bad argument and
    // gives 2.
    EXPECT_EQ(run("create-tape '" + tape + "'").exitCode, 1);
    EXPECT_EQ(run("create-tape '" + (dir_ / "x.tap").string() + "' --density 0").exitCode, 2);

    const ToolRun inserted = run("insert-tape 0:2 '" + tape + "'");
    EXPECT_EQ(inserted.exitCode, 0) << inserted.output;
    std::ifstream in(profile_);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    // The profile is searched as plain text, so this also fixes how the line is written: one space
    // on each side of the equals sign, and the absolute path as given.
    EXPECT_NE(text.find("Image = " + tape), std::string::npos);
    EXPECT_EQ(run("insert-tape 0:0 '" + tape + "'").output, "tavikpc: 0:0 is not a tape drive\n");
    const std::string junk = (dir_ / "junk.tap").string();
    std::ofstream(junk) << "not a tape";
    EXPECT_EQ(run("insert-tape 0:2 '" + junk + "'").exitCode, 1);

    const ToolRun ejected = run("eject-tape 0:2");
    EXPECT_EQ(ejected.output, "The tape drive at 0:2 is empty.\n");
    // A new stream is needed because the first one has been read to its end, and the command has
    // since changed the file.
    std::ifstream again(profile_);
    const std::string after{std::istreambuf_iterator<char>(again), {}};
    EXPECT_EQ(after.find("Image = " + tape), std::string::npos);
}

// Every DOS text file ends its lines with CR LF after the command that writes it, and a
// rewrite keeps each line's end and place.
TEST_F(Tavikpc, TextFilesKeepTheirLineEnds)
{
    ASSERT_EQ(run("init").exitCode, 0);
    auto text = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(in), {}};
    };
    // True when the text has at least one line, each LF follows a CR, and the last line is ended.
    // The comma expression counts a line and then tests the byte before it: "A\r\nB\n" fails at
    // the second LF, because a B precedes it. The test for i == 0 comes first to keep t[i - 1] in
    // range.
    auto allCrLf = [](const std::string& t) {
        size_t lines = 0;
        for (size_t i = 0; i < t.size(); ++i)
            if (t[i] == '\n' && (++lines, i == 0 || t[i - 1] != '\r'))
                return false;
        return lines > 0 && t.back() == '\n';
    };
    const fs::path c = dir_ / "pc" / "drive_c";
    for (const char* name : {"CONFIG.SYS", "AUTOEXEC.BAT", "TVKSCSI.INI", "WINDOWS/WIN.INI", "WINDOWS/SYSTEM.INI",
                             "TAPEDRV.DAT", "TAVIK/TAPEDRV.DAT"})
        EXPECT_TRUE(allCrLf(text(c / name))) << "init: " << name;

    // The profile as a DOS editor left it: CR LF, the tape drive's Image line last in its section.
    std::string dos;
    // Each LF becomes CR LF. This expects bare LF from init; a CR already there would be doubled.
    for (char ch : text(profile_))
        dos += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    // Binary mode writes the bytes as they stand, and the temporary stream closes before the next
    // command runs.
    std::ofstream(profile_, std::ios::binary | std::ios::trunc) << dos;
    const size_t image = dos.find("Image = media/tape0.tap");
    ASSERT_NE(image, std::string::npos);
    const std::string tape = (dir_ / "t.tap").string();
    ASSERT_EQ(run("create-tape '" + tape + "'").exitCode, 0);
    // Points past the CR LF of the old Image line, so the profile splits into the text before the
    // line, the line itself and the text after it.
    const size_t lineEnd = dos.find("\r\n", image) + 2;
    struct Step {
        std::string command;
        std::string line;   // the tape drive's Image line afterwards, in the old one's place
    };
    // The steps run in order on the same file, the second removing what the first inserted. Both
    // results are built from the original text, so any drift elsewhere, such as a moved line or a
    // lost CR, fails the comparison. Ejecting takes out the whole line and leaves no blank one.
    for (const Step& step : {Step{"insert-tape 0:2 '" + tape + "'", "Image = " + tape + "\r\n"}, Step{"eject-tape 0:2", ""}}) {
        ASSERT_EQ(run(step.command).exitCode, 0) << step.command;
        EXPECT_EQ(text(profile_), dos.substr(0, image) + step.line + dos.substr(lineEnd)) << step.command;
    }
}

TEST_F(Tavikpc, ListReportsABadProfileAndAMissingImage)
{
    // No init is run here, so the folder has to be made before the profile can be written.
    fs::create_directories(dir_ / "pc");
    std::ofstream(profile_) << "[ASPI]\nManager = M\n[Adapter 0]\nName = A\n[Target 0:2]\nKind = disk\n"
                               "Vendor = V\nProduct = P\nImage = gone.img\n";
    const ToolRun missing = run("list");
    // A missing image is a problem of one device, not of the profile: it is reported under the
    // path resolved from the profile's folder, the device is still listed, and the command
    // succeeds.
    EXPECT_EQ(missing.exitCode, 0);
    EXPECT_NE(missing.output.find("Problem: 0:2:0: " + (dir_ / "pc" / "gone.img").string() +
                                  ": No such file or directory\n"),
              std::string::npos)
        << missing.output;
    EXPECT_NE(missing.output.find("  0:2:0  direct access     V        P                1.00\n"), std::string::npos)
        << missing.output;

    // Opening the file for writing empties it, so each profile replaces the one before.
    std::ofstream(profile_) << "[ASPI]\nManager = M\n[Adapter 0]\nScsiId = 9\n";
    const ToolRun bad = run("list");
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.output, "tavikpc: " + profile_ + ":4: ScsiId must be 0 to 7, not \"9\"\n");

    std::ofstream(profile_) << "[PC]\nDOS = 6.22\n";
    const ToolRun noAspi = run("list");
    EXPECT_EQ(noAspi.output, "Simulated PC: " + profile_ + "\nNo ASPI manager is installed.\n");

    // The file has to go before a folder can take its name.
    fs::remove(profile_);
    fs::create_directory(profile_);
    const ToolRun folder = run("list");
    EXPECT_EQ(folder.exitCode, 1);
    EXPECT_EQ(folder.output, "tavikpc: " + profile_ + ": is a folder, not a PC profile\n");
}

TEST_F(Tavikpc, CreateDiskMakesWholeBlocksAndNeverOverwrites)
{
    const std::string image = (dir_ / "big.img").string();
    const ToolRun made = run("create-disk '" + image + "' 2M");
    EXPECT_EQ(made.exitCode, 0);
    // 2M is 2 × 1024 × 1024 = 2,097,152 bytes, which is 4096 blocks of 512.
    EXPECT_EQ(made.output, "Created " + image + ": 4096 blocks of 512 bytes.\n");
    EXPECT_EQ(fs::file_size(image), 2u * 1024 * 1024);

    // 1024 is a valid size, so the existing file is the only reason to refuse; the size check
    // afterwards shows it was not cut short.
    const ToolRun again = run("create-disk '" + image + "' 1024");
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(again.output, "tavikpc: " + image + ": File exists\n");
    EXPECT_EQ(fs::file_size(image), 2u * 1024 * 1024);

    // In turn: not a multiple of 512, no blocks, an unknown suffix, a suffix without a number, and
    // a number that is a whole multiple of 512 but too large. All five get the same message and
    // exit code 2.
    for (const char* size : {"1000", "0", "12X", "M", "5000000000000"}) {
        const ToolRun bad = run("create-disk '" + (dir_ / "x.img").string() + "' " + size);
        EXPECT_EQ(bad.exitCode, 2) << size;
        EXPECT_NE(bad.output.find("must be a whole number of 512-byte blocks"), std::string::npos) << size;
    }
    EXPECT_FALSE(fs::exists(dir_ / "x.img"));

    const ToolRun unknown = run("format");
    EXPECT_EQ(unknown.exitCode, 2);
    // Searching backwards from position 0 can match just at the start, so this tests a prefix: the
    // error comes first, then the usage text, whose remainder is not pinned.
    EXPECT_EQ(unknown.output.rfind("tavikpc: unknown command \"format\"\nusage: tavikpc COMMAND", 0), 0u)
        << unknown.output;
}

}  // namespace
