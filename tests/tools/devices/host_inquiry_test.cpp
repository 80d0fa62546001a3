// The host adapter entry and the inquiry dialogs: what a disk, a removable device, an empty
// address and the adapter itself report, and which adapter dialog fits which adapter.
#include "tests/tools/devices/devices_fixture.h"

#include "platform/scsibus/bus.h"
#include "platform/zapp/menu.h"
#include "tools/devices/app_host.h"
#include "tools/devices/aspi_inquire_dialogs.h"
#include "tools/devices/scsi_inquire_dialogs.h"

namespace devices_test {
namespace {

using HostInquiry = DevicesTest;

// Each case opens its own dialog on one id of adapter 0 and compares all items. Vendor and product
// keep the trailing blanks of their 8 and 16 byte fields, so the expected strings are padded too.
// Id 1 has no Revision line in the profile and shows 1.00. The empty id 6 still shows a device
// type, since a zero type byte means direct access.
TEST_F(HostInquiry, DiskInquiryShowsItsIdentityAndCapabilities)
{
    struct Case {
        uint8_t id;
        const char* type;
        const char* vendor;
        const char* product;
        const char* revision;
        const char* ansi;
        bool removable;
    } cases[] = {
        {0, "Direct access device (0x00)", "TAVIK   ", "TEST DISK       ", "2.10", "ANSI X3.131-19xx (SCSI-2 DRAFT)", false},
        {1, "Direct access device (0x00)", "TAVIK   ", "FLOPTICAL       ", "1.00", "ANSI X3.131-19xx (SCSI-2 DRAFT)", true},
        // Nobody at id 6: the texts of an all-zero record.
        {6, "Direct access device (0x00)", "", "", "", "No ANSI compliance specified.", false},
    };
    for (const Case& c : cases) {
        Scsi2InquireDlg dialog(frame, 9003);
        // The address has to be set before initialize, which does the inquiry and fills the items;
        // modeless then only has to show the window.
        dialog.setScsiAddress(0, c.id, 0);
        dialog.initialize();
        dialog.modeless();
        const HWND h = dialog.hwnd();
        char caption[80];
        GetWindowText(h, caption, sizeof caption);
        EXPECT_EQ("SCSI Inquiry - ASPI Host 0, SCSI Id " + std::to_string(c.id) + ", SCSI Lun 0", caption);
        EXPECT_EQ(c.type, itemText(h, 101)) << int(c.id);
        EXPECT_EQ(c.vendor, itemText(h, 102)) << int(c.id);
        EXPECT_EQ(c.product, itemText(h, 103)) << int(c.id);
        EXPECT_EQ(c.revision, itemText(h, 104)) << int(c.id);
        EXPECT_EQ(c.ansi, itemText(h, 105)) << int(c.id);
        EXPECT_EQ(c.removable, isChecked(h, 106)) << int(c.id);
        // Version byte 02h: neither the ECMA-111 nor the ISO box.
        for (int box = 107; box <= 115; ++box)
            EXPECT_FALSE(isChecked(h, box)) << int(c.id) << " box " << box;
    }
}

// The dialog is never shown here: initialize alone sends the command and fills the items, so the
// trace holds just what the inquiry itself needs.
TEST_F(HostInquiry, TheScsi1DialogSendsOneInquiryToItsLun)
{
    const size_t from = mark();
    Scsi1InquireDlg dialog(frame, 9002);
    dialog.setScsiAddress(1, 2, 1);
    dialog.initialize();
    EXPECT_EQ("Scanner device (0x06)", itemText(dialog.hwnd(), 101));
    EXPECT_EQ("FLATBED         ", itemText(dialog.hwnd(), 103));
    const auto sent = sentSince(from, 1, 2);
    // Stops the test when the count is wrong, since the lines below index the first command.
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(0x12, sent[0][0]);
    // SCSI-2 carries the lun in the top three bits of byte 1, so lun 1 gives 20h. Byte 4 is the
    // allocation length.
    EXPECT_EQ(1 << 5, sent[0][1]);
    EXPECT_EQ(36, sent[0][4]);
}

// The entry for the adapter itself has no device behind it. Its vendor is the name of the ASPI
// manager, its product and device name are both the adapter's name, and a new name given to it is
// ignored.
TEST_F(HostInquiry, HostEntryAnswersFromTheHostInquiryWithoutTouchingTheBus)
{
    AppHost host(0);
    EXPECT_EQ(12011, host.getIconId());
    EXPECT_EQ(10001, host.getMenuId());
    EXPECT_EQ(nullptr, host.getDevice());
    EXPECT_EQ(0, host.getAspiHostAdapterNumber());
    EXPECT_EQ(3, host.getScsiDeviceType());
    EXPECT_EQ(7, host.getScsiId());
    EXPECT_EQ(0, host.getScsiLun());
    char text[eAppTextSize];
    EXPECT_STREQ("RV-TEST", host.getScsiDeviceName(text));
    EXPECT_STREQ("Test ASPI", host.getScsiVendorId(text));
    EXPECT_STREQ("RV-TEST", host.getScsiProductId(text));
    host.setScsiDeviceName("renamed");
    EXPECT_STREQ("RV-TEST", host.getScsiDeviceName(text));

    const size_t from = mark();
    // Both start at 9 so that the zeros below prove that resetDevice wrote them.
    unsigned char target = 9, hostStatus = 9;
    EXPECT_EQ(1, host.resetDevice(target, hostStatus));
    EXPECT_EQ(0, target);
    EXPECT_EQ(0, hostStatus);
    host.reinitDevice();
    // The trace length is compared, not just the executed commands, so a request of another kind
    // would fail this as well. It covers only the reset and the reinit; the getters ran before the
    // mark was taken.
    EXPECT_EQ(from, mark());

    zMenu menu(frame, zResId(10001));
    // Checked before the change as well: the fourth entry is enabled in the resource, so the gray
    // state afterwards comes from modifyMenu.
    EXPECT_EQ(0u, GetMenuState(menu.handle(), 3, MF_BYPOSITION) & MF_GRAYED);
    host.modifyMenu(&menu);
    EXPECT_NE(0u, GetMenuState(menu.handle(), 3, MF_BYPOSITION) & MF_GRAYED);
}

TEST_F(HostInquiry, InquireAndDeviceInfoOpenThePlainAdapterDialog)
{
    AppHost host(0);
    host.inquire(frame);
    session.pump();
    const HWND h = shown("Aspi Host Adapter Inquiry");
    ASSERT_NE(0, h);
    expectTexts(h, {{101, "0"}, {102, "Test ASPI"}, {103, "7"}, {104, "RV-TEST"}});
    // Closed by the user, the dialog goes on the next idle turn.
    SendMessage(h, WM_CLOSE, 0, 0);
    session.pump();
    // The first dialog has to be gone here, or the check after getDeviceInfo could find the old
    // window instead of a new one.
    EXPECT_EQ(0, shown("Aspi Host Adapter Inquiry"));

    // The maker's model prefix under a foreign ASPI manager: still the plain dialog.
    host.getDeviceInfo(frame);
    session.pump();
    EXPECT_NE(0, shown("Aspi Host Adapter Inquiry"));
    EXPECT_EQ(0, shown("Tavik RV3300 Host Adapter Inquiry"));
}

// The profile defines adapters 0 and 1 only, so number 5 has nothing to answer for it, and both
// ways into the dialog must end quietly.
TEST_F(HostInquiry, AnAdapterThatDoesNotAnswerOpensNothing)
{
    AppHost host(5);
    host.getDeviceInfo(frame);
    host.inquire(frame);
    session.pump();
    EXPECT_EQ(0, shown("Aspi Host Adapter Inquiry"));
}

// The maker's ASPI manager with the maker's adapter model and another adapter; a maker's
// model name under a foreign manager is on the test above (RV-TEST, "Test ASPI").
constexpr char kTavikPc[] = R"([ASPI]
Manager = Tavik ASPI

[Adapter 0]
Name = RV3300
ScsiId = 7
Unique = 40 DC 00 00 00 00 00 00 01 04 08 0D 00 00 00 00

[Adapter 1]
Name = TAVIK-2
ScsiId = 6
Unique = 02 C8 00 00 15 E5 80 F0 01 04 08 0D 00 00 00 00

[Adapter 2]
Name = TAVIK-3
ScsiId = 7
Unique = 07 00 00 00 00 00 00 00

[Drives]
C = drive_c
)";

// Runs the same fixture on the other profile. The drive table, the disc and the images are still
// written, but with no target sections the tests see only the adapters.
class TavikAdapters : public DevicesTest {
protected:
    TavikAdapters() : DevicesTest(kTavikPc) {}
};

// Both adapters share the manager, so the model name decides: RV3300 gets the dialog of that model
// and TAVIK-2 the general one. The two dialogs are modeless and stay open side by side after a
// single pump. The expected texts depend on the Unique lines of the profile and must change with
// them.
TEST_F(TavikAdapters, DeviceInfoOpensTheDialogOfTheAdapterKind)
{
    AppHost rv(0);
    rv.getDeviceInfo(frame);
    AppHost tavik(1);
    tavik.getDeviceInfo(frame);
    session.pump();

    const HWND model = shown("Tavik RV3300 Host Adapter Inquiry");
    ASSERT_NE(0, model);
    expectTexts(model, {{104, "RV3300"}, {106, "DC40h"}, {108, "  SCSI ID 0"}});
    EXPECT_TRUE(isChecked(model, 109));
    EXPECT_FALSE(isChecked(model, 110));

    const HWND other = shown("Tavik ASPI Host Adapter Inquiry");
    ASSERT_NE(0, other);
    expectTexts(other, {{101, "1"},
                        {103, "6"},
                        {105, "Bios base address:"},
                        {106, "C8000h"},
                        {112, "5"},
                        {113, "8.0 MB/s"},
                        {114, "14h"},
                        {115, "334h"}});
    EXPECT_TRUE(isChecked(other, 116));
    // Disconnect is on in byte 48, but board type 5 has none.
    EXPECT_FALSE(isChecked(other, 117));
    EXPECT_TRUE(isChecked(other, 118));
    EXPECT_TRUE(isChecked(other, 119));
    EXPECT_TRUE(isChecked(other, 120));
}

TEST_F(TavikAdapters, NoBiosAndAnUnknownSpeed)
{
    // Opened directly rather than through an AppHost, so the test picks the dialog class itself.
    // As with the other dialogs, initialize is enough to fill the items.
    TavikAspiInquireDlg dialog(frame, 9013);
    dialog.setHostAdapterNumber(2);
    dialog.initialize();
    EXPECT_EQ("None", itemText(dialog.hwnd(), 106));
    EXPECT_EQ("", itemText(dialog.hwnd(), 113));
    EXPECT_EQ("330h", itemText(dialog.hwnd(), 115));
}

TEST_F(TavikAdapters, TheSpinWalksTheIdsAroundAndShowsEachIdsOptions)
{
    // This dialog is opened on adapter 1, although getDeviceInfo would pick the general one for
    // it. The options match those of adapter 0 because the last eight Unique bytes of both are the
    // same.
    RV3300InquireDlg dialog(frame, 9006);
    dialog.setHostAdapterNumber(1);
    dialog.initialize();
    dialog.modeless();
    session.pump();
    const HWND h = dialog.hwnd();
    RECT spin;
    GetWindowRect(GetDlgItem(h, 107), &spin);
    const int x = (spin.left + spin.right) / 2;
    const auto clickArrow = [&](bool up) {
        // Both clicks land two rows inside the control. The bottom edge is exclusive: with top 100
        // and bottom 120 they hit rows 102 and 117, while the outer rows are 100 and 119.
        session.click(x, up ? spin.top + 2 : spin.bottom - 3);
        session.advance(50);
        session.pump();
    };
    // Options of ids 0..3: slow; prevent disconnect; no auto sense; all three.
    struct Step {
        bool up;
        const char* label;
        // True means that the box is checked, and the last two boxes state a refusal: `disconnect`
        // is set where disconnecting is prevented, `autoSense` where auto sense is off.
        bool slow, disconnect, autoSense;
    } steps[] = {
        {true, "  SCSI ID 1", false, true, false}, {true, "  SCSI ID 2", false, false, true},
        {true, "  SCSI ID 3", true, true, true},   {false, "  SCSI ID 2", false, false, true},
        {false, "  SCSI ID 1", false, true, false}, {false, "  SCSI ID 0", true, false, false},
        {false, "  SCSI ID 7", false, false, false}, {true, "  SCSI ID 0", true, false, false},
    };
    // Each step starts from the id the previous one left, so their order matters. From 0 the walk
    // goes 1, 2, 3, 2, 1, 0, then down past the end to 7 and up again to 0.
    for (const Step& s : steps) {
        clickArrow(s.up);
        EXPECT_EQ(s.label, itemText(h, 108));
        EXPECT_EQ(s.slow, isChecked(h, 109)) << s.label;
        EXPECT_EQ(s.disconnect, isChecked(h, 110)) << s.label;
        EXPECT_EQ(s.autoSense, isChecked(h, 111)) << s.label;
    }
}

}  // namespace
}  // namespace devices_test
