// The bus scan window driven with the mouse and the keyboard: the grid of icons it probes,
// another adapter, the inquiry dialogs of a double click, the choice of a device by a right
// double click, Esc during a probe, and a reference picture of the window.
#include "tests/tools/devices/devices_fixture.h"

#include "tools/devices/host_combo_box.h"
#include "tools/devices/scan_pane.h"
#include "tools/devices/scan_window.h"

namespace devices_test {
namespace {

class ScanWindow : public DevicesTest {
protected:
    // The screen point at the middle of a cell.
    POINT cellPoint(ScanAllWindow& window, int id, int lun)
    {
        // The cell rectangle is relative to the pane, while session.click takes screen
        // coordinates, hence the conversion below.
        const zRect r = window.getScanPane()->cellRect(id, lun);
        POINT p{static_cast<int16_t>((r.left() + r.right()) / 2), static_cast<int16_t>((r.top() + r.bottom()) / 2)};
        ClientToScreen(window.getScanPane()->hwnd(), &p);
        return p;
    }
    void doubleClickCell(ScanAllWindow& window, int id, int lun, int button = 0)
    {
        const POINT p = cellPoint(window, id, lun);
        // Two clicks on one point with no time advanced between them count as a double click.
        // Button 0 is the left one and 1 the right.
        session.click(p.x, p.y, button);
        session.click(p.x, p.y, button);
        session.pump();
    }
    std::vector<LPARAM> selections;
};

// Opening the window is enough to start the probe; the pump lets it finish. In the icons checked
// here 12013 stands for an address without a device and 12011 for the adapter itself.
TEST_F(ScanWindow, TheGridShowsWhatAnswersAtEveryAddressOfTheAdapter)
{
    const size_t from = mark();
    ScanAllWindow window(frame);
    session.pump();
    ScanPane& pane = *window.getScanPane();
    EXPECT_EQ(2, window.getHostComboBox()->count());
    EXPECT_EQ(12012, pane.getCellIconId(0, 0));   // fixed disk
    EXPECT_EQ(12000, pane.getCellIconId(1, 0));   // removable direct access
    EXPECT_EQ(12001, pane.getCellIconId(2, 0));
    EXPECT_EQ(12003, pane.getCellIconId(3, 0));
    EXPECT_EQ(12001, pane.getCellIconId(4, 0));
    EXPECT_EQ(12005, pane.getCellIconId(5, 0));
    EXPECT_EQ(12013, pane.getCellIconId(6, 0));
    EXPECT_EQ(12011, pane.getCellIconId(7, 0));
    for (int lun = 1; lun < 8; ++lun) {
        EXPECT_EQ(12013, pane.getCellIconId(7, lun)) << lun;
        EXPECT_EQ(12013, pane.getCellIconId(0, lun)) << lun;
    }
    // Every other address got one INQUIRY; the adapter's own id none.
    EXPECT_TRUE(sentSince(from, 0, 7).empty());
    // One command for each of the eight luns of id 0, as sentSince does not tell luns apart.
    EXPECT_EQ(8u, sentSince(from, 0, 0).size());

    const std::string reference = std::string(TAVIK_SOURCE_DIR) + "/tests/tools/devices/scan_window.png";
    // An empty result means that the picture matches. The comparison comes before the rescan,
    // which changes the grid.
    EXPECT_EQ("", session.compare(reference));

    // Rescan on the second adapter: its scanner answers at lun 1 of id 2.
    SendMessage(window.getHostComboBox()->hwnd(), CB_SETCURSEL, 1, 0);
    // Setting the selection by message sends no change notification in Win32, so the button has to
    // start the new scan.
    press(window.hwnd(), 101);
    EXPECT_EQ(1, pane.getHostAdapterNumber());
    EXPECT_EQ(12006, pane.getCellIconId(2, 1));
    EXPECT_EQ(12013, pane.getCellIconId(2, 0));
    EXPECT_EQ(12013, pane.getCellIconId(0, 0));
}

TEST_F(ScanWindow, DoubleClicksOpenTheInquiryOfTheDeviceOrTheAdapter)
{
    ScanAllWindow window(frame);
    session.pump();
    // The device's dialog runs modal: answered from inside its loop.
    bool seen = false;
    // Queued before the double click, because that call does not return until the modal dialog has
    // ended. A failed ASSERT leaves only this lambda, so `seen` tells the test whether the dialog
    // was really found.
    session.script().then([&] {
        const HWND dialog = shown("SCSI Inquiry - ASPI Host 0, SCSI Id 5, SCSI Lun 0");
        ASSERT_NE(0, dialog);
        seen = true;
        EXPECT_EQ("TEST CDROM      ", itemText(dialog, 103));
        EXPECT_EQ("CD-ROM device (0x05)", itemText(dialog, 101));
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    doubleClickCell(window, 5, 0);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(session.script().idle());
    // An address where nothing answers opens nothing.
    doubleClickCell(window, 6, 0);
    expectAllAnswered();
    EXPECT_EQ(0, shown("Aspi Host Adapter Inquiry"));
    // The gap between two cells is no address.
    const zRect left = window.getScanPane()->cellRect(0, 0);
    // Two pixels right of the first cell and within its row, so only the horizontal position
    // misses.
    POINT gap{static_cast<int16_t>(left.right() + 2), static_cast<int16_t>(left.top() + 5)};
    ClientToScreen(window.getScanPane()->hwnd(), &gap);
    session.click(gap.x, gap.y);
    session.click(gap.x, gap.y);
    session.pump();
    expectAllAnswered();

    // The adapter's own dialog is modeless, so it can be looked up after the call without a script
    // step.
    doubleClickCell(window, 7, 0);
    const HWND adapter = shown("Aspi Host Adapter Inquiry");
    ASSERT_NE(0, adapter);
    EXPECT_EQ("RV-TEST", itemText(adapter, 104));
}

TEST_F(ScanWindow, ARightDoubleClickChoosesTheAddressAndClosesTheWindow)
{
    // Stands in for the program's frame and keeps the address that command 10174 carries.
    frame->setHandler(WM_COMMAND, [this](zEvent* e) {
        if (e->parm1() == 10174) selections.push_back(e->parm2());
        return 1;
    });
    struct Case {
        int id, lun;
        bool chosen;
    } cases[] = {{6, 0, false}, {2, 0, true}, {7, 0, true}, {0, 3, false}};
    for (const Case& c : cases) {
        selections.clear();
        ScanAllWindow window(frame);
        // The steps are queued first because modal() blocks until the window closes. A choice
        // closes it with IDCANCEL; otherwise the window stays open and the second step presses
        // 103, so the result tells the two ways apart.
        session.script().then([&] { doubleClickCell(window, c.id, c.lun, 1); });
        if (!c.chosen)
            session.script().then([&] { press(window.hwnd(), 103); });
        EXPECT_EQ(c.chosen ? IDCANCEL : 103, window.modal()) << c.id;
        session.pump();
        if (c.chosen) {
            ASSERT_EQ(1u, selections.size()) << c.id;
            // The id is in the high byte and the lun in the low byte of the low word: 2:0 gives
            // 512 and the adapter at 7:0 gives 1792.
            EXPECT_EQ(MAKELPARAM(c.id * 256 + c.lun, 0), selections[0]);
        } else {
            EXPECT_TRUE(selections.empty()) << c.id;
        }
    }
}

TEST_F(ScanWindow, EscDuringAProbeAsksAndYesStopsIt)
{
    ScanAllWindow window(frame);
    session.pump();
    ScanPane& pane = *window.getScanPane();
    // Both the answer and the key must be waiting before the scan is called, since the probe looks
    // for Esc while it runs.
    expectBox("Abort scan of SCSI bus?", IDNO);
    session.key(VK_ESCAPE);
    pane.scanScsiLun(0);
    expectAllAnswered();
    EXPECT_EQ(12013, pane.getCellIconId(6, 7));

    expectBox("Abort scan of SCSI bus?", IDYES);
    session.key(VK_ESCAPE);
    const size_t from = mark();
    pane.scanScsiLun(0);
    expectAllAnswered();
    // After Yes no command reaches id 0, and the cells hold 0, not yet probed, instead of 12013,
    // probed without an answer.
    EXPECT_TRUE(sentSince(from, 0, 0).empty());
    EXPECT_EQ(0, pane.getCellIconId(0, 0));
    EXPECT_EQ(0, pane.getCellIconId(6, 7));
}

// A plain TEST: the function works on three bytes alone and needs no simulated PC.
TEST(ScanCellIcons, ByStatusQualifierTypeAndRemovableBit)
{
    const struct {
        uint8_t status, peripheral, removable;
        uint16_t icon;
    } cases[] = {
        {4, 0x00, 0x00, 12013},    {0x82, 0x05, 0, 12013},  {1, 0x00, 0x00, 12012}, {1, 0x00, 0x80, 12000},
        {1, 0x07, 0x00, 12012},    {1, 0x07, 0x80, 12007},  {1, 0x01, 0x80, 12001}, {1, 0x09, 0, 12009},
        {1, 0x0A, 0, 12015},       {1, 0x0B, 0, 12015},     {1, 0x0C, 0, 12013},    {1, 0x1E, 0, 12013},
        {1, 0x1F, 0, 12010},       {1, 0x25, 0, 12013},     {1, 0x45, 0, 12013},    {1, 0x7F, 0, 12013},
        {1, 0x85, 0, 12005},       {1, 0xE1, 0, 12001},
    };
    // A status other than 1 gives the empty icon whatever the type. The peripheral byte holds the
    // qualifier in its top three bits and the type in the lower five: 25h is qualifier 1 with type
    // 5 and counts as empty, while 85h, qualifier 4, still shows the CD-ROM icon. The removable
    // bit changes the icon of types 0 and 7.
    for (const auto& c : cases)
        EXPECT_EQ(c.icon, scanCellIconId(c.status, c.peripheral, c.removable))
            << int(c.status) << " " << int(c.peripheral) << " " << int(c.removable);
}

}  // namespace
}  // namespace devices_test
