/*
 * Checks that DOS directory, search and attribute calls keep answering correctly when the host
 * directories under them change. A test makes a temporary drive that serves host files under C:,
 * changes files through the dos:: calls, straight on the host, or both, and asks again through the
 * DOS side. Steps inside a test build on each other, because what is checked is the state an
 * earlier call left behind.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/dos_attributes.h"
#include "platform/dos/dos_directory.h"
#include "platform/dos/dos_errno.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_find.h"
#include "support/temp_dos_drive.h"

namespace {

// An entry becomes "NAME/size/attributes" in decimal, such as F.TXT/4/32. The default 0x16 adds
// hidden (0x02), system (0x04) and directory (0x10) entries to the search. A failed search gives
// an empty list, not an error.
std::vector<std::string> names(const std::string& pattern, unsigned attrib = 0x16)
{
    std::vector<std::string> found;
    dos::FindData d;
    for (unsigned rc = dos::findFirst(pattern, attrib, &d); rc == 0; rc = dos::findNext(&d))
        found.push_back(std::string(d.name) + "/" + std::to_string(d.size) + "/" + std::to_string(d.attrib));
    return found;
}

bool exists(const std::string& path)
{
    return dos::access(path, 0) == 0;
}

// oExcl makes this fail on a name that exists. The returned handle is already closed, so callers
// may test its sign but not use it.
int create(const std::string& path)
{
    const int h = dos::sopen(path, dos::oRdWr | dos::oCreat | dos::oExcl | dos::oBinary, dos::shDenyNO);
    if (h >= 0)
        dos::close(h);
    return h;
}

}  // namespace

// The layer's own changes are applied to its cached names; whatever it does, the names
// must be the ones a fresh reading of the host directory gives, mangled names included.
TEST(DosDirectoryCache, OwnChangesLeaveTheNamesAFreshReadingGives)
{
    test_support::TempDosDrive drive;
    // Two names differ in case alone, two long ones start alike and one already looks shortened,
    // so the DOS names depend on their neighbours.
    for (const char* host : {"readme.txt", "README.TXT", "A Long File Name.document", "A Long File Names.docx",
                             "al1234~1.doc", "MixedCase.Txt", "Sub Dir/x.dat", "plain.dat"})
        drive.writeHostFile(host, "x");
    names("C:\\*.*");
    // The order matters: NEW.DAT must be made before it is renamed, and README.TXT can be renamed
    // in the sixth step because the host's readme.txt takes that DOS name once the first step
    // removes its twin.
    const struct {
        const char* what;
        bool (*step)();
    } steps[] = {
        {"remove the name that won a case clash", [] { return dos::remove("C:\\README.TXT") == 0; }},
        {"create a plain name", [] { return create("C:\\NEW.DAT") >= 0; }},
        {"rename to a mangled look-alike", [] { return dos::rename("C:\\NEW.DAT", "C:\\AL1234~2.DOC") == 0; }},
        {"remove a valid name beside mangled ones", [] { return dos::remove("C:\\PLAIN.DAT") == 0; }},
        {"make and remove a directory", [] { return dos::mkdir("C:\\D") == 0 && dos::rmdir("C:\\D") == 0; }},
        {"rename the name the clash left", [] { return dos::rename("C:\\README.TXT", "C:\\MOVED.TXT") == 0; }},
        {"make a directory and a file in it", [] { return dos::mkdir("C:\\NEWDIR") == 0 && create("C:\\NEWDIR\\IN.TXT") >= 0; }},
    };
    for (const auto& s : steps) {
        ASSERT_TRUE(s.step()) << s.what;
        // Both listings must be taken before the cache is dropped. Until the last step NEWDIR does
        // not exist and its two listings are empty.
        const auto cached = names("C:\\*.*");
        const auto cachedSub = names("C:\\NEWDIR\\*.*");
        dos::forgetAllDirectories();
        EXPECT_EQ(cached, names("C:\\*.*")) << s.what;
        EXPECT_EQ(cachedSub, names("C:\\NEWDIR\\*.*")) << s.what;
    }
}

// Another program changes the same directories between our calls, right after the
// layer's own changes there: every change is seen at the next call.
TEST(DosDirectoryCache, ChangesFromOutsideShowAtTheNextCall)
{
    test_support::TempDosDrive drive;
    drive.writeHostFile("KEEP/DEEP/F.TXT", "deep");
    ASSERT_TRUE(exists("C:\\KEEP\\DEEP\\F.TXT"));
    for (int i = 0; i < 10; ++i) {
        const std::string own = "C:\\KEEP\\OWN" + std::to_string(i) + ".TXT";
        const std::string host = "KEEP/host" + std::to_string(i) + ".txt";
        // Our own change comes directly before the outside one, so a layer that took the second
        // for an echo of the first would miss the new file.
        ASSERT_GE(create(own), 0);
        drive.writeHostFile(host, "h");
        EXPECT_TRUE(exists("C:\\KEEP\\HOST" + std::to_string(i) + ".TXT")) << "made just after our own";
        std::filesystem::remove(drive.host(host));
        EXPECT_FALSE(exists("C:\\KEEP\\HOST" + std::to_string(i) + ".TXT")) << "removed just after it was seen";
        std::filesystem::remove(drive.host("KEEP/OWN" + std::to_string(i) + ".TXT"));
        EXPECT_FALSE(exists(own)) << "our own file, removed by someone else";
    }

    // A directory moved away and another made in its place, with the same names inside.
    std::filesystem::rename(drive.host("KEEP"), drive.host("MOVED"));
    // The new KEEP\DEEP holds G.TXT and not F.TXT, so an answer remembered by path alone would
    // still find F.TXT.
    drive.writeHostFile("KEEP/DEEP/G.TXT", "new");
    EXPECT_FALSE(exists("C:\\KEEP\\DEEP\\F.TXT"));
    EXPECT_TRUE(exists("C:\\KEEP\\DEEP\\G.TXT"));
    EXPECT_TRUE(exists("C:\\MOVED\\DEEP\\F.TXT"));

    // A file grown and made read-only from outside shows its new size and attributes.
    EXPECT_EQ(names("C:\\MOVED\\DEEP\\F.TXT"), std::vector<std::string>{"F.TXT/4/32"});
    drive.writeHostFile("MOVED/DEEP/F.TXT", "much longer");
    // Mode 0444 clears the write bits, which adds read-only: 32 (0x20, archive) becomes 33 (0x21),
    // while the size goes from 4 to 11.
    chmod(drive.host("MOVED/DEEP/F.TXT").c_str(), 0444);
    EXPECT_EQ(names("C:\\MOVED\\DEEP\\F.TXT"), std::vector<std::string>{"F.TXT/11/33"});
}

// A child process of ours that uses DOS files leaves the reports of changes to us.
TEST(DosDirectoryCache, AForkedChildLeavesTheParentsChangesToIt)
{
    test_support::TempDosDrive drive;
    drive.writeHostFile("FIRST.TXT", "1");
    ASSERT_TRUE(exists("C:\\FIRST.TXT"));
    drive.writeHostFile("SECOND.TXT", "2");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // _exit ends the child without running destructors or the test runner's exit work, which
    // belong to the parent.
    if (child == 0)
        _exit(exists("C:\\SECOND.TXT") ? 0 : 1);
    int status = 0;
    // Waiting puts the child's look before the parent's; if the child had used up a shared report,
    // the parent would miss SECOND.TXT below.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(exists("C:\\SECOND.TXT"));
}

// A name that takes over a DOS name from outside (a case variant sorting first) is the
// one found from then on, and the one it displaced gets a short name of its own.
TEST(DosDirectoryCache, ACaseVariantMadeOutsideTakesTheNameOver)
{
    test_support::TempDosDrive drive;
    drive.writeHostFile("notes.txt", "lower");
    ASSERT_TRUE(exists("C:\\NOTES.TXT"));
    drive.writeHostFile("NOTES.TXT", "upper");
    const int h = dos::sopen("C:\\NOTES.TXT", dos::oRdOnly | dos::oBinary, dos::shDenyNO);
    ASSERT_GE(h, 0);
    char text[8] = {};
    EXPECT_EQ(dos::read(h, text, sizeof text), 5);
    EXPECT_STREQ(text, "upper");
    dos::close(h);
    EXPECT_EQ(names("C:\\*.*").size(), 2u);
}

TEST(DosDirectoryCache, HandlesKeepTheirOffsetsAcrossReadsWritesAndSeeks)
{
    test_support::TempDosDrive drive;
    const int h = dos::sopen("C:\\OFFSETS.DAT", dos::oRdWr | dos::oCreat | dos::oBinary, dos::shDenyNO);
    ASSERT_GE(h, 0);
    EXPECT_EQ(dos::write(h, "0123456789", 10), 10);
    // The origins are 0 for the start, 1 for the current offset and 2 for the end, so this call
    // just reports the offset.
    EXPECT_EQ(dos::lseek(h, 0, 1), 10);
    EXPECT_EQ(dos::lseek(h, -4, 2), 6);
    char c[4] = {};
    EXPECT_EQ(dos::read(h, c, 2), 2);
    EXPECT_EQ(std::string(c, 2), "67");
    EXPECT_EQ(dos::lseek(h, 0, 1), 8);
    EXPECT_EQ(dos::lseek(h, -9, 1), -1) << "before the start";
    EXPECT_EQ(errno, dos::eInval);
    EXPECT_EQ(dos::lseek(h, 0, 1), 8) << "a refused seek moves nothing";
    // Shrinking to 4 leaves the offset at 8, so the one byte written next lands there and the
    // length becomes 9.
    EXPECT_EQ(dos::chsize(h, 4), 0);
    EXPECT_EQ(dos::write(h, "X", 1), 1);
    EXPECT_EQ(dos::filelength(h), 9) << "a write past the end after a shrink fills the gap";
    dos::close(h);

    const int a = dos::sopen("C:\\OFFSETS.DAT", dos::oWrOnly | dos::oAppend | dos::oBinary, dos::shDenyNO);
    ASSERT_GE(a, 0);
    EXPECT_EQ(dos::lseek(a, 0, 0), 0);
    // The file is 9 bytes long, so the append lands at offset 9 and leaves the offset at 10,
    // despite the seek to 0.
    EXPECT_EQ(dos::write(a, "!", 1), 1);
    EXPECT_EQ(dos::lseek(a, 0, 1), 10) << "appending writes at the end wherever the offset was";
    dos::close(a);
    EXPECT_EQ(drive.readHostFile("OFFSETS.DAT").substr(8), "X!");
}

class DosKeptAttributeTest : public ::testing::TestWithParam<dos::AttributeStore> {};

// Another program of the PC changes kept attributes through its own layer, after ours
// has read them from a settled file.
TEST_P(DosKeptAttributeTest, AttributesAnotherProgramKeepsShowAtTheNextCall)
{
    test_support::TempDosDrive drive(GetParam());
    drive.writeHostFile("DIR/A.TXT", "a");
    drive.writeHostFile("DIR/B.TXT", "b");
    // Gives the files an age of at least 30 ms before their attributes are first read, which is
    // the settled state this test is about.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    unsigned attrib = 0;
    ASSERT_EQ(dos::getFileAttr("C:\\DIR\\A.TXT", &attrib), 0u);
    EXPECT_EQ(attrib, 0x20u);
    // The four are ".", "..", A.TXT and B.TXT. A search with 0x10 leaves hidden files out, so
    // hiding A.TXT makes it three below.
    EXPECT_EQ(names("C:\\DIR\\*.*", 0x10).size(), 4u);
    ASSERT_TRUE(dos::keepAttributes(GetParam(), drive.host("DIR"), "A.TXT", 0x02));
    ASSERT_EQ(dos::getFileAttr("C:\\DIR\\A.TXT", &attrib), 0u);
    EXPECT_EQ(attrib, 0x02u);
    EXPECT_EQ(names("C:\\DIR\\*.*", 0x10).size(), 3u) << "now hidden";
    ASSERT_EQ(dos::setFileAttr("C:\\DIR\\B.TXT", 0x21), 0u);
    ASSERT_EQ(dos::getFileAttr("C:\\DIR\\B.TXT", &attrib), 0u);
    EXPECT_EQ(attrib, 0x21u);
    // Setting B.TXT must not write back an older value for A.TXT, even where one store holds both.
    ASSERT_EQ(dos::getFileAttr("C:\\DIR\\A.TXT", &attrib), 0u);
    EXPECT_EQ(attrib, 0x02u) << "a neighbour's change keeps it";
}

INSTANTIATE_TEST_SUITE_P(Stores, DosKeptAttributeTest,
                         ::testing::Values(dos::AttributeStore::extendedAttribute, dos::AttributeStore::sideFile));

TEST(DosDirectoryCache, OpeningWithTruncationEmptiesAFileAndMovesItsTime)
{
    test_support::TempDosDrive drive;
    // The empty file has length 0 before and after, so there the changed time is the one sign that
    // the truncation happened.
    for (const char* content : {"", "old data"}) {
        drive.writeHostFile("OLD.DAT", content);
        const struct timespec old[2] = {{946684800, 0}, {946684800, 0}};   // 2000-01-01
        ASSERT_EQ(utimensat(AT_FDCWD, drive.host("OLD.DAT").c_str(), old, 0), 0);
        const int h = dos::sopen("C:\\OLD.DAT", dos::oWrOnly | dos::oTrunc | dos::oBinary, dos::shDenyNO);
        ASSERT_GE(h, 0);
        EXPECT_EQ(dos::filelength(h), 0);
        dos::close(h);
        struct stat st {};
        ASSERT_EQ(stat(drive.host("OLD.DAT").c_str(), &st), 0);
        EXPECT_GT(st.st_mtime, 946684800) << "from \"" << content << "\"";
    }
}
