// The optical drive entry's own operations: its kind and name, the menu rules, lock, mount,
// dismount, flush, the address change and the next mount's parameters.
#include <gtest/gtest.h>

#include "tests/tools/optical/optical_tools_fixture.h"

namespace optical_tools {
namespace {

using Operations = OpticalTools;

// The fixture supplies both kinds of media: E: is write-once and reports device type 4, F: is
// rewritable and reports type 7. The expected icon ids equal 12000 plus that type, hence 12004 and
// 12007. An entry is built from its drive letter alone, yet it already knows its SCSI id, 2 or 5.
TEST_F(Operations, AnEntryPerDriveLetterWithTheKindOfItsCartridge)
{
    AppTavikDrive worm('E');
    EXPECT_EQ(worm.getMenuId(), eMenuTavikDrive);
    EXPECT_EQ(worm.isTavikDriverSupported(), 1);
    EXPECT_EQ(worm.isBiosSupported(), 0);
    EXPECT_EQ(worm.getScsiDeviceType(), 4);
    EXPECT_EQ(worm.getIconId(), 12004);
    char name[eAppTextSize];
    EXPECT_STREQ(worm.getScsiDeviceName(name), "Drive E");
    EXPECT_EQ(worm.getScsiId(), 2);

    AppTavikDrive rewritable('F');
    EXPECT_EQ(rewritable.getScsiDeviceType(), 7) << "the drive's own type";
    EXPECT_EQ(rewritable.getIconId(), 12007);
    EXPECT_EQ(rewritable.getScsiId(), 5);
}

// Request counts add up over the whole test, so the order of the calls matters. Request 41 stands
// at 1 after the dismount, is not raised by the mount or the flush, reaches 2 with the eject and
// must still be 2 after the refused dismount.
TEST_F(Operations, LockMountDismountAndFlushReachTheDriver)
{
    AppTavikDrive worm('E');
    drivers::OpticalDriver& driver = pc.driver('E');
    EXPECT_EQ(worm.lockDevice(), 1);
    EXPECT_EQ(pc.target(2).cartridge()->lockFlags(), 3);
    EXPECT_EQ(worm.unlockDevice(), 1);
    EXPECT_EQ(pc.target(2).cartridge()->lockFlags(), 0);

    EXPECT_EQ(worm.dismount(), 1);
    EXPECT_EQ(driver.requestCount(41), 1u) << "spin control after the dismount";
    TavikDriverStatus status;
    worm.getTavikDrive()->ioctlDriverStatus(status);
    EXPECT_FALSE(status.isCartridgeMounted());
    EXPECT_EQ(worm.mount(), 1);
    worm.getTavikDrive()->ioctlDriverStatus(status);
    EXPECT_TRUE(status.isCartridgeMounted());
    EXPECT_EQ(worm.flushBuffers(), 1);
    EXPECT_EQ(driver.requestCount(31), 1u);
    EXPECT_EQ(worm.ejectMedia(), 1);
    EXPECT_EQ(driver.requestCount(41), 2u);
    EXPECT_FALSE(pc.target(2).cartridge()->isOpen()) << "ejected by the drive";
    EXPECT_EQ(worm.eraseMedia(), 1);

    // A refused request passes its result up and the spin control is not sent.
    driver.failNext(6, drivers::kOpticalFailed, 2, 0x3A);
    EXPECT_EQ(worm.dismount(), 0);
    EXPECT_EQ(driver.requestCount(41), 2u);
}

TEST_F(Operations, TheMenuFollowsTheCartridgeAndTheLock)
{
    zMenu menu{frame, zResId(eMenuTavikDrive)};
    const HMENU bar = menu.handle();
    // GetMenuState returns -1 for an item it cannot find, and that value has the gray bit set as
    // well, so a missing command reads as grayed and never as enabled.
    auto grayed = [&](UINT id) { return (GetMenuState(bar, id, MF_BYCOMMAND) & MF_GRAYED) != 0; };
    // This entry is looked up by its zero-based position in the bar, so 5 is the sixth entry,
    // while the commands above go by id.
    auto historyGrayed = [&] { return (GetMenuState(bar, 5, MF_BYPOSITION) & MF_GRAYED) != 0; };

    AppTavikDrive worm('E');
    worm.modifyMenu(&menu);
    EXPECT_FALSE(historyGrayed());
    EXPECT_FALSE(grayed(10161));
    EXPECT_TRUE(grayed(10162));
    EXPECT_TRUE(grayed(10163)) << "mounted";
    EXPECT_FALSE(grayed(10164));
    EXPECT_TRUE(grayed(10165)) << "eject is never offered";
    // Both pairs flip together here: locking swaps 10161 and 10162, dismounting swaps 10163 and
    // 10164. The states are read only after modifyMenu has run again on the same menu.
    worm.lockDevice();
    worm.dismount();
    worm.modifyMenu(&menu);
    EXPECT_TRUE(grayed(10161));
    EXPECT_FALSE(grayed(10162));
    EXPECT_FALSE(grayed(10163));
    EXPECT_TRUE(grayed(10164));
    // A drive without door locking offers neither.
    pc.target(2).cartridge()->setLockFlags(0x05);
    worm.modifyMenu(&menu);
    EXPECT_TRUE(grayed(10161));
    EXPECT_TRUE(grayed(10162));

    AppTavikDrive rewritable('F');
    // The menu still carries the WORM entry's state, so the history entry that was enabled for E:
    // has to be grayed by this call.
    rewritable.modifyMenu(&menu);
    EXPECT_TRUE(historyGrayed());
    EXPECT_EQ(rewritable.getIconId(), 12007);
}

TEST_F(Operations, AddressChangeByDriverVersion)
{
    // Version 3: host adapter, id and LUN, sub-function 2.
    AppTavikDrive worm('E');
    // The answer has to be queued before chgScsiAddress, which returns only once the dialog is
    // closed. Button ids follow the values: 100 plus the SCSI id and 108 plus the LUN, so 102 is
    // id 2 and clicking 106 selects id 6. Button 116 accepts and 117 cancels.
    expectDialog("Change SCSI Address", [this](HWND d) {
        char host[32] = {};
        SendDlgItemMessage(d, 118, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(host));
        EXPECT_STREQ(host, "ASPI Host 0");
        EXPECT_EQ(SendDlgItemMessage(d, 118, CB_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(IsDlgButtonChecked(d, 102), 1u) << "id 2";
        EXPECT_EQ(IsDlgButtonChecked(d, 108), 1u) << "lun 0";
        click(d, 106);
        click(d, 116);
    });
    char message[eOpticalMessageSize];
    EXPECT_EQ(worm.chgScsiAddress(frame, message), 1);
    EXPECT_STREQ(message, "Logical device address changed successfully.");
    EXPECT_EQ(pc.driver('E').identity().id, 6);
    EXPECT_EQ(worm.getScsiId(), 6) << "the entry reads its address again";

    expectDialog("Change SCSI Address", [this](HWND d) { click(d, 117); });
    EXPECT_EQ(worm.chgScsiAddress(frame, message), 0);
    EXPECT_STREQ(message, "Logical device address change operation cancelled.");

    // Version 2: id and LUN only, sub-function 0.
    drivers::OpticalDriverIdentity old;
    // The major version is set before the driver is added, since it decides which dialog appears.
    // Id 5 shows as button 105; clicking 101 and 109 then selects id 1 and LUN 1.
    old.major = 2;
    old.id = 5;
    pc.addDriver('G', scsibus::CartridgeClass::Worm, old);
    AppTavikDrive second('G');
    expectDialog("Change SCSI ID and LUN", [this](HWND d) {
        EXPECT_EQ(IsDlgButtonChecked(d, 105), 1u);
        click(d, 101);
        click(d, 109);
        click(d, 116);
    });
    EXPECT_EQ(second.chgScsiAddress(frame, message), 1);
    EXPECT_EQ(pc.driver('G').identity().id, 1);
    EXPECT_EQ(pc.driver('G').identity().lun, 1);

    // The refusal comes from the driver after the dialog was accepted, so the message must say
    // failed and not cancelled.
    pc.driver('E').failNext(40, drivers::kOpticalUnknownCommand, 5, 0x20);
    expectDialog("Change SCSI Address", [this](HWND d) { click(d, 116); });
    EXPECT_NE(worm.chgScsiAddress(frame, message), 1);
    EXPECT_STREQ(message, "Logical device address change operation failed.");
    expectAllAnswered();
}

TEST_F(Operations, MountParametersOnWriteOnceMediaOnly)
{
    AppTavikDrive rewritable('F');
    // No dialog is queued here: the media check must refuse before one opens and before request 27
    // goes out.
    rewritable.mountParameters(frame, statusLine);
    EXPECT_EQ(status(), "Device does not contain WORM media.  Operation not performed.");
    EXPECT_EQ(pc.driver('F').requestCount(27), 0u);

    AppTavikDrive worm('E');
    expectDialog("Set Mount Parameters", [this](HWND d) {
        EXPECT_EQ(itemText(d, 100), "0");
        EXPECT_EQ(itemText(d, 102), "16");
        typeInto(d, 102, "40");
        click(d, 103);
    });
    worm.mountParameters(frame, statusLine);
    EXPECT_EQ(status(), "New parameters for next mount set successfully.");
    TavikDriverStatus s;
    worm.getTavikDrive()->ioctlDriverStatus(s);
    // The 40 typed into field 102, which started at 16, is read back through the driver's status,
    // which shows that it got past the dialog.
    EXPECT_EQ(s.getHistoryMarkBadSectorTolerance(), 40);

    // A field that is no number keeps the dialog open until it is one.
    expectDialog("Set Mount Parameters", [this](HWND d) {
        typeInto(d, 100, "lots");
        click(d, 103);
        // The check is queued as a further step so that it runs after the click on 103 has been
        // handled; checked at once, the dialog would be visible either way. Button 104 then
        // cancels, which lets mountParameters return.
        session.script().then([this, d] {
            EXPECT_TRUE(IsWindowVisible(d));
            click(d, 104);
        });
    });
    worm.mountParameters(frame, statusLine);
    EXPECT_EQ(status(), "Setup mount parameters operation cancelled.  Operation not performed.");
    expectAllAnswered();
}

}  // namespace
}  // namespace optical_tools
