#pragma once
// The test API of the Windows layer: one headless desktop with scripted input, the
// virtual clock, recorded outside calls, window lookup and screenshot comparison.
#include <string>
#include <vector>

#include "platform/host/headless.h"
#include "platform/win/windows.h"

namespace host {

enum Modifier : unsigned { NoModifier = 0, Shift = 1, Control = 2, Alt = 4 };

class Session {
public:
    // A fresh machine on a width x height screen, the clock frozen at 1 June 1994, 9:00.
    explicit Session(int width = 640, int height = 480);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Steps for modal loops: each runs when the program next waits for input.
    Headless& script() { return headless_; }

    // Input, queued now and taken by the next message loop or pump().
    void moveTo(int x, int y);
    void click(int x, int y, int button = 0);
    void doubleClick(int x, int y);
    void clickIn(HWND hwnd, int x, int y);      // client coordinates of a window
    void clickCenter(HWND hwnd);
    void key(uint16_t vk, unsigned modifiers = NoModifier);
    // Clicks the system-menu box of a top-level window and chooses Close in the menu.
    void closeBySystemMenu(HWND hwnd);
    void type(const std::string& text);

    // Moves the virtual clock and lets due timers run.
    void advance(uint32_t milliseconds);
    // Dispatches and paints until nothing is left to do.
    void pump();

    const std::vector<win::RecordedCall>& calls() const;
    // The first shown window whose text is `text` (and class, when given).
    HWND find(const std::string& text, const char* className = nullptr) const;

    bool screenshot(const std::string& path) const;
    // Compares the screen with a reference PNG pixel for pixel. An empty answer means
    // equal; otherwise the screen is written beside the reference as NAME.actual.png.
    std::string compare(const std::string& referencePath) const;

private:
    Headless headless_;
};

}  // namespace host
