// Larkspan driven by keys through the headless host, on the LARKSPAN.HLP built beside it.
#include "doshelp/larkspan.h"

#include <sstream>

#include "platform/textui/host_headless.h"
#include "platform/textui/keys.h"
#include "support/temp_dir.h"
#include "support/text_snapshot.h"

using namespace textui;

namespace {

const std::string kProgram = TAVIK_BINARY_DIR "/doshelp/larkspan";
const std::string kScreens = TAVIK_SOURCE_DIR "/tests/doshelp/screens/";

// The text of one screen row.
std::string Row(const ScreenShot& shot, int row) {
    // The loop reads as many lines as the row number and keeps the last one, so rows count from 1.
    // Row 0 reads nothing and gives an empty string.
    std::istringstream in(shot.text);
    std::string line;
    for (int i = 0; i < row; ++i) std::getline(in, line);
    return line;
}

}  // namespace

class LarkspanTest : public test_support::TempDirTest {
protected:
    // Messages printed outside the screens land in the fixture's out, which keeps growing over
    // several runs in one test until it is cleared.
    int run(const std::string& program, HeadlessHost& h) { return RunLarkspan(program, h, out); }
    std::ostringstream out;
};

TEST_F(LarkspanTest, BrowsesTopicsAndCrossReferencesOn25Rows) {
    HeadlessHost host(25);
    // Contents; its first cross-reference (marked on entry); within that topic the reference
    // to Tapes; Esc leads back to the contents and Esc there ends the program.
    host.snap("contents_25").key(kEnter).snap("backing_up").key(kEnter).snap("tapes")
        .key(kEsc).snap("back").key(kEsc);
    EXPECT_EQ(run(kProgram, host), 0);
    // The result is 0 even when the input just ends, as EndsWhenInputEnds shows, so the script is
    // checked separately.
    EXPECT_TRUE(host.scriptDone());
    EXPECT_EQ(out.str(), "");
    for (const char* name : {"contents_25", "backing_up", "tapes"}) {
        // ASSERT ends the test with the name of a missing shot before at() looks it up.
        ASSERT_TRUE(host.shots().count(name)) << name;
        EXPECT_TRUE(testsupport::matchesSnapshot(host.shots().at(name), kScreens + name + ".txt"));
    }
    const ScreenShot& contents = host.shots().at("contents_25");
    // Two Enters went down but one Esc comes up: from Tapes straight to the contents, not to
    // backing_up.
    EXPECT_EQ(host.shots().at("back").text, contents.text);
    // The interior spans rows 2 to 12; the frame lies around it.
    EXPECT_EQ(Row(contents, 1).substr(0, 3), "\u250C");
    // A frame character takes three bytes in UTF-8, so substr(0, 3) cuts out the first cell.
    EXPECT_EQ(Row(contents, 13).substr(0, 3), "\u2514");
    EXPECT_EQ(Row(contents, 14), std::string(80, ' '));
    EXPECT_NE(Row(contents, 1).find(" TavikSCSI Backup for DOS "), std::string::npos);
    EXPECT_NE(Row(contents, 13).find(" Contents "), std::string::npos);
    EXPECT_NE(Row(host.shots().at("tapes"), 13).find(" Tapes "), std::string::npos);
}

TEST_F(LarkspanTest, WindowReachesHalfOf50Rows) {
    HeadlessHost host(50);
    host.snap("contents_50").key(kF1).snap("topic_list").key(kDown).key(kDown).key(kEnter).snap("catalogs")
        .key(kEsc).key(kEsc);
    EXPECT_EQ(run(kProgram, host), 0);
    EXPECT_TRUE(host.scriptDone());
    for (const char* name : {"contents_50", "topic_list"})
        EXPECT_TRUE(testsupport::matchesSnapshot(host.shots().at(name), kScreens + name + ".txt"));
    const ScreenShot& contents = host.shots().at("contents_50");
    // The interior ends at half the screen: 25 / 2 = 12 in the test above, 50 / 2 = 25 here, which
    // puts the lower frame on row 26.
    EXPECT_EQ(Row(contents, 26).substr(0, 3), "\u2514");
    EXPECT_EQ(Row(contents, 27), std::string(80, ' '));
    EXPECT_NE(Row(host.shots().at("catalogs"), 26).find(" Catalogs "), std::string::npos);
}

TEST_F(LarkspanTest, EndsWhenInputEnds) {
    HeadlessHost host(25);
    // No Esc is scripted, so the program has to return by itself once the keys run out.
    host.key(kTab).key(kEnter);
    EXPECT_EQ(run(kProgram, host), 0);
    EXPECT_EQ(out.str(), "");
}

TEST_F(LarkspanTest, WithoutAReadableHelpFileSaysSoAndEnds) {
    const std::string program = (dir / "larkspan").string();
    // The empty content stands for no file at all. The second file has a reference to topic 4 but
    // defines only topic 0, and is refused as a whole.
    for (const char* content : {"", "TAVIK HELP 1\n:topic 0 Contents\nSee {Nowhere|4}.\n"}) {
        if (*content) writeFile((dir / "LARKSPAN.HLP").string(), content);
        HeadlessHost host(25);
        out.str("");
        EXPECT_EQ(run(program, host), 0);
        EXPECT_EQ(out.str(), "Can't init window.\n");
        // The program must give up before it waits for a key.
        EXPECT_EQ(host.waits(), 0);
    }
}
