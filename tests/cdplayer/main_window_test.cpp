// Vinyra started on a small PC and driven as a user drives it: the main window with its
// displays, the transport buttons, the poll following the drive, discs coming and going.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "cdplayer/displays.h"
#include "cdplayer/main_window.h"
#include "cdplayer/player_fixture.h"
#include "cdplayer/player_ids.h"
#include "cdplayer/player_state.h"
#include "platform/drivers/cdrom_system.h"
#include "platform/win/input.h"
#include "platform/win/system.h"

namespace player_test {
namespace {

const std::string here = std::string(TAVIK_SOURCE_DIR) + "/tests/cdplayer/";

// Formats the player's current Q-channel position as "elapsed remaining", so tests can compare
// text instead of the painted display. The result depends on Flags.discTime, which chooses between
// track and disc times.
std::string elapsedText()
{
    char elapsed[32], remaining[32];
    FormatTimes(QChannel.discMinute, QChannel.discSecond, QChannel.discFrame, QChannel.trackMinute,
                QChannel.trackSecond, QChannel.trackFrame, elapsed, remaining, sizeof elapsed);
    return std::string(elapsed) + " " + remaining;
}

// FALSE asks for the window's own changed copy of the system menu; TRUE would put the standard
// menu back. An item that is missing gives an empty string.
std::string sysMenuText(UINT id)
{
    char text[32] = {};
    GetMenuString(GetSystemMenu(MainWindow, FALSE), id, text, sizeof text, MF_BYCOMMAND);
    return text;
}

TEST_F(PlayerTest, StartsWithTheDiscReadAndShowsTheMainWindow)
{
    ASSERT_EQ(0, start());
    ASSERT_TRUE(IsWindow(MainWindow));
    EXPECT_EQ("Tavik Vinyra D:", caption());
    EXPECT_EQ(eStopped, DeviceState);
    EXPECT_EQ(1, FirstTrack);
    EXPECT_EQ(3, LastTrack);
    EXPECT_EQ(1, CurrentTrack);
    EXPECT_EQ("Artist Title", text(IDC_ARTIST));
    EXPECT_EQ("Disk Title", text(IDC_DISC));
    EXPECT_EQ("Track 01", text(IDC_TRACKTITLE));
    EXPECT_EQ(3, SendMessage(item(IDC_TRACKLIST), LB_GETCOUNT, 0, 0));
    // The system menu: the inserted transport items, no Maximize and no Size.
    EXPECT_EQ("&Play", sysMenuText(IDC_PLAY));
    EXPECT_EQ("Pa&use", sysMenuText(IDC_PAUSE));
    EXPECT_EQ("Always on &Top", sysMenuText(IDM_TOPMOST));
    // GetMenuState answers 0xFFFF for an item that does not exist, so this proves Maximize was
    // removed and not just greyed.
    EXPECT_EQ(0xFFFFu, GetMenuState(GetSystemMenu(MainWindow, FALSE), SC_MAXIMIZE, MF_BYCOMMAND));
    EXPECT_EQ("", session().compare(here + "main_window.png"));
    EXPECT_EQ(0, close());
    EXPECT_FALSE(IsWindow(MainWindow));
}

TEST_F(PlayerTest, TransportButtonsAndTheTimeFollowingTheDrive)
{
    ASSERT_EQ(0, start());
    EXPECT_EQ("00:00 00:03", elapsedText());
    click(IDC_PLAY);
    // The transport buttons only leave a request, and the next poll carries it out. That is why a
    // tick follows each of these clicks before the state is checked.
    tick();
    EXPECT_EQ(ePlaying, DeviceState);
    EXPECT_EQ(scsibus::AudioState::Playing, unit().audioState());
    tick(2);
    // Two of the track's three seconds have gone by.
    EXPECT_EQ("00:02 00:01", elapsedText());
    Flags.discTime = true;
    // Disc times add up to the whole disc: 2 + 9 seconds here and 4 + 7 at the end of the test
    // both make 11.
    EXPECT_EQ("00:02 00:09", elapsedText());
    Flags.discTime = false;

    // Next and previous while playing: the drive goes where the buttons say.
    click(IDC_TRACK_UP);
    tick();
    EXPECT_EQ(2, CurrentTrack);
    EXPECT_EQ(2, QChannel.track);
    // Moves well past the first second of track 2, because the previous button goes to an earlier
    // track only when pressed near the start.
    tick(3);
    click(IDC_TRACK_DOWN);   // more than a second into the track: back to its start
    tick();
    EXPECT_EQ(2, CurrentTrack);
    EXPECT_EQ(0, QChannel.trackSecond);
    // Only one tick after the restart the position is still within the first second, so this press
    // does reach track 1.
    click(IDC_TRACK_DOWN);
    tick();
    EXPECT_EQ(1, CurrentTrack);

    click(IDC_PAUSE);
    tick();
    EXPECT_EQ(ePaused, DeviceState);
    EXPECT_EQ(scsibus::AudioState::Paused, unit().audioState());
    // One button and one menu item serve both directions, so the item's text must follow the
    // state.
    EXPECT_EQ("Res&ume", sysMenuText(IDC_PAUSE));
    click(IDC_PAUSE);
    tick();
    EXPECT_EQ(ePlaying, DeviceState);
    EXPECT_EQ("Pa&use", sysMenuText(IDC_PAUSE));

    click(IDC_STOP);
    tick();
    EXPECT_EQ(eStopped, DeviceState);
    EXPECT_EQ(scsibus::AudioState::Idle, unit().audioState());
    // Stopped, the next track is only shown.
    click(IDC_TRACK_UP);
    tick();
    EXPECT_EQ(2, CurrentTrack);
    EXPECT_EQ(eStopped, DeviceState);
    // Stopped: the track's whole length remains; in disc time its start (whole seconds) has gone by.
    EXPECT_EQ("00:00 00:05", elapsedText());
    Flags.discTime = true;
    EXPECT_EQ("00:04 00:07", elapsedText());
    EXPECT_EQ(0, close());
}

TEST_F(PlayerTest, EjectRemovesTheDiscAndANewOneIsReadOnTheNextTick)
{
    ASSERT_EQ(0, start());
    click(IDC_PLAY);
    tick(2);
    click(IDC_EJECT);
    // Checked without a tick: the eject goes to the drive at once, while the window notices the
    // empty drive only at later polls.
    EXPECT_FALSE(unit().hasDisc());
    tick(2);
    EXPECT_EQ(eWaiting, DeviceState);
    // Track 0 stands for no track, and the title, list and times have to be emptied with it so
    // nothing of the old disc stays on show.
    EXPECT_EQ(0, CurrentTrack);
    EXPECT_EQ("", text(IDC_ARTIST));
    EXPECT_EQ(0, SendMessage(item(IDC_TRACKLIST), LB_GETCOUNT, 0, 0));
    EXPECT_FALSE(IsWindowEnabled(item(IDC_PLAY)));
    EXPECT_EQ("00:00 00:00", elapsedText());

    scsibus::ToneDiscSpec two;
    two.tones = {{3, 440}, {3, 660}};
    insertDisc(makeDisc("two", two));
    tick(3);
    EXPECT_EQ(eStopped, DeviceState);
    EXPECT_EQ(2, LastTrack);
    EXPECT_EQ(2, SendMessage(item(IDC_TRACKLIST), LB_GETCOUNT, 0, 0));
    EXPECT_TRUE(IsWindowEnabled(item(IDC_PLAY)));
    EXPECT_EQ(0, close());
}

TEST_F(PlayerTest, WithoutADiscItWaitsAndReadsTheDiscWhenItComes)
{
    // Taken out before the start, so the player has to come up without ever having read a disc.
    ejectDisc();
    ASSERT_EQ(0, start());
    EXPECT_EQ(eWaiting, DeviceState);
    EXPECT_EQ(0, SendMessage(item(IDC_TRACKLIST), LB_GETCOUNT, 0, 0));
    tick(2);
    EXPECT_EQ(eWaiting, DeviceState);
    EXPECT_TRUE(boxes().empty());
    insertDisc(pc().file("disc.cue"));
    tick(3);
    EXPECT_EQ(eStopped, DeviceState);
    EXPECT_EQ(3, LastTrack);
    EXPECT_EQ(0, close());
}

TEST_F(PlayerTest, ADataTrackIsListedExcludedAndSkipped)
{
    scsibus::ToneDiscSpec mixed = threeTracks();
    // The data sectors become a track of their own in front of the three tones, so the disc has
    // four tracks and the first audio track is 2.
    mixed.dataSectors = 300;
    insertDisc(makeDisc("mixed", mixed));
    ASSERT_EQ(0, start());
    ASSERT_EQ(4, LastTrack);
    EXPECT_EQ(4, SendMessage(item(IDC_TRACKLIST), LB_GETCOUNT, 0, 0));
    // Both flags are needed: one says what the track is, the other keeps it out of the play.
    EXPECT_EQ(eDataTrack | eExcluded, TrackOf(1).flags);
    EXPECT_EQ(2, CurrentTrack);
    click(IDC_PLAY);
    tick();
    EXPECT_EQ(2, QChannel.track);
    EXPECT_EQ(0, close());
}

TEST_F(PlayerTest, ASecondCopyEndsAtOnce)
{
    // The second argument is the previous instance. In 16-bit Windows a value other than 0 there
    // means another copy is running, so 1 is enough to stage it.
    EXPECT_EQ(-1, StartPlayer(GetModuleHandle("VINYRA"), 1, const_cast<char*>(""), SW_SHOWNORMAL));
    ASSERT_EQ(1u, boxes().size());
    EXPECT_EQ("Vinyra already running", boxes()[0].text);
    EXPECT_EQ("Vinyra", boxes()[0].caption);
    // The refusal comes before a window is made, so there is none to close afterwards.
    EXPECT_EQ(0, MainWindow);
}

TEST_F(PlayerTest, WithoutTheCdromExtensionsItEndsAfterOneMessage)
{
    // An empty profile describes a PC without CD-ROM drives, so the extensions are not found at
    // the start.
    drivers::resetCdromSystem(pc::Profile{});
    EXPECT_EQ(-1, start());
    ASSERT_EQ(1u, boxes().size());
    EXPECT_EQ("TavikCDX/MSCDEX not loaded\nInstall CD-ROM device driver and TavikCDX/MSCDEX", boxes()[0].text);
}

TEST_F(PlayerTest, ClosingWhileAShuffledDiscPlaysLeavesItPlayingToTheEnd)
{
    ASSERT_EQ(0, start());
    click(IDC_SHUFFLE);
    click(IDC_PLAY);
    tick(2);
    ASSERT_EQ(eShuffle, PlayMode);
    // Kept before closing, so the check below has the track that was playing at that moment.
    const uint8_t playing = CurrentTrack;
    ASSERT_EQ(0, close());
    EXPECT_EQ(scsibus::AudioState::Playing, unit().audioState());
    // The track table has an entry after the last track whose start is the end of the audio. The
    // play must run to there, not to the end of the one shuffled track.
    EXPECT_EQ(TrackOf(LastTrack + 1).start, unit().playEnd());
    // Not an exact match: the play handed to the drive at closing may start inside the track, at
    // the place it had reached.
    EXPECT_GE(unit().playStart(), TrackOf(playing).start);
}

TEST_F(PlayerTest, RightDoubleClickOnTheIconSteersThePlay)
{
    ASSERT_EQ(0, start());
    ShowWindow(MainWindow, SW_MINIMIZE);
    session().pump();
    ASSERT_TRUE(IsIconic(MainWindow));
    SendMessage(MainWindow, WM_NCRBUTTONDBLCLK, HTCAPTION, 0);
    tick();
    EXPECT_EQ(ePlaying, DeviceState);
    // 0x80 is the bit that marks a key as held down. It is set straight in the key table for this
    // one message and cleared at once, so later input is not taken as Ctrl input.
    win::system().keys[VK_CONTROL] = 0x80;
    SendMessage(MainWindow, WM_NCRBUTTONDBLCLK, HTCAPTION, 0);
    win::system().keys[VK_CONTROL] = 0;
    tick();
    // With Ctrl held the same double click moves to the next track instead of starting the play.
    EXPECT_EQ(2, CurrentTrack);
    EXPECT_EQ(2, QChannel.track);
    // The poll runs on under the icon and paints it.
    tick(2);
    EXPECT_EQ(ePlaying, DeviceState);
    ShowWindow(MainWindow, SW_RESTORE);
    EXPECT_EQ(0, close());
}

TEST_F(PlayerTest, ChannelButtonsSetTheDriveOutputs)
{
    ASSERT_EQ(0, start());
    EXPECT_EQ("On", text(IDC_LEFT));
    EXPECT_EQ("Full", text(IDC_BOTH));
    click(IDC_PLAY);
    tick();
    click(IDC_RIGHT);
    EXPECT_EQ("On", text(IDC_LEFT));
    EXPECT_EQ("Left", text(IDC_BOTH));
    EXPECT_EQ("Off", text(IDC_RIGHT));
    // Clicking Right silences output 1 alone; output 0 keeps its full volume. The middle button
    // then names the side still heard.
    EXPECT_EQ(0, unit().channels()[1].volume);
    EXPECT_EQ(255, unit().channels()[0].volume);
    // Paused and resumed around the setting: it still plays.
    EXPECT_EQ(scsibus::AudioState::Playing, unit().audioState());
    // From a single side the middle button first mutes both, and only the next click turns both
    // on: Left, Mute, Full.
    click(IDC_BOTH);
    EXPECT_EQ("Off", text(IDC_LEFT));
    EXPECT_EQ("Mute", text(IDC_BOTH));
    EXPECT_EQ("Off", text(IDC_RIGHT));
    click(IDC_BOTH);
    EXPECT_EQ("On", text(IDC_LEFT));
    EXPECT_EQ("Full", text(IDC_BOTH));
    EXPECT_EQ("On", text(IDC_RIGHT));
    // A paused disc stays paused through a channel change.
    click(IDC_PAUSE);
    tick();
    // The setting may pause and resume a playing disc, so it must remember that this one was
    // paused already and not start it.
    click(IDC_LEFT);
    EXPECT_EQ(scsibus::AudioState::Paused, unit().audioState());
    EXPECT_EQ(0, close());
}

TEST_F(PlayerTest, VolumePolicyOffKeepsTheChannelButtonsDisabled)
{
    // The policy is set before the start, and the three buttons must come up disabled even though
    // a disc is in the drive.
    setting("VolumePolicy", "1");
    ASSERT_EQ(0, start());
    EXPECT_FALSE(IsWindowEnabled(item(IDC_LEFT)));
    EXPECT_FALSE(IsWindowEnabled(item(IDC_BOTH)));
    EXPECT_FALSE(IsWindowEnabled(item(IDC_RIGHT)));
    EXPECT_EQ(0, close());
}

TEST_F(PlayerTest, HoldingTheForwardSearchButtonSearchesUntilItIsLetGo)
{
    ASSERT_EQ(0, start());
    click(IDC_TRACK_UP);
    click(IDC_PLAY);
    tick();
    ASSERT_EQ(2, CurrentTrack);
    RECT r;
    GetWindowRect(item(IDC_SEARCH_UP), &r);
    const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    session().moveTo(x, y);
    // Only the press is injected, because a complete click would let the button go again before a
    // poll could run.
    win::injectButton(0, true, x, y);
    session().pump();
    EXPECT_EQ(eSearchForwardRequest, PendingRequest);
    tick();
    // Other requests are used up by the poll; this one has to stay so that each poll searches
    // another step while the button is held.
    EXPECT_EQ(eSearchForwardRequest, PendingRequest);
    // A step of 10 seconds from the start of a 6-second track reaches track 3.
    EXPECT_EQ(3, CurrentTrack);
    // Asks the drive itself, not only the player's track number: a head still before track 3 shows
    // as 0 against 3.
    EXPECT_EQ(3, unit().headLocation() >= TrackOf(3).start ? 3 : 0);
    win::injectButton(0, false, x, y);
    session().pump();
    // The release ends the request at once, without waiting for a poll.
    EXPECT_NE(eSearchForwardRequest, PendingRequest);
    EXPECT_EQ(0, close());
}

}  // namespace
}  // namespace player_test

