/*
 * Checks the request blocks sent to a CD-ROM device driver, and the decoding of what the driver
 * writes back. An ioctl request is a 26-byte header followed by a control block, whose address the
 * header holds at offset 14. Construction tests compare whole requests or chosen offsets; decoding
 * tests fill the control block by hand and call the getters. Two ways of counting are in use: the
 * raw byte dumps count from the start of the request, the byte setters from the control block.
 */
#include "cdioctl.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Copies the bytes out, so the result stays valid after the block is destroyed.
std::vector<uint8_t> bytesOf(const ScsiData& block)
{
    const uint8_t* p = block.getDataPointer();
    return std::vector<uint8_t>(p, p + block.getLength());
}

uint32_t transferAddress(const ScsiData& block) { return block.getDwordI(14); }

TEST(CdRequest, DeviceStatusRequestIsTheWholeIoctlHeaderAndItsControlBlock)
{
    CdromIoctlBlockDeviceStatus block;
    ASSERT_NE(block.getRealModeAddress(), 0u);
    std::vector<uint8_t> expected = {0x1F, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The request points into itself: its control block starts 26 bytes behind its own start. The
    // address differs from run to run, so it is worked out here, low byte first.
    uint32_t address = block.getRealModeAddress() + 26;
    for (int i = 0; i < 4; ++i)
        expected.push_back(static_cast<uint8_t>(address >> (8 * i)));
    // The 5 at offset 18 is the control block's length and the 6 at offset 26 its code. 26 + 5 =
    // 31 is the 0x1F in byte 0.
    for (uint8_t b : {5, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0, 0})
        expected.push_back(b);
    EXPECT_EQ(bytesOf(block), expected);
    EXPECT_EQ(block.getCommandCode(), 6);
}

struct RequestCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    std::vector<uint8_t> (*build)();
    std::vector<std::pair<uint32_t, uint8_t>> bytes;   // offset, value
};

template <class Block, class... Args>
std::vector<uint8_t> built(Args... args)
{
    // The block lives just for this call; its bytes are returned, not a pointer into it.
    Block block(args...);
    return bytesOf(block);
}

// Rows list the offsets that matter. For ioctl requests the total in byte 0 is 26 plus the length
// in byte 18, as in 28 = 26 + 2 for the lock. Playing 1000 + 4500 stores 0x03E8 and 0x1194 low
// byte first. A seek to 2:16:05 sets the mode in byte 13 to 1 and stores frame, second and minute
// in that order. An old driver's capability block is one byte longer.
const RequestCase kRequests[] = {
    {"lock", [] { return built<CdromIoctlBlockLock>(); }, {{0, 28}, {2, 12}, {18, 2}, {26, 1}, {27, 1}}},
    {"unlock", [] { return built<CdromIoctlBlockUnlock>(); }, {{0, 28}, {2, 12}, {26, 1}, {27, 0}}},
    {"eject", [] { return built<CdromIoctlBlockEject>(); }, {{0, 27}, {2, 12}, {18, 1}, {26, 0}}},
    {"close tray", [] { return built<CdromIoctlBlockCloseTray>(); }, {{0, 27}, {26, 5}}},
    {"play 1000+4500",
     [] { return built<CdromIoctlBlockPlayAudio>(HsgAddress(1000u), uint32_t{4500}); },
     {{0, 0x18}, {2, 132}, {13, 0}, {14, 0xE8}, {15, 0x03}, {16, 0}, {17, 0}, {18, 0x94}, {19, 0x11}, {20, 0}, {21, 0}}},
    {"stop", [] { return built<CdromIoctlBlockStopAudio>(); }, {{0, 13}, {2, 133}}},
    {"resume", [] { return built<CdromIoctlBlockResumeAudio>(); }, {{0, 13}, {2, 136}}},
    {"seek hsg", [] { return built<CdromIoctlBlockSeek>(HsgAddress(0x12345u)); },
     {{0, 24}, {2, 131}, {13, 0}, {14, 0}, {20, 0x45}, {21, 0x23}, {22, 0x01}}},
    {"seek red book", [] { return built<CdromIoctlBlockSeek>(RedBookAddress(2, 16, 5)); },
     {{0, 24}, {13, 1}, {20, 5}, {21, 16}, {22, 2}, {23, 0}}},
    {"head location red book", [] { return built<CdromIoctlBlockHeadLocation>(uint8_t{1}); },
     {{0, 32}, {2, 3}, {18, 6}, {26, 1}, {27, 1}}},
    {"sector size raw", [] { return built<CdromIoctlBlockSectorSize>(uint8_t{1}); }, {{0, 30}, {26, 7}, {27, 1}}},
    {"track info 5", [] { return built<CdromIoctlBlockAudioTrackInfo>(uint8_t{5}); }, {{0, 33}, {26, 11}, {27, 5}}},
    {"audio control", [] { return built<CdromIoctlBlockAudioControl>(0, 1, 2, 3, 0xFF, 0x80, 0x40, 0); },
     {{0, 35}, {2, 12}, {18, 9}, {26, 3}, {27, 0}, {28, 0xFF}, {29, 1}, {30, 0x80}, {33, 3}, {34, 0}}},
    {"set new media", [] { return built<CdromIoctlBlockSetNewMedia>(); }, {{0, 32}, {2, 3}, {18, 6}, {26, 27}}},
    {"notify", [] { return built<CdromIoctlBlockAspiDirectNotify>(); }, {{0, 32}, {26, 46}}},
    {"scsi address", [] { return built<CdromIoctlBlockScsiAddress>(2, 1, 4, 3, 7); },
     {{0, 38}, {18, 12}, {26, 40}, {27, 2}, {32, 4}, {33, 3}, {34, 1}, {36, 7}}},
    {"drive caps", [] { return built<CdromIoctlBlockTavikDriveCaps>(false); }, {{0, 34}, {18, 8}, {26, 66}}},
    {"drive caps, old driver", [] { return built<CdromIoctlBlockTavikDriveCaps>(true); }, {{0, 35}, {18, 9}}},
    {"extended audio status", [] { return built<CdromIoctlBlockExtendedAudioStatus>(); }, {{0, 34}, {26, 67}}},
};

