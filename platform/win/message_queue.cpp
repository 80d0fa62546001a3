// The message queue: sending, posting, retrieval with filters, timers, dispatch, the
// idle hook and the modal loops built on them.
#include <algorithm>
#include <cstring>

#include "platform/win/input.h"
#include "platform/win/machine_restart.h"
#include "platform/win/message_loop.h"
#include "platform/win/window_manager.h"

namespace win {

// Merges posted messages, input, the quit flag, repaint requests and timers into one stream, with
// the shared state held in the object that system() returns. peekAny tries those sources in that
// order, and the retrieval calls and loops here are built on it. When nothing is found,
// waitForInput runs the idle hook and then the host, and sets closed once the host has ended. A
// retrieved message normally passes through TranslateMessage, which may queue a character, and
// then DispatchMessage, which calls a timer procedure directly or reaches the window procedure
// through SendMessage.
void convertInput();   // input.cpp

namespace {

bool inRange(UINT msg, UINT first, UINT last)
{
    // Both limits at zero mean no filter; otherwise the range includes both ends.
    return (first == 0 && last == 0) || (msg >= first && msg <= last);
}

bool matches(const MSG& m, HWND hwnd, UINT first, UINT last)
{
    return (!hwnd || m.hwnd == hwnd) && inRange(m.message, first, last);
}

void stamp(MSG& m)
{
    System& s = system();
    m.time = static_cast<DWORD>(s.now());
    m.pt = s.cursor;
}

bool takeFrom(std::deque<MSG>& q, MSG& msg, HWND hwnd, UINT first, UINT last, bool remove)
{
    // Scans from the oldest entry, so messages that pass the filter keep their order while the
    // ones skipped stay queued. The message is copied out before erase, which invalidates the
    // iterator.
    for (auto it = q.begin(); it != q.end(); ++it) {
        if (!matches(*it, hwnd, first, last)) continue;
        msg = *it;
        if (remove) q.erase(it);
        return true;
    }
    return false;
}

// Updates the key table when a key message is removed from the queue, not when the key was struck,
// so the program sees key states in step with the messages it has read.
void noteKeyState(const MSG& m)
{
    System& s = system();
    switch (m.message) {
    case WM_KEYDOWN: case WM_SYSKEYDOWN:
        // Bit 0x80 means down and bit 0x01 is the toggle, which flips only on a change from up to
        // down. From 0x00 a press gives 0x81, auto-repeat leaves 0x81, release gives 0x01, and the
        // next press gives 0x80.
        if (!(s.keys[m.wParam & 0xFF] & 0x80)) s.keys[m.wParam & 0xFF] ^= 0x01;
        s.keys[m.wParam & 0xFF] |= 0x80;
        break;
    case WM_KEYUP: case WM_SYSKEYUP: s.keys[m.wParam & 0xFF] &= 0x7F; break;
    default: break;
    }
}

}  // namespace

static bool peekAny(MSG& msg, HWND hwnd, UINT first, UINT last, bool remove, bool withInput)
{
    System& s = system();
    if (takeFrom(s.posted, msg, hwnd, first, last, remove)) return true;
    // Conversion comes after the posted queue, so raw input stays unconverted while a matching
    // posted message exists. With withInput false it is left alone for waitForRawInput's caller.
    if (withInput) convertInput();
    if (withInput && takeFrom(s.input, msg, hwnd, first, last, remove)) {
        if (remove) {
            noteKeyState(msg);
            s.messageTime = msg.time;
            s.messagePos = msg.pt;
        }
        return true;
    }
    // Quit is a flag, not a queue entry, so it surfaces only after matching posted messages and
    // input have run out, and only for a caller that does not filter by window.
    if (s.quitPosted && !hwnd && inRange(WM_QUIT, first, last)) {
        msg = MSG{0, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0, 0, {}};
        stamp(msg);
        if (remove) s.quitPosted = false;
        return true;
    }
    if (inRange(WM_PAINT, first, last)) {
        // Frames with nothing else to paint are drawn on the spot.
        for (;;) {
            const HWND h = nextWindowToPaint(hwnd);
            if (!h) break;
            Window* w = windowOf(h);
            // An empty update area means only the frame needs drawing, so no WM_PAINT is made. The
            // loop relies on paintNonClient ending that need, or the same window would come back
            // for ever.
            if (w->update.empty()) {
                paintNonClient(*w);
                continue;
            }
            // remove has no effect here: WM_PAINT is made from the window's state and comes again
            // until the update area is emptied.
            msg = MSG{h, WM_PAINT, 0, 0, 0, {}};
            stamp(msg);
            return true;
        }
    }
    if (inRange(WM_TIMER, first, last)) {
        const uint64_t now = s.now();
        for (Timer& t : s.timers) {
            // The first due timer in list order wins, not the most overdue one. A window filter
            // also leaves out timers that have no window.
            if (t.due > now || (hwnd && t.hwnd != hwnd)) continue;
            msg = MSG{t.hwnd, WM_TIMER, static_cast<WPARAM>(t.id), reinterpret_cast<LPARAM>(t.proc), 0, {}};
            stamp(msg);
            // Windows sends one WM_TIMER however many intervals went by.
            if (remove) t.due = now + t.elapse;
            return true;
        }
    }
    return false;
}

bool peekMessage(MSG& msg, HWND hwnd, UINT first, UINT last, bool remove)
{
    return peekAny(msg, hwnd, first, last, remove, true);
}

bool waitForRawInput()
{
    System& s = system();
    while (s.rawInput.empty()) {
        if (s.closed) return false;
        MSG m;
        // Passing false for withInput keeps raw input out of the normal queue, so the menu or
        // tracking loop can read it itself.
        if (peekAny(m, 0, 0, 0, true, false)) {
            if (m.message == WM_QUIT) {
                // The quit was taken off by the peek, so it is set again for an outer loop to
                // find.
                PostQuitMessage(static_cast<int>(m.wParam));
                return false;
            }
            DispatchMessage(&m);
            continue;
        }
        const bool busy = s.idle ? s.idle() : false;
        // The idle hook may itself have produced raw input, in which case the host must not be
        // asked to wait for more.
        if (!s.rawInput.empty()) break;
        if (!s.host) {
            // With neither a host nor idle work left, nothing could supply input, so waiting on
            // would never end.
            if (!busy) return false;
            continue;
        }
        if (!s.host->pump(!busy)) {
            s.closed = true;
            return false;
        }
    }
    return true;
}

void setIdleHook(std::function<bool()> hook)
{
    system().idle = std::move(hook);
}

void setHost(Host* host)
{
    system().host = host;
}

bool waitForInput()
{
    System& s = system();
    if (s.closed) return false;
    MSG probe;
    // Only looks, removing nothing, so the caller's own retrieval still finds the message.
    if (peekMessage(probe, 0, 0, 0, false)) return true;
    const bool busy = s.idle ? s.idle() : false;
    if (peekMessage(probe, 0, 0, 0, false)) {
        // Idle work that leaves messages behind (a repaint per step) must not starve the
        // host: the user's input still arrives while it runs.
        if (busy && s.host && !s.host->pump(false)) s.closed = true;
        return !s.closed;
    }
    if (!s.host) {
        if (!busy) s.closed = true;
        return !s.closed;
    }
    // The host is given true only when the idle hook has no more work. A true result here does not
    // promise a message, since the host may have brought none; callers peek again in a loop.
    if (!s.host->pump(!busy)) s.closed = true;
    return !s.closed;
}

bool runModalLoop(const std::function<bool()>& done, HWND dialog)
{
    System& s = system();
    ++s.modalDepth;
    MSG msg;
    // done() is tested before each retrieval, so a handler that finishes the dialog stops the loop
    // before another message is taken.
    while (!done()) {
        if (!peekMessage(msg, 0, 0, 0, true)) {
            if (!waitForInput()) break;
            continue;
        }
        if (msg.message == WM_QUIT) {
            // A quit inside a modal loop ends it and is left for the main loop.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // The dialog may have been destroyed by an earlier message, so its handle is checked again
        // before use. A message that IsDialogMessage handles must not be dispatched a second time.
        if (dialog && IsWindow(dialog) && IsDialogMessage(dialog, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    --s.modalDepth;
    return !s.closed;
}

int pumpMessages()
{
    int n = 0;
    MSG msg;
    while (peekMessage(msg, 0, 0, 0, true)) {
        if (msg.message == WM_QUIT) {
            // Puts the removed quit back for the real message loop; it is not counted in the
            // result.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        ++n;
    }
    return n;
}

int64_t nextTimerDelay()
{
    System& s = system();
    int64_t best = -1;
    const uint64_t now = s.now();
    for (const Timer& t : s.timers) {
        // An overdue timer counts as 0 because the unsigned subtraction would wrap. At time 100,
        // timers due at 130 and 90 give 30 and 0, so the result is 0.
        const int64_t d = t.due > now ? static_cast<int64_t>(t.due - now) : 0;
        if (best < 0 || d < best) best = d;
    }
    return best;
}

}  // namespace win

using namespace win;

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    System& s = system();
    if (hwnd == 0xFFFF) {
        // Works on a copy because a window procedure may create or destroy top-level windows
        // during the broadcast; handles that have died are skipped below.
        const std::vector<HWND> tops = windowOf(s.desktop)->children;
        for (HWND h : tops)
            if (windowOf(h)) SendMessage(h, message, wParam, lParam);
        return 0;
    }
    Window* w = windowOf(hwnd);
    if (!w || !w->proc || hwnd == s.desktop) return 0;
    // While this is above zero, PeekMessage does not pump the host. Dispatched window messages
    // count too, since DispatchMessage sends them through here.
    ++s.sendDepth;
    const LRESULT r = w->proc(hwnd, message, wParam, lParam);
    --s.sendDepth;
    return r;
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    System& s = system();
    if (hwnd == 0xFFFF) {
        for (HWND h : windowOf(s.desktop)->children) PostMessage(h, message, wParam, lParam);
        return TRUE;
    }
    // A null window is accepted and gives a message tied to no window; a handle that is not null
    // must exist.
    if (hwnd && !windowOf(hwnd)) return FALSE;
    MSG m{hwnd, message, wParam, lParam, 0, {}};
    stamp(m);
    s.posted.push_back(m);
    return TRUE;
}

BOOL PostAppMessage(HTASK, UINT message, WPARAM wParam, LPARAM lParam)
{
    return PostMessage(0, message, wParam, lParam);
}

void PostQuitMessage(int exitCode)
{
    System& s = system();
    s.quitPosted = true;
    s.quitCode = exitCode;
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove)
{
    if (!msg) return FALSE;
    if (peekMessage(*msg, hwnd, first, last, (remove & PM_REMOVE) != 0)) return TRUE;
    // PeekMessage is where a busy program yields: the idle hook runs and a host gets the
    // chance to deliver input.
    System& s = system();
    if (!s.closed && s.host && s.sendDepth == 0) {
        if (!s.host->pump(false)) s.closed = true;
        // The host may just have delivered input, so the same filters are tried once more.
        return peekMessage(*msg, hwnd, first, last, (remove & PM_REMOVE) != 0) ? TRUE : FALSE;
    }
    if (!s.host && (remove & PM_NOYIELD) == 0) yieldTimeSlice();
    return FALSE;
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last)
{
    if (!msg) return FALSE;
    System& s = system();
    for (;;) {
        if (peekMessage(*msg, hwnd, first, last, true)) return msg->message != WM_QUIT;
        if (!waitForInput()) {
            *msg = MSG{0, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0, 0, {}};
            return FALSE;
        }
    }
}

void WaitMessage()
{
    waitForInput();
}

LRESULT DispatchMessage(const MSG* msg)
{
    if (!msg) return 0;
    System& s = system();
    // peekAny stores the timer's procedure in lParam. It is called directly, so this also works
    // for timers without a window.
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, static_cast<DWORD>(s.now()));
        return 0;
    }
    if (!msg->hwnd) return 0;
    const LRESULT r = SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    if (msg->message == WM_PAINT) {
        // A window procedure that neither painted nor validated would be asked again
        // for ever; its update area is dropped.
        if (Window* w = windowOf(msg->hwnd); w && !w->update.empty()) {
            w->update = Box{};
            w->erase = false;
        }
    }
    return r;
}

BOOL TranslateMessage(const MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    System& s = system();
    // Uses the table kept by noteKeyState, so the key message must have been removed from the
    // queue before it is translated.
    const bool shift = (s.keys[VK_SHIFT] & 0x80) != 0;
    const bool ctrl = (s.keys[VK_CONTROL] & 0x80) != 0;
    char c = charForKey(msg->wParam, shift);
    if (!c) return FALSE;
    // Control with a letter yields its control code whatever the case: 'c' is 0x63, and 0x63 &
    // 0x1F is 3.
    if (ctrl && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) c = static_cast<char>((c & 0x1F));
    else if (ctrl) return FALSE;
    MSG m = *msg;
    m.message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    m.wParam = static_cast<WPARAM>(static_cast<unsigned char>(c));
    // Goes to the front so the character is read before messages that were already posted.
    s.posted.push_front(m);
    return TRUE;
}

DWORD GetMessagePos()
{
    const POINT p = system().messagePos;
    return static_cast<DWORD>(MAKELONG(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y)));
}

LONG GetMessageTime()
{
    return static_cast<LONG>(system().messageTime);
}

BOOL InSendMessage()
{
    return FALSE;
}

UINT RegisterWindowMessage(LPCSTR name)
{
    System& s = system();
    if (!name) return 0;
    std::string key(name);
    // Folding to lower case makes names that differ only in case share one id.
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto it = s.registeredMessages.find(key);
    if (it != s.registeredMessages.end()) return it->second;
    // The size is read before the new name is inserted, so the first name gets 0xC000 and the
    // third 0xC002.
    const UINT id = static_cast<UINT>(0xC000 + s.registeredMessages.size());
    s.registeredMessages[key] = id;
    return id;
}

BOOL GetInputState()
{
    System& s = system();
    return !s.rawInput.empty() || !s.input.empty();
}

DWORD GetQueueStatus(UINT)
{
    System& s = system();
    return static_cast<DWORD>(s.posted.size() + s.input.size() + s.rawInput.size());
}

UINT SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc)
{
    System& s = system();
    if (hwnd && !windowOf(hwnd)) return 0;
    // A zero interval would leave the timer due again at the same instant, and a loop that drains
    // the queue might never finish.
    if (elapse == 0) elapse = 1;
    for (Timer& t : s.timers)
        if (t.hwnd == hwnd && t.id == id && hwnd) {
            t.elapse = elapse;
            t.proc = proc;
            t.due = s.now() + elapse;
            return id;
        }
    if (!hwnd) {
        // Timers without a window get an id of their own.
        UINT next = 1;
        // Picks one above the highest id in use: with 1 and 3 taken, next goes from 1 to 2 and
        // then to 4.
        for (const Timer& t : s.timers)
            if (!t.hwnd && t.id >= next) next = static_cast<UINT>(t.id + 1);
        id = next;
    }
    if (s.timers.size() >= 32) return 0;
    s.timers.push_back(Timer{hwnd, id, elapse, proc, s.now() + elapse});
    return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT id)
{
    System& s = system();
    const size_t before = s.timers.size();
    std::erase_if(s.timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    // Also drops posted WM_TIMER messages for this timer, so none arrives after it is gone.
    std::erase_if(s.posted, [&](const MSG& m) { return m.message == WM_TIMER && m.hwnd == hwnd && m.wParam == id; });
    return s.timers.size() != before;
}
