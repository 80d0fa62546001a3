/*
 * Drives ScsiCdromDrive end to end on a simulated PC. A call becomes a device request that passes
 * through the CD-ROM extensions to a simulated driver, while SCSI commands also reach the
 * simulated bus. The tests compare return values, output arguments and the number of requests the
 * driver has counted, so an expected count includes what earlier steps of the same test sent. Bus,
 * interrupts, memory arena and clock are reached through global functions, so the PC has to be set
 * up before a drive object is created.
 */
#include "cdioctl.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/dos/arena.h"
#include "platform/dos/clock.h"
#include "platform/drivers/cdrom_system.h"
#include "platform/scsibus/bus.h"
#include "platform/scsibus/cd_image_writer.h"
#include "platform/scsibus/cdrom_target.h"
#include "support/cdrom_test_drive.h"
#include "support/sim_pc.h"

namespace {

using cd_test::CdromTestDrive;

constexpr char kPc[] = R"([ASPI]
Manager = Test ASPI

[Adapter 0]
Name = RV-TEST
ScsiId = 7

[Target 0:4]
Kind = other
Type = 5
Vendor = TAVIK
Product = TEST CDROM
)";

// Device-driver command codes for IOCTL input and output. Requests are counted by this code and
// the IOCTL's subfunction, so (kInput, 26) and (kOutput, 0) are separate counters.
constexpr uint8_t kInput = 3;
constexpr uint8_t kOutput = 12;

// The PC with a CD-ROM unit at 0:4:0 that the extensions serve as D:.
class CdromDriveTest : public testing::Test {
protected:
    CdromDriveTest() : pc_(kPc, {}), cd_(identityAt(4, 2, 10), false) {}

    static drivers::CdromDriverIdentity identityAt(uint8_t id, uint8_t major, uint8_t minor)
    {
        drivers::CdromDriverIdentity identity;
        identity.id = id;
        identity.major = major;
        identity.minor = minor;
        return identity;
    }

    drivers::CdromDeviceDriver& driver() { return cd_.driver(); }

    // Declared before cd_ so that the PC exists when the test drive is built and outlives it
    // afterwards.
    test_support::SimPc pc_;
    CdromTestDrive cd_;
};

TEST_F(CdromDriveTest, ConstructionAsksTheDriverForItsVersion)
{
    ScsiCdromDrive drive('d', 0, 4, 0);
    EXPECT_EQ(drive.getDriveLetter(), 'D');
    EXPECT_FALSE(drive.isOldDriver());
    EXPECT_EQ(drive.getScsiDeviceType(), eCdromDevice);
    // Creating the drive sends exactly one driver-status request, subfunction 26, to learn the
    // version. A later test counts on this number.
    EXPECT_EQ(driver().requestCount(kInput, 26), 1u);
    drive.setDriveLetter('e');
    EXPECT_EQ(drive.getDriveLetter(), 'E');
}

TEST_F(CdromDriveTest, DriverVersionDecidesTheOldDriverFlag)
{
    // The boundary is version 1.3: 1.2 is old and 1.3 is not. The 2.0 row shows that the minor
    // number alone does not decide, since 0 is below 3.
    struct Case {
        uint8_t major, minor;
        bool old;
    } cases[] = {{1, 2, true}, {1, 3, false}, {2, 0, false}, {0, 0, true}};
    for (const Case& c : cases) {
        // The fixture's own driver says 2.10, so the rows expected to be old can pass only if the
        // drive object reaches this later test drive.
        CdromTestDrive other(identityAt(4, c.major, c.minor), false);
        ScsiCdromDrive drive('D', 0, 4, 0);
        EXPECT_EQ(drive.isOldDriver(), c.old) << int(c.major) << "." << int(c.minor);
        uint16_t caps = 0xFFFF;
        EXPECT_EQ(drive.ioctlTavikDriveCapabilities(caps), 1);
        EXPECT_EQ(caps, drivers::kCdDriveCapabilities) << int(c.major) << "." << int(c.minor);
    }
}

