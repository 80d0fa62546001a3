// The drive choice, search and About dialogs and a settings page, answered the way a user
// answers them while their modal loops run; the device-error question and the
// critical-error report.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "cdplayer/error_reports.h"
#include "cdplayer/player_fixture.h"
#include "cdplayer/player_ids.h"
#include "cdplayer/player_state.h"
#include "cdplayer/settings.h"
#include "cdplayer/startup.h"
#include "platform/drivers/cdrom_driver.h"
#include "platform/drivers/cdrom_system.h"
#include "platform/win/dialog_manager.h"
#include "platform/win/system.h"

namespace player_test {
namespace {

std::string dialogText(HWND dialog, int id)
{
    char text[96] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

class TwoDrivesTest : public PlayerTest {
protected:
    // Passing true adds a second drive, E:, with a disc of two tracks.
    TwoDrivesTest() : PlayerTest(true) {}
};

TEST_F(TwoDrivesTest, TheDriveDialogSwitchesToTheChosenDrive)
{
    ASSERT_EQ(0, start());
    EXPECT_EQ("Tavik Vinyra D:", caption());
    EXPECT_EQ("D:", std::string(DriveNames[0]));
    EXPECT_EQ("E:", std::string(DriveNames[1]));
    HWND shown = 0;
    win::setDialogShownHook([&](HWND dialog) { shown = dialog; });
    // Queued before the command, since the command returns only when the dialog has ended; the
    // step runs inside the dialog's modal loop.
    session().script().then([&] {
        ASSERT_TRUE(shown);
        const HWND combo = GetDlgItem(shown, IDC_DLG_DRIVES);
        EXPECT_EQ(2, SendMessage(combo, CB_GETCOUNT, 0, 0));
        EXPECT_EQ(0, SendMessage(combo, CB_GETCURSEL, 0, 0));
        // CB_SETCURSEL sends the dialog no selection notice, so the choice has to be read from the
        // combo box when OK is pressed.
        SendMessage(combo, CB_SETCURSEL, 1, 0);
        session().clickCenter(GetDlgItem(shown, IDOK));
    });
    command(IDM_DRIVE);
    EXPECT_EQ("Tavik Vinyra E:", caption());
    // Drives are counted from A: = 0, so E: is 4.
    EXPECT_EQ(4, CurrentDrive);
    EXPECT_EQ(2, LastTrack);
    click(IDC_PLAY);
    tick();
    EXPECT_EQ(scsibus::AudioState::Playing, unit('E').audioState());
    EXPECT_EQ(scsibus::AudioState::Idle, unit('D').audioState());
    EXPECT_EQ(0, close());
}

TEST_F(TwoDrivesTest, SettingsChooseADriveByLetterElseOneThatPlays)
{
    // The setting holds the letter as a decimal character code, 101 for 'e', and a lower-case
    // letter must do as well as a capital.
    setting("Drive", std::to_string(int('e')));
    ASSERT_EQ(0, start());
    EXPECT_EQ(4, CurrentDrive);
    EXPECT_EQ(0, close());

    // The player keeps its state in globals, so a second start in the same test needs them put
    // back first.
    ResetPlayerState();
    // Zero names no drive, so the player looks for one that is already playing. E: is therefore
    // started directly on the unit before the player starts.
    setting("Drive", "0");
    ASSERT_TRUE(unit('E').play(0, 300));
    ASSERT_EQ(0, start());
    EXPECT_EQ("Tavik Vinyra E:", caption());
    // The play found running is taken over.
    EXPECT_EQ(ePlaying, DeviceState);
    EXPECT_EQ(ePlayStarted, PlayStarted);
    EXPECT_EQ(0, close());
}

TEST_F(PlayerTest, TheSearchDialogFollowsThePlayAndMovesIt)
{
    scsibus::ToneDiscSpec longer;
    // The first track is long enough for second 20 and a page beyond it to lie inside the track.
    longer.tones = {{40, 440}, {20, 550}};
    insertDisc(makeDisc("longer", longer));
    ASSERT_EQ(0, start());
    click(IDC_PLAY);
    tick(4);
    HWND shown = 0;
    win::setDialogShownHook([&](HWND dialog) { shown = dialog; });
    int16_t low = 0, high = 0;
    session().script().then([&] {
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown, SearchDialog);
        GetScrollRange(GetDlgItem(shown, IDC_DLG_BAR), SB_CTL, &low, &high);
        // Lets one poll run while the dialog is open; the next step then looks at what that poll
        // did to the bar.
        advance(PlayInterval);
    });
    session().script().then([&] {
        // The poll moves the bar with the drive.
        EXPECT_EQ("00:03", dialogText(shown, IDC_DLG_ELAPSED));
        EXPECT_EQ(3, GetScrollPos(GetDlgItem(shown, IDC_DLG_BAR), SB_CTL));
        const HWND bar = GetDlgItem(shown, IDC_DLG_BAR);
        // Dragging changes nothing on the drive; letting go plays from the chosen second.
        SendMessage(shown, WM_HSCROLL, SB_THUMBTRACK, MAKELPARAM(20, bar));
        // The play still starts before second 20, so the drag alone sent nothing. Flags.searchOpen
        // is off during the drag and on again after the release.
        EXPECT_LT(unit().playStart(), 20u * 75u);
        EXPECT_FALSE(Flags.searchOpen);
        SendMessage(shown, WM_HSCROLL, SB_THUMBPOSITION, MAKELPARAM(20, bar));
        // Track 1 starts at sector 0, so second 20 is sector 20 * 75 = 1500.
        EXPECT_EQ(20u * 75u, unit().playStart());
        EXPECT_TRUE(Flags.searchOpen);
        // Paging moves a tenth of the track's seconds.
        SendMessage(shown, WM_HSCROLL, SB_PAGEDOWN, MAKELPARAM(0, bar));
        // The page counts from the position just set: with a range of 40 it is 4 seconds, which
        // gives second 24 and sector 1800.
        EXPECT_EQ((20u + static_cast<unsigned>(high) / 10u) * 75u, unit().playStart());
        // The search moves only the start of the play; it still runs to the end of the disc and
        // not of the track.
        EXPECT_EQ(LastSector, unit().playEnd());
        session().clickCenter(GetDlgItem(shown, IDOK));
    });
    click(IDC_SEARCH_CTRL);
    EXPECT_EQ(0, low);
    // The bar counts whole seconds, so the length in sectors is divided by 75.
    EXPECT_EQ(static_cast<int16_t>(TrackOf(1).length / 75), high);
    EXPECT_FALSE(Flags.searchOpen);
    EXPECT_EQ(0, SearchDialog);
    EXPECT_EQ(0, close());
}

TEST_F(PlayerTest, TheAboutBoxShowsTheTitleAndBeeps)
{
    ASSERT_EQ(0, start());
    HWND shown = 0;
    win::setDialogShownHook([&](HWND dialog) { shown = dialog; });
    std::string title;
    session().script().then([&] {
        ASSERT_TRUE(shown);
        title = dialogText(shown, IDC_ABOUT_TITLE);
        // The whole notice fits its line.
        const std::string reference = std::string(TAVIK_SOURCE_DIR) + "/tests/cdplayer/about.png";
        // A missing reference picture is written from this run before the comparison, so removing
        // the file makes the next run take a new one.
        if (!std::filesystem::exists(reference))
            session().screenshot(reference);
        EXPECT_EQ("", session().compare(reference));
        // Enter ends the dialog, so the title and the picture have to be taken before it.
        session().key(VK_RETURN);
    });
    command(IDM_ABOUT);
    EXPECT_EQ("TavikSCSI Vyre Vinyra  V1.00", title);
    EXPECT_FALSE(IsWindow(shown));
    const auto& calls = session().calls();
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const win::RecordedCall& c) {
        return c.name == "MessageBeep" && c.args == std::vector<std::string>{"0"};
    }));
    EXPECT_EQ(0, close());
}

