// Larkspan in a real terminal: the screens match the headless snapshots, and without a
// help file its message is left readable once the terminal is given back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace {

const std::string kProgram = TAVIK_BINARY_DIR "/doshelp/larkspan";
const std::string kScreens = TAVIK_SOURCE_DIR "/tests/doshelp/screens/";

// The stored screens are the ones the headless test compares with. They go through NormalizeScreen
// before they are compared with the terminal.
std::string Expected(const std::string& name) {
    std::ifstream in(kScreens + name + ".txt", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return test_support::NormalizeScreen(s.str());
}

}  // namespace

class LarkspanTerminalTest : public test_support::TempDirTest {
protected:
    void SetUp() override {
        test_support::TempDirTest::SetUp();
        // The base set-up runs first. Skipping here keeps the test body from running, so a machine
        // without tmux reports a skip and no failure.
        if (!test_support::TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    }
    test_support::TmuxSession term{"larkspan-test"};
};

TEST_F(LarkspanTerminalTest, BrowsesAsHeadless) {
    ASSERT_TRUE(term.start("env LC_ALL=C.UTF-8 " + kProgram));
    EXPECT_TRUE(term.shows(Expected("contents_25")));
    term.keys("Enter");
    EXPECT_TRUE(term.shows(Expected("backing_up")));
    // One Escape leads from the topic to the contents, the second ends the program.
    term.keys("Escape");
    EXPECT_TRUE(term.shows(Expected("contents_25")));
    term.keys("Escape");
    EXPECT_TRUE(term.ended());
}

TEST_F(LarkspanTerminalTest, SaysWhenTheHelpFileIsMissing) {
    const std::string copy = (dir / "larkspan").string();
    // The help file is looked for beside the program, so a copy alone in the temporary directory
    // finds none.
    std::filesystem::copy_file(kProgram, copy);
    // The echo makes the exit status visible, and the sleep keeps the session open while the text
    // is read.
    ASSERT_TRUE(term.start("env LC_ALL=C.UTF-8 " + copy + "; echo ended $?; sleep 30"));
    EXPECT_TRUE(term.showsText("Can't init window.\nended 0\n"));
}
