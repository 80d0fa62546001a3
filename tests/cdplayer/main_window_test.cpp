// Vinyra started on a small PC and driven as a user drives it: the main window with its
// displays, the transport buttons and the poll following the drive.
#include <gtest/gtest.h>

#include "cdplayer/player_fixture.h"
#include "cdplayer/player_ids.h"
#include "cdplayer/player_state.h"

namespace player_test {
namespace {

const std::string here = std::string(TAVIK_SOURCE_DIR) + "/tests/cdplayer/";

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
    EXPECT_EQ("Track 01", text(IDC_TRACKTITLE));
    session().screenshot(here + "main_window.actual.png");
    EXPECT_EQ(0, close());
}

}  // namespace
}  // namespace player_test
