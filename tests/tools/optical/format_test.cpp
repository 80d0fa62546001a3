// Formatting driven through its questions and dialogs: both layouts of a rewritable cartridge,
// in volumes and with a forced low-level format, a write-once cartridge formatted once, in
// volumes other FAT tools read, or in the one volume a boot sector it already holds allows, a
// cancelled format that writes nothing, a refused one that shows Kalmex's text and a drive
// whose medium is not removable, formatted only once the user agrees.
#include <gtest/gtest.h>

#include "support/cartridge_fat_tools.h"
#include "tests/tools/optical/optical_tools_fixture.h"

namespace optical_tools {
namespace {

// The tests here run one pattern: the answers to the coming dialogs and message boxes are
// registered first, in the order the format asks them, then formatDevice is called, and the status
// line and the cartridge itself are read afterwards. A question left out of a test's list is one
// the format is expected not to ask.
struct Formatting : OpticalTools {
    // Reads the first data sector whole and joins the eight-byte OEM name at offset 3 with the
    // number of FATs at offset 16, both at their places in a FAT boot sector. "IBM TVK6/1" is thus
    // the name "IBM TVK6" and one FAT.
    std::string bootOem(scsibus::OpticalCartridge& c)
    {
        std::vector<uint8_t> boot(c.sectorSize());
        EXPECT_EQ(c.read(c.initialDataSector(), boot.data()), scsibus::SectorResult::Ok);
        return std::string(reinterpret_cast<const char*>(boot.data() + 3), 8) + "/" + std::to_string(boot[16]);
    }
    // The line is the zero-based index in the list, one less than the number of volumes:
    // chooseVolumes(1) picks "2 volume(s)". It insists on a list of two entries, so a cartridge
    // that is offered one volume needs a dialog answer of its own.
    void chooseVolumes(int line)
    {
        // The line is captured by value because the answer runs later, inside formatDevice, when
        // this function has already returned.
        expectDialog("Select Number Of Volumes", [this, line](HWND d) {
            EXPECT_EQ(SendDlgItemMessage(d, 120, CB_GETCOUNT, 0, 0), 2);
            char text[32] = {};
            SendDlgItemMessage(d, 120, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text));
            EXPECT_STREQ(text, "2 volume(s)");
            SendDlgItemMessage(d, 120, CB_SETCURSEL, static_cast<WPARAM>(line), 0);
            click(d, 102);
        });
    }
    // The rewritable drive at 0:5 built again answering INQUIRY without the removable bit, as a
    // drive with a fixed medium does, its driver serving the new target. The old drivers let go
    // of their cartridges first so that the new bus can open the images.
    void fixRewritableMedium()
    {
        // A copy is changed, so the profile held by the PC keeps its removable bit; the copy must
        // then go to both the bus and the drivers for them to agree.
        pc::Profile profile = pc.pc().profile();
        for (pc::TargetProfile& t : profile.targets)
            if (t.id == 5)
                t.removable = false;
        // An empty profile leaves no drivers, and with them go their holds on the image files. The
        // real profile follows at the end, once the new bus has its targets.
        drivers::resetOpticalSystem(pc::Profile{});
        scsibus::resetBus(profile);
        ASSERT_TRUE(scsibus::bus().problems().empty()) << scsibus::bus().problems().front();
        drivers::resetOpticalSystem(profile);
    }
};

TEST_F(Formatting, NormalModeInTheMakersLayoutInTwoVolumes)
{
    AppTavikDrive rewritable('F');
    chooseVolumes(1);
    expectDialog("Format Confirmation", [this](HWND d) {
        // 262,144 bytes are 512 sectors of 512 bytes. Each of the two volumes has 114,176 bytes,
        // or 223 sectors, so together they take 446 sectors and leave the rest outside the
        // volumes.
        for (const auto& [id, text] : {std::pair{103, "262,144"}, {104, "114,176"}, {105, "2"}, {106, "512"},
                                       {107, "512"}, {108, "512"}, {109, "65,536"}, {111, "1"}})
            EXPECT_EQ(itemText(d, id), text) << id;
        click(d, 102);
    });
    rewritable.formatDevice(frame, statusLine);
    EXPECT_EQ(status(), "Format operation successful.");
    scsibus::OpticalCartridge& c = *pc.target(5).cartridge();
    EXPECT_EQ(c.partitions(), 2);
    // The single FAT read from the boot sector must agree with the "1" that the confirmation
    // showed in item 111.
    EXPECT_EQ(bootOem(c), "IBM TVK6/1");
    expectAllAnswered();
}

TEST_F(Formatting, AdvancedModeDosLayoutWithAForcedLowLevelFormat)
{
    // With this preference the rewritable drive asks for "Format Parameters" in place of the plain
    // volume question.
    setPreference(0, 1);
    scsibus::OpticalCartridge& c = *pc.target(5).cartridge();
    // Sector 400 is written beforehand as a witness. On a sector that was blank all along, the
    // isWritten check at the end would prove nothing about the low-level format.
    std::vector<uint8_t> old(512, 0x77);
    ASSERT_EQ(c.write(400, old.data()), scsibus::SectorResult::Ok);
    AppTavikDrive rewritable('F');
    expectDialog("Format Parameters", [this](HWND d) {
        EXPECT_EQ(IsDlgButtonChecked(d, 112), 1u) << "the maker's layout by the preferences";
        EXPECT_EQ(IsDlgButtonChecked(d, 116), 1u);
        // Together these choices leave the maker's layout for the DOS one, with two FATs and a
        // low-level format; the box, the confirmation and the boot sector below each show part of
        // the result.
        click(d, 113);
        click(d, 115);
        click(d, 119);
        click(d, 100);
    });
    // The low-level question comes before the confirmation, and no volume question is registered
    // since the DOS layout has a single volume.
    expectBox("low level format", IDYES);
    expectDialog("Format Confirmation", [this](HWND d) {
        EXPECT_EQ(itemText(d, 105), "1") << "a DOS medium has one volume";
        EXPECT_EQ(itemText(d, 111), "2");
        click(d, 102);
    });
    rewritable.formatDevice(frame, statusLine);
    EXPECT_EQ(status(), "Format operation successful.");
    EXPECT_EQ(bootOem(c), "MSDOS5.0/2");
    EXPECT_FALSE(c.isWritten(400)) << "the low-level format emptied the cartridge";
    TavikMediaFormat format = 0;
    // The layout is also asked of the driver, a second witness beside the boot sector's OEM name.
    ASSERT_EQ(rewritable.getTavikDrive()->getMediaFormat(format), 1);
    EXPECT_EQ(format, 4);
    expectAllAnswered();
}

TEST_F(Formatting, AWriteOnceCartridgeIsFormattedOnceInTheMakersLayout)
{
    // The preferences are set to show that they do not reach a write-once cartridge: the volume
    // question still comes instead of "Format Parameters", and the FAT count stays at one.
    setPreference(0, 1);
    setPreference(240, 1);
    setPreference(242, 2);
    AppTavikDrive worm('E');
    scsibus::OpticalCartridge& c = *pc.target(2).cartridge();

    // Button 101 cancels this dialog, while 102 accepts it.
    expectDialog("Select Number Of Volumes", [this](HWND d) { click(d, 101); });
    worm.formatDevice(frame, statusLine);
    EXPECT_EQ(status(), "Format operation aborted.");
    // A format leaves a history mark, so a last mark still at its initial sector shows that the
    // cancel came before the first write. On write-once media a write could not be taken back.
    EXPECT_EQ(c.lastMarkSector(), c.initialHistoryMarkSector()) << "nothing written";

    chooseVolumes(0);
    expectDialog("Format Confirmation", [this](HWND d) {
        EXPECT_EQ(itemText(d, 111), "1") << "one FAT whatever the preferences say";
        click(d, 102);
    });
    worm.formatDevice(frame, statusLine);
    EXPECT_EQ(status(), "Format operation successful.");
    uint8_t mark[scsibus::kHistoryMarkLength];
    c.markAt(c.lastMarkSector(), mark);
    // The comparison stops at the zero byte that follows the signature at the start of the mark,
    // so the fields after it play no part.
    EXPECT_STREQ(reinterpret_cast<const char*>(mark), "Tavik/ckp");

    // No dialog is registered for the second run: the lack of space has to be noticed before a
    // question is asked.
    worm.formatDevice(frame, statusLine);
    EXPECT_EQ(status(), "Insufficient space remaining on the cartridge for format to proceed.  Operation halted.");

    expectAllAnswered();
}

TEST_F(Formatting, AWriteOnceCartridgeInTwoVolumesIsReadByOtherFatTools)
{
    AppTavikDrive worm('E');
    chooseVolumes(1);
    expectDialog("Format Confirmation", [this](HWND d) {
        // The data area runs from sector 65 to 511, which is 447 sectors. Two volumes of 223
        // sectors (114,176 bytes) use 446 of them.
        EXPECT_EQ(itemText(d, 104), "114,176");
        EXPECT_EQ(itemText(d, 105), "2");
        click(d, 102);
    });
    worm.formatDevice(frame, statusLine);
    EXPECT_EQ(status(), "Format operation successful.");
    scsibus::OpticalCartridge& c = *pc.target(2).cartridge();
    EXPECT_EQ(c.partitions(), 2);
    // The check works on the image file as well as on the cartridge object, and the label it looks
    // for is the one a newly laid out volume gets.
    test_support::expectVolumesPassFatTools(c, pc.pc().file("worm.img"), 2, "is VOLUME_0001", pc.pc().file(""));
    expectAllAnswered();
}

// Cartridge files kept from when blank WORM cartridges were made with a boot sector over the
// whole data area: that sector stands, so the cartridge is offered the one volume it lays out.
TEST_F(Formatting, AWriteOnceCartridgeHoldingABootSectorIsOfferedOneVolume)
{
    scsibus::OpticalCartridge& c = *pc.target(2).cartridge();
    // The boot sector has to be in place before the format looks at the cartridge, since it
    // decides how many volumes the list offers.
    optical_test::OpticalPc::writeEarlierBlankBootSector(c);
    AppTavikDrive worm('E');
    // Answered here by hand because chooseVolumes demands two entries.
    expectDialog("Select Number Of Volumes", [this](HWND d) {
        EXPECT_EQ(SendDlgItemMessage(d, 120, CB_GETCOUNT, 0, 0), 1);
        char text[32] = {};
        SendDlgItemMessage(d, 120, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
        EXPECT_STREQ(text, "1 volume(s)");
        click(d, 102);
    });
    expectDialog("Format Confirmation", [this](HWND d) {
        // 228,864 bytes are 447 sectors of 512, the whole data area from 65 to 511, against the
        // 446 sectors used by two new volumes.
        EXPECT_EQ(itemText(d, 104), "228,864") << "the volume its boot sector lays out";
        EXPECT_EQ(itemText(d, 105), "1");
        EXPECT_EQ(itemText(d, 108), "2,048");
        click(d, 102);
    });
    worm.formatDevice(frame, statusLine);
    EXPECT_EQ(status(), "Format operation successful.");
    EXPECT_EQ(c.partitions(), 1);
    // The label differs from that of a newly laid out cartridge, where VOLUME_0001 is expected.
    test_support::expectVolumesPassFatTools(c, pc.pc().file("worm.img"), 1, "has no label", pc.pc().file(""));
    expectAllAnswered();
}

TEST_F(Formatting, KalmexFailuresShowItsTextAndTheDriversError)
{
    scsibus::OpticalCartridge& c = *pc.target(5).cartridge();
    ASSERT_TRUE(c.setWriteProtect(0x80));
    AppTavikDrive rewritable('F');
    chooseVolumes(0);
    expectDialog("Format Confirmation", [this](HWND d) { click(d, 102); });
    // The refusal comes after both dialogs were answered, when the format itself starts.
    expectBox("The cartridge is write protected.", IDOK);
    rewritable.formatDevice(frame, statusLine);
    // The three codes are zero because the driver has no failed command to report; the cause is
    // told by the box alone.
    EXPECT_EQ(status(), "Format operation failed.  Command status 00h, sense key 00h, sense code 00h.");

    // A cartridge that needs a low-level format: declined, nothing is formatted.
    ASSERT_TRUE(c.setWriteProtect(0));
    // The write protection is lifted first so that the erase can succeed. An erased cartridge is
    // what brings up the low-level question, with no preference set.
    ASSERT_TRUE(c.erase());
    expectBox("low level format", IDNO);
    rewritable.formatDevice(frame, statusLine);
    EXPECT_EQ(status(), "Format operation aborted.");
    // The first data sector would hold the boot sector after a format, so it is the one to look at
    // for a format that never began.
    EXPECT_FALSE(c.isWritten(c.initialDataSector()));
    expectAllAnswered();
}

TEST_F(Formatting, AFixedMediumIsFormattedOnlyAfterTheUserAgrees)
{
    // The rebuild comes before the drive object and the cartridge reference are made, because it
    // replaces the targets and drivers they would otherwise refer to.
    fixRewritableMedium();
    AppTavikDrive fixed('F');
    scsibus::OpticalCartridge& c = *pc.target(5).cartridge();
    // Erasing gives the format a second question to ask. Were the questions asked in the wrong
    // order, or the first No ignored, the count of boxes below would show it.
    ASSERT_TRUE(c.erase()) << "a cartridge that would otherwise ask for a low-level format";

    const std::string question = "The current device contains non-removable media.  Continue format?";
    expectBox(question, IDNO);
    fixed.formatDevice(frame, statusLine);
    EXPECT_EQ(status(), "Format operation aborted.");
    EXPECT_FALSE(c.isWritten(c.initialDataSector()));
    // An ASSERT, since the next lines index the first box and must not run on an empty list.
    ASSERT_EQ(shownBoxes.size(), 1u) << "No ends the format before anything else is asked";
    EXPECT_EQ(shownBoxes[0].caption, "Warning!");
    EXPECT_EQ(shownBoxes[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(shownBoxes[0].owner, frame->hwnd());

    // The No was not remembered, so the full order is asked again: fixed medium, low-level format,
    // number of volumes, confirmation.
    expectBox(question, IDYES);
    expectBox("low level format", IDYES);
    chooseVolumes(1);
    expectDialog("Format Confirmation", [this](HWND d) { click(d, 102); });
    fixed.formatDevice(frame, statusLine);
    EXPECT_EQ(status(), "Format operation successful.");
    EXPECT_EQ(c.partitions(), 2);
    EXPECT_EQ(bootOem(c), "IBM TVK6/1");
    expectAllAnswered();
}

}  // namespace
}  // namespace optical_tools
