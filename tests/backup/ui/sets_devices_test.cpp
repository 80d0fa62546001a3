// The set list and the device box: which sets and devices they list, what they select and
// how they draw their tag boxes and entries.
#include <gtest/gtest.h>

#include <memory>

#include "backup/engine/catalog_directory.h"
#include "backup/engine/catalog_file.h"
#include "backup/engine/device_list.h"
#include "backup/engine/disk_device.h"
#include "backup/engine/media_info.h"
#include "backup/engine/tape_device.h"
#include "backup/ui/device_combo_box.h"
#include "backup/ui/set_list_box.h"
#include "uikit/dorvex_dialog.h"
#include "support/sim_pc.h"
#include "ui_fixture.h"

namespace {

using ui_test::itemRect;
using ui_test::kTapePc;
using ui_test::PaneFrame;

// These tests fill the set list and the device combo box from real catalogs on a temporary C:
// drive and from simulated SCSI devices, then check the entries, the selection and the painted
// pixels. SetUp mounts the drive and writes the tape drive table that decides which tape drives
// count as supported. A test then writes its catalogs or simulated PC, builds the CatalogDirectory
// or DeviceList over them, and creates the control inside a PaneFrame. Commands the frame does not
// handle itself come back through its notified callback, and the focus moves it is asked for are
// only recorded.
class SetsAndDevices : public ui_test::UiFixture {
protected:
    void SetUp() override
    {
        // The base part comes first: it creates the temporary root that mount puts the drive
        // folder in, and it resets all drives, which would undo an earlier mount.
        UiFixture::SetUp();
        mount('C', dos::DriveKind::fixed, "WORK");
        // Drives count from zero, A being 0, so 2 is C. liveList later loads whichever drive is
        // current.
        dos::drives().setCurrentDrive(2);
        makeDir("C:\\CAT");
        makeDir("C:\\DOCS");
        writeFile("C:\\DOCS\\A.TXT", 10);
        // The quoted name is the vendor padded to 8 characters followed by the product padded to
        // 16. It matches the drive kTapePc puts at 0:3 and not the one at 0:4.
        writeText("C:\\TAPEDRV.DAT", "1\"TAVIK   SIM TAPE        \"0\n");
        TapeDevice::setDriveTablePath("C:\\TAPEDRV.DAT");
    }
    void TearDown() override
    {
        // The path is a static setting that outlives the fixture, so it is put back before the
        // temporary drive disappears.
        TapeDevice::setDriveTablePath("TAPEDRV.DAT");
        UiFixture::TearDown();
    }
    void writeText(const std::string& dosPath, const std::string& text)
    {
        // No truncate flag is given, so a rewrite may leave the tail of a longer old text. The two
        // drive tables used here have equal length, and the second replaces the first completely.
        const int handle = dos::sopen(dosPath, dos::oWrOnly | dos::oCreat | dos::oBinary, dos::shDenyNO);
        ASSERT_GE(handle, 0);
        dos::write(handle, text.data(), static_cast<uint32_t>(text.size()));
        dos::close(handle);
    }

    // A catalog of a set on a tape of that date and time, from `firstVolume` over `volumes`.
    void writeSet(const char* name, uint16_t tapeDate, uint16_t tapeTime, uint32_t firstVolume, uint32_t volumes,
                  unsigned minutes)
    {
        // The clock is set before the catalog and its header are created, because the creation
        // time decides the order in the list: a higher `minutes` makes a newer set.
        test_support::setVirtualClock(1996, 3, 15, 11, minutes);
        EngineErrorCode rc = 0;
        CatalogFile file("C:\\CAT\\", &rc);
        ASSERT_EQ(eEngineOk, rc);
        CatalogSetHeader header;
        header.setSetName(name);
        ASSERT_EQ(eEngineOk, file.writeHeader(header));
        HeaderBlock block;
        DeviceIdentity identity;
        identity.setDeviceType(SetInfoRecord::kDeviceTape);
        block.setIdentity(identity);
        SetInfoRecord record;
        record.setTapeDateTime(tapeDate, tapeTime);
        record.setVolumeNumber(firstVolume);
        block.setSetRecord(record);
        ASSERT_EQ(eEngineOk, file.writeHeaderBlock(block));
        CountPair counters[4];
        // The trailer takes the last volume, not the number of volumes: a set from volume 1 over 2
        // volumes ends at 1 + 2 - 1 = 2.
        ASSERT_EQ(eEngineOk, file.writeTrailer(firstVolume + volumes - 1, counters));
        file.close();
    }

