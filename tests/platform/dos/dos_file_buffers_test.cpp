// Handles read ahead and write behind; every other look at the file must still see
// each write at once, and every failed write must still reach the program.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <string>

#include "platform/dos/dos_errno.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_find.h"
#include "support/temp_dos_drive.h"

namespace {

int openShared(const std::string& path, int oflag)
{
    return dos::sopen(path, oflag | dos::oBinary, dos::shDenyNO);
}

// A refused seek gives "<seek>", a failed read an empty string, and a short read just the bytes
// that were there, so leftover zeros never reach a comparison.
std::string readAt(int handle, int64_t at, uint32_t count)
{
    std::string text(count, '\0');
    if (dos::lseek(handle, at, 0) != at)
        return "<seek>";
    const int n = dos::read(handle, text.data(), count);
    text.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return text;
}

TEST(DosFileBuffers, SmallWritesAreSeenByEveryOtherLookAtTheFile)
{
    test_support::TempDosDrive drive;
    const int writer = openShared("C:\\DATA.BIN", dos::oRdWr | dos::oCreat);
    const int reader = openShared("C:\\DATA.BIN", dos::oRdOnly);
    ASSERT_GE(writer, 0);
    ASSERT_GE(reader, 0);
    const std::string block(4096, 'a');
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(dos::write(writer, block.data(), 4096), 4096);
    ASSERT_EQ(dos::write(writer, "tail", 4), 4);

    EXPECT_EQ(dos::filelength(reader), 3 * 4096 + 4);
    EXPECT_EQ(readAt(reader, 3 * 4096, 16), "tail") << "another handle's read";
    dos::FindData found;
    ASSERT_EQ(dos::findFirst("C:\\DATA.BIN", 0, &found), 0u);
    EXPECT_EQ(found.size, 3u * 4096u + 4u) << "a search";
    // Offset 4094 straddles the end of the first 4096-byte block. The read leaves the writer's
    // offset at 4098, hence the seek to the end before "more" is written.
    EXPECT_EQ(readAt(writer, 4094, 4), "aaaa") << "the writer's own read";
    EXPECT_EQ(dos::lseek(writer, 0, 2), 3 * 4096 + 4);

    ASSERT_EQ(dos::write(writer, "more", 4), 4);
    unsigned attrib = 0;
    // This call by name has to come before the host file is read: the four bytes just written may
    // still be held by the open handle.
    ASSERT_EQ(dos::getFileAttr("C:\\DATA.BIN", &attrib), 0u);
    EXPECT_EQ(drive.readHostFile("DATA.BIN").size(), 3u * 4096u + 8u) << "a call by name puts it on the disk";
    dos::close(reader);
    dos::close(writer);
    EXPECT_EQ(drive.readHostFile("DATA.BIN").substr(3 * 4096), "tailmore");
}

TEST(DosFileBuffers, AReadAfterAnotherHandlesWriteSeesTheNewBytes)
{
    test_support::TempDosDrive drive;
    drive.writeHostFile("OLD.TXT", "0123456789");
    const int reader = openShared("C:\\OLD.TXT", dos::oRdOnly);
    const int writer = openShared("C:\\OLD.TXT", dos::oWrOnly);
    ASSERT_GE(reader, 0);
    ASSERT_GE(writer, 0);
    EXPECT_EQ(readAt(reader, 0, 4), "0123") << "the reader has read ahead";

    ASSERT_EQ(dos::write(writer, "AB", 2), 2);
    EXPECT_EQ(readAt(reader, 0, 4), "AB23");
    ASSERT_EQ(dos::lseek(writer, 0, 2), 10);
    ASSERT_EQ(dos::write(writer, "XYZ", 3), 3);
    EXPECT_EQ(readAt(reader, 8, 16), "89XYZ") << "the end it had seen has moved";
    ASSERT_EQ(dos::chsize(writer, 5), 0);
    EXPECT_EQ(readAt(reader, 0, 16), "AB234");
    dos::close(writer);
    dos::close(reader);
}

TEST(DosFileBuffers, FixedFreeSpaceRunsOutOnTheWriteThatCrossesIt)
{
    test_support::TempDosDrive drive;
    dos::MountOptions small;
    small.freeBytes = 10000;
    ASSERT_TRUE(dos::drives().mount('D', drive.dir().string(), dos::DriveKind::removable, "", small));
    const int h = dos::sopen("D:\\FULL.DAT", dos::oWrOnly | dos::oCreat | dos::oBinary, dos::shDenyWR);
    ASSERT_GE(h, 0);
    const std::string block(4096, 'x');
    EXPECT_EQ(dos::write(h, block.data(), 4096), 4096);
    EXPECT_EQ(dos::write(h, block.data(), 4096), 4096);
    errno = 0;
    // 10000 - 8192 leaves 1808 bytes, so this write is cut short with errno set. The next one
    // finds no room at all and returns 0, not -1.
    EXPECT_EQ(dos::write(h, block.data(), 4096), 10000 - 2 * 4096);
    EXPECT_EQ(errno, dos::eNoSpc);
    EXPECT_EQ(dos::write(h, block.data(), 4096), 0);
    EXPECT_EQ(dos::close(h), 0);
    EXPECT_EQ(drive.readHostFile("FULL.DAT").size(), 10000u);
}

// The host refuses to grow a file past a size limit, as a full disk would.
class HostFileLimit {
public:
    explicit HostFileLimit(rlim_t bytes)
    {
        // Writing past RLIMIT_FSIZE raises SIGXFSZ, which kills the process by default; when it is
        // ignored, the write fails with an error instead.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        // Just the soft limit is lowered. The hard limit stays, so the destructor may raise the
        // soft one again without privileges.
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~HostFileLimit()
    {
        // The limit goes back before the handler, so no write can meet the limit with the signal
        // active again.
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    HostFileLimit(const HostFileLimit&) = delete;
    HostFileLimit& operator=(const HostFileLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST(DosFileBuffers, AWriteTheHostRefusesLaterReachesTheNextWriteOrTheClose)
{
    test_support::TempDosDrive drive;
    const std::string block(4096, 'y');
    // 6000 lies between one block and two, so the second write cannot fit on the host. It still
    // returns 4096 because its bytes are held, and the error has to surface later. Declared after
    // the drive, the limit is lifted before the drive is destroyed.
    const HostFileLimit limit(6000);
    for (const bool closeFirst : {true, false}) {
        SCOPED_TRACE(closeFirst ? "close" : "next write");
        const int h = dos::sopen("C:\\LIMIT.DAT", dos::oWrOnly | dos::oCreat | dos::oTrunc | dos::oBinary, dos::shDenyWR);
        ASSERT_GE(h, 0);
        ASSERT_EQ(dos::write(h, block.data(), 4096), 4096);
        ASSERT_EQ(dos::write(h, block.data(), 4096), 4096);
        if (!closeFirst) {
            // The offset counts bytes the host has not taken: 2 * 4096 = 8192. Asking for it must
            // not use up the pending error.
            EXPECT_EQ(dos::lseek(h, 0, 1), 8192);
            errno = 0;
            EXPECT_EQ(dos::write(h, block.data(), 4096), -1);
            EXPECT_NE(errno, 0);
            // The write above already returned -1 for the lost bytes, so the close has nothing
            // left to report.
            EXPECT_EQ(dos::close(h), 0) << "reported once";
        } else {
            errno = 0;
            EXPECT_EQ(dos::close(h), -1);
            EXPECT_NE(errno, 0);
        }
    }
}

}  // namespace
