// The play orders driven from the window: Normal follows the drive through the disc,
// Shuffle plays one track per request, Program plays the picked tracks, the repeat rules,
// exclusions, scanning and searching.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <vector>

#include "cdplayer/buttons.h"
#include "cdplayer/displays.h"
#include "cdplayer/play_order.h"
#include "cdplayer/player_fixture.h"
#include "cdplayer/player_ids.h"
#include "cdplayer/player_state.h"

namespace player_test {
namespace {

class OrderTest : public PlayerTest {
protected:
    // The tracks the drive played, one entry per track change, over `ticks` polls.
    std::vector<int> run(int ticks)
    {
        std::vector<int> played;
        for (int i = 0; i < ticks; ++i) {
            tick();
            if (DeviceState == ePlaying && (played.empty() || played.back() != QChannel.track))
                played.push_back(QChannel.track);
        }
        return played;
    }
};

TEST_F(OrderTest, NormalOrderFollowsTheDriveThroughTheDisc)
{
    ASSERT_EQ(0, start());
    click(IDC_PLAY);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), run(30));
    EXPECT_EQ(eStopped, DeviceState);
    EXPECT_EQ(1, CurrentTrack);
    // One play from the first track to the end of the disc.
    EXPECT_EQ(0u, unit().playStart());
    EXPECT_EQ(0, close());
}

TEST_F(OrderTest, ShufflePlaysEachTrackAloneOnce)
{
    ASSERT_EQ(0, start());
    click(IDC_SHUFFLE);
    EXPECT_EQ(eShuffle, PlayMode);
    const uint8_t first = OrderFirst;
    click(IDC_PLAY);
    const std::vector<int> played = run(40);
    ASSERT_EQ(3u, played.size());
    EXPECT_EQ(first, played[0]);
    EXPECT_EQ((std::set<int>{1, 2, 3}), std::set<int>(played.begin(), played.end()));
    EXPECT_EQ(eStopped, DeviceState);
    // Positions are the places in the order.
    int position = 1;
    for (uint8_t t = OrderFirst; t != 0; t = TrackOf(t).next)
        EXPECT_EQ(position++, TrackOf(t).position);
    EXPECT_EQ(0, close());
}

TEST_F(OrderTest, ShufflingAOneTrackDiscGivesThatTrackAlone)
{
    scsibus::ToneDiscSpec one;
    one.tones = {{3, 440}};
    insertDisc(makeDisc("one", one));
    ASSERT_EQ(0, start());
    click(IDC_SHUFFLE);
    EXPECT_EQ(1, OrderFirst);
    EXPECT_EQ(1, OrderLast);
    EXPECT_EQ(0, TrackOf(1).next);
    EXPECT_EQ(0, TrackOf(1).previous);
    EXPECT_EQ(0, close());
}

TEST_F(OrderTest, RepeatTrackReplaysItAndRepeatDiscStartsOver)
{
    setting("Repeat", "1");
    setting("RepeatDisc", "0");
    ASSERT_EQ(0, start());
    click(IDC_TRACK_UP);
    click(IDC_TRACK_UP);
    ASSERT_EQ(3, CurrentTrack);
    click(IDC_PLAY);
    EXPECT_EQ((std::vector<int>{3}), run(14));
    EXPECT_EQ(ePlaying, DeviceState);
    EXPECT_EQ(3, CurrentTrack);

    click(IDC_PERIOD);
    ASSERT_TRUE(Flags.repeatDisc);
    std::vector<int> played = run(30);
    if (!played.empty() && played.front() == 3)
        played.erase(played.begin());
    ASSERT_GE(played.size(), 4u);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 1}), std::vector<int>(played.begin(), played.begin() + 4));
    EXPECT_EQ(ePlaying, DeviceState);
    EXPECT_EQ(0, close());
}

TEST_F(OrderTest, ProgramPlaysThePickedTracksInTheirOrder)
{
    ASSERT_EQ(0, start());
    click(IDC_PROGRAM);
    EXPECT_EQ(eProgram, PlayMode);
    EXPECT_EQ(0, CurrentTrack);
    // Tracks not yet in the program show the placeholder "__" in the list's first column.
    const std::string reference = std::string(TAVIK_SOURCE_DIR) + "/tests/cdplayer/program_mode.png";
    if (!std::filesystem::exists(reference))
        session().screenshot(reference);
    EXPECT_EQ("", session().compare(reference));
    doubleClickRow(2);
    advance(1000);
    doubleClickRow(0);
    EXPECT_EQ(2, ProgramCount);
    EXPECT_EQ(3, OrderFirst);
    EXPECT_EQ(1, OrderLast);
    EXPECT_EQ(1, TrackOf(3).position);
    EXPECT_EQ(2, TrackOf(1).position);
    click(IDC_PLAY);
    EXPECT_EQ((std::vector<int>{3, 1}), run(30));
    EXPECT_EQ(eStopped, DeviceState);
    // Removing a track takes it out of the chain and renumbers the ones after it.
    EditProgram(eAppend, 2);
    EditProgram(eRemove, 1);
    EXPECT_EQ(2, ProgramCount);
    EXPECT_EQ(2, TrackOf(3).next);
    EXPECT_EQ(3, TrackOf(2).previous);
    EXPECT_EQ(2, TrackOf(2).position);
    EXPECT_EQ(0, TrackOf(1).position);
    EXPECT_EQ(0, close());
}