TEST_F(PlayerTest, TheViewPageOfTheSettingsChangesTheTrackList)
{
    ASSERT_EQ(0, start());
    // The click below toggles the column, so the test only means something if the column starts
    // out shown.
    ASSERT_TRUE(Flags.columns[3]);
    HWND shown = 0;
    win::setDialogShownHook([&](HWND dialog) { shown = dialog; });
    session().script().then([&] {
        ASSERT_TRUE(shown);
        session().clickCenter(GetDlgItem(shown, 317));
    });
    // OK gets its own step, so the dialog's loop can handle the click on the check box first.
    session().script().then([&] { session().clickCenter(GetDlgItem(shown, IDOK)); });
    click(IDC_VIEW);
    EXPECT_FALSE(Flags.columns[3]);
    EXPECT_EQ(0, close());
}

TEST_F(PlayerTest, TheColorPageRepaintsWithTheNewColours)
{
    ASSERT_EQ(0, start());
    HWND shown = 0;
    win::setDialogShownHook([&](HWND dialog) { shown = dialog; });
    session().script().then([&] {
        ASSERT_TRUE(shown);
        // The colour is typed as red, green and blue in decimal, so this is RGB(0, 0, 128).
        SetDlgItemText(shown, 341, "0 0 128");
        session().clickCenter(GetDlgItem(shown, IDOK));
    });
    command(IDM_COLOUR);
    EXPECT_EQ(RGB(0, 0, 128), WindowColour);
    // The frames of the window are painted in the new colour.
    RECT client;
    GetClientRect(MainWindow, &client);
    // Six pixels in from the left and bottom edges. The point is turned into screen coordinates
    // because the pixel is read from the screen, which shows what was really painted.
    POINT inside{6, static_cast<int16_t>(client.bottom - 6)};
    ClientToScreen(MainWindow, &inside);
    const HDC screen = GetDC(0);
    EXPECT_EQ(RGB(0, 0, 128), GetPixel(screen, inside.x, inside.y));
    ReleaseDC(0, screen);
    EXPECT_EQ(0, close());
}

