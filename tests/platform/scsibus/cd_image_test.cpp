/*
 * Builds small CD images in a temporary directory, opens them with CdImage::open and checks the
 * track layout, the names, the sector contents and the refusal messages. The images come either
 * from writeToneDisc or from cue sheets and BIN files written by hand, which allow layouts and
 * mistakes the writer is not asked for. An open that fails gives a null image and puts the reason
 * in the error string. The last tests hand the same files to external programs, so that the reader
 * and writer are not only checked against each other.
 */
#include "platform/scsibus/cd_image.h"
#include "platform/scsibus/cd_image_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Gives each test a directory of its own, named after the process id and the test, so that test
// processes running side by side do not overwrite each other's images. TearDown removes it with
// everything the test left there.
class CdImageTest : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("tavik-cd-" + std::to_string(::getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the next call opens it. An existing file is replaced, which lets a test reuse one sheet
    // name.
    void write(const std::string& name, const std::string& text) const { std::ofstream(dir_ / name) << text; }
    static std::vector<uint8_t> contents(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir_;
};

// A disc of one data track and three tones lasting 1, 2 and 1 seconds. At 75 sectors a second the
// tones take 75, 150 and 75 sectors, so after the 40 data sectors the tracks start at 40, 115 and
// 265 and the lead-out is at 340.
scsibus::ToneDiscSpec mixedDisc()
{
    scsibus::ToneDiscSpec spec;
    spec.dataSectors = 40;
    spec.tones = {{1, 440}, {2, 660}, {1, 880}};
    spec.upc = "0123456789012";
    spec.names = {"TAVIK TEST", "COPYRGHT.TXT", "ABSTRACT.TXT", "BIBLIO.TXT"};
    return spec;
}

TEST_F(CdImageTest, ToneDiscReadsBackWithItsTracksAndNames)
{
    std::string error;
    ASSERT_TRUE(scsibus::writeToneDisc(path("mixed.cue"), mixedDisc(), error)) << error;
    auto image = scsibus::CdImage::open(path("mixed.cue"), error);
    ASSERT_TRUE(image) << error;

    ASSERT_EQ(image->tracks().size(), 4u);
    EXPECT_EQ(image->firstTrack(), 1);
    EXPECT_EQ(image->lastTrack(), 4);
    const scsibus::CdTrack& data = image->tracks()[0];
    EXPECT_FALSE(data.isAudio());
    EXPECT_EQ(data.control, scsibus::kCdControlDataTrack);
    EXPECT_EQ(image->tracks()[1].start, 40u);
    EXPECT_EQ(image->tracks()[2].start, 115u);
    EXPECT_EQ(image->tracks()[3].start, 265u);
    EXPECT_EQ(image->leadOut(), 340u);
    EXPECT_EQ(image->tracks()[3].control, 0);
    EXPECT_EQ(image->upc(), "0123456789012");
    EXPECT_EQ(image->volumeNames().volumeId, "TAVIK TEST");
    EXPECT_EQ(image->volumeNames().bibliographicFile, "BIBLIO.TXT");
    // Both sides of a border: 114 is the last sector of track 2 (40 + 75 - 1), while 340 is the
    // lead-out and belongs to no track.
    EXPECT_EQ(image->trackAt(114)->number, 2);
    EXPECT_EQ(image->trackAt(340), nullptr);

    uint8_t sector[scsibus::kCdRawSectorSize];
    // An ISO 9660 volume has its primary descriptor in sector 16: a type byte of 1, then the
    // identifier "CD001".
    EXPECT_TRUE(image->readCooked(16, sector));
    EXPECT_EQ(sector[0], 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(sector) + 1, 5), "CD001");
    EXPECT_FALSE(image->readCooked(40, sector));   // audio
    EXPECT_TRUE(image->readRaw(40, sector));
    EXPECT_FALSE(image->readRaw(340, sector));
}

TEST_F(CdImageTest, AudioDiscKeepsItsNamesInTheSideFile)
{
    scsibus::ToneDiscSpec spec;
    spec.tones = {{1, 440}};
    spec.names.copyrightFile = "COPY.TXT";
    std::string error;
    ASSERT_TRUE(scsibus::writeToneDisc(path("audio.cue"), spec, error)) << error;
    EXPECT_TRUE(fs::exists(path("audio.cdinfo")));
    auto image = scsibus::CdImage::open(path("audio.cue"), error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->volumeNames().copyrightFile, "COPY.TXT");
    EXPECT_TRUE(image->upc().empty());
}

TEST_F(CdImageTest, PregapAndCookedTracksArePlacedOnTheDisc)
{
    // Ten cooked sectors of 2048 bytes, then twenty audio sectors of 2352. The fill is not zero,
    // so that bytes from the file can be told from silence made by the reader.
    std::ofstream(dir_ / "p.bin", std::ios::binary) << std::string(10 * 2048 + 20 * 2352, '\x11');
    // The byte order mark, the CRLF line end and the indentation must all be tolerated. INDEX 01
    // 00:00:10 counts sectors within the file: ten, the length of the first track there.
    write("p.cue", "\xEF\xBB\xBFREM made by hand, saved as UTF-8\r\nFILE \"p.bin\" BINARY\n TRACK 01 MODE1/2048\n  INDEX 01 00:00:00\n"
                   " TRACK 02 AUDIO\n  FLAGS DCP\n  PREGAP 00:02:00\n  INDEX 01 00:00:10\n");
    std::string error;
    auto image = scsibus::CdImage::open(path("p.cue"), error);
    ASSERT_TRUE(image) << error;
    // The 2 second pregap adds 150 sectors on the disc, so the track starts at 10 + 150 = 160. The
    // pregap is not in the BIN file, and the file offset therefore stays at ten cooked sectors.
    EXPECT_EQ(image->tracks()[1].start, 160u);
    EXPECT_EQ(image->tracks()[1].fileOffset, 10u * 2048);
    EXPECT_EQ(image->tracks()[1].control, scsibus::kCdControlCopyPermitted);
    // The pregap is counted to the track before it: 10 + 150 sectors. The 20 audio sectors then
    // put the lead-out at 180.
    EXPECT_EQ(image->tracks()[0].length, 160u);
    EXPECT_EQ(image->leadOut(), 180u);
    uint8_t sector[scsibus::kCdRawSectorSize];
    ASSERT_TRUE(image->readCooked(20, sector));   // in the pregap: silence, not the next track
    EXPECT_EQ(sector[0], 0);
    ASSERT_TRUE(image->readCooked(9, sector));
    EXPECT_EQ(sector[0], 0x11);
    // A raw read of a cooked track has to make the sector around the stored data: 12 sync bytes,
    // the address, the mode in byte 15, and the user data from byte 16.
    ASSERT_TRUE(image->readRaw(9, sector));
    EXPECT_EQ(sector[15], 1);
    EXPECT_EQ(sector[16], 0x11);
}

TEST_F(CdImageTest, UnusableSheetsAreRefusedWithTheirLine)
{
    // One audio sector long, so an INDEX at sector 5 lies beyond its end.
    std::ofstream(dir_ / "x.bin", std::ios::binary) << std::string(2352, '\0');
    // The message is a fragment to be found in the error; the number between colons is the line of
    // the sheet. An INDEX beyond the BIN file is reported at the TRACK line, 2, and not at the
    // INDEX line, 3.
    struct Case {
        const char* sheet;
        const char* message;
    } cases[] = {
        {"FILE \"x.bin\" BINARY\nTRACK 01 MODE3/2352\n", ":2: unsupported track mode"},
        {"FILE \"x.bin\" BINARY\nTRACK 01 AUDIO\nTRACK 03 AUDIO\n", ":3: tracks must be numbered"},
        {"FILE \"x.bin\" BINARY\nTRACK 01 AUDIO\n", ":2: track without INDEX 01"},
        {"FILE \"missing.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", "is missing"},
        {"FILE \"x.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:61:00\n", ":3: expected INDEX"},
        {"FILE \"x.bin\" BINARY\nFILE \"x.bin\" BINARY\n", ":2: only one FILE"},
        {"FILE \"x.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:05\n", ":2: the BIN file ends before"},
        {"", "no tracks"},
        {"FILE \"x.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nPREGAP 99:59:00\n"
         "INDEX 01 00:00:01\n",
         ":4: the disc would be longer than 99:59:74"},
    };
    for (const Case& c : cases) {
        write("x.cue", c.sheet);
        std::string error;
        EXPECT_FALSE(scsibus::CdImage::open(path("x.cue"), error)) << c.sheet;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    // The sheet is now a good one, so the refusal can only come from the side file, and the
    // message must name that file and its second line.
    write("x.cue", "FILE \"x.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
    write("x.cdinfo", "[Disc]\nUPC=12345\n");
    std::string error;
    EXPECT_FALSE(scsibus::CdImage::open(path("x.cue"), error));
    EXPECT_NE(error.find("x.cdinfo:2: UPC needs 13 digits"), std::string::npos) << error;
}

bool haveBchunk()
{
    return std::system("command -v bchunk >/dev/null 2>&1") == 0;
}

// bchunk, an independent reader of BIN/CUE images, splits our image into its tracks; each of
// them must hold exactly the sectors our reader gives for that track.
TEST_F(CdImageTest, IndependentReaderSplitsTheImageIntoTheSameTracks)
{
    if (!haveBchunk())
        GTEST_SKIP() << "bchunk is not installed";
    std::string error;
    ASSERT_TRUE(scsibus::writeToneDisc(path("mixed.cue"), mixedDisc(), error)) << error;
    // The sheet names its BIN file without a directory, so the command changes there first; the
    // split files land there too. With -w audio tracks are written as WAV files.
    std::string command = "cd '" + dir_.string() + "' && bchunk -w mixed.bin mixed.cue split >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);

    auto image = scsibus::CdImage::open(path("mixed.cue"), error);
    ASSERT_TRUE(image) << error;
    for (const scsibus::CdTrack& t : image->tracks()) {
        char name[32];
        std::snprintf(name, sizeof name, "split%02u.%s", t.number, t.isAudio() ? "wav" : "iso");
        std::vector<uint8_t> theirs = contents(dir_ / name);
        uint32_t size = t.isAudio() ? scsibus::kCdRawSectorSize : scsibus::kCdCookedSectorSize;
        uint32_t skip = t.isAudio() ? 44 : 0;   // the WAV header
        // Must stop the test on a mismatch: the comparison below reads up to this size and would
        // otherwise run past the end of the buffer.
        ASSERT_EQ(theirs.size(), skip + static_cast<size_t>(t.length) * size) << name;
        std::vector<uint8_t> ours(size);
        for (uint32_t s = 0; s < t.length; ++s) {
            ASSERT_TRUE(t.isAudio() ? image->readRaw(t.start + s, ours.data()) : image->readCooked(t.start + s, ours.data()));
            ASSERT_TRUE(std::equal(ours.begin(), ours.end(), theirs.begin() + skip + s * size)) << name << " sector " << s;
        }
    }
}

// Raw data sectors, written or made from a cooked track, carry the EDC and parity a drive checks,
// and the data track is an ISO 9660 volume other tools read.
TEST_F(CdImageTest, DataSectorsPassTheChecksOfOtherTools)
{
    std::string error;
    ASSERT_TRUE(scsibus::writeToneDisc(path("mixed.cue"), mixedDisc(), error)) << error;
    // Runs the checker script on the first count sectors of a file in the test directory; 0 means
    // that they passed. TAVIK_SOURCE_DIR must be a string literal, as it is joined to its
    // neighbours at compile time. The script's output goes to stderr.
    auto sectorsCheck = [&](const std::string& bin, uint32_t count) {
        return std::system(("python3 " TAVIK_SOURCE_DIR "/tests/platform/scsibus/tools/check_cd_sectors.py '" +
                            path(bin) + "' 0 " + std::to_string(count) + " >&2")
                               .c_str());
    };
    EXPECT_EQ(sectorsCheck("mixed.bin", 40), 0);

    // This file holds user data only, so readRaw has to compute the error detection code and the
    // parity for every sector written to raw.bin.
    std::ofstream(dir_ / "c.bin", std::ios::binary) << std::string(30 * 2048, '\x5A');
    write("c.cue", "FILE \"c.bin\" BINARY\n TRACK 01 MODE1/2048\n  INDEX 01 00:00:00\n");
    auto cooked = scsibus::CdImage::open(path("c.cue"), error);
    ASSERT_TRUE(cooked) << error;
    std::ofstream raw(dir_ / "raw.bin", std::ios::binary);
    uint8_t sector[scsibus::kCdRawSectorSize];
    for (uint32_t s = 0; s < 30; ++s) {
        ASSERT_TRUE(cooked->readRaw(s, sector));
        raw.write(reinterpret_cast<const char*>(sector), sizeof sector);
    }
    // Flushes the buffered sectors; the checker is another process and sees only what has reached
    // the file.
    raw.close();
    EXPECT_EQ(sectorsCheck("raw.bin", 30), 0);

    // A sector changed by one bit fails the check: the checker sees what it should.
    std::vector<uint8_t> bytes = contents(dir_ / "raw.bin");
    // Byte 100 of the second sector lies in its user data, which starts at byte 16. The two
    // sectors copied to bad.bin therefore include the changed one.
    bytes[2352 + 100] ^= 0x04;
    std::ofstream(dir_ / "bad.bin", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 2 * 2352);
    EXPECT_NE(sectorsCheck("bad.bin", 2), 0);

    const std::string split = "cd '" + dir_.string() + "' && bchunk mixed.bin mixed.cue split >/dev/null 2>&1";
    ASSERT_EQ(std::system(split.c_str()), 0);
    // The && makes the command fail if either the descriptor dump (-d) or the listing (-l) fails.
    // Their output goes to files because std::system returns only the status.
    const std::string info = "isoinfo -d -i '" + path("split01.iso") + "' > '" + path("d.txt") +
                             "' 2>&1 && isoinfo -l -i '" + path("split01.iso") + "' > '" + path("l.txt") + "' 2>&1";
    ASSERT_EQ(std::system(info.c_str()), 0);
    const std::vector<uint8_t> d = contents(dir_ / "d.txt");
    const std::string described(d.begin(), d.end());
    EXPECT_NE(described.find("Volume id: TAVIK TEST"), std::string::npos) << described;
    // The volume must declare the same 40 sectors that the disc was given as data.
    EXPECT_NE(described.find("Volume size is: 40"), std::string::npos) << described;
    const std::vector<uint8_t> l = contents(dir_ / "l.txt");
    const std::string listed(l.begin(), l.end());
    EXPECT_NE(listed.find("Directory listing of /"), std::string::npos) << listed;
}

}  // namespace