    // Reads the names in list order by selecting one item after another, since the box hands out
    // only the selected set. The last item is left selected.
    std::vector<std::string> setNames(SetListBox& box)
    {
        std::vector<std::string> names;
        for (int i = 0; i < box.count(); ++i) {
            box.send(LB_SETCURSEL, static_cast<WPARAM>(i));
            names.push_back(box.getSelectedSet()->getSetName());
        }
        return names;
    }
};

TEST_F(SetsAndDevices, AFilteredSetListShowsOnlyTheSetsOfTheLoadedTapeVolume)
{
    writeSet("MONDAY", 100, 200, 1, 2, 1);    // volumes 1 and 2 of tape (100, 200)
    writeSet("TUESDAY", 100, 200, 3, 1, 2);   // volume 3 of the same tape
    writeSet("OTHER", 101, 200, 1, 1, 3);     // another tape
    CatalogDirectory catalogs("C:\\CAT");
    auto list = liveList();
    PaneFrame frame(list.get());
    SetListBox all(&frame, new zSizer(4, 4, 300, 200), WS_CHILD | WS_VISIBLE, 400, &catalogs);
    // Without a device there is nothing to filter by, so the sets of both tapes are listed.
    all.fill(nullptr, false);
    EXPECT_EQ((std::vector<std::string>{"OTHER", "TUESDAY", "MONDAY"}), setNames(all));   // newest first

    // A disk device carries the tape's media info here, so the filter can be tested without
    // simulating a tape drive.
    DiskDevice tape("C:\\");
    auto media = std::make_unique<MediaInfo>();
    media->setTapeDateTime(100, 200);
    // Volume 2 lies within MONDAY's range 1 to 2 but before TUESDAY's 3. OTHER is ruled out by its
    // tape date, 101 instead of 100.
    media->setVolumeNumber(2);
    tape.exchangeMediaInfo(std::move(media));
    all.clear();
    all.fill(&tape, false);
    EXPECT_EQ((std::vector<std::string>{"MONDAY"}), setNames(all));
    tape.getMediaInfo()->setVolumeNumber(3);
    // refill takes no device: it goes by the one given to the last fill and sees its changed
    // volume number, 3, which only TUESDAY covers.
    all.refill();
    EXPECT_EQ((std::vector<std::string>{"TUESDAY"}), setNames(all));

    // In a dialog's list with the sets found on a disk, those are listed by their tape identity too.
    const std::vector<FoundDiskSet> found{{101, 200}};
    zDorvexDialog dialog(&frame, zResId("FOUNDSETS"));
    // OTHER comes in through the found identity (101, 200), TUESDAY through the loaded volume 3.
    // MONDAY ends at volume 2 and matches neither.
    SetListBox inDialog(&dialog, 400, &catalogs, &tape, &found);
    inDialog.fill(&tape, false);
    EXPECT_EQ((std::vector<std::string>{"OTHER", "TUESDAY"}), setNames(inDialog));
}

TEST_F(SetsAndDevices, TheSelectedSetsTagBoxShowsTheDrivesTagStateAndAClickOnItReachesTheFrame)
{
    writeSet("MONDAY", 100, 200, 1, 1, 1);
    writeSet("TUESDAY", 100, 200, 2, 1, 2);
    CatalogDirectory catalogs("C:\\CAT");
    auto list = liveList();
    PaneFrame frame(list.get());
    SetListBox sets(&frame, new zSizer(320, 4, 300, 120), WS_CHILD | WS_VISIBLE, 400, &catalogs);
    sets.fill(nullptr, false);
    sets.setDriveListBox(frame.drives.get());
    SetFocus(sets.hwnd());
    // Pending messages must be handled before GetPixel, or the test would read a list that is not
    // painted yet.
    session.pump();
    const HDC dc = GetDC(sets.hwnd());
    const RECT first = itemRect(sets, 0);
    const int boxMiddle = (first.top + first.bottom) / 2;
    // Untagged drives: an empty box (its middle white); tagged: a check mark in it.
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc, first.left + 7, boxMiddle));
    frame.drives->setAllDrivesTagState(1);
    sets.invalidate();
    session.pump();
    int marked = 0;
    // Counts black pixels in the 8 by 8 area around the middle of the box. Asking for more than 4
    // proves a mark without fixing its exact shape.
    for (int x = first.left + 4; x < first.left + 12; ++x)
        for (int y = boxMiddle - 4; y < boxMiddle + 4; ++y) marked += GetPixel(dc, x, y) == RGB(0, 0, 0);
    EXPECT_GT(marked, 4);
    ReleaseDC(sets.hwnd(), dc);
    // An item is two text lines and 5 pixels high, for example 37 pixels with a 16 pixel font.
    EXPECT_EQ(2 * fontTextHeight(static_cast<HFONT>(sets.send(WM_GETFONT))) + 5, first.bottom - first.top);

    // A click on the selected set's tag box is told to the frame even though the selection stays.
    std::vector<bool> hits;
    // The frame passes on id 400 because it handles only its own folder and file lists. The hit
    // test is made inside the notification, while the click being reported is still the latest
    // one.
    frame.notified = [&](UINT id, WORD code) {
        if (id == 400 && code == LBN_SELCHANGE) hits.push_back(sets.hitTagBox());
    };
    session.advance(1000);
    session.clickIn(sets.hwnd(), first.left + 8, boxMiddle);
    session.advance(1000);
    session.clickIn(sets.hwnd(), first.left + 100, boxMiddle);
    session.pump();
    EXPECT_EQ((std::vector<bool>{true, false}), hits);
    // The callback refers to `hits` and `sets`, which are destroyed before the frame, so it must
    // not remain set.
    frame.notified = nullptr;
}

