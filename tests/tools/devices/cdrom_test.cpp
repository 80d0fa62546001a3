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

TEST_F(Cdrom, TheEntryIsNamedByItsLetterAndLocksUnlocksAndEjectsItsDisc)
{
    AppCdromDrive cd('d', 0, 5, 0);
    char name[eAppTextSize];
    EXPECT_STREQ("Drive D", cd.getScsiDeviceName(name));
    EXPECT_EQ(12005, cd.getIconId());
    EXPECT_EQ(10004, cd.getMenuId());
    EXPECT_EQ(0, cd.isBiosSupported());
    EXPECT_EQ(0, cd.isTavikDriverSupported());
    EXPECT_EQ(0, cd.getScsiId() - 5);

    zMenu menu(frame, zResId(10004));
    const auto states = [&] {
        cd.modifyMenu(&menu);
        return std::vector<UINT>{menuState(menu.handle(), 10165), menuState(menu.handle(), 10161),
                                 menuState(menu.handle(), 10162), menuState(menu.handle(), 10148),
                                 menuState(menu.handle(), 10136)};
    };
    const UINT off = MF_GRAYED | MF_DISABLED;
    // Disc in, door unlocked: eject and lock; unlock grayed.
    EXPECT_EQ((std::vector<UINT>{0, 0, off, 0, 0}), states());
    EXPECT_EQ(1, cd.lockDevice());
    // Locked: eject and lock grayed, unlock offered.
    EXPECT_EQ((std::vector<UINT>{off, off, 0, 0, 0}), states());
    EXPECT_EQ(1, cd.unlockDevice());
    EXPECT_EQ(1, cd.ejectMedia());
    // No disc: diagnostics, media information, lock and unlock grayed; eject follows the door.
    EXPECT_EQ((std::vector<UINT>{0, off, off, off, off}), states());
}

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
    EXPECT_EQ("2,048 bytes", itemText(media, 100));
    // 40 data sectors and 6 seconds of audio after the pregaps.
    EXPECT_EQ("490", itemText(media, 101));
    EXPECT_EQ("1,003,520 bytes", itemText(media, 102));
    EXPECT_EQ("ISO 9660", itemText(media, 103));
    EXPECT_EQ("0123456789012", itemText(media, 104));
    EXPECT_EQ("COPYRIGH.TXT", itemText(media, 105));
    EXPECT_EQ("none", itemText(media, 106));
    EXPECT_EQ("none", itemText(media, 107));

    const HWND driver = shown("CDROM Driver Information");
    ASSERT_NE(0, driver);
    EXPECT_EQ("1", itemText(driver, 100));
    EXPECT_EQ("Tavik CDROM Driver  Version 2.10a", itemText(driver, 101));
    EXPECT_EQ("Microsoft CDROM Extensions  Version 2.21", itemText(driver, 102));
    EXPECT_EQ("Tavik CDROM Extensions  Version 1.10", itemText(driver, 103));

    const HWND support = shown("CDROM Drive Support Information");
    ASSERT_NE(0, support);
    // Device status 0394h with the door unlocked, capabilities 0006h.
    const bool expected[] = {true, false, true, true, true, true, true, false, false, false};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(expected[i], isChecked(support, 100 + i)) << 100 + i;

    const HWND drive = shown("CDROM Drive Information");
    ASSERT_NE(0, drive);
    EXPECT_EQ("TEST CDROM      ", itemText(drive, 100));
    EXPECT_EQ("TAVIK   ", itemText(drive, 101));
    EXPECT_EQ("1.02", itemText(drive, 102));
    EXPECT_EQ("CD-ROM device (0x05)", itemText(drive, 103));
    EXPECT_EQ(itemText(media, 102), itemText(drive, 104));
    EXPECT_EQ("1", itemText(drive, 105));
    EXPECT_EQ("0", itemText(drive, 106));
    EXPECT_EQ("5", itemText(drive, 107));
    EXPECT_EQ("0", itemText(drive, 108));
    EXPECT_EQ("ANSI X3.131-19xx (SCSI-2 DRAFT)", itemText(drive, 109));
}