namespace player_test {
namespace {

// The whole program through WinMain, its own message loop and shortcut keys: Ctrl+O closes
// the options panel, F5 plays, Alt+Right goes to the next track; Exit ends the program.
TEST_F(PlayerTest, WinMainRunsTheLoopWithTheShortcutKeys)
{
    // The steps run inside WinMain's own loop. Each key is pressed in one step and its effect
    // checked in a later one, so the loop can translate the shortcut in between.
    auto& script = session().script();
    RECT wide{};
    script.then([&] {
        GetWindowRect(MainWindow, &wide);
        session().key('O', host::Control);
    });
    script.then([&] {
        RECT narrow;
        GetWindowRect(MainWindow, &narrow);
        EXPECT_LT(narrow.right - narrow.left, wide.right - wide.left);
        EXPECT_FALSE(Flags.optionsShown);
        session().key(VK_F5);
    });
    // Time has to pass for the poll timer to fire, since F5 only leaves a request.
    script.then([&] { advance(1000); });
    script.then([&] {
        EXPECT_EQ(ePlaying, DeviceState);
        session().key(VK_RIGHT, host::Alt);
    });
    script.then([&] { advance(500); });
    script.then([&] {
        EXPECT_EQ(2, CurrentTrack);
        EXPECT_EQ(2, QChannel.track);
        PostMessage(MainWindow, WM_COMMAND, IDM_EXIT, 0);
    });
    Instance = GetModuleHandle("VINYRA");
    EXPECT_EQ(0, WinMain(Instance, 0, const_cast<char*>(""), SW_SHOWNORMAL));
    EXPECT_FALSE(IsWindow(MainWindow));
    // Help is closed at the end.
    const auto& calls = session().calls();
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const win::RecordedCall& c) {
        // 2 is HELP_QUIT, which tells Windows Help that this program no longer needs it.
        return c.name == "WinHelp" && c.args.size() == 3 && c.args[1] == "2";
    }));
}

}  // namespace
}  // namespace player_test

