/*
 * Owns the single kit instance and the work that needs its host, screen and key tables together.
 * startKit has to run before kit(), which dereferences the held pointer.
 */
#include "platform/textui/kit.h"

namespace textui {

namespace {
std::unique_ptr<Kit>& current() {
    static std::unique_ptr<Kit> k;
    return k;
}
}  // namespace

Kit::Kit(Host& host) : host_(host), screen_(host.startRows()) {}

void Kit::restoreKeyTables() {
    // With nothing saved, the present table stays in force.
    if (savedKeys_.empty()) return;
    dialogKeys_ = savedKeys_.back();
    savedKeys_.pop_back();
}

void Kit::clearScreen() {
    screen_.fill(screen_.bounds(), Cell{' ', textAttr_});
    screen_.setCursor(1, 1, false);
}

void Kit::errorBeep() {
    ++beeps_;
    host_.beep();
}

Event Kit::nextEvent() {
    // Presenting first puts everything drawn so far on view before the host is asked for input.
    host_.present(screen_);
    return host_.nextEvent(screen_);
}

Kit& kit() { return *current(); }
void startKit(Host& host) { current() = std::make_unique<Kit>(host); }
void stopKit() { current().reset(); }
bool kitStarted() { return current() != nullptr; }

}  // namespace textui