TEST_F(CdromDriveTest, NoExtensionsLeaveTheFlagClearAndEveryRequestFails)
{
    dos::resetInterrupts();
    ScsiCdromDrive drive('D', 0, 4, 0);
    EXPECT_FALSE(drive.isOldDriver());
    // The outputs start out nonzero to show that a failed call clears them.
    uint32_t status = 1;
    EXPECT_EQ(drive.ioctlDeviceStatus(status), 0);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(drive.isMscdexInstalled(), 0);
    uint8_t major = 9, minor = 9;
    EXPECT_EQ(drive.getTavikCdxVersion(major, minor), 0);
    EXPECT_EQ(major, 0);
}

TEST_F(CdromDriveTest, ErrorStatusIsSentOnceMore)
{
    ScsiCdromDrive drive('D', 0, 4, 0);
    uint32_t status = 0;
    // failNext takes an error code and the number of requests to refuse. After one refusal the
    // repeat succeeds, so two sends are counted and the last status is the second one's.
    driver().failNext(2, 1);
    EXPECT_EQ(drive.ioctlDeviceStatus(status), 1);
    EXPECT_EQ(driver().requestCount(kInput, 6), 2u);
    EXPECT_EQ(drive.getLastRequestStatus(), drivers::kCdStatusDone);

    // Two refusals use up both sends, taking the counter from 2 to 4. Status 8002h is the error
    // bit 8000h with error code 2.
    driver().failNext(2, 2);
    EXPECT_EQ(drive.ioctlDeviceStatus(status), 0);
    EXPECT_EQ(driver().requestCount(kInput, 6), 4u);
    EXPECT_EQ(drive.getLastRequestStatus(), 0x8002);
    EXPECT_EQ(status, 0u);

    EXPECT_EQ(drive.ioctlDeviceStatus(status), 1);   // 0100h: sent once
    EXPECT_EQ(driver().requestCount(kInput, 6), 5u);
    EXPECT_EQ(status & 0x0800u, 0u);
}

TEST_F(CdromDriveTest, EjectAfterADiscChangeIsRepeatedAndFollowedBySetNewMedia)
{
    ScsiCdromDrive drive('D', 0, 4, 0);
    std::string error;
    ASSERT_TRUE(cd_.unit().eject());
    ASSERT_TRUE(cd_.unit().insert(cd_.makeDisc("next", CdromTestDrive::standardDisc()), error)) << error;

    // The change stays until set-new-media: four sends of the eject, all refused.
    EXPECT_EQ(drive.ioctlEject(), 0);
    // Two eject attempts, each sent twice on error, make four. Set-new-media follows only after
    // them, so it cannot help this eject but clears the way for the lock below.
    EXPECT_EQ(driver().requestCount(kOutput, 0), 4u);
    EXPECT_EQ(driver().requestCount(kInput, 27), 1u);
    EXPECT_EQ(drive.getLastRequestStatus(), 0x800F);
    EXPECT_TRUE(cd_.unit().hasDisc());

    EXPECT_EQ(drive.ioctlLock(), 1);
    EXPECT_EQ(driver().requestCount(kOutput, 1), 1u);
    EXPECT_TRUE(cd_.unit().locked());
    EXPECT_EQ(drive.ioctlEject(), 0);   // locked: general failure, no set-new-media
    EXPECT_EQ(driver().requestCount(kInput, 27), 1u);
    EXPECT_EQ(drive.ioctlUnlock(), 1);
    EXPECT_EQ(drive.ioctlEject(), 1);
    EXPECT_FALSE(cd_.unit().hasDisc());
}

TEST_F(CdromDriveTest, ThirdSendOfAnEjectCanSucceed)
{
    ScsiCdromDrive drive('D', 0, 4, 0);
    // The refusals are staged and no disc has changed, so the third send is accepted.
    // Set-new-media still goes out once.
    driver().failNext(drivers::cd_error::kInvalidDiskChange, 2);
    EXPECT_EQ(drive.ioctlEject(), 1);
    EXPECT_EQ(driver().requestCount(kOutput, 0), 3u);
    EXPECT_EQ(driver().requestCount(kInput, 27), 1u);
    EXPECT_FALSE(cd_.unit().hasDisc());
}

