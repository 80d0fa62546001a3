// The tape entry driven as the tape menu drives it: the lock it takes at once, the menu
// states, eject, erase, rewind, retension, the information dialogs and the name kept by Panora.
#include "tests/tools/devices/devices_fixture.h"

#include "platform/dlls/panora/panora.h"
#include "platform/zapp/menu.h"
#include "scsi.h"
#include "tools/devices/app_tape.h"

namespace devices_test {
namespace {

// These are SCSI operation codes, the first byte of a command block. The tests match them against
// byte 0 of what the simulated drive received.
constexpr uint8_t kPreventAllow = 0x1E;
constexpr uint8_t kRewind = 0x01;
constexpr uint8_t kErase = 0x19;
constexpr uint8_t kLoadUnload = 0x1B;

// Reduces each command block to its first byte and keeps the order, so a whole sequence can be
// compared with one vector. No block may be empty, because cdb[0] is read without a check.
std::vector<uint8_t> opcodes(const std::vector<std::vector<uint8_t>>& cdbs)
{
    std::vector<uint8_t> ops;
    for (const auto& cdb : cdbs)
        ops.push_back(cdb[0]);
    return ops;
}

using Tape = DevicesTest;

TEST_F(Tape, TheEntryLocksItsMediumAtOnceAndTheMenuFollowsTheLock)
{
    // The mark is taken before the entry is built, so that sentSince also returns the commands
    // sent by the constructor.
    const size_t from = mark();
    AppTape tape(0, 2, 0);
    EXPECT_EQ(10005, tape.getMenuId());
    EXPECT_EQ(12001, tape.getIconId());
    EXPECT_TRUE(tape.isLocked());
    const auto sent = sentSince(from, 0, 2);
    ASSERT_FALSE(sent.empty());
    // The lock is the last command of construction. In this block bit 0 of byte 4 is the prevent
    // bit: 1 forbids removal of the medium, 0 would allow it.
    EXPECT_EQ(kPreventAllow, sent.back()[0]);
    EXPECT_EQ(1, sent.back()[4]);

    zMenu menu(frame, zResId(10005));
    // The menu doesn't follow the entry by itself. modifyMenu sets the items from the lock state
    // at the time of the call, so it is called again after each change below.
    tape.modifyMenu(&menu);
    EXPECT_EQ(UINT(MF_GRAYED), menuState(menu.handle(), 10165));   // eject while locked
    EXPECT_EQ(UINT(MF_GRAYED), menuState(menu.handle(), 10161));   // lock
    EXPECT_EQ(0u, menuState(menu.handle(), 10162));                // unlock
    EXPECT_EQ(0u, menuState(menu.handle(), 10170));                // retension

    // Eject while locked fails without a command.
    const size_t beforeEject = mark();
    // A result of 0 is failure and 1 is success. The empty list of commands shows that the refusal
    // comes from the entry's own lock state and not from the drive.
    EXPECT_EQ(0, tape.ejectMedia());
    EXPECT_TRUE(sentSince(beforeEject, 0, 2).empty());

    EXPECT_EQ(1, tape.unlockDevice());
    EXPECT_FALSE(tape.isLocked());
    // The same menu object is used again, so modifyMenu has to clear the grey of eject and lock as
    // well as set the grey of unlock.
    tape.modifyMenu(&menu);
    EXPECT_EQ(0u, menuState(menu.handle(), 10165));
    EXPECT_EQ(0u, menuState(menu.handle(), 10161));
    EXPECT_EQ(UINT(MF_GRAYED), menuState(menu.handle(), 10162));
    const size_t beforeUnload = mark();
    EXPECT_EQ(1, tape.ejectMedia());
    // The comparison is with the whole list, so an extra rewind or unlock command before the
    // unload would fail it.
    EXPECT_EQ(std::vector<uint8_t>{kLoadUnload}, opcodes(sentSince(beforeUnload, 0, 2)));

    // Identify locks it again.
    tape.reinitDevice();
    EXPECT_TRUE(tape.isLocked());
    tape.modifyMenu(&menu);
    EXPECT_EQ(UINT(MF_GRAYED), menuState(menu.handle(), 10161));
}

TEST_F(Tape, ADriveWhoseTableEntryWithholdsCommandsHasThemDisabled)
{
    AppTape tape(0, 4, 0);
    // Unlike the drive at id 2, this one is not locked when its entry is built.
    EXPECT_FALSE(tape.isLocked());
    zMenu menu(frame, zResId(10005));
    tape.modifyMenu(&menu);
    // Withheld commands are both grayed and disabled. An item that is unavailable only because of
    // the lock state is grayed alone, as in the test above.
    for (UINT id : {10165u, 10161u, 10162u, 10170u})
        EXPECT_EQ(UINT(MF_GRAYED | MF_DISABLED), menuState(menu.handle(), id)) << id;
    const size_t from = mark();
    // Withheld calls return a code of their own, and the decision is made before anything is sent
    // to the drive.
    EXPECT_EQ(eTapeWithheld, tape.ejectMedia());
    EXPECT_EQ(eTapeWithheld, tape.lockDevice());
    EXPECT_EQ(eTapeWithheld, tape.retensionMedia());
    EXPECT_TRUE(sentSince(from, 0, 4).empty());
}

TEST_F(Tape, EraseRewindsFirstAndTakesTheLongBitFromThePreferences)
{
    AppTape tape(0, 2, 0);
    for (uint16_t longErase : {0, 1}) {
        // One entry serves both passes, so the preference has to be read at each erase and not
        // kept from construction.
        setPreference(256, longErase);
        const size_t from = mark();
        EXPECT_EQ(1, tape.eraseMedia());
        const auto sent = sentSince(from, 0, 2);
        ASSERT_EQ(2u, sent.size());
        EXPECT_EQ(kRewind, sent[0][0]);
        EXPECT_EQ(kErase, sent[1][0]);
        // The long bit is bit 0 of byte 1. The mask keeps the other bits of that byte out of the
        // comparison.
        EXPECT_EQ(longErase, sent[1][1] & 0x01);
    }
    const size_t from = mark();
    EXPECT_EQ(1, tape.rewindMedia());
    EXPECT_EQ(1, tape.retensionMedia());
    const auto sent = sentSince(from, 0, 2);
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(kRewind, sent[0][0]);
    EXPECT_EQ(kLoadUnload, sent[1][0]);
    // Bit 0 of byte 4 asks for a load and bit 1 for retension, so both together give 3. Eject uses
    // the same operation code, which is why the code alone would not identify a retension.
    EXPECT_EQ(0x03, sent[1][4] & 0x03);   // load with retension
}

TEST_F(Tape, DriveAndMediaDialogsShowTheBlockLimitsAndTheFormat)
{
    AppTape dat(0, 2, 0);
    dat.getDeviceInfo(frame);
    dat.getMediaInfo(frame, statusLine);
    session.pump();
    const HWND drive = shown("Tape Drive Information");
    ASSERT_NE(0, drive);
    // The unit is added without a singular form, so a lower limit of one reads "1 bytes".
    expectTexts(drive, {{100, "4mm DAT"}, {101, "262,144 bytes"}, {102, "1 bytes"}, {103, "512 bytes"}});
    EXPECT_TRUE(isChecked(drive, 104));
    const HWND media = shown("Tape Media Information");
    ASSERT_NE(0, media);
    // The widths agree, as 3.81 / 25.4 = 0.15. The densities are not an exact conversion: 2400 *
    // 25.4 = 60960, while the dialog shows 61000. Item 105 is the density code in decimal, so 19
    // is 13h.
    expectTexts(media, {{100, "3.81 mm"},
                        {101, "0.15 inch"},
                        {102, "1 track"},
                        {103, "2400 bpmm"},
                        {104, "61000 bpi"},
                        {105, "19"}});
    EXPECT_FALSE(isChecked(media, 106));
    // Both dialogs are closed before the next entry opens its own, because the new ones have the
    // same captions and are looked up by caption.
    SendMessage(drive, WM_CLOSE, 0, 0);
    SendMessage(media, WM_CLOSE, 0, 0);
    session.pump();

    // Density 15h: a QIC drive, but no format the media dialog knows.
    AppTape qic(0, 4, 0);
    qic.getDeviceInfo(frame);
    qic.getMediaInfo(frame, statusLine);
    session.pump();
    EXPECT_EQ("QIC", itemText(shown("Tape Drive Information"), 100));
    const HWND unknown = shown("Tape Media Information");
    // The density code is shown even when its format is unknown: 15h is 21 in decimal.
    EXPECT_EQ("21", itemText(unknown, 105));
    for (int id : {100, 101, 102, 103, 104})
        EXPECT_EQ("unknown", itemText(unknown, id)) << id;
}

TEST_F(Tape, TheNameGoesThroughPanoraAndComesBackOnTheNextEntry)
{
    {
        // The inner scope ends this entry's life, so the name read at the end of the test cannot
        // come from this object.
        AppTape tape(0, 2, 0);
        // The answer has to be in place before nameDevice opens the dialog.
        expectDialog("Device Name", [](HWND dialog) {
            char shownText[64] = {};
            GetDlgItemText(dialog, 502, shownText, sizeof shownText);
            // Until a name is stored, the dialog offers the inquiry texts in their padded widths:
            // 8 characters of vendor, 16 of product and 4 of revision.
            EXPECT_STREQ("TAVIK   SIM TAPE        1.00", shownText);
            SetDlgItemText(dialog, 502, "Backup DAT");
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        tape.nameDevice(frame, statusLine);
        expectAllAnswered();
        char name[eAppTextSize];
        EXPECT_STREQ("Backup DAT", tape.getScsiDeviceName(name));

        // Cancelled: the name stays and the error number is shown.
        expectDialog("Device Name", [](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
        tape.nameDevice(frame, statusLine);
        expectAllAnswered();
        EXPECT_STREQ("Backup DAT", tape.getScsiDeviceName(name));
        EXPECT_EQ("Error saving device name. (1)", status());
    }
    AppTape again(0, 2, 0);
    char name[eAppTextSize];
    EXPECT_STREQ("Backup DAT", again.getScsiDeviceName(name));
}

// The same PC with the cartridge of the drive at 0:2 write-protected.
std::string protectedPc()
{
    std::string profile = kDevicesPc;
    const std::string image = "Image = tape2.tap\n";
    // The line is replaced by itself plus the new setting, which keeps ReadOnly in the section of
    // that cartridge. The profile must contain the image line, since replace throws when find
    // returns npos.
    profile.replace(profile.find(image), image.size(), image + "ReadOnly = yes\n");
    return profile;
}

class ProtectedTape : public DevicesTest {
protected:
    // The changed profile goes through the base constructor, so the cartridge is already protected
    // when a test body starts.
    ProtectedTape() : DevicesTest(protectedPc()) {}
};

TEST_F(ProtectedTape, TheMediaDialogShowsTheWriteProtection)
{
    AppTape tape(0, 2, 0);
    tape.getMediaInfo(frame, statusLine);
    session.pump();
    // The same box is clear on the unchanged PC in the dialog test above, so the check mark comes
    // from the ReadOnly line.
    EXPECT_TRUE(isChecked(shown("Tape Media Information"), 106));
}

}  // namespace
}  // namespace devices_test