TEST_F(SetsAndDevices, TheDeviceBoxListsUsableDevicesByItsKindFlags)
{
    mount('A', dos::DriveKind::removable);
    // The simulated PC has to stand before the DeviceList is built, as the list takes its devices
    // from it.
    test_support::SimPc pc{kTapePc, {{"a.tap", 1 << 20, 0x13}, {"b.tap", 1 << 20, 0x13}}};
    DeviceList devices;
    auto list = liveList();
    PaneFrame frame(list.get());
    // Selects one entry after another and names it. An entry that is neither a device nor one of
    // the two fixed choices stays "-" and fails the comparison.
    auto labels = [](DeviceComboBox& box) {
        std::vector<std::string> out;
        for (int i = 0; i < box.count(); ++i) {
            box.send(CB_SETCURSEL, static_cast<WPARAM>(i));
            std::string label = "-";
            if (BackupDevice* d = box.getSelectedDevice()) {
                label.clear();
                d->getLabel(&label);
            } else if (box.isDosPathSelected()) {
                label = "DOS Path";
            } else if (box.isOriginalLocationSelected()) {
                label = "Original Location";
            }
            out.push_back(label);
        }
        return out;
    };
    struct Case {
        uint8_t kinds;
        std::vector<std::string> entries;
        int selected;
    };
    const Case cases[] = {
        // Backup mode: the first tape chosen; the unlisted drive at 0:4 never appears.
        {kSelectFirstTape, {"DOS Path", "[0:3:0] TAVIK   SIM TAPE        ", "DOS: A:\\"}, 1},
        // Restore and verify: only the fixed entries.
        {kOriginalLocationFirst | kTapeDevicesOnly | kNoTapeDevices, {"Original Location", "DOS Path"}, 0},
        // The tape dialogs' boxes.
        {kTapeDevicesOnly | kNoDosPath, {"[0:3:0] TAVIK   SIM TAPE        "}, 0},
        {kNoTapeDevices | kNoDosPath, {"DOS: A:\\"}, 0},
    };
    for (const Case& c : cases) {
        DeviceComboBox box(c.kinds, &devices, nullptr, &frame, new zSizer(4, 4, 300, 120), 410);
        // The selection is checked before labels() runs, because that moves it to the last entry.
        EXPECT_EQ(c.selected, box.send(CB_GETCURSEL)) << int(c.kinds);
        EXPECT_EQ(c.entries, labels(box)) << int(c.kinds);
    }
    // A given device is selected; a drive the table does not list gives a box with only "DOS Path".
    BackupDevice* floppy = nullptr;
    // The device list keeps its own position between first() and next(). The last disk device
    // found is taken.
    for (BackupDevice* d = devices.first(); d; d = devices.next())
        if (d->getType() == SetInfoRecord::kDeviceDisk) floppy = d;
    // kSelectFirstTape alone would choose the tape, as in the first case above; a device passed in
    // takes precedence.
    DeviceComboBox chosen(kSelectFirstTape, &devices, floppy, &frame, new zSizer(4, 4, 300, 120), 411);
    EXPECT_EQ(floppy, chosen.getSelectedDevice());
    EXPECT_FALSE(chosen.isDosPathSelected());

    // On the main window, Tab in the box beeps and steps through the frame's tab order.
    ShowWindow(chosen.hwnd(), SW_SHOW);
    SetFocus(chosen.hwnd());
    // Remembers how many calls were logged so far, so that only a beep caused by the Tab key
    // counts.
    const size_t callsBefore = session.calls().size();
    session.key(VK_TAB);
    session.pump();
    ASSERT_EQ(1u, frame.focusSteps.size());
    EXPECT_EQ(&chosen, frame.focusSteps[0].first);
    bool beeped = false;
    for (size_t i = callsBefore; i < session.calls().size(); ++i) beeped = beeped || session.calls()[i].name == "MessageBeep";
    EXPECT_TRUE(beeped);
}

TEST_F(SetsAndDevices, ABackupBoxWithOnlyAnUnlistedTapeHoldsOnlyDosPath)
{
    test_support::SimPc pc{kTapePc, {{"a.tap", 1 << 20, 0x13}, {"b.tap", 1 << 20, 0x13}}};
    // Neither simulated drive matches this name, and the table must be replaced before DeviceList
    // is built. No floppy is mounted either, so "DOS Path" is all that remains to select.
    writeText("C:\\TAPEDRV.DAT", "1\"NOBODY  NOTHING         \"0\n");
    DeviceList devices;
    auto list = liveList();
    PaneFrame frame(list.get());
    DeviceComboBox box(kSelectFirstTape, &devices, nullptr, &frame, new zSizer(4, 4, 300, 120), 410);
    EXPECT_EQ(1, box.count());
    EXPECT_TRUE(box.isDosPathSelected());
    EXPECT_EQ(nullptr, box.getSelectedDevice());
}

}  // namespace