TEST_F(Cdrom, StatisticsDialogsOfTheExtensionsDriver)
{
    AppCdromDrive cd('D', 0, 5, 0);
    cd.getTavikCdxCacheInfo(frame);
    cd.getTavikCdxFileInfo(frame);
    cd.getTavikCdxMemInfo(frame);
    session.pump();
    const HWND cache = shown("TavikCDX Cache Statistics");
    ASSERT_NE(0, cache);
    // Path table and directory caches of 1 sector per block, the data cache of 4.
    EXPECT_EQ("1 sector", itemText(cache, 100));
    EXPECT_EQ("4", itemText(cache, 101));
    EXPECT_EQ("1 sector", itemText(cache, 104));
    EXPECT_EQ("8", itemText(cache, 105));
    EXPECT_EQ("4 sectors", itemText(cache, 108));
    EXPECT_EQ("16", itemText(cache, 109));
    const HWND files = shown("TavikCDX File Statistics");
    ASSERT_NE(0, files);
    EXPECT_EQ("20", itemText(files, 100));
    EXPECT_EQ("0", itemText(files, 101));
    const HWND memory = shown("TavikCDX Memory Usage");
    ASSERT_NE(0, memory);
    EXPECT_EQ("Conventional", itemText(memory, 100));
    EXPECT_EQ("Conventional", itemText(memory, 101));
    EXPECT_EQ("0", itemText(memory, 102));
}

TEST_F(Cdrom, ErrorStatusAndSenseKeySummary)
{
    AppCdromDrive cd('D', 0, 5, 0);
    cd.ejectMedia();
    // Reading a sector of the missing disc fails and is counted.
    HsgAddress start(0);
    ScsiData buffer(2048, eConventionalMemory);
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
    snprintf(hex, sizeof hex, "%02Xh", key);
    EXPECT_EQ(hex, itemText(error, 110));
    EXPECT_NE("00h", itemText(error, 110));
    EXPECT_EQ("Not ready.", itemText(error, 107));

    const HWND keys = shown("Sense Key Summary");
    ASSERT_NE(0, keys);
    EXPECT_EQ(std::to_string(status.getSenseKeyCount(2)), itemText(keys, 102));
    EXPECT_NE("0", itemText(keys, 102));
    EXPECT_EQ(std::to_string(status.getSenseKeyCount(6)), itemText(keys, 106));
}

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
    EXPECT_EQ("0", itemText(driver, 100));
    EXPECT_EQ("Tavik CDROM Driver  Version 0.00", itemText(driver, 101));
    EXPECT_EQ("Microsoft CDROM Extensions  Version 0.00", itemText(driver, 102));
    EXPECT_EQ("Tavik CDROM Extensions  Version 0.00", itemText(driver, 103));
    const HWND memory = shown("TavikCDX Memory Usage");
    EXPECT_EQ("Conventional", itemText(memory, 100));
    EXPECT_EQ("0", itemText(memory, 105));
    const HWND media = shown("CDROM Media Information");
    EXPECT_EQ("0 bytes", itemText(media, 100));
    EXPECT_EQ("Unknown format", itemText(media, 103));
    EXPECT_EQ("none", itemText(media, 104));
    EXPECT_EQ("none", itemText(media, 105));
    const HWND support = shown("CDROM Drive Support Information");
    // Even the INQUIRY stays unsent: every SCSI command is announced to the driver first.
    for (int id = 100; id <= 109; ++id)
        EXPECT_FALSE(isChecked(support, id)) << id;
}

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
    EXPECT_EQ(13678, senseKeyTextId(0));
    EXPECT_EQ(13684, senseKeyTextId(6));
    EXPECT_EQ(13693, senseKeyTextId(15));
    EXPECT_EQ(13693, senseKeyTextId(0x70));
}

}  // namespace
}  // namespace devices_test