TEST(CdRequest, BlocksHoldTheirFieldsAtFixedOffsets)
{
    for (const RequestCase& c : kRequests) {
        std::vector<uint8_t> bytes = c.build();
        ASSERT_FALSE(bytes.empty()) << c.name;
        EXPECT_EQ(bytes[0], bytes.size()) << c.name;
        for (auto [offset, value] : c.bytes) {
            // Stops the test before the next line would index past the end of the vector.
            ASSERT_LT(offset, bytes.size()) << c.name;
            EXPECT_EQ(bytes[offset], value) << c.name << " offset " << offset;
        }
    }
}

TEST(CdRequest, ExtensionBlocksPointAtTheCallersBuffers)
{
    ScsiData status(150, eConventionalMemory);
    CdromIoctlBlockDriverStatus driverStatus(status);
    EXPECT_EQ(driverStatus.getWordI(32), 150);
    // The header address still leads to the control block; the caller's buffer is named by a
    // second address inside that control block.
    EXPECT_EQ(driverStatus.getDwordI(34), status.getRealModeAddress());
    EXPECT_EQ(driverStatus.getStatusAddress(), status.getRealModeAddress());

    ScsiData counters(32, eConventionalMemory);
    CdromIoctlBlockGetSenseKeyCounters senseKeys(counters);
    EXPECT_EQ(senseKeys.getDwordI(32), counters.getRealModeAddress());

    ScsiData data(2 * 2352, eConventionalMemory);
    CdromIoctlBlockReadLong readLong(HsgAddress(16u), 2, data, 1, 0, 0);
    EXPECT_EQ(readLong.getLength(), 27u);
    // A long read has no control block, so offset 14 of the header holds the address of the
    // caller's buffer itself, here with room for two raw sectors of 2352 bytes.
    EXPECT_EQ(transferAddress(readLong), data.getRealModeAddress());
    EXPECT_EQ(readLong.getWordI(18), 2);
    EXPECT_EQ(readLong.getDwordI(20), 16u);
    EXPECT_EQ(readLong.getByte(24), 1);
}

// Writes from offset 0 of the control block, which is its code byte, so the lists below stand as
// the driver would leave them.
void setControlBlock(CdromIoBlock& block, std::initializer_list<uint8_t> bytes)
{
    uint32_t offset = 0;
    for (uint8_t b : bytes)
        block.setByte(offset++, b);
}

