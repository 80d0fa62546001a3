#pragma once
// A text-mode program in a real terminal: started in a detached tmux session, typed at
// with send-keys and read back with capture-pane. Each object has a tmux server of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace test_support {

// The lines of a screen text without trailing blanks, `rows` of them.
inline std::string NormalizeScreen(const std::string& text, int rows = 25) {
    std::istringstream in(text);
    std::string line, out;
    for (int i = 0; i < rows; ++i) {
        if (!std::getline(in, line)) line.clear();
        line.erase(line.find_last_not_of(' ') + 1);
        out += line + "\n";
    }
    return out;
}

class TmuxSession {
public:
    static bool available() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

    explicit TmuxSession(const std::string& name) : socket_(name + "-" + std::to_string(getpid())) {}
    ~TmuxSession() { tmux("kill-server 2>/dev/null"); }
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // Runs `command` (a shell command line) in an 80-column terminal.
    bool start(const std::string& command, int rows = 25) {
        rows_ = rows;
        return tmux("new-session -d -s prog -x 80 -y " + std::to_string(rows) + " '" + command + "'") == 0;
    }
    void keys(const std::string& k) { tmux("send-keys -t prog " + k); }
    std::string screen() {
        std::string out;
        if (FILE* p = popen(("tmux -u -L " + socket_ + " capture-pane -p -t prog 2>/dev/null").c_str(), "r")) {
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
            pclose(p);
        }
        return NormalizeScreen(out, rows_);
    }
    // Waits until the terminal shows exactly `want` (a normalized screen).
    ::testing::AssertionResult shows(const std::string& want) {
        return waitFor([&](const std::string& got) { return got == want; }, "the expected screen");
    }
    ::testing::AssertionResult showsText(const std::string& text) {
        return waitFor([&](const std::string& got) { return got.find(text) != std::string::npos; }, text);
    }
    bool ended() {
        for (int i = 0; i < 100; ++i) {
            if (tmux("has-session -t prog 2>/dev/null") != 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

private:
    int tmux(const std::string& args) { return std::system(("tmux -u -L " + socket_ + " " + args).c_str()); }
    template <class Match>
    ::testing::AssertionResult waitFor(Match match, const std::string& what) {
        std::string got;
        for (int i = 0; i < 100; ++i) {
            got = screen();
            if (match(got)) return ::testing::AssertionSuccess();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return ::testing::AssertionFailure() << what << " not shown; the terminal shows:\n" << got;
    }

    std::string socket_;
    int rows_ = 25;
};

}  // namespace test_support
