/*
 * Checks the CD-ROM driver through the request packets a DOS program would send, against a test
 * drive with a four-track disc. Most tests fill a control block, send it with ioctl() and read the
 * answer from the same bytes, while play() and audio() start and steer playback. Time moves only
 * when a test advances the DOS clock, so head positions are exact at 75 sectors a second.
 * Addresses come as HSG sector numbers or as Red Book minute, second and frame, which lie 150
 * sectors (two seconds) higher.
 */
#include "support/cdrom_test_drive.h"

#include <gtest/gtest.h>

#include "platform/dos/arena.h"
#include "platform/dos/clock.h"
#include "platform/dos/le_bytes.h"

namespace {

using cd_test::CdromTestDrive;
using drivers::kCdStatusBusy;
using drivers::kCdStatusDone;
using drivers::kCdStatusError;

constexpr uint8_t kInput = 3;
constexpr uint8_t kOutput = 12;
constexpr uint32_t kTrack2 = 40;    // HSG start of the first audio track
constexpr uint32_t kTrack3 = 340;

// Byte 0 selects the function. The length matters too, since the driver refuses a block too short
// for its answer.
std::vector<uint8_t> controlBlock(uint8_t code, size_t length)
{
    std::vector<uint8_t> c(length, 0);
    c[0] = code;
    return c;
}

TEST(CdromDriver, AnswersTheStandardInputCodes)
{
    CdromTestDrive drive;
    auto device = controlBlock(6, 5);
    EXPECT_EQ(drive.ioctl(kInput, device), kCdStatusDone);
    EXPECT_EQ(dos::leDword(device.data() + 1), drivers::kCdDeviceParameters | 0x0002u);

    auto disc = controlBlock(10, 7);
    EXPECT_EQ(drive.ioctl(kInput, disc), kCdStatusDone);
    EXPECT_EQ(disc[1], 1);
    EXPECT_EQ(disc[2], 4);
    // 940 + 150 = 1090 = 14 * 75 + 40. The frame is in the lowest byte and the second above it, in
    // binary: 0x28 is 40 and 0x0E is 14.
    EXPECT_EQ(dos::leDword(disc.data() + 3), 0x00000E28u);   // HSG 940 = 00:14:40

    auto track = controlBlock(11, 7);
    track[1] = 1;
    EXPECT_EQ(drive.ioctl(kInput, track), kCdStatusDone);
    EXPECT_EQ(dos::leDword(track.data() + 2), 0x00000200u);
    // The control bits mark track 1 as data.
    EXPECT_EQ(track[6], 0x40);
    track = controlBlock(11, 7);
    track[1] = 3;
    drive.ioctl(kInput, track);
    EXPECT_EQ(dos::leDword(track.data() + 2), 0x00000628u);   // HSG 340 = 00:06:40
    // The disc ends with track 4.
    track[1] = 9;
    EXPECT_EQ(drive.ioctl(kInput, track), kCdStatusError | drivers::cd_error::kSectorNotFound);

    auto volume = controlBlock(8, 5);
    drive.ioctl(kInput, volume);
    // The volume size equals the lead-out address, 940.
    EXPECT_EQ(dos::leDword(volume.data() + 1), 40u + 75 * 12);

    auto sectorSize = controlBlock(7, 4);
    // Mode 1 asks for the raw sector size.
    sectorSize[1] = 1;
    drive.ioctl(kInput, sectorSize);
    EXPECT_EQ(dos::leWord(sectorSize.data() + 2), 2352);

    auto upc = controlBlock(14, 11);
    drive.ioctl(kInput, upc);
    // Thirteen BCD digits fill six and a half bytes, so the last half byte is zero.
    EXPECT_EQ(std::vector<uint8_t>(upc.begin() + 2, upc.begin() + 9),
              (std::vector<uint8_t>{0x01, 0x23, 0x45, 0x67, 0x89, 0x01, 0x20}));

    auto unknown = controlBlock(13, 4);
    EXPECT_EQ(drive.ioctl(kInput, unknown), kCdStatusError | drivers::cd_error::kUnknownCommand);
    // Code 15 is known, but its answer needs 11 bytes, hence a different error from the one above.
    auto tooShort = controlBlock(15, 4);
    EXPECT_EQ(drive.ioctl(kInput, tooShort), kCdStatusError | drivers::cd_error::kGeneralFailure);
}

TEST(CdromDriver, TwoSecondsOfPlayMoveTheHead150SectorsAndTheQChannelFollows)
{
    CdromTestDrive drive;
    EXPECT_EQ(drive.play(kTrack3, 450), kCdStatusDone | kCdStatusBusy);
    dos::clock().advance(2000);
    EXPECT_EQ(drive.headLocation(), kTrack3 + 150);

    auto q = controlBlock(12, 11);
    EXPECT_EQ(drive.ioctl(kInput, q), kCdStatusDone | kCdStatusBusy);
    EXPECT_EQ(q[1], 0x01);                // audio track, ADR 1
    EXPECT_EQ(q[2], 0x03);                // track 3 in BCD
    EXPECT_EQ(q[3], 0x01);
    // Time within the track counts from its start without the two-second offset: 150 sectors are
    // 00:02:00. Unlike the track number, the times are binary.
    EXPECT_EQ((std::vector<uint8_t>(q.begin() + 4, q.begin() + 7)), (std::vector<uint8_t>{0, 2, 0}));
    // Time on the disc includes the offset: 490 + 150 = 640 = 8 * 75 + 40.
    EXPECT_EQ((std::vector<uint8_t>(q.begin() + 8, q.end())), (std::vector<uint8_t>{0, 8, 40}));   // HSG 490

    auto redBook = controlBlock(1, 6);
    // Address mode 1 asks for the head position in Red Book form instead of HSG.
    redBook[1] = 1;
    drive.ioctl(kInput, redBook);
    EXPECT_EQ(dos::leDword(redBook.data() + 2), 0x00000828u);
}

TEST(CdromDriver, StopPausesThenStopsAndResumeContinues)
{
    CdromTestDrive drive;
    drive.play(kTrack2, 300);
    dos::clock().advance(1000);
    // 133 stops and 136 resumes. The first stop only pauses and keeps the rest of the play for a
    // resume.
    EXPECT_EQ(drive.audio(133), kCdStatusDone);
    EXPECT_EQ(drive.unit().audioState(), scsibus::AudioState::Paused);

    auto status = controlBlock(15, 11);
    drive.ioctl(kInput, status);
    // The word is 1 while paused.
    EXPECT_EQ(dos::leWord(status.data() + 1), 1);
    EXPECT_EQ(dos::leDword(status.data() + 3), 0x00000328u);   // resume point HSG 115
    EXPECT_EQ(dos::leDword(status.data() + 7), 0x00000628u);   // end HSG 340

    // Time passing during the pause must not move the head from sector 115.
    dos::clock().advance(5000);
    EXPECT_EQ(drive.headLocation(), kTrack2 + 75);
    EXPECT_EQ(drive.audio(136), kCdStatusDone | kCdStatusBusy);
    dos::clock().advance(1000);
    EXPECT_EQ(drive.headLocation(), kTrack2 + 150);
    // Five seconds would be 375 sectors, but only 150 are left, so the head halts at the end of
    // the range.
    dos::clock().advance(5000);
    EXPECT_EQ(drive.headLocation(), kTrack2 + 300);   // played out
    // A finished play leaves nothing to resume.
    EXPECT_EQ(drive.audio(136), kCdStatusError | drivers::cd_error::kGeneralFailure);

    drive.play(kTrack2, 300);
    drive.audio(133);
    // A second stop while paused gives up the resume point.
    EXPECT_EQ(drive.audio(133), kCdStatusDone);
    EXPECT_EQ(drive.unit().audioState(), scsibus::AudioState::Idle);
}

TEST(CdromDriver, RequestsAreReadByOffsetWhateverTheirLength)
{
    CdromTestDrive drive;
    EXPECT_EQ(drive.play(kTrack2, 75, 24), kCdStatusDone | kCdStatusBusy);   // the library's length
    EXPECT_EQ(drive.play(kTrack2, 75, 22), kCdStatusDone | kCdStatusBusy);   // the player's
    // A failed request still tells that the earlier play goes on.
    const uint16_t failed = kCdStatusBusy | kCdStatusError;
    // Thirteen bytes hold just the request header, without the start and length of the play.
    EXPECT_EQ(drive.play(kTrack2, 75, 13), failed | drivers::cd_error::kGeneralFailure);
    // 340 + 1000 runs past the end of the disc at 940.
    EXPECT_EQ(drive.play(kTrack3, 1000), failed | drivers::cd_error::kSectorNotFound);
    std::vector<uint8_t> unknown(13, 0);
    unknown[0] = 13;
    unknown[2] = 0x7F;
    EXPECT_EQ(cd_test::status(drive.request(unknown)), failed | drivers::cd_error::kUnknownCommand);
}

TEST(CdromDriver, DiscChangeFailsDoorRequestsUntilTheDiscIsReadOrSetNewMediaArrives)
{
    CdromTestDrive drive;
    std::string error;
    // The disc is swapped on the unit itself, so the driver has to notice the change without
    // having been asked for it.
    ASSERT_TRUE(drive.unit().eject());
    ASSERT_TRUE(drive.unit().insert(drive.makeDisc("second", CdromTestDrive::standardDisc()), error)) << error;

    const uint16_t invalidChange = kCdStatusError | drivers::cd_error::kInvalidDiskChange;
    auto lock = controlBlock(1, 2);
    lock[1] = 1;
    EXPECT_EQ(drive.ioctl(kOutput, lock), invalidChange);
    // Being refused does not acknowledge the change; the same request fails again.
    EXPECT_EQ(drive.ioctl(kOutput, lock), invalidChange);
    EXPECT_EQ(drive.play(kTrack2, 75), invalidChange);

    auto media = controlBlock(9, 2);
    // The media check answers 0xFF for a changed disc and 1 for an unchanged one.
    drive.ioctl(kInput, media);
    EXPECT_EQ(media[1], 0xFF);
    drive.ioctl(kInput, media);
    EXPECT_EQ(media[1], 1);   // told once

    auto setNewMedia = controlBlock(27, 6);
    EXPECT_EQ(drive.ioctl(kInput, setNewMedia), kCdStatusDone);
    EXPECT_EQ(drive.ioctl(kOutput, lock), kCdStatusDone);
    EXPECT_TRUE(drive.unit().locked());
    auto eject = controlBlock(0, 1);
    // A locked door refuses the eject until the lock is taken off.
    EXPECT_EQ(drive.ioctl(kOutput, eject), kCdStatusError | drivers::cd_error::kGeneralFailure);
    lock[1] = 0;
    drive.ioctl(kOutput, lock);
    EXPECT_EQ(drive.ioctl(kOutput, eject), kCdStatusDone);
    EXPECT_FALSE(drive.unit().hasDisc());
    auto device = controlBlock(6, 5);
    drive.ioctl(kInput, device);
    EXPECT_EQ(dos::leDword(device.data() + 1) & 0x0803u, 0x0803u);   // open, unlocked, no disc
    auto q = controlBlock(12, 11);
    // With the drive empty the error is "not ready", not "invalid disk change".
    EXPECT_EQ(drive.ioctl(kInput, q), kCdStatusError | drivers::cd_error::kNotReady);

    ASSERT_TRUE(drive.unit().insert(drive.makeDisc("third", CdromTestDrive::standardDisc()), error)) << error;
    EXPECT_EQ(drive.ioctl(kOutput, lock), invalidChange);
    auto disc = controlBlock(10, 7);
    drive.ioctl(kInput, disc);   // reading the table of contents reads the disc again
    EXPECT_EQ(drive.ioctl(kOutput, lock), kCdStatusDone);
}

TEST(CdromDriver, ReadLongDeliversCookedAndRawSectors)
{
    CdromTestDrive drive;
    // Sized for two raw sectors, the larger of the two forms read below.
    uint16_t segment = dos::arena().allocate(2 * 2352);
    std::vector<uint8_t> bytes(27, 0);
    bytes[0] = 27;
    bytes[2] = 128;
    // The request holds the buffer's far address at 14, the sector count at 18, the first sector
    // at 20 and the read mode at 24.
    dos::putLeDword(bytes.data() + 14, dos::makeRealMode(segment, 0));
    dos::putLeWord(bytes.data() + 18, 2);
    dos::putLeDword(bytes.data() + 20, 16);
    EXPECT_EQ(cd_test::status(drive.request(bytes)), kCdStatusDone);
    const uint8_t* data = dos::arena().atRealMode(dos::makeRealMode(segment, 0), 2 * 2352);
    // Sector 16 of an ISO 9660 disc is the primary volume descriptor: type 1, then the identifier.
    EXPECT_EQ(data[0], 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data) + 1, 5), "CD001");
    // Cooked sectors are 2048 bytes apart, so this is the type of sector 17, which ends the
    // descriptor list.
    EXPECT_EQ(data[2048], 0xFF);

    bytes[24] = 1;
    EXPECT_EQ(cd_test::status(drive.request(bytes)), kCdStatusDone);
    EXPECT_EQ(data[15], 1);          // mode byte of the raw header
    // Raw sectors begin with 12 sync bytes and a 4-byte header, so the same descriptor now starts
    // at 16.
    EXPECT_EQ(data[16], 1);

    bytes[24] = 0;
    // Track 2 is audio and has no cooked data to deliver.
    dos::putLeDword(bytes.data() + 20, kTrack2);
    EXPECT_EQ(cd_test::status(drive.request(bytes)), kCdStatusError | drivers::cd_error::kReadFault);
}

