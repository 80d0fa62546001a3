// Vinyra on the default PC as a first run makes it: the audio CD in D: plays, and the titles
// typed for it are kept in the program's folder C:\TAVIK that the PC holds.
#include <gtest/gtest.h>

#include <filesystem>

#include "cdplayer/player_fixture.h"
#include "cdplayer/player_ids.h"
#include "cdplayer/player_state.h"
#include "support/default_pc.h"
#include "support/tool_run.h"

namespace player_test {
namespace {

class PlayerOnTheDefaultPc : public PlayerTest {
protected:
    test_support::DefaultPc defaultPc_;
};

TEST_F(PlayerOnTheDefaultPc, TheDiscPlaysAndItsTitleIsKeptInTheProgramsFolder)
{
    ASSERT_EQ(0, start());
    EXPECT_TRUE(boxes().empty()) << boxes().front().text;
    EXPECT_EQ(3, LastTrack - FirstTrack + 1);
    click(IDC_PLAY);
    tick();
    EXPECT_EQ(ePlaying, DeviceState);
    SetFocus(item(IDC_DISC));
    session().pump();
    session().type("Default Tones");
    session().pump();
    click(IDC_SAVE);
    EXPECT_TRUE(boxes().empty()) << boxes().front().text;
    EXPECT_TRUE(std::filesystem::exists(defaultPc_.onC("TAVIK/DVINYRA.DBF")));
    EXPECT_TRUE(std::filesystem::exists(defaultPc_.onC("TAVIK/TVINYRA.NDX")));
    EXPECT_EQ(0, close());
}

// The person changes the disc with the PC's tool while the player runs: the player's next
// polls see the drive empty, then the new disc.
TEST_F(PlayerOnTheDefaultPc, ADiscChangedWithTavikpcIsSeenAtTheNextPoll)
{
    ASSERT_EQ(0, start());
    EXPECT_EQ(3, SendMessage(item(IDC_TRACKLIST), LB_GETCOUNT, 0, 0));
    test_support::ToolRun r = test_support::runCommand(TAVIKPC " eject-disc 0:5");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    tick(3);
    EXPECT_EQ(eWaiting, DeviceState);
    EXPECT_EQ(0, SendMessage(item(IDC_TRACKLIST), LB_GETCOUNT, 0, 0));

    const std::string two = (defaultPc_.dir() / "two.cue").string();
    r = test_support::runCommand(TAVIKPC " make-cd '" + two + "' 4 4");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    r = test_support::runCommand(TAVIKPC " insert-disc 0:5 '" + two + "'");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    tick(3);
    EXPECT_EQ(eStopped, DeviceState);
    EXPECT_EQ(2, LastTrack);
    EXPECT_EQ(2, SendMessage(item(IDC_TRACKLIST), LB_GETCOUNT, 0, 0));
    EXPECT_EQ(0, close());
}

}  // namespace
}  // namespace player_test
