#include "platform/textui/help_window.h"

#include <chrono>
#include <fstream>

#include "kit_fixture.h"
#include "platform/textui/keys.h"

using namespace textui;

namespace {

const char* kHelp =
    "TAVIK HELP 1\r\n"
    "; comment\n"
    ":topic 0 Contents\n"
    "Welcome. See {Devices|7} and {Options|9}.\n"
    "Braces {{like this}} stay.\n"
    "\n"
    ":topic 7 Devices\n"
    "Line 1\nLine 2\nLine 3\nLine 4\nLine 5\nBack to {Contents|0}.\n"
    ":topic 9 Options\n"
    "Options text.\n"
    ":index\n"
    "Options|9\n"
    "Devices|7\n";

}  // namespace

TEST(HelpFileTest, ParsesTopicsLinksAndIndex) {
    HelpFile f;
    std::string error;
    ASSERT_TRUE(f.parse(kHelp, &error)) << error;
    ASSERT_EQ(f.topics().size(), 3u);
    const HelpTopic* t = f.topic(0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->name, "Contents");
    ASSERT_EQ(t->lines.size(), 2u);   // the trailing empty line is dropped
    EXPECT_EQ(t->lines[0], "Welcome. See Devices and Options.");
    EXPECT_EQ(t->lines[1], "Braces {like this} stay.");
    ASSERT_EQ(t->links.size(), 2u);
    EXPECT_EQ(t->links[1].col, 25);
    EXPECT_EQ(t->links[1].length, 7);
    EXPECT_EQ(t->links[1].topic, 9);
    ASSERT_EQ(f.index().size(), 2u);
    EXPECT_EQ(f.index()[0].text, "Options");
}

TEST(HelpFileTest, RefusesMalformedFiles) {
    const char* bad[] = {
        "HELP\n:topic 1 A\n",                               // no signature
        "TAVIK HELP 1\nstray\n:topic 1 A\n",                // text before the first topic
        "TAVIK HELP 1\n:topic 1 A\n:topic 1 B\n",           // a number twice
        "TAVIK HELP 1\n:topic 1 A\nsee {B|2}\n",            // reference to a missing topic
        "TAVIK HELP 1\n:topic 1 A\nsee {B 2}\n",            // malformed mark
        "TAVIK HELP 1\n:topic 1 A\n:index\nA|3\n",          // index to a missing topic
        "TAVIK HELP 1\n:topic x A\n",                       // no number
        "TAVIK HELP 1\n:topics 1 A\n",                      // unknown directive
        "TAVIK HELP 1\n",                                   // no topics
    };
    for (const char* text : bad) {
        HelpFile f;
        std::string error;
        EXPECT_FALSE(f.parse(text, &error)) << text;
        EXPECT_FALSE(error.empty());
    }
    HelpFile f;
    ASSERT_TRUE(f.parse("TAVIK HELP 1\n:topic 3 C\n:topic 1 A\n"));
    ASSERT_EQ(f.index().size(), 2u);   // no index: every topic by number
    EXPECT_EQ(f.index()[0].topic, 1);
}

// Every topic refers to the next, so each reference is looked up once the file is read.
TEST(HelpFileTest, ManyTopicsLoadInLinearTime) {
    constexpr int kTopics = 60000;
    std::string text = "TAVIK HELP 1\n";
    for (int i = 0; i < kTopics; ++i)
        text += ":topic " + std::to_string(i) + " Topic " + std::to_string(i) + "\nSee {next|" +
                std::to_string((i + 1) % kTopics) + "}.\n";
    HelpFile f;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(f.parse(text));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    ASSERT_NE(f.topic(kTopics - 1), nullptr);
    EXPECT_EQ(f.topic(kTopics - 1)->name, "Topic 59999");
    EXPECT_EQ(f.topic(kTopics), nullptr);
    EXPECT_EQ(f.index().size(), static_cast<size_t>(kTopics));
}

class HelpWindowTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        // ctest runs each test in its own process at once: each writes a file of its own.
        path = std::string(TAVIK_BINARY_DIR) + "/textui_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".hlp";
        std::ofstream(path, std::ios::binary) << kHelp;
    }
    std::string path;
};

TEST_F(HelpWindowTest, BrowsesLinksIndexAndHeaders) {
    HelpWindow w({4, 3, 40, 6}, greyDialogColors());
    EXPECT_FALSE(w.open(path + ".missing"));
    ASSERT_TRUE(w.open(path));
    w.setHeader(" Help ");
    w.setTopicHeader(12);
    w.topicListBar().setRange(0, 100);
    host.snap("contents").key(kTab).key(kEnter);
    EXPECT_EQ(w.showTopic(0), ccSelect);
    EXPECT_EQ(w.chosenTopic(), 9);
    const std::string& shot = host.shots().at("contents").text;
    EXPECT_NE(shot.find(" Help "), std::string::npos);
    EXPECT_NE(shot.find(" Contents "), std::string::npos);
    EXPECT_EQ(cell(3, 19).attr, greyDialogColors().xref);          // "Devices"
    EXPECT_EQ(cell(3, 30).attr, greyDialogColors().xrefFocused);   // "Options", marked by Tab
    // The index: Down to the second entry, Enter picks it.
    host.key(kF1).snap("index").key(kDown).key(kEnter);
    EXPECT_EQ(w.showTopic(9), ccSelect);
    EXPECT_EQ(w.chosenTopic(), 7);
    EXPECT_NE(host.shots().at("index").text.find("╔"), std::string::npos);
    // Scrolling, then a click on the reference on the last line.
    host.key(kPgDn).snap("scrolled").click(6, 14);
    EXPECT_EQ(w.showTopic(7), ccSelect);
    EXPECT_EQ(w.chosenTopic(), 0);
    EXPECT_NE(host.shots().at("scrolled").text.find("Back to Contents."), std::string::npos);
    host.key(kEsc);
    EXPECT_EQ(w.showTopic(7), ccQuit);
    EXPECT_EQ(w.showTopic(7), ccError);
    EXPECT_EQ(w.getLastError(), keInputClosed);
    EXPECT_EQ(w.showTopic(42), ccError);
    w.erase();
    EXPECT_EQ(cell(3, 10).attr, 0x07);
}

// An index written empty shows an empty topic list: the moving keys and Enter do nothing there.
TEST_F(HelpWindowTest, AnEmptyIndexHasNothingToPick) {
    std::ofstream(path, std::ios::binary) << "TAVIK HELP 1\n:topic 0 Contents\nText.\n:index\n";
    HelpWindow w({4, 3, 40, 6}, greyDialogColors());
    ASSERT_TRUE(w.open(path));
    ASSERT_TRUE(w.file().index().empty());
    host.key(kF1).key(kDown).key(kEnd).key(kPgDn).key(kUp).key(kHome).key(kEnter).click(4, 10).snap("empty");
    host.key(kEsc).snap("back").key(kEsc);
    EXPECT_EQ(w.showTopic(0), ccQuit);
    EXPECT_NE(host.shots().at("empty").text.find("╔"), std::string::npos);
    EXPECT_NE(host.shots().at("back").text.find("Text."), std::string::npos);
}