TEST_F(CdromDriveTest, EverySCSICommandIsAnnouncedFirst)
{
    ScsiCdromDrive drive('D', 0, 4, 0);
    scsibus::bus().trace().enable(true);
    EXPECT_EQ(drive.isDriveReady(), eScsiSuccess);
    ScsiInquiryData inquiry;
    EXPECT_EQ(drive.cdromInquiry(inquiry, 0, 0, 0), eScsiSuccess);
    char product[17] = {};
    inquiry.getProductId(product);
    EXPECT_STREQ(product, "TEST CDROM      ");
    EXPECT_EQ(driver().requestCount(kInput, 46), 2u);
    EXPECT_EQ(scsibus::bus().trace().cdbsOf(0, 4, 0).size(), 2u);

    // A refused announcement stops the command.
    driver().failNext(2, 2);
    // Two refusals are needed because the announcement, subfunction 46, is itself repeated after
    // an error. The trace staying at two CDBs shows that nothing reached the bus.
    EXPECT_EQ(drive.isDriveReady(), 0);
    EXPECT_EQ(scsibus::bus().trace().cdbsOf(0, 4, 0).size(), 2u);
}

TEST_F(CdromDriveTest, AudioThroughTheDrive)
{
    ScsiCdromDrive drive('D', 0, 4, 0);
    uint8_t first = 0, last = 0, control = 0;
    RedBookAddress leadOut, start;
    EXPECT_EQ(drive.ioctlAudioDiskInfo(first, last, leadOut), 1);
    EXPECT_EQ(last, 4);
    EXPECT_EQ(drive.ioctlAudioTrackInfo(2, control, start), 1);
    EXPECT_EQ(control, 0);
    EXPECT_EQ(drive.ioctlAudioTrackInfo(1, control, start), 1);
    EXPECT_EQ(control, 0x40);

    // Red Book 0:02:40 is 2 * 75 + 40 = 190 frames, and HSG addresses start 150 frames later,
    // which gives sector 40.
    HsgAddress from(RedBookAddress(0, 2, 40));   // track 2
    EXPECT_EQ(drive.ioctlPlayAudio(from, 300), 1);
    EXPECT_EQ(drive.getLastRequestStatus() & eCdromStatusBusy, eCdromStatusBusy);
    // Two seconds at 75 sectors a second move the head 150 sectors, from 40 to 190. The 300
    // sectors asked for last four seconds, so audio is still playing.
    dos::clock().advance(2000);
    HsgAddress head;
    EXPECT_EQ(drive.ioctlHeadLocation(head), 1);
    EXPECT_EQ(static_cast<uint32_t>(head), 40u + 150);

    CdromQChannelData q;
    EXPECT_EQ(drive.ioctlQChannelInfo(q), 1);
    // Byte 0 is the IOCTL's own subfunction code, 12. The track number is at byte 2 and the
    // seconds within the track at byte 5.
    EXPECT_EQ(q.getByte(0), 12);
    EXPECT_EQ(q.getByte(2), 0x02);
    EXPECT_EQ(q.getByte(5), 2);

    uint16_t status = 0;
    EXPECT_EQ(drive.ioctlStopAudio(), 1);
    EXPECT_EQ(drive.ioctlTavikAudioStatus(status), 1);
    EXPECT_EQ(status, 2);
    uint16_t paused = 0;
    RedBookAddress resumeAt, end;
    // A stop during play only pauses: the resume position is sector 190, where the head was.
    EXPECT_EQ(drive.ioctlAudioStatusInfo(paused, resumeAt, end), 1);
    EXPECT_EQ(paused, 1);
    EXPECT_EQ(static_cast<uint32_t>(HsgAddress(resumeAt)), 190u);
    EXPECT_EQ(drive.ioctlResumeAudio(), 1);

    EXPECT_EQ(drive.ioctlAudioControl(0x80), 1);
    uint8_t input = 0, volume = 0;
    EXPECT_EQ(drive.ioctlAudioChannelInfo(3, input, volume), 1);
    EXPECT_EQ(input, 3);
    EXPECT_EQ(volume, 0x80);
}

