// History marks of a write-once cartridge driven through the History commands: the list by
// type and date, an earlier state mounted read-only, activated, the newest state again,
// the cartridge blanked and user marks written.
#include <gtest/gtest.h>

#include "platform/dlls/kalmex/kalmex.h"
#include "tests/tools/optical/optical_tools_fixture.h"

namespace optical_tools {
namespace {

// One day in milliseconds, the unit of the session's clock: 24 * 60 * 60 * 1000.
constexpr uint32_t kDay = 86400000;

// Each test starts from three marks, a day apart. Marks fill the cartridge downwards, mark n in
// sector 64 - n: mark 1 in 63, mark 2 in 62 and mark 3 in 61, so the next one written lands in 60.
// The sector numbers in the tests rest on this, and a mark added to SetUp would shift them.
struct History : OpticalTools {
    // A formatted WORM cartridge (its original checkpoint of 1 June) with a user mark of
    // 2 June and a flush mark of 3 June.
    void SetUp() override
    {
        // Kalmex is called directly, without the dialogs of the Format command, so a fault in
        // those does not reach these tests.
        KFormParams block;
        block.setDriveLetter('E');
        block.setFatSizeCode(3);
        block.setNumberOfVolumes(1);
        ASSERT_EQ(KFORMAT(0, &block), 0);
        // The clock is moved between the marks to give each its own date, which the date filter of
        // the list needs to tell them apart.
        session.advance(kDay);
        expectDialog("Enter USER History Mark Type", [this](HWND d) {
            typeInto(d, 100, "300");
            click(d, 101);
        });
        worm.historyWriteUserHMark(frame, statusLine);
        EXPECT_EQ(status(), "User history mark written successfully.");
        session.advance(kDay);
        // Type 2 appears in the list as FLUSH. It is written through the driver, and 1 is the
        // driver's success where KFORMAT returned 0.
        ASSERT_EQ(worm.getTavikDrive()->ioctlWriteHistoryMark(2, 0, 0, 0, 0), 1);
    }
    std::vector<std::string> listed(HWND d)
    {
        std::vector<std::string> out;
        const int n = static_cast<int>(SendDlgItemMessage(d, 110, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char text[256] = {};
            SendDlgItemMessage(d, 110, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            // The first 21 characters hold the number, the type and the driver version, as in
            // "00003: FLUSH    3.10A". The time and date behind them are cut off so that the
            // comparisons do not hang on the clock.
            out.push_back(std::string(text).substr(0, 21));
        }
        return out;
    }
    uint8_t protection() { return pc.target(2).cartridge()->writeProtect(); }
    scsibus::OpticalCartridge& cartridge() { return *pc.target(2).cartridge(); }

    // Members are built after the base class, so the PC with its drive E exists by the time this
    // drive is opened.
    AppTavikDrive worm{'E'};
};

TEST_F(History, ListedByDateAndTypeThenAnEarlierStateMountedAndActivated)
{
    // Seven set bits, one for each type box from 100 to 106, so that no mark is left out by its
    // type.
    setPreference(248, 0x7F);
    std::vector<std::string> all, fromSecond;
    expectDialog("Select History Marks", [&](HWND d) {
        // The dates offered at first span the marks on the cartridge, from the first to the last.
        EXPECT_EQ(itemText(d, 108), "06/01/1994");
        EXPECT_EQ(itemText(d, 109), "06/03/1994");
        // In the list's fixed-pitch font, each heading over its column.
        EXPECT_EQ(itemText(d, 114), "HMARK  TYPE     DRIVER TIME              DATE");
        click(d, 113);
        // The list is read in a later step, after the click on 113 has done its search. The dialog
        // handle is captured by value because the outer lambda's parameter is gone by then; the
        // test's own variables outlive the dialog and can be taken by reference.
        session.script().then([&, d] {
            all = listed(d);
            typeInto(d, 108, "6/2/1994");
            click(d, 113);
            session.script().then([&, d] {
                fromSecond = listed(d);
                // The date typed as 6/2/1994 is rewritten with leading zeros by the search.
                EXPECT_EQ(itemText(d, 108), "06/02/1994");
                SendDlgItemMessage(d, 110, LB_SETCURSEL, 1, 0);
                click(d, 111);
            });
        });
    });
    worm.historySelect(frame, statusLine);
    EXPECT_EQ(all, (std::vector<std::string>{"00003: FLUSH    3.10A", "00002: USER     3.10A", "00001: BLANK    3.10A"}));
    EXPECT_EQ(fromSecond, (std::vector<std::string>{"00003: FLUSH    3.10A", "00002: USER     3.10A"}));
    EXPECT_EQ(status(), "Previous history mark loaded successfully.  Cartridge in read only mode.");
    EXPECT_EQ(cartridge().currentMarkSector(), 62u) << "mark 2";
    EXPECT_EQ(protection() & 1, 1) << "read only";

    expectBox("About to activate previous WORM cartridge state", IDYES);
    worm.historyActivateHMark(frame, statusLine);
    EXPECT_EQ(status(), "History mark activated successfully.  Cartridge now in read/write mode.");
    EXPECT_EQ(protection() & 1, 0);
    // Activating does not remove mark 3: it adds a fourth mark in sector 60, below 61, and the
    // older ones stay on the write-once medium.
    EXPECT_EQ(cartridge().lastMarkSector(), 60u);
    uint8_t mark[scsibus::kHistoryMarkLength];
    cartridge().markAt(60, mark);
    EXPECT_EQ(mark[26], 5) << "an ACTIVE mark";

    // No box is registered for this call, so the refusal has to come before the question.
    worm.historyActivateHMark(frame, statusLine);
    EXPECT_EQ(status(), "Current history mark already active.  Operation not performed.");
    expectAllAnswered();
}

TEST_F(History, TwentyMarksAreAllListedNewestFirst)
{
    setPreference(248, 0x7F);
    // Seventeen COUNTER marks on top of the three from SetUp make twenty.
    for (int i = 0; i < 17; ++i)
        ASSERT_EQ(worm.getTavikDrive()->ioctlWriteHistoryMark(3, 0, 0, 0, 0), 1);
    std::vector<std::string> all;
    std::string meter;
    // Starts with a text that is not the empty result of a match, so that a comparison that never
    // ran fails the test.
    std::string picture = "not compared";
    expectDialog("Select History Marks", [&](HWND d) {
        click(d, 113);
        session.script().then([&, d] {
            all = listed(d);
            // Pending messages are handled first so that the filled list is painted before the
            // picture is taken.
            session.pump();
            // The header in the list's font, each heading over its column.
            picture = session.compare(std::string(TAVIK_SOURCE_DIR) + "/tests/tools/optical/history_dialog.png");
            meter = itemText(d, 115);
            click(d, 112);
        });
    });
    worm.historySelect(frame, statusLine);
    ASSERT_EQ(all.size(), 20u);
    EXPECT_EQ(all.front(), "00020: COUNTER  3.10A");
    EXPECT_EQ(all.back(), "00001: BLANK    3.10A");
    EXPECT_EQ(meter, "20 history marks found satisfying the constraints.");
    EXPECT_EQ(picture, "");
    EXPECT_EQ(status(), "Select history operation aborted.");

    // No type chosen: nothing is scanned.
    expectDialog("Select History Marks", [&](HWND d) {
        // The boxes start checked by the preference, and one click on each clears them all.
        for (int box = 100; box <= 106; ++box)
            click(d, box);
        click(d, 113);
        session.script().then([&, d] {
            // The vector still holds the twenty lines of the first dialog, so it ends up empty
            // only if this step ran and found an empty list.
            all = listed(d);
            meter = itemText(d, 115);
            click(d, 112);
        });
    });
    worm.historySelect(frame, statusLine);
    EXPECT_TRUE(all.empty());
    EXPECT_EQ(meter, "No history marks selected.  Select at least one type.");
    expectAllAnswered();
}

TEST_F(History, GoToLastRestoresTheNewestStateAndItsWriteProtection)
{
    char message[eOpticalMessageSize];
    // Marks are numbered from 1, so 0 is refused and leaves the current state mounted.
    EXPECT_EQ(worm.historySelectCheckpoint(message, 0), 0);
    EXPECT_STREQ(message, "Invalid history mark detected.  Operation aborted.");
    ASSERT_EQ(worm.historySelectCheckpoint(message, 1), 1);
    EXPECT_EQ(cartridge().currentMarkSector(), 63u);
    // Mounting mark 1 made the cartridge read-only, and a user mark is refused as long as an
    // earlier state is mounted.
    EXPECT_EQ(worm.historyWriteUser(message, 7), 0);
    EXPECT_STREQ(message, "Media write protected.  Operation aborted.");

    worm.historyLastHMark(statusLine);
    EXPECT_EQ(status(), "History last successful.  Cartridge returned to its original state.");
    EXPECT_EQ(cartridge().currentMarkSector(), cartridge().lastMarkSector());
    EXPECT_EQ(protection(), 0);

    // Newest state mounted with the read-only bit still set: only the bit is cleared.
    ASSERT_TRUE(cartridge().setWriteProtect(1));
    worm.historyLastHMark(statusLine);
    EXPECT_EQ(protection(), 0);
    // The two requests are the switch to mark 1 and the return to the newest mark. Neither the
    // refused mark 0 nor the second return adds to them.
    EXPECT_EQ(pc.driver('E').requestCount(32), 2u) << "no switch for the newest state";
}

TEST_F(History, BlankingReturnsToTheOriginalCheckpoint)
{
    expectBox("WORM cartridge about to be blanked", IDNO);
    worm.historyWriteNewHMark(frame, statusLine);
    EXPECT_EQ(status(), "Blank WORM cartridge operation aborted.");
    const uint32_t before = cartridge().lastMarkSector();

    expectBox("WORM cartridge about to be blanked", IDYES);
    worm.historyWriteNewHMark(frame, statusLine);
    EXPECT_EQ(status(), "Operation successful.  Cartridge has been blanked.");
    // Blanking is itself a new mark, one sector below the last: from 61 to 60.
    EXPECT_EQ(cartridge().lastMarkSector(), before - 1);
    uint8_t mark[scsibus::kHistoryMarkLength];
    cartridge().markAt(before - 1, mark);
    EXPECT_EQ(mark[26], 0) << "a BLANK mark";
    EXPECT_EQ(protection(), 0);

    // In this dialog 102 cancels and 101 accepts, the reverse of the volume dialog of the format.
    expectDialog("Enter USER History Mark Type", [this](HWND d) { click(d, 102); });
    worm.historyWriteUserHMark(frame, statusLine);
    EXPECT_EQ(status(), "User history mark write operation aborted.");
    expectDialog("Select History Marks", [this](HWND d) { click(d, 112); });
    worm.historySelect(frame, statusLine);
    EXPECT_EQ(status(), "Select history operation aborted.");
    expectAllAnswered();
}

TEST_F(History, AWriteOnceMarkOfDriverThreeZeroBIsFoundOneSectorLower)
{
    // A cartridge whose original checkpoint was written by driver 3.0B: the mark below it is used.
    drivers::OpticalDriverIdentity old;
    // The identity's other fields keep their defaults; minor 0 and revision B turn the version
    // into 3.0B.
    old.minor = 0;
    old.revision = 'B';
    old.id = 2;
    pc.addDriver('G', scsibus::CartridgeClass::Worm, old);
    AppTavikDrive drive('G');
    ASSERT_EQ(drive.getTavikDrive()->ioctlWriteHistoryMark(0, 0, 0, 0, 0), 1);
    ASSERT_EQ(drive.getTavikDrive()->ioctlWriteHistoryMark(0, 0, 0, 0, 0), 1);
    // A third mark keeps sector 62 from being the newest, so the expected result can come only
    // from the search for the original checkpoint.
    ASSERT_EQ(drive.getTavikDrive()->ioctlWriteHistoryMark(4, 0, 0, 1, 0), 1);
    TavikHistoryMark mark(512, eConventionalMemory);
    char message[eOpticalMessageSize];
    ASSERT_EQ(drive.historySelectNewCheckpoint(message, mark), 1);
    TavikDriverStatus status;
    drive.getTavikDrive()->ioctlDriverStatus(status);
    // The original checkpoint is the first mark, in sector 63, and the one used lies just below it
    // in 62.
    EXPECT_EQ(status.getCurrentHistoryMarkSector(), 62u);
}

}  // namespace
}  // namespace optical_tools
