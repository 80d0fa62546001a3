// The CD-ROM entry at 0:5 under D:: its name, the menu by disc, door and capabilities, lock,
// unlock and eject through the device driver, and what each information dialog shows.
#include "tests/tools/devices/devices_fixture.h"

#include "cdioctl.h"
#include "platform/dos/interrupts.h"
#include "platform/drivers/cdrom_system.h"
#include "platform/zapp/menu.h"
#include "tools/devices/app_cdrom_drive.h"
#include "tools/devices/command_status_texts.h"

namespace devices_test {
namespace {

using Cdrom = DevicesTest;

// Walks one disc through unlocked, locked, unlocked again and ejected, and checks the menu on the
// way. The order matters, since each step starts from the state the one before it left.
TEST_F(Cdrom, TheEntryIsNamedByItsLetterAndLocksUnlocksAndEjectsItsDisc)
{
    // The letter is given in lower case on purpose: the name must still read "Drive D".
    AppCdromDrive cd('d', 0, 5, 0);
    char name[eAppTextSize];
    EXPECT_STREQ("Drive D", cd.getScsiDeviceName(name));
    EXPECT_EQ(12005, cd.getIconId());
    EXPECT_EQ(10004, cd.getMenuId());
    EXPECT_EQ(0, cd.isBiosSupported());
    EXPECT_EQ(0, cd.isTavikDriverSupported());
    EXPECT_EQ(0, cd.getScsiId() - 5);

    zMenu menu(frame, zResId(10004));
    // Refreshes the menu from the drive's present state, then reads five items: eject, lock,
    // unlock, and the two for diagnostics and media information.
    const auto states = [&] {
        cd.modifyMenu(&menu);
        return std::vector<UINT>{menuState(menu.handle(), 10165), menuState(menu.handle(), 10161),
                                 menuState(menu.handle(), 10162), menuState(menu.handle(), 10148),
                                 menuState(menu.handle(), 10136)};
    };
    // A grayed item carries both flags, and the states are compared as whole values.
    const UINT off = MF_GRAYED | MF_DISABLED;
    // Disc in, door unlocked: eject and lock; unlock grayed.
    EXPECT_EQ((std::vector<UINT>{0, 0, off, 0, 0}), states());
    EXPECT_EQ(1, cd.lockDevice());
    // Locked: eject and lock grayed, unlock offered.
    EXPECT_EQ((std::vector<UINT>{off, off, 0, 0, 0}), states());
    // The door is unlocked before the eject, which the menu does not offer while the door is
    // locked.
    EXPECT_EQ(1, cd.unlockDevice());
    EXPECT_EQ(1, cd.ejectMedia());
    // No disc: diagnostics, media information, lock and unlock grayed; eject follows the door.
    EXPECT_EQ((std::vector<UINT>{0, off, off, off, off}), states());
}

// All four dialogs are opened first and stay open together, so the later checks can compare one
// with another. Each is found by its title and read by control id.
TEST_F(Cdrom, MediaDriverSupportAndDriveDialogs)
{
    AppCdromDrive cd('D', 0, 5, 0);
    cd.getMediaInfo(frame, statusLine);
    cd.getDriverInfo(frame);
    cd.getSupportInfo(frame);
    cd.getDeviceInfo(frame);
    session.pump();

    const HWND media = shown("CDROM Media Information");
    ASSERT_NE(0, media);
    // Six seconds of audio are 6 x 75 = 450 sectors; with the 40 data sectors that makes 490, and
    // 490 x 2,048 = 1,003,520 bytes.
    expectTexts(media, {{100, "2,048 bytes"},
                        // 40 data sectors and 6 seconds of audio after the pregaps.
                        {101, "490"},
                        {102, "1,003,520 bytes"},
                        {103, "ISO 9660"},
                        {104, "0123456789012"},
                        {105, "COPYRIGH.TXT"},
                        {106, "none"},
                        {107, "none"}});

    const HWND driver = shown("CDROM Driver Information");
    ASSERT_NE(0, driver);
    expectTexts(driver, {{100, "1"},
                         {101, "Tavik CDROM Driver  Version 2.10a"},
                         {102, "Microsoft CDROM Extensions  Version 2.21"},
                         {103, "Tavik CDROM Extensions  Version 1.10"}});

    const HWND support = shown("CDROM Drive Support Information");
    ASSERT_NE(0, support);
    // Device status 0394h with the door unlocked, capabilities 0006h.
    const bool expected[] = {true, false, true, true, true, true, true, false, false, false};
    // Entry i belongs to check box 100 + i, so 101 and 107 to 109 are the ones left unchecked.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(expected[i], isChecked(support, 100 + i)) << 100 + i;

    const HWND drive = shown("CDROM Drive Information");
    ASSERT_NE(0, drive);
    // Control 104 must repeat the capacity text of the media dialog, so it is read from there and
    // not written out again.
    expectTexts(drive, {{100, "TEST CDROM      "},
                        {101, "TAVIK   "},
                        {102, "1.02"},
                        {103, "CD-ROM device (0x05)"},
                        {104, itemText(media, 102)},
                        {105, "1"},
                        {106, "0"},
                        {107, "5"},
                        {108, "0"},
                        {109, "ANSI X3.131-19xx (SCSI-2 DRAFT)"}});
}

TEST_F(Cdrom, StatisticsDialogsOfTheExtensionsDriver)
{
    AppCdromDrive cd('D', 0, 5, 0);
    cd.getTavikCdxCacheInfo(frame);
    cd.getTavikCdxFileInfo(frame);
    cd.getTavikCdxMemInfo(frame);
    session.pump();
    const HWND cache = shown("TavikCDX Cache Statistics");
    // The unit follows the number: "1 sector", but "4 sectors".
    ASSERT_NE(0, cache);
    // Path table and directory caches of 1 sector per block, the data cache of 4.
    expectTexts(cache, {{100, "1 sector"}, {101, "4"}, {104, "1 sector"}, {105, "8"}, {108, "4 sectors"}, {109, "16"}});
    const HWND files = shown("TavikCDX File Statistics");
    ASSERT_NE(0, files);
    expectTexts(files, {{100, "20"}, {101, "0"}});
    const HWND memory = shown("TavikCDX Memory Usage");
    ASSERT_NE(0, memory);
    expectTexts(memory, {{100, "Conventional"}, {101, "Conventional"}, {102, "0"}});
}

// The expected texts are built from the driver's own status, read after the dialogs were filled.
// The test thus checks that the dialogs pass the driver's figures on, without fixing how many
// errors were counted.
TEST_F(Cdrom, ErrorStatusAndSenseKeySummary)
{
    AppCdromDrive cd('D', 0, 5, 0);
    // The tray is emptied first, so that the read below has no disc to work on.
    cd.ejectMedia();
    // Reading a sector of the missing disc fails and is counted.
    HsgAddress start(0);
    ScsiData buffer(2048, eConventionalMemory);
    // The request returns 0 when it fails. The buffer holds the one sector asked for.
    EXPECT_EQ(0, cd.getCdromDrive()->ioctlReadLong(start, 1, buffer, 0, 0, 0));
    cd.getLastError(frame);
    cd.getSenseKeySummary(frame);
    session.pump();
    const HWND error = shown("CDROM Error Status");
    ASSERT_NE(0, error);
    EXPECT_EQ("", itemText(error, 102));
    EXPECT_EQ("", itemText(error, 108));
    CdromExtendedStatus status;
    cd.getCdromDrive()->ioctlDriverStatus(status);
    uint16_t last = 0;
    uint8_t key = 0, code = 0;
    status.getLastScsiError(last, key, code);
    char hex[8];
    // Two hex digits and an h, so a key of 2 reads "02h".
    snprintf(hex, sizeof hex, "%02Xh", key);
    EXPECT_EQ(hex, itemText(error, 110));
    EXPECT_NE("00h", itemText(error, 110));
    EXPECT_EQ("Not ready.", itemText(error, 107));

    const HWND keys = shown("Sense Key Summary");
    ASSERT_NE(0, keys);
    // The count of sense key n stands in control 100 + n: not ready (2) in 102, unit attention (6)
    // in 106.
    EXPECT_EQ(std::to_string(status.getSenseKeyCount(2)), itemText(keys, 102));
    // The comparison above would also hold if nothing had been counted; this makes sure that the
    // failed read was.
    EXPECT_NE("0", itemText(keys, 102));
    EXPECT_EQ(std::to_string(status.getSenseKeyCount(6)), itemText(keys, 106));
}

// The entry is built while the driver still exists, and then the CD-ROM system and the interrupt
// handlers are reset under it. The dialogs must still open, with zero versions and sizes, "none"
// or "Unknown format", and no box checked.
TEST_F(Cdrom, WithoutTheExtensionsTheDialogsShowWhatFailedRequestsLeave)
{
    AppCdromDrive cd('D', 0, 5, 0);
    drivers::resetCdromSystem(pc::Profile{});
    dos::resetInterrupts();
    cd.getDriverInfo(frame);
    cd.getTavikCdxMemInfo(frame);
    cd.getMediaInfo(frame, statusLine);
    cd.getSupportInfo(frame);
    session.pump();
    const HWND driver = shown("CDROM Driver Information");
    expectTexts(driver, {{100, "0"},
                         {101, "Tavik CDROM Driver  Version 0.00"},
                         {102, "Microsoft CDROM Extensions  Version 0.00"},
                         {103, "Tavik CDROM Extensions  Version 0.00"}});
    const HWND memory = shown("TavikCDX Memory Usage");
    expectTexts(memory, {{100, "Conventional"}, {105, "0"}});
    const HWND media = shown("CDROM Media Information");
    expectTexts(media, {{100, "0 bytes"}, {103, "Unknown format"}, {104, "none"}, {105, "none"}});
    const HWND support = shown("CDROM Drive Support Information");
    // Even the INQUIRY stays unsent: every SCSI command is announced to the driver first.
    for (int id = 100; id <= 109; ++id)
        EXPECT_FALSE(isChecked(support, id)) << id;
}

// Checks the edges of the ranges, where a slip of one would show. Texts run in step with the
// status at first (16 gives 13624), but 17 and 18 share 13625, so from there the text is 13607 +
// status: 37 gives 13644. 256, 300 and 511 share 13646. From 512 the texts count up again to 13657
// at 522, stay at 13658 from 523 to 767, and reach 13676 at 785. The values 38, 255, 786 and FFFFh
// fall back to 13645.
TEST(CommandStatusTexts, EveryRangeHasItsText)
{
    const struct {
        uint16_t status;
        uint16_t text;
    } cases[] = {{0, 13608},     {16, 13624},   {17, 13625},   {18, 13625},   {19, 13626},   {37, 13644},
                 {38, 13645},    {255, 13645},  {256, 13646},  {300, 13646},  {511, 13646},  {512, 13647},
                 {522, 13657},   {523, 13658},  {766, 13658},  {767, 13658},  {785, 13676},  {786, 13645},
                 {0xFFFF, 13645}};
    for (const auto& c : cases)
        EXPECT_EQ(c.text, commandStatusTextId(c.status)) << c.status;
    // The text is 13678 + key for the sixteen sense keys, so 6 gives 13684 and 15 gives 13693. A
    // value outside that range, such as 70h, gets the text of key 15.
    EXPECT_EQ(13678, senseKeyTextId(0));
    EXPECT_EQ(13684, senseKeyTextId(6));
    EXPECT_EQ(13693, senseKeyTextId(15));
    EXPECT_EQ(13693, senseKeyTextId(0x70));
}

}  // namespace
}  // namespace devices_test
