// Vinyra's Alt shortcuts (Alt+Left, Alt+Right, ...) take the key without opening the menu
// bar that Alt alone would open, so the next click reaches the window.
#include <gtest/gtest.h>

#include "cdplayer/main_window.h"
#include "cdplayer/player_fixture.h"
#include "cdplayer/player_ids.h"
#include "cdplayer/player_state.h"
#include "cdplayer/settings.h"
#include "platform/win/system.h"

namespace player_test {
namespace {

TEST_F(PlayerTest, AnAltShortcutLeavesNoMenuActive)
{
    ASSERT_EQ(0, start());
    int trackAfterShortcut = 0;
    HWND menuAfterShortcut = 0;
    session().script().then([&] { session().key(VK_RIGHT, host::Alt); });
    session().script().then([&] {
        trackAfterShortcut = CurrentTrack;
        menuAfterShortcut = win::system().menuOwner;
        session().clickCenter(item(IDC_PLAY));
    });
    session().script().then([&] { advance(IdleInterval); });
    session().script().then([&] { advance(PlayInterval); });
    int state = -1;
    session().script().then([&] {
        state = DeviceState;
        PostMessage(MainWindow, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(0, RunPlayer());
    EXPECT_EQ(2, trackAfterShortcut);
    EXPECT_EQ(HWND(0), menuAfterShortcut);
    EXPECT_EQ(ePlaying, state);
}

}  // namespace
}  // namespace player_test
