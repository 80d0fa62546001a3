// Vinyra on the default PC as a first run makes it: the audio CD in D: plays, and the titles
// typed for it are kept in the program's folder C:\TAVIK that the PC holds.
#include <gtest/gtest.h>

#include <filesystem>

#include "cdplayer/player_fixture.h"
#include "cdplayer/player_ids.h"
#include "cdplayer/player_state.h"
#include "support/default_pc.h"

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

}  // namespace
}  // namespace player_test
