/*
 * Exercises the DOS file layer, from listing and opening through sharing, attributes, time stamps,
 * paths and drives, by comparing what the dos:: calls report with what the host directory holds.
 * One fixture fills a drive with awkward host entries; the other tests build a small drive of
 * their own. The drive has to exist before its C: paths are used, and open handles have to be
 * closed before the file they hold can be removed or replaced. Refusals are mostly checked by
 * return value and errno together, so errno is often cleared first.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <set>

#include "platform/dos/dos_attributes.h"
#include "platform/dos/dos_errno.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/dos_find.h"
#include "platform/dos/dos_time.h"
#include "support/temp_dos_drive.h"

namespace {

// Collects a copy of the search record at each step, because findNext overwrites the one it is
// given. Any nonzero code ends the loop, so a failed search and one without matches both give an
// empty list.
std::vector<dos::FindData> findAll(const std::string& pattern, unsigned attrib)
{
    std::vector<dos::FindData> found;
    dos::FindData d;
    for (unsigned rc = dos::findFirst(pattern, attrib, &d); rc == 0; rc = dos::findNext(&d))
        found.push_back(d);
    return found;
}

// A failed open comes back as the errno in angle brackets, such as "<2>", so one string comparison
// covers both content and refusal. Binary mode keeps carriage returns in the text. A read error
// ends the loop just as the end of the file does.
std::string readAll(const std::string& path)
{
    const int h = dos::sopen(path, dos::oRdOnly | dos::oBinary, dos::shDenyNO);
    if (h < 0)
        return "<" + std::to_string(errno) + ">";
    std::string text;
    char buffer[256];
    int n = 0;
    while ((n = dos::read(h, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    dos::close(h);
    return text;
}

}  // namespace

// A host tree with everything a Linux directory can hold: nothing may be left out,
// nothing special opened.
class DosTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        drive_.writeHostFile("readme.txt", "lower");
        drive_.writeHostFile("README.TXT", "upper");
        drive_.writeHostFile("A Long File Name.document", "long");
        drive_.writeHostFile("MixedCase.Txt", "mixed");
        drive_.writeHostFile(".profile", "dot");
        drive_.writeHostFile("Sub Dir/Deep.dat", "deep");
        symlink("readme.txt", drive_.host("link").c_str());
        symlink("Sub Dir", drive_.host("dirlink").c_str());
        mkfifo(drive_.host("pipe").c_str(), 0644);
        // ftruncate sets the length to 2^32 without writing data, so the file takes almost no disk
        // space while being one byte longer than 32 bits can express.
        const int fd = ::open(drive_.host("huge.bin").c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_EQ(ftruncate(fd, int64_t{1} << 32), 0);
        ::close(fd);
        // Counts what the host really holds, so the listing test needs no fixed number. The side
        // file is left out because the layer keeps it for itself and must not list it.
        hostEntries_ = 0;
        for (const auto& e : std::filesystem::directory_iterator(drive_.dir()))
            if (e.path().filename() != dos::kSideFileName)
                ++hostEntries_;
    }

    test_support::TempDosDrive drive_;
    size_t hostEntries_ = 0;
};

TEST_F(DosTreeTest, EveryEntryIsListedOnceInNameOrder)
{
    const auto found = findAll("C:\\*.*", 0x16);
    // The host iterator skips "." and "..", so equal counts also show that a DOS root listing has
    // neither of them.
    ASSERT_EQ(found.size(), hostEntries_);
    std::set<std::string> names;
    for (size_t i = 0; i < found.size(); ++i) {
        names.insert(found[i].name);
        EXPECT_TRUE(dos::isShortName(found[i].name)) << found[i].name;
        if (i > 0) {
            // Strictly less, so two equal neighbours would fail here as well as in the set's size
            // below.
            EXPECT_LT(std::string(found[i - 1].name), std::string(found[i].name));
        }
    }
    EXPECT_EQ(names.size(), found.size());
    EXPECT_TRUE(names.count("README.TXT"));
    // "MixedCase" has nine letters, one too many for 8.3. It must appear neither in full nor
    // simply cut to eight.
    EXPECT_TRUE(names.count("MIXEDCAS.TXT") == 0 && names.count("MIXEDCASE.TXT") == 0);
    // The same root written with a small drive letter and a forward slash must give the same
    // listing.
    const auto again = findAll("c:/*.*", 0x16);
    ASSERT_EQ(again.size(), found.size());
    for (size_t i = 0; i < found.size(); ++i)
        EXPECT_STREQ(again[i].name, found[i].name) << "the same names in the same order every time";
}

TEST_F(DosTreeTest, NamesAreFoundWithoutRegardToCaseAndLongNamesByTheirShortName)
{
    // Both readme files match this name without regard to case; the host's upper-case one owns it.
    EXPECT_EQ(readAll("c:\\readme.TXT"), "upper");
    EXPECT_EQ(readAll("C:\\sub dir\\deep.dat"), "<2>") << "not an 8.3 name";
    std::map<std::string, std::string> byContent;
    // Maps content back to the DOS name it was read through. Directories, the too-large file, the
    // links and the pipe are skipped, since none of them can be opened.
    for (const auto& d : findAll("C:\\*.*", 0x16))
        if (!(d.attrib & 0x10) && !d.tooLarge && std::string(d.name) != "LINK" && std::string(d.name) != "PIPE" &&
            std::string(d.name) != "DIRLINK")
            byContent[readAll(std::string("C:\\") + d.name)] = d.name;
    for (const char* content : {"lower", "upper", "long", "mixed", "dot"})
        EXPECT_TRUE(byContent.count(content)) << content << " is reachable by its DOS name";
    // Attribute 0x10 adds directories to the ordinary files instead of selecting them, so the loop
    // still has to test the bit. DIRLINK does not carry it, which leaves the host's "Sub Dir" as
    // the one match.
    const auto dirs = findAll("C:\\*.*", 0x10);
    std::string subName;
    for (const auto& d : dirs)
        if (d.attrib & 0x10)
            subName = d.name;
    ASSERT_FALSE(subName.empty());
    EXPECT_EQ(readAll("C:\\" + subName + "\\DEEP.DAT"), "deep");
    const auto inSub = findAll("C:\\" + subName + "\\*.*", 0x10);
    // Unlike the root, a subdirectory lists "." and ".." first: with DEEP.DAT that makes three.
    ASSERT_EQ(inSub.size(), 3u);
    EXPECT_STREQ(inSub[0].name, ".");
    EXPECT_STREQ(inSub[1].name, "..");
}

TEST_F(DosTreeTest, LinksFifosAndHugeFilesAreListedButNeverOpened)
{
    std::map<std::string, dos::FindData> found;
    for (const auto& d : findAll("C:\\*.*", 0x16))
        found[d.name] = d;
    for (const char* special : {"LINK", "DIRLINK", "PIPE"}) {
        ASSERT_TRUE(found.count(special)) << special;
        EXPECT_EQ(found[special].attrib & 0x10, 0) << "a link to a directory is not followed";
        EXPECT_EQ(found[special].size, 0u);
        errno = 0;
        EXPECT_EQ(dos::sopen(std::string("C:\\") + special, dos::oRdOnly, dos::shDenyNO), -1);
        EXPECT_EQ(errno, dos::eAcces);
        EXPECT_EQ(dos::remove(std::string("C:\\") + special), -1);
    }
    // A search through the link finds nothing, although the host directory behind it has a file.
    EXPECT_EQ(findAll("C:\\DIRLINK\\*.*", 0x16).size(), 0u);
    ASSERT_TRUE(found.count("HUGE.BIN"));
    EXPECT_TRUE(found["HUGE.BIN"].tooLarge);
    // The low 32 bits of 2^32 are 0, so a plain cast would report an empty file; the largest
    // 32-bit value stands in for it.
    EXPECT_EQ(found["HUGE.BIN"].size, 0xFFFFFFFFu) << "reported as too large, never wrapped to 0";
    errno = 0;
    EXPECT_EQ(dos::sopen("C:\\HUGE.BIN", dos::oRdOnly, dos::shDenyNO), -1);
    EXPECT_EQ(errno, dos::eFBig);
    // This host check follows the link, so it shows that both the link and its target survived the
    // refused remove.
    EXPECT_TRUE(std::filesystem::exists(drive_.host("link")));
    EXPECT_TRUE(std::filesystem::is_fifo(drive_.host("pipe")));
}

// A replace is one host rename onto the target's own name: long names and case twins keep
// their host names, a new name is a new file's, and what may not be replaced is refused.
TEST_F(DosTreeTest, AReplaceKeepsTheTargetsHostName)
{
    // The short name is looked up, not written out, so the test does not depend on how long names
    // are shortened. at(0) throws if nothing matches.
    const std::string longName = findAll("C:\\A*.DOC", 0).at(0).name;
    // README.TXT belongs to the upper-case file, so the other match is the short name given to
    // readme.txt.
    std::string lower;
    for (const auto& d : findAll("C:\\R*.TXT", 0))
        if (std::string(d.name) != "README.TXT")
            lower = d.name;
    ASSERT_FALSE(lower.empty());
    struct ReplaceCase {
        std::string target;
        const char* hostName;   // the host file that holds the new data
    };
    const ReplaceCase cases[] = {
        {"C:\\" + longName, "A Long File Name.document"},
        {"C:\\README.TXT", "README.TXT"},
        {"C:\\" + lower, "readme.txt"},
        {"C:\\NEW.TXT", "NEW.TXT"},
    };
    for (const ReplaceCase& c : cases) {
        // The source is made anew for each case because a successful replace uses it up. Its text
        // names the target, so data landing in the wrong file is noticed.
        drive_.writeHostFile("COPY.$RS", "new data for " + c.target);
        ASSERT_EQ(dos::replace("C:\\COPY.$RS", c.target), 0) << c.target;
        EXPECT_EQ(drive_.readHostFile(c.hostName), "new data for " + c.target);
        EXPECT_FALSE(std::filesystem::exists(drive_.host("COPY.$RS")));
    }
    // Checked again after the loop, since a later replace could have overwritten the other twin.
    EXPECT_EQ(drive_.readHostFile("readme.txt"), "new data for C:\\" + lower) << "the twin is its own file";
    EXPECT_EQ(drive_.readHostFile("README.TXT"), "new data for C:\\README.TXT");

    drive_.writeHostFile("COPY.$RS", "refused");
    const std::string mixed = std::string("C:\\") + findAll("C:\\M*.TXT", 0).at(0).name;
    ASSERT_EQ(dos::setFileAttr(mixed, 0x01), 0u);
    std::string folder;
    for (const auto& d : findAll("C:\\S*.*", 0x10))
        if (d.attrib & 0x10)
            folder = std::string("C:\\") + d.name;
    // The open handle is what makes NEW.TXT irreplaceable here, so it must stay open until the
    // loop is done. The other targets are refused for being read-only, a pipe and a directory.
    const int held = dos::sopen("C:\\NEW.TXT", dos::oRdOnly, dos::shDenyNO);
    for (const std::string& target : {mixed, std::string("C:\\NEW.TXT"), std::string("C:\\PIPE"), folder}) {
        errno = 0;
        EXPECT_EQ(dos::replace("C:\\COPY.$RS", target), -1) << target;
        EXPECT_EQ(errno, dos::eAcces) << target;
    }
    dos::close(held);
    EXPECT_EQ(drive_.readHostFile("MixedCase.Txt"), "mixed");
    EXPECT_TRUE(std::filesystem::is_fifo(drive_.host("pipe")));
    // A refused replace leaves its source in place as well, still under its own name.
    EXPECT_EQ(drive_.readHostFile("COPY.$RS"), "refused");
}

// A copy made without a name shows nowhere until it is named, goes with its close
// unnamed, and never takes a name that is there.
TEST(DosFiles, AnUnnamedFileAppearsOnlyWhenNamedAndNeverReplacesAFile)
{
    test_support::TempDosDrive drive;
    drive.writeHostFile("SUB/OLD.TXT", "old");
    auto names = [] {
        std::set<std::string> found;
        for (const auto& d : findAll("C:\\SUB\\*.*", 0))
            found.insert(d.name);
        return found;
    };
    int h = dos::createUnnamed("C:\\SUB", dos::shDenyWR);
    ASSERT_GE(h, 0);
    EXPECT_EQ(dos::write(h, "lost", 4), 4);
    EXPECT_EQ(names(), (std::set<std::string>{"OLD.TXT"}));
    EXPECT_EQ(dos::close(h), 0);
    // Counts entries on the host, where a leftover under a name the DOS search hides would still
    // show.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drive.host("SUB")), {}), 1);

    h = dos::createUnnamed("C:\\SUB", dos::shDenyWR);
    ASSERT_GE(h, 0);
    EXPECT_EQ(dos::write(h, "new", 3), 3);
    errno = 0;
    // A refused name must leave the handle unnamed and usable: the next call names the same file
    // successfully.
    EXPECT_EQ(dos::linkUnnamed(h, "C:\\SUB\\OLD.TXT"), -1);
    EXPECT_EQ(errno, dos::eExist);
    EXPECT_EQ(dos::linkUnnamed(h, "C:\\SUB\\NEW.TXT"), 0);
    errno = 0;
    EXPECT_EQ(dos::linkUnnamed(h, "C:\\SUB\\TWICE.TXT"), -1) << "named once";
    EXPECT_EQ(errno, dos::eBadF);
    // Naming does not end writing. The offset stays at 3, so "new" and "er" become "newer".
    EXPECT_EQ(dos::write(h, "er", 2), 2);
    EXPECT_EQ(dos::close(h), 0);
    EXPECT_EQ(names(), (std::set<std::string>{"NEW.TXT", "OLD.TXT"}));
    EXPECT_EQ(readAll("C:\\SUB\\NEW.TXT"), "newer");
    EXPECT_EQ(drive.readHostFile("SUB/OLD.TXT"), "old");
    unsigned attrib = 0;
    EXPECT_EQ(dos::getFileAttr("C:\\SUB\\NEW.TXT", &attrib), 0u);
    EXPECT_EQ(attrib, 0x20u);

    // The argument must be an existing directory: a missing one is refused, and so is the path of
    // a file.
    EXPECT_EQ(dos::createUnnamed("C:\\NONE", dos::shDenyWR), -1);
    EXPECT_EQ(dos::createUnnamed("C:\\SUB\\OLD.TXT", dos::shDenyWR), -1);
}

TEST(DosFiles, WritesNeverCrossFourGibibytes)
{
    test_support::TempDosDrive drive;
    const int h = dos::sopen("C:\\BIG.DAT", dos::oRdWr | dos::oCreat | dos::oBinary, dos::shDenyWR);
    ASSERT_GE(h, 0);
    // The seek goes far past the end of an empty file. From 0xFFFFFFF0, 15 bytes bring the offset
    // to 0xFFFFFFFF, the largest length allowed.
    EXPECT_EQ(dos::lseek(h, 0xFFFFFFF0LL, 0), 0xFFFFFFF0LL);
    EXPECT_EQ(dos::write(h, "0123456789abcdef", 15), 15);
    errno = 0;
    // No byte fits any more, and this limit gives -1, where a drive with no free space left gives
    // a short count.
    EXPECT_EQ(dos::write(h, "xy", 2), -1);
    EXPECT_EQ(errno, dos::eNoSpc);
    EXPECT_EQ(dos::lseek(h, 1, 1), -1);
    EXPECT_EQ(dos::filelength(h), 0xFFFFFFFFLL);
    dos::close(h);
}

TEST(DosFiles, FixedFreeSpaceFillsUpAndIsCappedLikeFat16)
{
    test_support::TempDosDrive drive;
    dos::MountOptions small;
    small.freeBytes = 100;
    ASSERT_TRUE(dos::drives().mount('D', drive.dir().string(), dos::DriveKind::removable, "", small));
    const int h = dos::sopen("D:\\FULL.DAT", dos::oWrOnly | dos::oCreat | dos::oBinary, dos::shDenyWR);
    ASSERT_GE(h, 0);
    const std::string block(80, 'x');
    EXPECT_EQ(dos::write(h, block.data(), 80), 80);
    errno = 0;
    // 100 - 80 leaves 20 bytes, so part of the block is written and errno is set although the
    // count is positive.
    EXPECT_EQ(dos::write(h, block.data(), 80), 20) << "what fits, then a short count";
    EXPECT_EQ(errno, dos::eNoSpc);
    dos::close(h);

    dos::MountOptions huge;
    // 10 TiB, far more than the geometry below can express.
    huge.freeBytes = uint64_t{10} << 40;
    ASSERT_TRUE(dos::drives().mount('E', drive.dir().string(), dos::DriveKind::fixed, "", huge));
    dos::DiskFree free;
    // Drives are numbered from 0 for A here, so 4 is E. The cap is 65535 clusters of 64 * 512 =
    // 32768 bytes, just under 2 GiB.
    ASSERT_TRUE(dos::drives().diskFree(4, free));
    EXPECT_EQ(free.freeBytes(), 65535u * 32768u);
    EXPECT_EQ(free.bytesPerSector, 512);
    EXPECT_EQ(free.sectorsPerCluster, 64);
}

class DosAttributeTest : public ::testing::TestWithParam<dos::AttributeStore> {};

TEST_P(DosAttributeTest, AttributesLiveBesideTheFileAndFilterSearches)
{
    test_support::TempDosDrive drive(GetParam());
    drive.writeHostFile("HOST.TXT", "from the host");
    unsigned attrib = 0;
    ASSERT_EQ(dos::getFileAttr("C:\\HOST.TXT", &attrib), 0u);
    EXPECT_EQ(attrib, 0x20u) << "never backed up, so archive";

    // 0x07 is read-only (0x01), hidden (0x02) and system (0x04) together. It leaves out archive,
    // so the value read back must be 0x07 and not 0x27.
    ASSERT_EQ(dos::setFileAttr("C:\\HOST.TXT", 0x07), 0u);
    ASSERT_EQ(dos::getFileAttr("C:\\HOST.TXT", &attrib), 0u);
    EXPECT_EQ(attrib, 0x07u);
    struct stat st {};
    stat(drive.host("HOST.TXT").c_str(), &st);
    EXPECT_EQ(st.st_mode & S_IWUSR, 0u) << "read-only is the write bit";
    // A search for ordinary files skips the file, while 0x06 names both of its hiding bits and
    // finds it.
    EXPECT_TRUE(findAll("C:\\*.*", 0).empty()) << "hidden and system files need their bits in the search";
    EXPECT_EQ(findAll("C:\\*.*", 0x06).size(), 1u);
    errno = 0;
    EXPECT_EQ(dos::sopen("C:\\HOST.TXT", dos::oRdWr, dos::shDenyNO), -1);
    EXPECT_EQ(errno, dos::eAcces);

    // Drops read-only so that the append below may open the file, and leaves archive clear so that
    // the write can be seen to set it: 0x02 becomes 0x22.
    ASSERT_EQ(dos::setFileAttr("C:\\HOST.TXT", 0x02), 0u);
    ASSERT_EQ(dos::rename("C:\\HOST.TXT", "C:\\MOVED.TXT"), 0);
    ASSERT_EQ(dos::getFileAttr("C:\\MOVED.TXT", &attrib), 0u);
    EXPECT_EQ(attrib, 0x02u) << "attributes follow a rename";
    const int h = dos::sopen("C:\\MOVED.TXT", dos::oWrOnly | dos::oAppend, dos::shDenyWR);
    ASSERT_GE(h, 0);
    dos::write(h, "!", 1);
    dos::close(h);
    ASSERT_EQ(dos::getFileAttr("C:\\MOVED.TXT", &attrib), 0u);
    EXPECT_EQ(attrib, 0x22u) << "writing sets the archive bit";
    // 0x10 is the directory bit, which cannot be given to a file.
    EXPECT_EQ(dos::setFileAttr("C:\\MOVED.TXT", 0x10), dos::kDosAccessDenied);
    // This search admits hidden and system entries, so a side file would be counted if it were
    // merely hidden.
    EXPECT_EQ(findAll("C:\\*.*", 0x16).size(), 1u) << "the side file is never an entry";
}

INSTANTIATE_TEST_SUITE_P(Stores, DosAttributeTest,
                         ::testing::Values(dos::AttributeStore::extendedAttribute, dos::AttributeStore::sideFile));

TEST(DosFiles, StampsAreLocalDosTimeAndASetStampSurvivesLaterWrites)
{
    test_support::TempDosDrive drive;
    const int h = dos::sopen("C:\\STAMP.DAT", dos::oRdWr | dos::oCreat | dos::oBinary, dos::shDenyWR);
    ASSERT_GE(h, 0);
    const uint16_t date = dos::packDate(1996, 3, 15);
    // DOS time counts seconds in steps of two, so an even number of seconds comes back unchanged.
    const uint16_t time = dos::packTime(10, 41, 6);
    EXPECT_EQ(dos::setFileTime(h, date, time), 0u);
    // The write follows the stamp on purpose: it would normally move the file's time to now, yet
    // the set date must still be there, both on the handle and after the close.
    dos::write(h, "later", 5);
    uint16_t d = 0, t = 0;
    EXPECT_EQ(dos::getFileTime(h, &d, &t), 0u);
    EXPECT_EQ(d, date);
    dos::close(h);
    const auto found = findAll("C:\\STAMP.DAT", 0);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].date, date);
    EXPECT_EQ(found[0].time, time);
    struct stat st {};
    stat(drive.host("STAMP.DAT").c_str(), &st);
    std::tm local{};
    localtime_r(&st.st_mtime, &local);
    // tm_year counts from 1900, so 96 is 1996. The hour matches in local time, whatever zone the
    // test runs in.
    EXPECT_EQ(local.tm_year, 96);
    EXPECT_EQ(local.tm_hour, 10);
    EXPECT_EQ(dos::setFileTime(99, date, time), dos::kDosInvalidHandle);
}

TEST(DosFiles, DenyWriteKeepsOtherHandlesFromWriting)
{
    test_support::TempDosDrive drive;
    drive.writeHostFile("SHARED.DAT", "data");
    // The first handle only reads, but its mode bars writers. A second reader gets in, while
    // opening for writing, truncating and removing are refused until the handles are closed.
    const int a = dos::sopen("C:\\SHARED.DAT", dos::oRdOnly, dos::shDenyWR);
    ASSERT_GE(a, 0);
    const int reader = dos::sopen("C:\\SHARED.DAT", dos::oRdOnly, dos::shDenyNO);
    EXPECT_GE(reader, 0);
    errno = 0;
    EXPECT_EQ(dos::sopen("C:\\SHARED.DAT", dos::oRdWr, dos::shDenyNO), -1);
    EXPECT_EQ(errno, dos::eAcces);
    EXPECT_EQ(dos::sopen("C:\\SHARED.DAT", dos::oWrOnly | dos::oTrunc, dos::shDenyNO), -1);
    EXPECT_EQ(drive.readHostFile("SHARED.DAT"), "data") << "a refused truncation truncates nothing";
    EXPECT_EQ(dos::remove("C:\\SHARED.DAT"), -1);
    dos::close(a);
    dos::close(reader);
    const int writer = dos::sopen("C:\\SHARED.DAT", dos::oRdWr, dos::shDenyNO);
    ASSERT_GE(writer, 0);
    // The rule works the other way round too: denying writes is refused while a writer already has
    // the file open.
    EXPECT_EQ(dos::sopen("C:\\SHARED.DAT", dos::oRdOnly, dos::shDenyWR), -1) << "someone already writes";
    dos::close(writer);
    EXPECT_EQ(dos::remove("C:\\SHARED.DAT"), 0);
}

TEST(DosFiles, PathsFollowTheCurrentDriveAndDirectory)
{
    test_support::TempDosDrive drive;
    ASSERT_EQ(dos::mkdir("C:\\CAT"), 0);
    // Without a drive letter the path goes to the current drive, so this lands inside the
    // directory made one line above.
    ASSERT_EQ(dos::mkdir("\\CAT\\SUB"), 0);
    EXPECT_EQ(dos::mkdir("C:\\CAT"), -1);
    ASSERT_EQ(dos::chdir("C:\\CAT"), 0);
    EXPECT_EQ(dos::getcwd(), "C:\\CAT");
    // These are resolved from C:\CAT. "C:B" has a drive but no leading backslash, so it starts in
    // the current directory, and ".." stops at the root however often it is repeated.
    const struct {
        const char* in;
        const char* full;
    } cases[] = {
        {"FILE.TXT", "C:\\CAT\\FILE.TXT"}, {"sub\\x.dat", "C:\\CAT\\SUB\\X.DAT"}, {"..\\A.B", "C:\\A.B"},
        {"C:B", "C:\\CAT\\B"},             {"\\", "C:\\"},                          {"c:/cat/./sub/..", "C:\\CAT"},
        {"..\\..\\..", "C:\\"},
    };
    for (const auto& c : cases) {
        std::string full;
        ASSERT_TRUE(dos::fullPath(c.in, full)) << c.in;
        EXPECT_EQ(full, c.full) << c.in;
    }
    std::string full;
    EXPECT_FALSE(dos::fullPath("C:\\LONGFILENAME.TXT", full)) << "too long for 8.3 is refused, not cut";
    EXPECT_FALSE(dos::fullPath("Q:\\A", full)) << "no such drive";
    std::string deep;
    // Thirteen parts of 9 characters make 117. "C:" and "\ABCDEFG" add 2 and 8, giving 127, and
    // one more letter is refused.
    for (int i = 0; i < 13; ++i)
        deep += "\\ABCDEFGH";
    EXPECT_TRUE(dos::fullPath("C:" + deep + "\\ABCDEFG", full)) << "127 characters in all";
    EXPECT_EQ(full.size(), 127u);
    EXPECT_FALSE(dos::fullPath("C:" + deep + "\\ABCDEFGH", full)) << "128 characters";
    // Without its first backslash the path is relative: "C:\CAT\" gives 7 characters, the parts
    // 116 and "\ABC" 4, again 127.
    EXPECT_TRUE(dos::fullPath(deep.substr(1) + "\\ABC", full)) << "127 with the current directory";
    EXPECT_FALSE(dos::fullPath(deep.substr(1) + "\\ABCD", full)) << "the current directory counts too";
    EXPECT_EQ(dos::rmdir("C:\\CAT"), -1) << "the current directory and not empty";
    EXPECT_TRUE(std::filesystem::is_directory(drive.host("CAT/SUB")));
    // The separators stay with the directory and the dot with the extension, so the four parts
    // joined give the path back.
    const dos::PathParts parts = dos::splitPath("C:\\CAT\\960315KW.CAT");
    EXPECT_EQ(parts.drive, "C:");
    EXPECT_EQ(parts.dir, "\\CAT\\");
    EXPECT_EQ(parts.name, "960315KW");
    EXPECT_EQ(parts.ext, ".CAT");
}

TEST(DosFiles, TextStreamsKeepDosLineEnds)
{
    test_support::TempDosDrive drive;
    FILE* out = dos::fsopen("C:\\LOG.TXT", "wt", dos::shDenyWR);
    ASSERT_NE(out, nullptr);
    // DOS keeps handles 0 to 4 for its standard devices, so a file opened by the program starts at
    // 5.
    EXPECT_GE(dos::streamHandle(out), 5);
    std::fputs("one\ntwo\n", out);
    std::fclose(out);
    EXPECT_EQ(drive.readHostFile("LOG.TXT"), "one\r\ntwo\r\n");
    FILE* in = dos::fsopen("C:\\LOG.TXT", "rt", dos::shDenyWR);
    ASSERT_NE(in, nullptr);
    char line[32];
    ASSERT_NE(std::fgets(line, sizeof line, in), nullptr);
    EXPECT_STREQ(line, "one\n");
    std::fclose(in);
    // The same file in binary mode keeps its carriage return, which shows that the "rt" stream
    // removed it while reading.
    FILE* binary = dos::fsopen("C:\\LOG.TXT", "rb", dos::shDenyWR);
    ASSERT_NE(binary, nullptr);
    ASSERT_NE(std::fgets(line, sizeof line, binary), nullptr);
    EXPECT_STREQ(line, "one\r\n");
    std::fclose(binary);
}

TEST(DosDrives, LabelsMediaAndTemporaryNames)
{
    test_support::TempDosDrive drive(dos::AttributeStore::automatic, "MyBackupDsk");
    // A search for 0x08 returns the volume label. Its 11 characters are put in capitals and split
    // like a file name, eight and three: MYBACKUP.DSK.
    const auto label = findAll("C:\\*.*", 0x08);
    ASSERT_EQ(label.size(), 1u);
    EXPECT_STREQ(label[0].name, "MYBACKUP.DSK");
    EXPECT_EQ(label[0].attrib, 0x08);

    ASSERT_TRUE(dos::drives().mount('A', drive.dir().string(), dos::DriveKind::removable));
    // Copies the stamp, since the medium change below is expected to alter the drive's own.
    const dos::DosStamp before = dos::drives().byLetter('A')->labelStamp;
    dos::drives().changeMedium('A', false, "");
    dos::FindData d;
    // With the medium out, the search reports "not ready" instead of an empty directory, so a
    // caller can tell the two apart.
    EXPECT_EQ(dos::findFirst("A:\\*.*", 0x16, &d), dos::kDosNotReady);
    EXPECT_EQ(dos::access("A:\\", 0), -1);
    dos::drives().changeMedium('A', true, "DISK2");
    EXPECT_NE(dos::drives().byLetter('A')->labelStamp.time, before.time) << "a changed medium shows";
    EXPECT_EQ(dos::access("A:\\", 0), 0);

    dos::MountOptions ro;
    ro.readOnly = true;
    ASSERT_TRUE(dos::drives().mount('R', drive.dir().string(), dos::DriveKind::cdrom, "", ro));
    errno = 0;
    EXPECT_EQ(dos::sopen("R:\\NEW.TXT", dos::oWrOnly | dos::oCreat, dos::shDenyNO), -1);
    EXPECT_EQ(errno, dos::eAcces);

    std::string a, b;
    // The name is reserved by creating the file, as the last check shows, so a second call with
    // the same prefix has to choose another.
    ASSERT_EQ(dos::tempFileName("CAP", a), 0);
    ASSERT_EQ(dos::tempFileName("CAP", b), 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.substr(0, 7), "C:\\~CAP");
    EXPECT_EQ(a.substr(a.size() - 4), ".TMP");
    EXPECT_EQ(dos::access(a, 0), 0);
}

TEST(DosFiles, AFileMadeOnTheHostRightAfterAListingIsFound)
{
    test_support::TempDosDrive drive;
    drive.writeHostFile("FIRST.TXT", "1");
    // Listing first means the directory has just been read when the host adds a file. If both fall
    // in one clock tick, the directory's time does not change, so comparing times alone would miss
    // the file; twenty rounds make that likely to happen.
    for (int i = 0; i < 20; ++i) {
        const std::string name = "N" + std::to_string(i) + ".TXT";
        ASSERT_FALSE(findAll("C:\\*.*", 0).empty());
        drive.writeHostFile(name, "new");
        EXPECT_EQ(readAll("C:\\" + name), "new") << "within the directory's clock tick";
    }
}
