/*
 * Drives the windowing layer from a script: it sets a virtual clock, resets the system, installs
 * the headless host and turns clicks and typing into injected input. The input methods do not
 * pump; advance() and pump() let the messages run and repaint the screen. System, clock, host and
 * hooks are global, so sessions must not overlap.
 */
#include "platform/host/session.h"

#include <strings.h>

#include "platform/dos/clock.h"
#include "platform/host/png.h"
#include "platform/win/dialog_manager.h"
#include "platform/win/input.h"
#include "platform/win/message_loop.h"
#include "platform/win/window_manager.h"

namespace host {

Session::Session(int width, int height)
{
    dos::DateTime start;
    start.year = 1994;
    start.month = 6;
    start.day = 1;
    start.hour = 9;
    // 1 June 1994 was a Wednesday, day 3 counting from Sunday as 0.
    start.dayOfWeek = 3;
    dos::clock().setVirtual(start);
    win::reset(width, height);
    win::setHost(&headless_);
    win::setMessageBoxHook(nullptr);
    win::setDialogShownHook(nullptr);
}

Session::~Session()
{
    // The host is a member of this session, so the global pointer to it must go before the member
    // does.
    win::setHost(nullptr);
    win::setIdleHook(nullptr);
    win::setMessageBoxHook(nullptr);
    win::setDialogShownHook(nullptr);
}

void Session::moveTo(int x, int y)
{
    win::injectMouseMove(x, y);
}

void Session::click(int x, int y, int button)
{
    win::injectMouseMove(x, y);
    win::injectButton(button, true, x, y);
    win::injectButton(button, false, x, y);
}

void Session::doubleClick(int x, int y)
{
    // The clock is not advanced between the two clicks.
    click(x, y);
    click(x, y);
}

void Session::clickIn(HWND hwnd, int x, int y)
{
    POINT p{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    ClientToScreen(hwnd, &p);
    click(p.x, p.y);
}

void Session::clickCenter(HWND hwnd)
{
    RECT r;
    GetClientRect(hwnd, &r);
    clickIn(hwnd, (r.right - r.left) / 2, (r.bottom - r.top) / 2);
}

// Modifiers are released in the reverse order of pressing: Alt with Shift gives Alt down, Shift
// down, key down, key up, Shift up, Alt up.
void Session::key(uint16_t vk, unsigned modifiers)
{
    if (modifiers & Alt) win::injectKey(VK_MENU, true);
    if (modifiers & Control) win::injectKey(VK_CONTROL, true);
    if (modifiers & Shift) win::injectKey(VK_SHIFT, true);
    win::injectKey(vk, true);
    win::injectKey(vk, false);
    if (modifiers & Shift) win::injectKey(VK_SHIFT, false);
    if (modifiers & Control) win::injectKey(VK_CONTROL, false);
    if (modifiers & Alt) win::injectKey(VK_MENU, false);
}

void Session::closeBySystemMenu(HWND hwnd)
{
    RECT r;
    GetWindowRect(hwnd, &r);
    // The frame width depends on whether the window can be resized. With a frame of 4, a caption
    // of 20 and a window at 100,50, the click lands at 114,64, inside the system menu box.
    const int frame = GetSystemMetrics((GetWindowLong(hwnd, GWL_STYLE) & WS_THICKFRAME) ? SM_CXFRAME : SM_CXDLGFRAME);
    const int box = GetSystemMetrics(SM_CYCAPTION) / 2;
    click(r.left + frame + box, r.top + frame + box);
    // The click opens the system menu, where C is the mnemonic of Close.
    key('C');
}

void Session::type(const std::string& text)
{
    for (char c : text) {
        uint16_t vk = 0;
        bool shift = false;
        // A character that keyForChar cannot map is skipped without notice.
        if (win::keyForChar(c, vk, shift)) key(vk, shift ? Shift : NoModifier);
    }
}

void Session::advance(uint32_t milliseconds)
{
    dos::clock().advance(milliseconds);
    pump();
}

void Session::pump()
{
    // Painting can cause new messages, so the loop ends only after a turn that handled none and
    // left both input queues empty. The limit of 1000 turns stops a program that keeps itself
    // busy.
    for (int guard = 0; guard < 1000; ++guard) {
        const int n = win::pumpMessages();
        win::paintAll();
        if (n == 0 && win::system().rawInput.empty() && win::system().input.empty()) return;
    }
}

const std::vector<win::RecordedCall>& Session::calls() const
{
    return win::system().calls;
}

HWND Session::find(const std::string& text, const char* className) const
{
    win::System& s = win::system();
    for (HWND h : s.windows()) {
        win::Window* w = s.window(h);
        // The text must match exactly, while the class name is compared without regard to case.
        // Hidden windows and the desktop are passed over, and the first match in the system's
        // window order wins.
        if (!w || h == s.desktop || w->text != text || !IsWindowVisible(h)) continue;
        if (className && (!w->cls || strcasecmp(w->cls->name.c_str(), className) != 0)) continue;
        return h;
    }
    return 0;
}

bool Session::screenshot(const std::string& path) const
{
    win::paintAll();
    return writePng(path, win::system().screen);
}

std::string Session::compare(const std::string& referencePath) const
{
    // Pending painting is finished first, so the comparison sees the current state. An empty
    // result means that every pixel matches.
    win::paintAll();
    const win::Surface& screen = win::system().screen;
    win::Surface ref;
    std::string problem;
    if (!readPng(referencePath, ref)) {
        problem = "no reference image " + referencePath;
    } else if (ref.width != screen.width || ref.height != screen.height) {
        problem = "reference is " + std::to_string(ref.width) + "x" + std::to_string(ref.height);
    } else {
        long differing = 0;
        int firstX = -1, firstY = -1;
        for (int y = 0; y < screen.height; ++y)
            for (int x = 0; x < screen.width; ++x)
                if (screen.row(y)[x] != ref.row(y)[x]) {
                    // True only for the first difference, which in this scan order is the topmost
                    // and, within its row, the leftmost.
                    if (!differing++) firstX = x, firstY = y;
                }
        if (differing)
            problem = std::to_string(differing) + " pixels differ, the first at " + std::to_string(firstX) + "," + std::to_string(firstY);
    }
    if (!problem.empty()) {
        std::string actual = referencePath;
        // "main.png" gives "main.actual.png"; a path without ".png" just gets the suffix. The
        // image is also written when the reference cannot be read.
        const size_t dot = actual.rfind(".png");
        actual = (dot == std::string::npos ? actual : actual.substr(0, dot)) + ".actual.png";
        writePng(actual, screen);
        problem += "; the screen is in " + actual;
    }
    return problem;
}

}  // namespace host