TEST(CdRequest, QChannelBytesAreTakenAsTheyStand)
{
    CdromIoctlBlockQChannelInfo q;
    // Times are stored minute first, so 0x03, 0x04, 0x05 becomes 0x00030405 with the frame in the
    // low byte. The values are not converted from decimal digits: 0x10 stays 0x10.
    setControlBlock(q, {0x0C, 0x01, 0x05, 0x01, 0x00, 0x10, 0x20, 0x00, 0x03, 0x04, 0x05});
    EXPECT_EQ(q.getTrackNumber(), 5);
    EXPECT_EQ(q.getTrackIndexOrPoint(), 1);
    EXPECT_EQ(q.getAddressingMode(), 1);
    RedBookAddress track, disc;
    q.getTrackRunTime(track);
    q.getDiskRunTime(disc);
    EXPECT_EQ(static_cast<uint32_t>(track), 0x00001020u);
    EXPECT_EQ(static_cast<uint32_t>(disc), 0x00030405u);
    EXPECT_TRUE(q.isAudioTrack());
}

TEST(CdRequest, MediaByteOtherThanOneIsAChange)
{
    // 1 is the one value here that means unchanged; 0 and 0xFF, like the unexpected 2, count as a
    // change, so a caller reads the disc again when in doubt.
    for (auto [media, changed] : {std::pair{0xFF, true}, {0, true}, {2, true}, {1, false}}) {
        CdromIoctlBlockMediaChanged block;
        block.setByte(1, static_cast<uint8_t>(media));
        EXPECT_EQ(block.mediaChanged(), changed) << media;
    }
}

TEST(CdRequest, DeviceParametersBits)
{
    CdromIoctlBlockDeviceStatus block;
    // 0x0A00 sets bits 9 and 11. Bit 11 means that no disc is present and a clear bit 1 means that
    // the door is locked, so both getters return the inverse of their bit.
    block.setDword(1, 0x00000A00u);
    EXPECT_FALSE(block.isMediaPresent());
    EXPECT_TRUE(block.isRedBookAddressingSupported());
    EXPECT_TRUE(block.isDoorLocked());
    // 0x13 sets bits 0, 1 and 4: door open, not locked, audio supported. Bit 11 is clear, so a
    // disc is present.
    block.setDword(1, 0x00000013u);
    EXPECT_TRUE(block.isDoorOpen());
    EXPECT_FALSE(block.isDoorLocked());
    EXPECT_TRUE(block.isAudioSupported());
    EXPECT_TRUE(block.isMediaPresent());
}

TEST(CdRequest, AudioStatusAddressesArePackedRedBook)
{
    CdromIoctlBlockAudioStatusInfo block;
    // The pause word follows the code, then two dwords hold the addresses with the frame first:
    // 0x00, 0x10, 0x02 is 2:16:00 and 0x00, 0x20, 0x04 is 4:32:00.
    setControlBlock(block, {15, 1, 0, 0x00, 0x10, 0x02, 0x00, 0x00, 0x20, 0x04, 0x00});
    EXPECT_TRUE(block.isAudioPaused());
    RedBookAddress start = block.getAudioStartAddress();
    RedBookAddress end = block.getAudioEndAddress();
    EXPECT_EQ(start.getMinutes(), 2);
    EXPECT_EQ(start.getSeconds(), 16);
    EXPECT_EQ(start.getFrames(), 0);
    EXPECT_EQ(end.getMinutes(), 4);
    EXPECT_EQ(end.getSeconds(), 32);
}

TEST(CdRequest, HeadLocationConvertsByItsAddressingMode)
{
    // The mode given to the constructor decides how the returned dword is read. With 1, 0x0F19 is
    // 0:15:25 and must be converted to sector 1000; with 0 it already is a sector number.
    CdromIoctlBlockHeadLocation redBook(1);
    redBook.setDword(2, 0x00000F19u);
    HsgAddress hsg;
    redBook.getHeadLocation(hsg);
    EXPECT_EQ(static_cast<uint32_t>(hsg), 1000u);

    CdromIoctlBlockHeadLocation sectors(0);
    sectors.setDword(2, 1000);
    RedBookAddress rb;
    sectors.getHeadLocation(rb);
    EXPECT_EQ(static_cast<uint32_t>(rb), 0x00000F19u);
    sectors.getHeadLocation(hsg);
    EXPECT_EQ(static_cast<uint32_t>(hsg), 1000u);
}