namespace player_test {
namespace {

TEST_F(PlayerTest, OptionsPanelStaysOnTheScreenAndAlwaysOnTopToggles)
{
    // Starts with the options panel closed, so the first click on the button opens it.
    setting("WindowAtStart", "1");
    ASSERT_EQ(0, start());
    EXPECT_FALSE(Flags.optionsShown);
    RECT r;
    GetWindowRect(MainWindow, &r);
    const int narrow = r.right - r.left;
    const int screen = GetSystemMetrics(SM_CXSCREEN);
    // Leaves 10 pixels to the right edge, less than the panel needs, so opening it must also move
    // the window to the left.
    MoveWindow(MainWindow, screen - narrow - 10, r.top, narrow, r.bottom - r.top, TRUE);
    click(IDC_OPTIONS);
    GetWindowRect(MainWindow, &r);
    EXPECT_GT(r.right - r.left, narrow);
    EXPECT_LE(r.right, screen);
    click(IDC_OPTIONS);
    GetWindowRect(MainWindow, &r);
    EXPECT_EQ(narrow, r.right - r.left);

    const HMENU menu = GetSystemMenu(MainWindow, FALSE);
    const bool onTop = (GetMenuState(menu, IDM_TOPMOST, MF_BYCOMMAND) & MF_CHECKED) != 0;
    // The check mark and the window style must agree. The state at the start is read rather than
    // assumed, and the rest only checks that both flip together.
    EXPECT_EQ(onTop, (GetWindowLong(MainWindow, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0);
    // The item sits in the system menu, so its command comes as WM_SYSCOMMAND and not as
    // WM_COMMAND.
    SendMessage(MainWindow, WM_SYSCOMMAND, IDM_TOPMOST, 0);
    EXPECT_NE(onTop, (GetMenuState(menu, IDM_TOPMOST, MF_BYCOMMAND) & MF_CHECKED) != 0);
    EXPECT_NE(onTop, (GetWindowLong(MainWindow, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0);
    EXPECT_EQ(0, close());
}

TEST_F(PlayerTest, MinimizedWithPollingStoppedTheTimerRestartsOnOpening)
{
    setting("StopWhileMinimized", "1");
    setting("WindowAtStart", "0");
    ASSERT_EQ(0, start());
    EXPECT_TRUE(IsIconic(MainWindow));
    // The play request is left while the timer is stopped. It has to survive until the window is
    // opened, where the first tick carries it out.
    command(IDC_PLAY);
    tick(3);
    // Nothing polls under the icon.
    EXPECT_EQ(eStopped, DeviceState);
    ShowWindow(MainWindow, SW_RESTORE);
    session().pump();
    EXPECT_FALSE(IsIconic(MainWindow));
    tick();
    EXPECT_EQ(ePlaying, DeviceState);
    EXPECT_EQ(0, close());
}

TEST_F(PlayerTest, TheTitleEditFollowsThePlayingTrack)
{
    ASSERT_EQ(0, start());
    ASSERT_TRUE(Flags.titleFollowsTrack);
    click(IDC_PLAY);
    // Track 1 lasts about three seconds, so ten ticks carry the play into track 2 without a click.
    tick(10);
    ASSERT_EQ(2, CurrentTrack);
    // Compared with the row kept for the track, since list rows and track numbers are not the same
    // count.
    EXPECT_EQ(TrackOf(2).row, SendMessage(item(IDC_TRACKLIST), LB_GETCURSEL, 0, 0));
    EXPECT_EQ(0, close());
}

TEST_F(PlayerTest, DoubleClickingTheProgrammedTrackThatPlaysTakesItOutAndStops)
{
    ASSERT_EQ(0, start());
    click(IDC_PROGRAM);
    // In program mode a double click puts the track into the program if it is not there, and takes
    // it out if it is.
    doubleClickRow(1);
    click(IDC_PLAY);
    tick();
    ASSERT_EQ(ePlaying, DeviceState);
    advance(1000);
    doubleClickRow(1);
    // The program and the current track are emptied by the double click itself; the drive is
    // stopped only by the poll after it, hence the tick before the last check.
    EXPECT_EQ(0, ProgramCount);
    EXPECT_EQ(0, CurrentTrack);
    tick();
    EXPECT_EQ(eStopped, DeviceState);
    EXPECT_EQ(0, close());
}

}  // namespace
}  // namespace player_test