TEST_F(CdromDriveTest, UpcDigitsAndMediaFacts)
{
    ScsiCdromDrive drive('D', 0, 4, 0);
    // 13 digits and a terminator fill the array exactly. The 'x' filling shows that the call
    // writes the terminator itself.
    char upc[14];
    std::memset(upc, 'x', sizeof upc);
    EXPECT_EQ(drive.ioctlGetUpcCode(upc), 1);
    EXPECT_STREQ(upc, "0123456789012");

    uint32_t sectorSize = 0, volume = 0;
    EXPECT_EQ(drive.ioctlSectorSize(sectorSize), 1);
    EXPECT_EQ(sectorSize, 2048u);
    EXPECT_EQ(drive.ioctlVolumeSize(volume), 1);
    EXPECT_EQ(volume, 940u);
    uint8_t format = 9;
    EXPECT_EQ(drive.cdxCdromFormat(format), 1);
    EXPECT_EQ(format, 1);

    char name[256];
    drive.getCopyrightFileName(name);
    EXPECT_STREQ(name, "COPYRGHT.TXT");
    drive.getBibliographicFileName(name);
    EXPECT_STREQ(name, "BIBLIO.TXT");

    // Sectors 16 and 17 hold the volume descriptors: type 1 is the primary one, and FFh, 2048
    // bytes further on, ends the set.
    ScsiData buffer(2 * 2048, eConventionalMemory);
    HsgAddress sixteen(16u);
    EXPECT_EQ(drive.ioctlReadLong(sixteen, 2, buffer, 0, 0, 0), 1);
    EXPECT_EQ(buffer.getByte(0), 1);
    EXPECT_EQ(buffer.getByte(2048), 0xFF);

    ASSERT_TRUE(cd_.unit().eject());
    EXPECT_EQ(drive.ioctlGetUpcCode(upc), 0);
    EXPECT_EQ(upc[0], 0);
    EXPECT_EQ(drive.cdxCdromFormat(format), 0);
    EXPECT_EQ(format, 255);
}

TEST_F(CdromDriveTest, UpcWithoutACodeIsEmpty)
{
    scsibus::ToneDiscSpec spec;
    spec.tones = {{1, 440}};
    std::string error;
    ASSERT_TRUE(cd_.unit().eject());
    ASSERT_TRUE(cd_.unit().insert(cd_.makeDisc("plain", spec), error)) << error;
    ScsiCdromDrive drive('D', 0, 4, 0);
    char upc[14] = "x";
    EXPECT_EQ(drive.ioctlGetUpcCode(upc), 0);
    EXPECT_STREQ(upc, "");
    uint8_t format = 0;
    EXPECT_EQ(drive.cdxCdromFormat(format), 0);   // no volume descriptor on an audio disc
}

TEST_F(CdromDriveTest, RequestWithoutConventionalMemoryIsNeverSent)
{
    ScsiCdromDrive drive('D', 0, 4, 0);
    unsigned before = driver().requestCount(kInput);
    dos::arena().failNextAllocations(1);
    uint32_t status = 7;
    EXPECT_EQ(drive.ioctlDeviceStatus(status), 0);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(driver().requestCount(kInput), before);

    ScsiData nowhere(0, eConventionalMemory);
    HsgAddress start(16u);
    EXPECT_EQ(drive.ioctlReadLong(start, 1, nowhere, 0, 0, 0), 0);
    EXPECT_EQ(driver().requestCount(128), 0u);

    dos::arena().failNextAllocations(1);
    // The failure is armed before the record exists, so the first allocation to come fails, be it
    // the record's or the request's.
    CdromExtendedStatus lost;
    EXPECT_EQ(drive.ioctlDriverStatus(lost), 0);
    EXPECT_EQ(driver().requestCount(kInput, 26), 1u);   // only the constructor's
}