TEST_F(PlayerTest, ADeviceErrorAsksWhetherToEnd)
{
    ASSERT_EQ(0, start());
    drivers::CdromDeviceDriver* driver = drivers::cdromSystem().extensions().driver('D');
    // Fails one request only, so the ticks after the answer meet a working drive again.
    driver->failNext(drivers::cd_error::kGeneralFailure, 1);
    // The answer must be waiting before the tick, because the poll stops in the message box until
    // it gets one.
    answer(IDNO);
    tick();
    ASSERT_EQ(1u, boxes().size());
    EXPECT_EQ("CDROM device driver IOCTL error\nGeneral failure\nExit Vinyra", boxes()[0].text);
    EXPECT_EQ("Tavik Vinyra D:", boxes()[0].caption);
    EXPECT_EQ(static_cast<UINT>(MB_ICONQUESTION | MB_YESNO), boxes()[0].type);
    // No keeps the player open but drops what it knew of the disc; it waits as with an empty drive
    // until later polls read the disc.
    EXPECT_EQ(eWaiting, DeviceState);
    tick(2);
    EXPECT_EQ(eStopped, DeviceState);   // the disc is read again
    EXPECT_TRUE(IsWindow(MainWindow));

    driver->failNext(drivers::cd_error::kReadFault, 1);
    answer(IDYES);
    tick(2);
    EXPECT_EQ("CDROM device driver IOCTL error\nRead fault\nExit Vinyra", boxes().back().text);
    // Yes has already closed the window by the time the ticks are over, and close() must still
    // give 0.
    EXPECT_FALSE(IsWindow(MainWindow));
    EXPECT_EQ(0, close());
}

TEST_F(PlayerTest, DeviceErrorsGoUnaskedWhenTheSettingIsOff)
{
    setting("AskOnDeviceErrors", "0");
    ASSERT_EQ(0, start());
    drivers::cdromSystem().extensions().driver('D')->failNext(drivers::cd_error::kGeneralFailure, 1);
    // The recovery is the same as after a No, without the question: the player is back to stopped
    // within three ticks.
    tick(3);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(eStopped, DeviceState);
    EXPECT_EQ(0, close());
}

TEST_F(PlayerTest, DeviceErrorTextsByCode)
{
    ASSERT_EQ(0, start());
    struct Case {
        int code;
        const char* text;
    };
    // Code 15 is the last with a text of its own here. Beyond it the number is added in hex, so 16
    // gives 0x10.
    for (const Case& c : {Case{2, "Drive not ready"}, Case{13, "Reserved error code"}, Case{15, "Invalid disk change"},
                          Case{16, "Unknown error code Error Code: 0x10"}}) {
        char text[96];
        DeviceErrorText(c.code, text, sizeof text);
        EXPECT_EQ(c.text, std::string(text)) << c.code;
    }
    EXPECT_EQ(0, close());
}

TEST_F(PlayerTest, OnlyTheFirstCriticalErrorIsShownUntilADiscIsRead)
{
    ASSERT_EQ(0, start());
    ReportCriticalError(MainWindow, eKindTimer, 12, "vinyra", "STATUS_WAIT");
    // The second report is dropped with 0 although its kind, line and place differ from the first.
    EXPECT_EQ(0, ReportCriticalError(MainWindow, eKindHdc, 13, "cdtrack", "OutputLED"));
    ASSERT_EQ(1u, boxes().size());
    char expected[80];
    // %4X fills a short handle with blanks on the left, not with zeros.
    std::snprintf(expected, sizeof expected, "[%4X] [vinyra] Line:[12] [TIMER] STATUS_WAIT", MainWindow);
    EXPECT_EQ(expected, boxes()[0].text);
    EXPECT_EQ("Critical error - Close Vinyra", boxes()[0].caption);
    EXPECT_EQ(static_cast<UINT>(MB_SYSTEMMODAL | MB_ICONERROR), boxes()[0].type);
    // A disc read allows the next report.
    ejectDisc();
    tick(2);
    insertDisc(pc().file("disc.cue"));
    tick(3);
    // 99 is none of the known kinds, so the report falls back to GENERIC.
    ReportCriticalError(MainWindow, 99, 14, "cddialog", "IDM_DRIVE");
    ASSERT_EQ(2u, boxes().size());
    EXPECT_NE(std::string::npos, boxes()[1].text.find("[GENERIC] IDM_DRIVE"));
    EXPECT_EQ(0, close());
}

}  // namespace
}  // namespace player_test