TEST(CdromDriver, ExtensionCodesReportTheDriverAndItsCounters)
{
    drivers::CdromDriverIdentity identity;
    identity.major = 1;
    identity.minor = 2;
    identity.id = 4;
    CdromTestDrive drive(identity);

    auto caps = controlBlock(66, 6 + 3);
    EXPECT_EQ(drive.ioctl(kInput, caps), kCdStatusDone);
    EXPECT_EQ(dos::leWord(caps.data() + 7), drivers::kCdDriveCapabilities);   // one byte later: old layout
    auto shortCaps = controlBlock(66, 6 + 2);
    EXPECT_EQ(drive.ioctl(kInput, shortCaps), kCdStatusError | drivers::cd_error::kGeneralFailure);

    // Sent for its failure: the status record read next must report it as the last error.
    auto unknown = controlBlock(13, 4);
    drive.ioctl(kInput, unknown);

    uint16_t segment = dos::arena().allocate(150);
    auto status = controlBlock(26, 12);
    // The block passes the length and far address of a buffer, and the driver writes its record
    // there.
    dos::putLeWord(status.data() + 6, 150);
    dos::putLeDword(status.data() + 8, dos::makeRealMode(segment, 0));
    EXPECT_EQ(drive.ioctl(kInput, status), kCdStatusDone);
    const uint8_t* record = dos::arena().atRealMode(dos::makeRealMode(segment, 0), 150);
    EXPECT_EQ(record[29], 31);
    EXPECT_EQ(record[30], 2);
    EXPECT_EQ(record[32], 4);
    EXPECT_EQ(dos::leWord(record + 4), drivers::cd_error::kUnknownCommand);
    // Sense key 5 is SCSI's illegal request. Its counter is the word at 2 * 5 in the table from
    // offset 34; it stands at 1, so the short block above was not counted there.
    EXPECT_EQ(record[6], 5);
    EXPECT_EQ(dos::leWord(record + 34 + 2 * 5), 1);
    EXPECT_EQ(record[66], 0x02);
    EXPECT_EQ(record[67], 0x01);

    uint16_t counters = dos::arena().allocate(32);
    auto senseKeys = controlBlock(68, 10);
    dos::putLeDword(senseKeys.data() + 6, dos::makeRealMode(counters, 0));
    EXPECT_EQ(drive.ioctl(kInput, senseKeys), kCdStatusDone);
    // The same counter again, in a table that starts at offset 0.
    EXPECT_EQ(dos::leWord(dos::arena().atRealMode(dos::makeRealMode(counters, 0), 32) + 10), 1);

    auto address = controlBlock(40, 12);
    address[1] = 2;
    address[6] = 5, address[7] = 1, address[8] = 1, address[10] = 3;
    // Although sent as an input request, this changes the driver's identity: the ID goes from 4 to
    // 5.
    drive.ioctl(kInput, address);
    EXPECT_EQ(address[11], 3);
    EXPECT_EQ(drive.driver().identity().adapter, 1);
    EXPECT_EQ(drive.driver().identity().id, 5);

    // Failed requests count as well: the short block is the second one.
    EXPECT_EQ(drive.driver().requestCount(kInput, 66), 2u);
    // Codes 66 twice, then 13, 26, 68 and 40.
    EXPECT_EQ(drive.driver().requestCount(kInput), 6u);
}

TEST(CdromDriver, InjectedFailuresComeBeforeTheRequestIsLookedAt)
{
    CdromTestDrive drive;
    // Two requests fail with error 2, although the block is valid, and the third gets through.
    drive.driver().failNext(2, 2);
    auto device = controlBlock(6, 5);
    EXPECT_EQ(drive.ioctl(kInput, device), kCdStatusError | 2);
    EXPECT_EQ(drive.ioctl(kInput, device), kCdStatusError | 2);
    EXPECT_EQ(drive.ioctl(kInput, device), kCdStatusDone);
}

}  // namespace
