/*
 * Plays back a queue of scripted events and snapshot marks, recording the screen for marks and
 * handing events out one per wait.
 */
#include "platform/textui/host_headless.h"

#include "platform/textui/screen.h"

namespace textui {

HeadlessHost& HeadlessHost::key(uint16_t k) {
    script_.push_back({Event::keyPress(k), {}});
    return *this;
}

HeadlessHost& HeadlessHost::type(const std::string& text) {
    // Going through uint8_t keeps characters above 0x7F from being sign-extended into other key
    // codes.
    for (char ch : text) key(static_cast<uint8_t>(ch));
    return *this;
}

HeadlessHost& HeadlessHost::click(int row, int col) {
    script_.push_back({Event::click(row, col), {}});
    return *this;
}

HeadlessHost& HeadlessHost::snap(std::string name) {
    script_.push_back({Event{}, std::move(name)});
    return *this;
}

void HeadlessHost::present(const Screen& screen) { lastRows_ = screen.rows(); }

Event HeadlessHost::nextEvent(const Screen& screen) {
    ++waits_;
    // Marks in a row record the same screen, and a repeated name replaces the earlier shot.
    while (!script_.empty() && !script_.front().snap.empty()) {
        shots_[script_.front().snap] = {screen.text(), screen.attributes(), screen.rows()};
        script_.pop_front();
    }
    if (script_.empty()) return Event::end();
    Event e = script_.front().event;
    script_.pop_front();
    return e;
}

}  // namespace textui
