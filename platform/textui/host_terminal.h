#pragma once
// The terminal host: shows the text screen in a terminal through ncurses for a person.
// PC attributes become colour pairs (bright foregrounds in bold), CP437 characters
// their Unicode glyphs; keys, Shift-Tab, function keys and mouse presses come back.
#include "platform/textui/host.h"

namespace textui {

class TerminalHost : public Host {
public:
    // `startRows`: the text mode the simulated PC is in when the program starts.
    explicit TerminalHost(int startRows = 25);
    ~TerminalHost() override;
    TerminalHost(const TerminalHost&) = delete;
    TerminalHost& operator=(const TerminalHost&) = delete;

    // Whether standard input and output are a terminal ncurses can drive.
    static bool available();

    int startRows() const override;
    void present(const Screen& screen) override;
    Event nextEvent(const Screen& screen) override;
    void beep() override;
    void pause(uint32_t milliseconds) override;
    bool hasMouse() const override { return mouse_; }

private:
    int startRows_;
    bool mouse_ = false;
};

}  // namespace textui
