// The direct-access disk on its raw image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/pc/machine_profile.h"
#include "platform/scsibus/aspi_manager.h"
#include "platform/scsibus/bus.h"
#include "raw_srb.h"

namespace {

using scsibus_test::kReadCapacity;
using scsibus_test::kTestUnitReady;
using scsibus_test::RawSrbs;

// Opens the file afresh and reads it whole, so the tests see what has reached the image without
// going through the bus. A file that cannot be opened gives an empty vector.
std::vector<uint8_t> imageBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// One simulated PC whose disk is at adapter 0, target 0, unit 0. The order of the members matters:
// srbs is built from pc, so pc must be declared first.
class Disk : public ::testing::Test {
protected:
    // For commands that need no data filled in beforehand. The check covers only the return value
    // of the call; how the command ended is in the SRB, which the caller examines through the
    // address returned.
    uint32_t run(uint8_t flags, const std::vector<uint8_t>& cdb, uint32_t dataLength)
    {
        const uint32_t srb = srbs.execute(0, 0, 0, flags, cdb, dataLength);
        EXPECT_EQ(scsibus::callAspi(srb), 0);
        return srb;
    }

    test_support::SimPc pc;
    RawSrbs srbs{pc};
};

TEST_F(Disk, WrittenBlocksReachTheImageAndReadBack)
{
    // WRITE(10) of two blocks from block 5. The SRB is built here but sent only later, because its
    // data area has to be filled first.
    const uint32_t write = srbs.execute(0, 0, 0, 0x10, {0x2A, 0, 0, 0, 0, 5, 0, 0, 2, 0}, 1024);
    for (uint32_t i = 0; i < 1024; ++i)
        srbs.data(write)[i] = static_cast<uint8_t>(i * 7 + 1);
    ASSERT_EQ(scsibus::callAspi(write), 0);
    ASSERT_EQ(srbs.status(write), 1);

    // On the image before anything else happens: the write was durable when it completed.
    const std::vector<uint8_t> image = imageBytes(pc.file("disk.img"));
    ASSERT_EQ(image.size(), test_support::kSmallPcDiskBlocks * 512);
    EXPECT_EQ(image[5 * 512], 1);
    EXPECT_EQ(image[5 * 512 + 1023], static_cast<uint8_t>(1023 * 7 + 1));
    // The bytes just before block 5 and just after block 6 are still zero, so the write touched
    // nothing beyond its two blocks.
    EXPECT_EQ(image[5 * 512 - 1], 0);
    EXPECT_EQ(image[7 * 512], 0);

    const uint32_t read = run(0x08, {0x08, 0, 0, 6, 1, 0}, 512);  // READ(6) of block 6
    ASSERT_EQ(srbs.status(read), 1);
    EXPECT_EQ(0, std::memcmp(srbs.data(read), srbs.data(write) + 512, 512));

    // Block 63 is the last one of the disk. Writing it with the 6-byte command and reading it with
    // the 10-byte one shows that both forms address the same block.
    const uint32_t write6 = srbs.execute(0, 0, 0, 0x10, {0x0A, 0, 0, 63, 1, 0}, 512);
    srbs.data(write6)[511] = 0x5A;
    ASSERT_EQ(scsibus::callAspi(write6), 0);
    const uint32_t read10 = run(0x08, {0x28, 0, 0, 0, 0, 63, 0, 0, 1, 0}, 512);
    EXPECT_EQ(srbs.status(read10), 1);
    EXPECT_EQ(srbs.data(read10)[511], 0x5A);
}

TEST_F(Disk, ReadCapacityGivesTheLastBlockAndTheBlockLength)
{
    const uint32_t srb = run(0x08, kReadCapacity, 8);
    ASSERT_EQ(srbs.status(srb), 1);
    // Two big-endian numbers: the last block address, 63 on a disk of 64 blocks, and the block
    // length, 0x200 = 512.
    const uint8_t expected[8] = {0, 0, 0, 63, 0, 0, 2, 0};
    EXPECT_EQ(0, std::memcmp(srbs.data(srb), expected, 8));
}

TEST_F(Disk, TransfersOutsideTheDiskOrItsBufferMoveNothing)
{
    // Host status 0 with status 4 means the target itself refused, and the sense data says why. A
    // host status other than 0 means the transfer did not fit what was announced. A sense key of 0
    // in a row skips the sense checks.
    struct Case {
        const char* what;
        uint8_t flags;
        std::vector<uint8_t> cdb;
        uint32_t dataLength;
        uint8_t status, hostStatus, senseKey, asc;
    };
    // A count of 0 differs between the two read commands: READ(6) takes it as 256 blocks, which is
    // beyond this disk of 64, while READ(10) takes it as no transfer and succeeds.
    const Case cases[] = {
        {"READ(10) past the end", 0x08, {0x28, 0, 0, 0, 0, 63, 0, 0, 2, 0}, 1024, 4, 0, 0x05, 0x21},
        {"READ(6) of 0 blocks means 256", 0x08, {0x08, 0, 0, 0, 0, 0}, 512, 4, 0, 0x05, 0x21},
        {"WRITE(10) far past the end", 0x10, {0x2A, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 1, 0}, 512, 4, 0, 0x05, 0x21},
        {"WRITE with a short buffer", 0x10, {0x2A, 0, 0, 0, 0, 1, 0, 0, 2, 0}, 512, 4, 0x12, 0, 0},
        {"WRITE announced as in", 0x08, {0x2A, 0, 0, 0, 0, 1, 0, 0, 1, 0}, 512, 4, 0x14, 0, 0},
        {"READ(10) of 0 blocks", 0x18, {0x28, 0, 0, 0, 0, 1, 0, 0, 0, 0}, 0, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const uint32_t srb = srbs.execute(0, 0, 0, c.flags, c.cdb, c.dataLength);
        // Fills the buffer with a value the blank image does not contain, so that even one byte
        // written by a refused command would show in the count of zeros below.
        if (c.dataLength)
            std::memset(srbs.data(srb), 0xEE, c.dataLength);
        ASSERT_EQ(scsibus::callAspi(srb), 0) << c.what;
        EXPECT_EQ(srbs.status(srb), c.status) << c.what;
        EXPECT_EQ(srbs.hostStatus(srb), c.hostStatus) << c.what;
        if (c.senseKey) {
            EXPECT_EQ(srbs.sense(srb)[2], c.senseKey) << c.what;
            EXPECT_EQ(srbs.sense(srb)[12], c.asc) << c.what;
        }
    }
    const std::vector<uint8_t> image = imageBytes(pc.file("disk.img"));
    EXPECT_EQ(std::count(image.begin(), image.end(), 0), static_cast<long>(image.size()));

    // The first block beyond the disk is named in the sense information.
    const uint32_t srb = run(0x08, {0x28, 0, 0, 0, 0, 64, 0, 0, 1, 0}, 512);
    const uint8_t* sense = srbs.sense(srb);
    // 0x70 with the valid bit set, which says that the information field in bytes 3 to 6 counts;
    // its low byte holds the block address 64.
    EXPECT_EQ(sense[0], 0xF0);
    EXPECT_EQ(sense[6], 64);
}

TEST(DiskImages, AReadOnlyImageIsWriteProtected)
{
    std::string profile = test_support::kSmallPc;
    // The 16 is the length of "Image = disk.img"; the setting is put back with the read-only line
    // after it.
    profile.replace(profile.find("Image = disk.img"), 16, "Image = disk.img\nReadOnly = yes");
    test_support::SimPc pc(profile);
    RawSrbs srbs(pc);
    const uint32_t write = srbs.execute(0, 0, 0, 0x10, {0x0A, 0, 0, 1, 1, 0}, 512);
    ASSERT_EQ(scsibus::callAspi(write), 0);
    EXPECT_EQ(srbs.status(write), 4);
    // Sense key 7 is data protect and code 0x27 write protected. Reading the same block afterwards
    // must still work.
    EXPECT_EQ(srbs.sense(write)[2], 0x07);
    EXPECT_EQ(srbs.sense(write)[12], 0x27);
    const uint32_t read = srbs.execute(0, 0, 0, 0x08, {0x08, 0, 0, 1, 1, 0}, 512);
    ASSERT_EQ(scsibus::callAspi(read), 0);
    EXPECT_EQ(srbs.status(read), 1);
}

TEST(DiskImages, AMissingOrBusyImageLeavesTheDiskPresentButNotReady)
{
    test_support::SimPc pc(test_support::kSmallPc, {});
    RawSrbs srbs(pc);
    ASSERT_EQ(scsibus::bus().problems().size(), 1u);
    EXPECT_EQ(scsibus::bus().problems()[0], "0:0:0: " + pc.file("disk.img") + ": No such file or directory");
    const uint32_t inquiry = srbs.execute(0, 0, 0, 0x08, scsibus_test::kInquiry, 36);
    const uint32_t ready = srbs.execute(0, 0, 0, 0x18, kTestUnitReady, 0);
    for (uint32_t srb : {inquiry, ready})
        ASSERT_EQ(scsibus::callAspi(srb), 0);
    // INQUIRY describes the device and is answered without an image. TEST UNIT READY reports not
    // ready (2) with medium not present (0x3A).
    EXPECT_EQ(srbs.status(inquiry), 1);
    EXPECT_EQ(srbs.status(ready), 4);
    EXPECT_EQ(srbs.sense(ready)[2], 0x02);
    EXPECT_EQ(srbs.sense(ready)[12], 0x3A);

    std::string error;
    ASSERT_TRUE(::pc::createBlankImage(pc.file("disk.img"), 4096, error)) << error;
    // The image was created after the bus had started, so it is picked up by starting the bus
    // again.
    pc.restartBus();
    EXPECT_TRUE(scsibus::bus().problems().empty());
    // A second PC on the same profile finds the image taken by the first.
    scsibus::Bus second(pc.profile());
    ASSERT_EQ(second.problems().size(), 1u);
    EXPECT_EQ(second.problems()[0], "0:0:0: " + pc.file("disk.img") + ": in use by another program");
}

}  // namespace