TEST_F(CdromDriveTest, ExtendedStatusAndStatisticsReachTheRecords)
{
    ScsiCdromDrive drive('D', 0, 4, 0);
    CdromExtendedStatus status;
    EXPECT_EQ(drive.ioctlDriverStatus(status), 1);
    uint8_t major = 0, minor = 0, revision = 0;
    status.getDriverVersion(major, minor, revision);
    EXPECT_EQ(major, 2);
    EXPECT_EQ(minor, 10);
    EXPECT_EQ(status.getTargetId(), 4);

    ScsiData counters(32, eConventionalMemory);
    EXPECT_EQ(drive.ioctlGetSenseKeyCounters(counters), 1);

    EXPECT_EQ(drive.isTavikCdxInstalled(), 1);
    EXPECT_EQ(drive.isMscdexInstalled(), 1);
    EXPECT_EQ(drive.getTavikCdxVersion(major, minor), 1);
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 10);
    EXPECT_EQ(drive.getMscdexVersion(major, minor), 1);
    EXPECT_EQ(major, 2);
    EXPECT_EQ(minor, 0x15);

    TavikCdxCacheData cache;
    EXPECT_EQ(drive.getTavikCdxCacheInfo(1, cache), 1);
    EXPECT_EQ(cache.getCacheType(), 1);
    EXPECT_EQ(cache.getNumberOfCacheBlocks(), 8);
    TavikCdxFileData files;
    EXPECT_EQ(drive.getTavikCdxFileInfo(files), 1);
    EXPECT_EQ(files.getMaxFiles(), 20);
    TavikCdxMemoryData memory;
    EXPECT_EQ(drive.getTavikCdxMemoryUsage(memory), 1);
    EXPECT_EQ(drive.getTavikCdxCacheInfo(3, cache), 0);

    EXPECT_EQ(drive.ioctlSetNewScsiAddress(0, 5, 0, 2), 1);
    EXPECT_EQ(driver().identity().id, 5);
    EXPECT_EQ(drive.ioctlChangeIdLun(4, 0), 1);
    EXPECT_EQ(driver().identity().id, 4);
}

}  // namespace

namespace {

constexpr char kPcWithCdrom[] = R"([ASPI]
Manager = Test ASPI

[Adapter 0]
Name = RV-TEST
ScsiId = 7

[Target 0:3]
Kind = cdrom
Vendor = TAVIK
Product = SIM CDROM
Image = disc.cue

[Drivers]
CdExtensions = F
)";

// The PC's own drivers: the driver and the SCSI target are one drive.
TEST(CdromDriveOnThePc, DiscChangeSeenByTheDriverIsAUnitAttentionOnTheBus)
{
    test_support::SimPc pc(kPcWithCdrom, {});
    dos::resetInterrupts();
    std::string error;
    // The profile names the image, but it is written only now, so the bus is restarted to load it.
    // The CD-ROM system is rebuilt last, on top of the new bus.
    ASSERT_TRUE(scsibus::writeToneDisc(pc.file("disc.cue"), cd_test::CdromTestDrive::standardDisc(), error)) << error;
    pc.restartBus();
    drivers::resetCdromSystem(pc.profile());

    ScsiCdromDrive drive('f', 0, 3, 0);
    EXPECT_EQ(drive.getScsiDeviceType(), eCdromDevice);
    EXPECT_EQ(drive.isDriveReady(), eScsiSuccess);

    EXPECT_EQ(drive.ioctlEject(), 1);
    EXPECT_EQ(drive.isDriveReady(), eScsiFailed);   // unit attention, then no disc
    ScsiSenseData sense;
    drive.getLastScsiError(sense);
    // Sense key 2 with additional code 3Ah: not ready, medium not present. The mask drops the flag
    // bits beside the key.
    EXPECT_EQ(sense.getByte(2) & 0x0F, 2);
    EXPECT_EQ(sense.getByte(12), 0x3A);

    auto* target = dynamic_cast<scsibus::CdromTarget*>(scsibus::bus().adapter(0)->unit(3, 0));
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(target->unit()->insert(pc.file("disc.cue"), error)) << error;
    EXPECT_EQ(drive.isDriveReady(), eScsiSuccess);   // the unit attention is retried
    EXPECT_EQ(drive.ioctlLock(), 0);                 // refused for the disc change, which set-new-media ends
    EXPECT_EQ(drivers::cdromSystem().extensions().driver('F')->requestCount(3, 27), 1u);
    // The refused lock sent set-new-media itself, so the same call now succeeds. Clearing the unit
    // attention on the bus did not do that: bus and driver each keep their own notice of the
    // change.
    EXPECT_EQ(drive.ioctlLock(), 1);
    EXPECT_TRUE(target->unit()->locked());

    // The CD-ROM system and the interrupt table are global and outlive this test's PC, so F: is
    // taken out before the next test.
    drivers::resetCdromSystem(pc::Profile{});
    dos::resetInterrupts();
}

}  // namespace
