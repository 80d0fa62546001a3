// Gantry in a real terminal: started in tmux, typed at with send-keys and read back
// with capture-pane; the screens must match the headless snapshots character for character.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "temp_dir.h"

namespace {

const std::string kScreens = TAVIK_SOURCE_DIR "/tests/drvsetup/screens/";

std::string Capture(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// The lines of a screen text without trailing blanks, 25 of them.
std::string Normalize(const std::string& text) {
    std::istringstream in(text);
    std::string line, out;
    for (int i = 0; i < 25; ++i) {
        if (!std::getline(in, line)) line.clear();
        line.erase(line.find_last_not_of(' ') + 1);
        out += line + "\n";
    }
    return out;
}

}  // namespace

class TerminalTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
        socket = "gantry-test-" + std::to_string(getpid());
    }
    void TearDown() override {
        if (!socket.empty()) tmux("kill-server 2>/dev/null");
        TempDirTest::TearDown();
    }
    int tmux(const std::string& args) { return std::system(("tmux -u -L " + socket + " " + args).c_str()); }
    void keys(const std::string& k) { tmux("send-keys -t gantry " + k); }
    std::string screen() { return Normalize(Capture("tmux -u -L " + socket + " capture-pane -p -t gantry 2>/dev/null")); }
    std::string expected(const std::string& name) {
        std::ifstream in(kScreens + name + ".txt", std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return Normalize(s.str());
    }
    // Waits until the terminal shows the screen of the snapshot.
    ::testing::AssertionResult shows(const std::string& name) {
        std::string want = expected(name), got;
        for (int i = 0; i < 100; ++i) {
            got = screen();
            if (got == want) return ::testing::AssertionSuccess();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return ::testing::AssertionFailure() << name << " not shown; the terminal shows:\n" << got;
    }
    ::testing::AssertionResult showsText(const std::string& text) {
        std::string got;
        for (int i = 0; i < 100; ++i) {
            got = screen();
            if (got.find(text) != std::string::npos) return ::testing::AssertionSuccess();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return ::testing::AssertionFailure() << text << " not shown; the terminal shows:\n" << got;
    }
    bool ended() {
        for (int i = 0; i < 100; ++i) {
            if (tmux("has-session -t gantry 2>/dev/null") != 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    std::string socket;
};

TEST_F(TerminalTest, ShowsTheSameScreens) {
    writeFile(ini, "[TavikSCSI Backup]\nloopCount=3\n\n\n[CDROM Drivers]\nVOLUME=100\nNUMDEVICES=1\nDEVICE0=3;0;52;1\n"
                   "[UNI Drivers]\nCACHETYPE=normal\n");
    std::string command = "env LC_ALL=C.UTF-8 " TAVIK_BINARY_DIR "/drvsetup/gantry " + ini;
    ASSERT_EQ(tmux("new-session -d -s gantry -x 80 -y 25 '" + command + "'"), 0);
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
