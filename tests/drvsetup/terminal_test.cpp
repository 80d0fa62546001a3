// Gantry in a real terminal: started in tmux, typed at with send-keys and read back
// with capture-pane; the screens must match the headless snapshots character for character.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "support/tmux_session.h"
#include "temp_dir.h"

namespace {

const std::string kScreens = TAVIK_SOURCE_DIR "/tests/drvsetup/screens/";

}  // namespace

class TerminalTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        if (!test_support::TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
        term = std::make_unique<test_support::TmuxSession>("gantry-test");
    }
    void keys(const std::string& k) { term->keys(k); }
    std::string expected(const std::string& name) {
        std::ifstream in(kScreens + name + ".txt", std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return test_support::NormalizeScreen(s.str());
    }
    // Waits until the terminal shows the screen of the snapshot.
    ::testing::AssertionResult shows(const std::string& name) { return term->shows(expected(name)); }
    ::testing::AssertionResult showsText(const std::string& text) { return term->showsText(text); }
    bool ended() { return term->ended(); }
    std::unique_ptr<test_support::TmuxSession> term;
};

TEST_F(TerminalTest, ShowsTheSameScreens) {
    writeFile(ini, "[TavikSCSI Backup]\nloopCount=3\n\n\n[CDROM Drivers]\nVOLUME=100\nNUMDEVICES=1\nDEVICE0=3;0;52;1\n"
                   "[UNI Drivers]\nCACHETYPE=normal\n");
    std::string command = "env LC_ALL=C.UTF-8 " TAVIK_BINARY_DIR "/drvsetup/gantry " + ini;
    ASSERT_TRUE(term->start(command));
    EXPECT_TRUE(shows("welcome"));
    keys("Enter");
    EXPECT_TRUE(shows("main_menu"));
    keys("h");
    EXPECT_TRUE(shows("help"));
    keys("Enter");
    EXPECT_TRUE(shows("help_cdrom"));
    // Shift-Tab wraps round to Help and Tab back to CD-ROM (without Shift-Tab, Tab
    // would land on Optical).
    keys("Escape BTab Tab");
    EXPECT_TRUE(shows("main_menu"));
    keys("Enter");
    EXPECT_TRUE(shows("cdrom_menu"));
    keys("Enter");
    EXPECT_TRUE(shows("cdrom_options"));
    // Esc and a letter typed together read as Alt and the letter, so each answer waits
    // for its question as a person would.
    keys("Escape");
    EXPECT_TRUE(showsText("Discard Changes"));
    keys("y");
    EXPECT_TRUE(shows("cdrom_menu"));
    keys("Escape");
    EXPECT_TRUE(showsText("Do you really want to leave Gantry?"));
    keys("y");
    EXPECT_TRUE(ended());
    EXPECT_NE(readFile(ini).find("VOLUME=100\nNUMDEVICES=1\n"), std::string::npos);   // nothing was saved
}
