/*
 * Puts CD-ROM extension requests (INT 2Fh, AH=15h) to a simulated drive D: and checks the
 * registers and bytes that come back. Each test sets up its own CdromTestDrive, while Buffer lends
 * real-mode memory from the shared DOS arena and passes its segment in ES. Device requests
 * (AX=1510h) also carry a status word inside that memory. The last test takes the longer way
 * round, through the DPMI call that simulates a real-mode interrupt.
 */
#include "support/cdrom_test_drive.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/dos/arena.h"
#include "platform/dos/clock.h"
#include "platform/dos/dpmi_memory.h"
#include "platform/dos/le_bytes.h"

namespace {

using cd_test::CdromTestDrive;
using cd_test::kDriveD;

// Holds one arena block until the end of its scope. Pass it by reference: a copy would release the
// same segment a second time.
struct Buffer {
    explicit Buffer(uint32_t bytes) : segment(dos::arena().allocate(bytes)), length(bytes) {}
    ~Buffer() { dos::arena().release(segment); }
    uint8_t* bytes() const { return dos::arena().atRealMode(dos::makeRealMode(segment, 0), length); }
    // BX is not set, so ES:BX meets the start of the block only because a fresh Registers has it
    // zero.
    dos::Registers at(uint16_t ax, uint16_t cx = kDriveD) const
    {
        dos::Registers r;
        r.ax = ax;
        r.cx = cx;
        r.es = segment;
        return r;
    }
    uint16_t segment;
    uint32_t length;
};

TEST(CdromExtensions, CountLettersCheckAndVersion)
{
    CdromTestDrive drive;
    dos::Registers r;
    r.ax = 0x1500;
    r = drive.call(r);
    EXPECT_EQ(r.bx, 1);
    EXPECT_EQ(r.cx, kDriveD);

    // The signature in BX comes back for both drives. AX alone tells whether the drive is served,
    // so C: (2) gets ADADh with AX zero.
    for (auto [drive_, answers] : {std::pair{kDriveD, true}, {uint16_t{2}, false}}) {
        dos::Registers check;
        check.ax = 0x150B;
        check.cx = drive_;
        check = drive.call(check);
        EXPECT_EQ(check.bx, 0xADAD);
        EXPECT_EQ(check.ax != 0, answers);
    }

    Buffer letters(26);
    dos::Registers l = drive.call(letters.at(0x150D));
    EXPECT_FALSE(l.carry());
    EXPECT_EQ(letters.bytes()[0], kDriveD);

    dos::Registers v;
    v.ax = 0x150C;
    // Major version in BH, minor in BL as plain binary: 0215h is 2.21.
    EXPECT_EQ(drive.call(v).bx, 0x0215);

    dos::Registers other;
    other.ax = 0x1600;
    EXPECT_FALSE(dos::interrupts().issue(0x2F, other));   // not ours: passed on
}

TEST(CdromExtensions, NamesAndVolumeDescriptorComeFromTheDisc)
{
    CdromTestDrive drive;
    Buffer name(38);
    const char* expected[] = {"COPYRGHT.TXT", "ABSTRACT.TXT", "BIBLIO.TXT"};
    for (uint16_t f = 0; f < 3; ++f) {
        // The filler makes the string comparison fail unless the call writes the closing zero
        // itself.
        std::memset(name.bytes(), 'x', 38);
        EXPECT_FALSE(drive.call(name.at(static_cast<uint16_t>(0x1502 + f))).carry());
        EXPECT_STREQ(reinterpret_cast<const char*>(name.bytes()), expected[f]);
    }

    Buffer sector(2048);
    dos::Registers r = drive.call(sector.at(0x1505));
    EXPECT_FALSE(r.carry());
    EXPECT_EQ(r.ax, 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sector.bytes()) + 40, 5), "TONES");
    r = sector.at(0x1505);
    // DX picks the descriptor by index: 0 gave the primary one (type 1), 1 gives the terminator
    // (type FFh).
    r.dx = 1;
    EXPECT_EQ(drive.call(r).ax, 0xFF);

    dos::Registers wrong = drive.call(name.at(0x1502, 5));
    EXPECT_TRUE(wrong.carry());
    EXPECT_EQ(wrong.ax, drivers::cdx_error::kInvalidDrive);

    ASSERT_TRUE(drive.unit().eject());
    dos::Registers empty = drive.call(name.at(0x1502));
    EXPECT_TRUE(empty.carry());
    EXPECT_EQ(empty.ax, drivers::cdx_error::kNotReady);
}

