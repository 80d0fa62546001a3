#pragma once
// The headless host: no display; input comes from a script of keys, mouse presses and
// snapshot marks. A mark records the screen (characters and attributes) at the moment
// the program next waits for input. When the script is used up the keyboard closes.
#include <deque>
#include <map>
#include <string>

#include "platform/textui/host.h"

namespace textui {

struct ScreenShot {
    std::string text;
    std::string attributes;
    int rows = 0;
};

class HeadlessHost : public Host {
public:
    explicit HeadlessHost(int rows = 25, bool mouse = true) : rows_(rows), mouse_(mouse) {}

    HeadlessHost& key(uint16_t k);
    HeadlessHost& type(const std::string& text);
    HeadlessHost& click(int row, int col);
    HeadlessHost& snap(std::string name);

    const std::map<std::string, ScreenShot>& shots() const { return shots_; }
    bool scriptDone() const { return script_.empty(); }
    int beeps() const { return beeps_; }
    int pauses() const { return pauses_; }
    int waits() const { return waits_; }
    // The rows of the screen as last shown (the line mode a program left behind).
    int lastRows() const { return lastRows_; }

    int startRows() const override { return rows_; }
    void present(const Screen& screen) override;
    Event nextEvent(const Screen& screen) override;
    void beep() override { ++beeps_; }
    void pause(uint32_t) override { ++pauses_; }
    bool hasMouse() const override { return mouse_; }

private:
    struct Step {
        Event event;
        std::string snap;
    };
    int rows_;
    bool mouse_;
    std::deque<Step> script_;
    std::map<std::string, ScreenShot> shots_;
    int beeps_ = 0, pauses_ = 0, waits_ = 0;
    int lastRows_ = 0;
};

}  // namespace textui
