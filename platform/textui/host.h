#pragma once
// What the text kit needs from the machine around it: a place to show the screen,
// keys and mouse presses, the speaker and a way to wait. Hosts decide nothing.
#include <cstdint>

#include "platform/textui/keys.h"

namespace textui {

class Screen;

class Host {
public:
    virtual ~Host() = default;
    // Rows of the text mode the machine starts in (25, 43 or 50).
    virtual int startRows() const = 0;
    virtual void present(const Screen& screen) = 0;
    // Waits for the next key or mouse press; eEnd when no more input will come.
    virtual Event nextEvent(const Screen& screen) = 0;
    virtual void beep() = 0;
    virtual void pause(uint32_t milliseconds) = 0;
    virtual bool hasMouse() const = 0;
};

}  // namespace textui