TEST(CdromExtensions, AbsoluteReadsFeedTheDataCacheAndFileStatistics)
{
    CdromTestDrive drive;
    Buffer data(4 * 2048);
    for (int pass = 0; pass < 2; ++pass) {
        dos::Registers r = data.at(0x1508);
        r.dx = 4;
        r.di = 20;
        EXPECT_FALSE(drive.call(r).carry());
    }
    dos::Registers one = data.at(0x1508);
    one.dx = 1;
    one.di = 30;
    drive.call(one);

    Buffer cache(9);
    // CX is 2 here and not the drive number; D:'s own 3 is refused at the end of the test.
    dos::Registers c = cache.at(0x15E2, 2);
    EXPECT_FALSE(drive.call(c).carry());
    const uint8_t* record = cache.bytes();
    EXPECT_EQ(record[0], 2);
    EXPECT_EQ(record[2], 4);
    // A block number is the sector divided by four: 23 / 4 = 5 and 30 / 4 = 7.
    EXPECT_EQ(dos::leWord(record + 3), 16);
    // Sectors 20-23 are blocks 5; then 5 again; then block 7: two misses, one hit.
    EXPECT_EQ(dos::leWord(record + 5), 1);
    EXPECT_EQ(dos::leWord(record + 7), 2);

    Buffer files(14);
    drive.call(files.at(0x15E3));
    EXPECT_EQ(dos::leWord(files.bytes() + 0), 20);
    EXPECT_EQ(dos::leWord(files.bytes() + 8), 3);
    EXPECT_EQ(dos::leWord(files.bytes() + 10), 4);
    EXPECT_EQ(dos::leWord(files.bytes() + 12), 1);

    dos::Registers family;
    family.ax = 0x15E0;
    family = drive.call(family);
    EXPECT_EQ(family.bx, cdx_function::kFamilySignature);
    EXPECT_EQ(family.ax, 0x010A);

    Buffer badCache(9);
    EXPECT_TRUE(drive.call(badCache.at(0x15E2, 3)).carry());
}

TEST(CdromExtensions, DeviceRequestForAnotherDriveIsRefused)
{
    CdromTestDrive drive;
    Buffer request(13);
    request.bytes()[0] = 13;
    request.bytes()[2] = 133;
    dos::Registers r = drive.call(request.at(0x1510, 4));
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ax, drivers::cdx_error::kInvalidDrive);
    EXPECT_EQ(dos::leWord(request.bytes() + 3), 0);   // untouched
    // The request is turned away before the driver counts it, so the refusal shows in the
    // registers alone.
    EXPECT_EQ(drive.driver().requestCount(133), 0u);
}

TEST(CdromExtensions, PlayerReachesTheDriverThroughASimulatedRealModeInterrupt)
{
    CdromTestDrive drive;
    Buffer request(22);   // the player's PLAY AUDIO, copied below 1 MB
    uint8_t* play = request.bytes();
    play[0] = 22;
    play[2] = 132;
    // Start sector at 14, sector count at 18. Byte 13, the addressing mode, must be zero for 40 to
    // mean a logical sector.
    dos::putLeDword(play + 14, 40);
    dos::putLeDword(play + 18, 300);

    // The result packs the real-mode segment in the high word and a selector in the low word. INT
    // 31h takes the selector in ES, and GlobalDosFree needs it too.
    uint32_t block = GlobalDosAlloc(dos::realmode::kStructureSize);
    uint16_t selector = static_cast<uint16_t>(block);
    uint8_t* s = dos::hostPointer(selector, 0, dos::realmode::kStructureSize);
    dos::putLeWord(s + dos::realmode::kEax, 0x1510);
    dos::putLeWord(s + dos::realmode::kEcx, kDriveD);
    dos::putLeWord(s + dos::realmode::kEs, request.segment);

    dos::Registers call;
    call.ax = 0x0300;
    call.bx = 0x2F;
    call.es = selector;
    ASSERT_TRUE(dos::interrupts().issue(0x31, call));
    EXPECT_FALSE(call.carry());
    EXPECT_EQ(dos::leWord(play + 3), drivers::kCdStatusDone | drivers::kCdStatusBusy);
    dos::clock().advance(2000);
    // Audio plays 75 sectors a second, so 2000 ms moves the head 150 sectors on from 40.
    EXPECT_EQ(drive.headLocation(), 40u + 150);
    GlobalDosFree(selector);
}

}  // namespace