struct ControlCase {
    uint8_t control;
    bool audio, preemphasis, copy;
    uint8_t channels;
};

TEST(CdRequest, TrackControlBits)
{
    // The upper four bits matter: 0x10 is preemphasis, 0x20 copying allowed, 0x40 a data track,
    // 0x80 four channels. On a data track the audio answers become false or 0, so 0x50 reports no
    // preemphasis, but the copy bit still counts, as 0x60 shows.
    const ControlCase cases[] = {
        {0x00, true, false, false, 2}, {0x10, true, true, false, 2}, {0x20, true, false, true, 2},
        {0x80, true, false, false, 4}, {0x90, true, true, false, 4}, {0x40, false, false, false, 0},
        {0x50, false, false, false, 0}, {0xC0, false, false, false, 0}, {0x60, false, false, true, 0},
    };
    for (const ControlCase& c : cases) {
        CdromIoctlBlockAudioTrackInfo track(1);
        track.setByte(6, c.control);
        EXPECT_EQ(track.isAudioTrack(), c.audio) << int(c.control);
        EXPECT_EQ(track.audioChannelsWithPreemphasis(), c.preemphasis) << int(c.control);
        EXPECT_EQ(track.digitalCopyAllowed(), c.copy) << int(c.control);
        EXPECT_EQ(track.getNumberOfAudioChannels(), c.channels) << int(c.control);

        CdromIoctlBlockQChannelInfo q;
        // The Q channel keeps the addressing mode in the low half of the same byte; the 1 there
        // must not affect the track type.
        q.setByte(1, static_cast<uint8_t>(c.control | 0x01));
        EXPECT_EQ(q.isAudioTrack(), c.audio) << int(c.control);
    }
}

TEST(CdRequest, ByteAccessorsAddressTheControlBlockAndStayInside)
{
    CdromIoctlBlockScsiAddress block(0, 1, 2, 3, 0);
    // This block's own accessors count from request byte 32, behind the extension code, whereas
    // the base class counts from 26. The request has 38 bytes, so offsets 0 to 5 exist.
    EXPECT_EQ(block.getByte(0), 2);                 // target id, request byte 32
    EXPECT_EQ(block.CdromIoBlock::getByte(0), 40);   // extension code, request byte 26
    EXPECT_EQ(block.getByte(6), 0);                  // past the end
    block.setByte(6, 0xAA);
    // Adding 32 to this offset would wrap to 16 and land inside the header, so the range check has
    // to hold for huge offsets too.
    block.setByte(0xFFFFFFF0u, 0xAA);
    EXPECT_EQ(block.getLength(), 38u);
    EXPECT_EQ(block.getDataPointer()[37], 0);
    EXPECT_EQ(block.getBcdByte(0xFFFFFFFFu), 0);
    // 59 is stored as the digits 0x59 in the last byte of the block, where the drive type is read
    // back unconverted.
    block.setBcdByte(5, 59);
    EXPECT_EQ(block.getCurrentDriveType(), 0x59);
}

TEST(CdRequest, AccessorsReadCapsAndCountsFromTheDriversData)
{
    CdromIoctlBlockTavikDriveCaps caps(false);
    caps.setWord(0, 0x0006);
    EXPECT_EQ(caps.getDriveCaps(), 0x0006);

    CdromIoctlBlockTavikDriveCaps oldCaps(true);
    // An old driver's block has an extra byte in front, so the word moves from 0 to 1, and the
    // 0xEE must not show up in the result.
    oldCaps.setByte(0, 0xEE);
    oldCaps.setWord(1, 0x0026);
    EXPECT_EQ(oldCaps.getDriveCaps(), 0x0026);

    CdromIoctlBlockAudioDiskInfo disc;
    setControlBlock(disc, {10, 1, 12, 0x10, 0x20, 0x30, 0});
    uint8_t first = 0, last = 0;
    EXPECT_EQ(disc.getTrackInfo(first, last), 11);
    // The lead-out address is read low byte first from behind the two track numbers.
    EXPECT_EQ(static_cast<uint32_t>(disc.getLeadOutTrack()), 0x00302010u);
}

}  // namespace