TEST_F(OrderTest, ExcludedTracksAreSkippedUnlessProgrammed)
{
    ASSERT_EQ(0, start());
    selectRow(1);
    command(IDC_DELETE);
    EXPECT_TRUE(TrackOf(2).flags & eExcluded);
    EXPECT_TRUE(TitlesChanged);
    char number[8];
    TrackNumberText(2, number, sizeof number);
    EXPECT_EQ("xx|", std::string(number));
    TrackNumberText(3, number, sizeof number);
    EXPECT_EQ("03|", std::string(number));
    click(IDC_PLAY);
    // The drive plays on into track 2; the first poll there sends it on to track 3.
    int ticksInTwo = 0;
    bool reachedThree = false;
    for (int i = 0; i < 30; ++i) {
        tick();
        ticksInTwo += QChannel.track == 2 && DeviceState == ePlaying;
        reachedThree = reachedThree || (QChannel.track == 3 && DeviceState == ePlaying);
    }
    EXPECT_LE(ticksInTwo, 1);
    EXPECT_TRUE(reachedThree);

    // Every track excluded: Play does nothing.
    for (int row : {0, 2}) {
        selectRow(row);
        command(IDC_DELETE);
    }
    EXPECT_EQ(0, NextInOrder(1));
    click(IDC_PLAY);
    tick();
    EXPECT_NE(ePlaying, DeviceState);

    // In Program mode an excluded track shows its number and is played.
    click(IDC_PROGRAM);
    TrackNumberText(2, number, sizeof number);
    EXPECT_EQ("02|", std::string(number));
    EditProgram(eAppend, 2);
    click(IDC_PLAY);
    tick();
    EXPECT_EQ(ePlaying, DeviceState);
    EXPECT_EQ(2, QChannel.track);
    EXPECT_EQ(0, close());
}

TEST_F(OrderTest, ScanPlaysTheStartOfEachTrackAndAShortTrackWhole)
{
    ASSERT_EQ(0, start());
    click(IDC_SCAN);
    EXPECT_EQ(eScanRequest, PendingRequest);
    // Each track is shorter than 10 seconds: scanning plays it whole.
    EXPECT_EQ(TrackOf(1).length, unit().playEnd() - unit().playStart());
    EXPECT_EQ((std::vector<int>{1, 2, 3}), run(30));
    EXPECT_EQ(eStopRequest, PendingRequest);
    EXPECT_EQ(1, CurrentTrack);
    EXPECT_EQ(0, close());
}

TEST_F(OrderTest, SearchingBackFromTheStartOfATrackEndsInThePreviousOne)
{
    scsibus::ToneDiscSpec longer;
    longer.tones = {{30, 440}, {30, 550}};
    insertDisc(makeDisc("longer", longer));
    ASSERT_EQ(0, start());
    click(IDC_TRACK_UP);
    click(IDC_PLAY);
    tick(3);
    ASSERT_EQ(2, CurrentTrack);
    SearchStep(-1);

    EXPECT_EQ(1, CurrentTrack);
    const TrackRecord& one = TrackOf(1);
    EXPECT_EQ(one.start + one.length - 750, unit().playStart());
    // Ten seconds on reach the end of track 1: the search goes on at the start of track 2.
    SearchStep(1);
    EXPECT_EQ(2, CurrentTrack);
    EXPECT_EQ(TrackOf(2).start, unit().playStart());
    // Within a track: ten seconds on, to the end of the play.
    tick();
    SearchStep(1);
    EXPECT_EQ(2, CurrentTrack);
    EXPECT_GE(unit().playStart(), TrackOf(2).start + 750);
    EXPECT_EQ(TrackOf(3).start, unit().playEnd());
    EXPECT_EQ(0, close());
}

TEST_F(OrderTest, OrderTimesAddUpAlongTheShuffledOrder)
{
    ASSERT_EQ(0, start());
    click(IDC_SHUFFLE);
    uint32_t offset = 0;
    for (uint8_t t = OrderFirst; t != 0; t = TrackOf(t).next) {
        EXPECT_EQ(offset, TrackOf(t).orderOffset) << int(t);
        offset += TrackOf(t).length;
    }
    EXPECT_EQ(offset - 150, TrackOf(OrderFirst).orderRemainder);
    EXPECT_EQ(TrackOf(OrderLast).length - 150, TrackOf(OrderLast).orderRemainder);
    EXPECT_EQ(0, close());
}

}  // namespace
}  // namespace player_test
