// Mouse and keyboard input: injection, conversion into messages (hit-testing, capture,
// activation on click, double clicks, system keys), key state, capture and the cursor.
#include "platform/win/input.h"

#include <cstdlib>
#include <cstring>

#include "platform/win/message_loop.h"
#include "platform/win/window_manager.h"

namespace win {

namespace {

// The position of each character is the digit it shares a key with: '@' at index 2 is Shift+2.
// Both keyForChar and charForKey depend on this order.
const char shifted[] = ")!@#$%^&*(";

// Climbs from the window through its parents and ends at the first one that is not a child, so a
// disabled owner does not count.
bool disabledChain(HWND hwnd)
{
    for (Window* w = windowOf(hwnd); w && w->handle != system().desktop; w = windowOf(w->parent)) {
        if (w->style & WS_DISABLED) return true;
        if (!(w->style & WS_CHILD)) break;
    }
    return false;
}

WPARAM mouseKeys()
{
    const System& s = system();
    WPARAM k = 0;
    if (s.keys[VK_LBUTTON] & 0x80) k |= MK_LBUTTON;
    if (s.keys[VK_RBUTTON] & 0x80) k |= MK_RBUTTON;
    if (s.keys[VK_MBUTTON] & 0x80) k |= MK_MBUTTON;
    if (s.keys[VK_SHIFT] & 0x80) k |= MK_SHIFT;
    if (s.keys[VK_CONTROL] & 0x80) k |= MK_CONTROL;
    return k;
}

// The time and cursor position are those at conversion, not those at injection.
void queue(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    System& s = system();
    MSG m{hwnd, message, wParam, lParam, static_cast<DWORD>(s.now()), s.cursor};
    s.input.push_back(m);
}

// Turns one raw mouse event into at most one queued message. Messages sent on the way (hit test,
// cursor, activation) run window procedures that may destroy the target, so each is followed by a
// check before the target is used again.
void convertMouse(const InputEvent& e)
{
    System& s = system();
    s.cursor = e.pt;
    // The key table changes before anything is sent or queued, so handlers and mouseKeys see the
    // button in its new state.
    const uint16_t buttonKey = e.button == 0 ? VK_LBUTTON : e.button == 1 ? VK_RBUTTON : VK_MBUTTON;
    if (e.type == InputEvent::ButtonDown) s.keys[buttonKey] |= 0x80;
    if (e.type == InputEvent::ButtonUp) s.keys[buttonKey] &= 0x7F;

    // A capturing window gets the event wherever the pointer is, with no hit test, and hit stays
    // HTCLIENT.
    HWND target = s.capture;
    int hit = HTCLIENT;
    if (!target) {
        target = windowAt(e.pt);
        if (!target) return;
        // The cast restores the sign of the 16-bit result, as some hit codes, such as
        // HTTRANSPARENT, are negative.
        hit = static_cast<int16_t>(SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(static_cast<uint16_t>(e.pt.x), static_cast<uint16_t>(e.pt.y))));
        if (!windowOf(target)) return;
    }
    const UINT firstMsg = e.type == InputEvent::MouseMove ? WM_MOUSEMOVE
                        : e.button == 0 ? (e.type == InputEvent::ButtonDown ? WM_LBUTTONDOWN : WM_LBUTTONUP)
                        : e.button == 1 ? (e.type == InputEvent::ButtonDown ? WM_RBUTTONDOWN : WM_RBUTTONUP)
                                        : (e.type == InputEvent::ButtonDown ? WM_MBUTTONDOWN : WM_MBUTTONUP);
    if (!s.capture) SendMessage(target, WM_SETCURSOR, target, MAKELPARAM(static_cast<uint16_t>(hit), firstMsg));
    if (!windowOf(target)) return;
    if (disabledChain(target)) {
        if (e.type == InputEvent::ButtonDown) {
            // A click on a window disabled by a modal popup brings the popup forward.
            const HWND top = topLevelOf(target);
            Window* tw = windowOf(top);
            if (tw && tw->lastActivePopup && windowOf(tw->lastActivePopup) && tw->lastActivePopup != top) {
                MessageBeep(0);
                activateWindow(tw->lastActivePopup, WA_CLICKACTIVE);
            }
        }
        return;
    }
    UINT message = firstMsg;
    if (e.type == InputEvent::ButtonDown) {
        const HWND top = topLevelOf(target);
        if (top && top != s.active && !s.capture) {
            const LRESULT ma = SendMessage(target, WM_MOUSEACTIVATE, top, MAKELPARAM(static_cast<uint16_t>(hit), message));
            if (ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT) activateWindow(top, WA_CLICKACTIVE);
            // An eaten click activates the window but is never queued.
            if (ma == MA_ACTIVATEANDEAT || !windowOf(target)) return;
        }
        Window* w = windowOf(target);
        const bool client = hit == HTCLIENT;
        // Client areas get double clicks only if the class asks for them with CS_DBLCLKS; title
        // bars and borders get them regardless.
        const bool allowed = !client || (w->cls && (w->cls->style & CS_DBLCLKS));
        const int slop = GetSystemMetrics(SM_CXDOUBLECLK) / 2;
        // Button, window, hit area, time and distance must all match the previous press. The time
        // difference is unsigned, so it stays right when the clock wraps.
        if (allowed && s.lastClickButton == e.button && s.lastClickWindow == target && s.lastClickHit == hit &&
            static_cast<DWORD>(s.now()) - s.lastClickTime <= GetDoubleClickTime() &&
            std::abs(e.pt.x - s.lastClickPoint.x) <= slop && std::abs(e.pt.y - s.lastClickPoint.y) <= slop) {
            // Each button's double-click message lies two above its press: WM_LBUTTONDOWN 0x0201
            // becomes WM_LBUTTONDBLCLK 0x0203.
            message += 2;
            // No real button is -1, so a third quick click starts a new pair instead of making
            // another double click.
            s.lastClickButton = -1;
        } else {
            s.lastClickButton = e.button;
            s.lastClickTime = static_cast<DWORD>(s.now());
            s.lastClickPoint = e.pt;
            s.lastClickWindow = target;
            s.lastClickHit = hit;
        }
    }
    Window* w = windowOf(target);
    if (hit == HTCLIENT || s.capture) {
        // Client coordinates can be negative during capture: a pointer at x = 10 with the client
        // area starting at 30 gives -20, packed as 0xFFEC. Receivers must read each half as
        // signed.
        const Box c = clientScreenBox(*w);
        queue(target, message, mouseKeys(),
              MAKELPARAM(static_cast<uint16_t>(e.pt.x - c.left), static_cast<uint16_t>(e.pt.y - c.top)));
    } else {
        // Non-client messages run in the same order from WM_NCMOUSEMOVE, so 0x0201 maps to 0x00A1.
        // They carry the hit code and screen coordinates.
        queue(target, static_cast<UINT>(message - WM_MOUSEMOVE + WM_NCMOUSEMOVE), static_cast<WPARAM>(hit),
              MAKELPARAM(static_cast<uint16_t>(e.pt.x), static_cast<uint16_t>(e.pt.y)));
    }
}

void convertKey(const InputEvent& e)
{
    System& s = system();
    HWND target = s.focus ? s.focus : s.active;
    if (!target) return;
    // The Alt press itself counts as Alt being held, even if the key table does not show it yet.
    const bool alt = (s.keys[VK_MENU] & 0x80) != 0 || (e.vk == VK_MENU && e.type == InputEvent::KeyDown);
    // Without a focus window, keys go to the active window as system keys, as they do with Alt or
    // F10.
    const bool sys = alt || !s.focus || e.vk == VK_F10;
    const bool down = e.type == InputEvent::KeyDown;
    const bool wasDown = (s.keys[e.vk & 0xFF] & 0x80) != 0;
    // The low word is a repeat count of 1. Bit 29 marks Alt, bit 30 that the key was down before,
    // and bit 31 a release, so a plain release gives 0xC0000001.
    uint32_t l = 1;
    if (alt) l |= 1u << 29;
    if (wasDown || !down) l |= 1u << 30;
    if (!down) l |= 1u << 31;
    const UINT msg = sys ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    queue(target, msg, e.vk, static_cast<LPARAM>(l));
}

}  // namespace

void convertInput()
{
    System& s = system();
    // Stops once a message is queued. Later events stay raw until it has been taken, so they are
    // hit-tested against the windows, capture and focus it leaves behind.
    while (!s.rawInput.empty() && s.input.empty()) {
        const InputEvent e = s.rawInput.front();
        // Removed before conversion, because handlers run by convertMouse may reach this queue
        // themselves.
        s.rawInput.pop_front();
        if (e.type == InputEvent::KeyDown || e.type == InputEvent::KeyUp) convertKey(e);
        else convertMouse(e);
    }
}

void injectMouseMove(int x, int y)
{
    InputEvent e;
    e.type = InputEvent::MouseMove;
    e.pt = POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    system().rawInput.push_back(e);
}

void injectButton(int button, bool down, int x, int y)
{
    InputEvent e;
    e.type = down ? InputEvent::ButtonDown : InputEvent::ButtonUp;
    e.button = button;
    e.pt = POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    system().rawInput.push_back(e);
}

void injectKey(uint16_t vk, bool down)
{
    InputEvent e;
    e.type = down ? InputEvent::KeyDown : InputEvent::KeyUp;
    e.vk = vk;
    system().rawInput.push_back(e);
}

// Gives the key and Shift state that type c on a US layout. On failure vk keeps its old value and
// shift is false.
bool keyForChar(char c, uint16_t& vk, bool& shift)
{
    shift = false;
    if (c >= 'a' && c <= 'z') { vk = static_cast<uint16_t>(c - 'a' + 'A'); return true; }
    if (c >= 'A' && c <= 'Z') { vk = static_cast<uint16_t>(c); shift = true; return true; }
    if (c >= '0' && c <= '9') { vk = static_cast<uint16_t>(c); return true; }
    // strchr also finds the terminator when c is 0, so the test of c rules that out.
    if (const char* p = std::strchr(shifted, c); p && c) { vk = static_cast<uint16_t>('0' + (p - shifted)); shift = true; return true; }
    static const struct { char plain, shifted; uint16_t vk; } keys[] = {
        {' ', 0, VK_SPACE}, {';', ':', 0xBA}, {'=', '+', 0xBB}, {',', '<', 0xBC}, {'-', '_', 0xBD},
        {'.', '>', 0xBE}, {'/', '?', 0xBF}, {'`', '~', 0xC0}, {'[', '{', 0xDB}, {'\\', '|', 0xDC},
        {']', '}', 0xDD}, {'\'', '"', 0xDE}, {'\r', 0, VK_RETURN}, {'\n', 0, VK_RETURN}, {'\t', 0, VK_TAB},
        {'\b', 0, VK_BACK}, {27, 0, VK_ESCAPE},
    };
    for (const auto& k : keys) {
        if (c == k.plain) { vk = k.vk; return true; }
        if (k.shifted && c == k.shifted) { vk = k.vk; shift = true; return true; }
    }
    return false;
}

// Runs the other way from keyForChar, though Enter comes back as '\r' even if it was found from
// '\n'. Keypad digits ignore Shift, and 0 means the key has no character.
char charForKey(uint16_t vk, bool shift)
{
    if (vk >= 'A' && vk <= 'Z') return static_cast<char>(shift ? vk : vk - 'A' + 'a');
    if (vk >= '0' && vk <= '9') return shift ? shifted[vk - '0'] : static_cast<char>(vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return static_cast<char>('0' + vk - VK_NUMPAD0);
    switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_TAB: return '\t';
    case VK_BACK: return '\b';
    case VK_ESCAPE: return 27;
    case 0xBA: return shift ? ':' : ';';
    case 0xBB: return shift ? '+' : '=';
    case 0xBC: return shift ? '<' : ',';
    case 0xBD: return shift ? '_' : '-';
    case 0xBE: return shift ? '>' : '.';
    case 0xBF: return shift ? '?' : '/';
    case 0xC0: return shift ? '~' : '`';
    case 0xDB: return shift ? '{' : '[';
    case 0xDC: return shift ? '|' : '\\';
    case 0xDD: return shift ? '}' : ']';
    case 0xDE: return shift ? '"' : '\'';
    default: return 0;
    }
}

// A modal loop that consumes raw mouse events until the left button is released, or until input
// ends or the system closes. onMove gets true for each event before the release and false for the
// release itself.
void trackMouse(const std::function<void(POINT, bool)>& onMove)
{
    System& s = system();
    std::deque<InputEvent> held;
    while (!s.closed) {
        if (s.rawInput.empty() && !waitForRawInput()) break;
        const InputEvent e = s.rawInput.front();
        s.rawInput.pop_front();
        if (e.type == InputEvent::KeyDown || e.type == InputEvent::KeyUp || e.button != 0) {
            held.push_back(e);
            continue;
        }
        s.cursor = e.pt;
        const bool up = e.type == InputEvent::ButtonUp;
        // The release never reaches convertMouse, so the button's down bit is cleared here;
        // otherwise it would seem held after the drag.
        if (up) s.keys[VK_LBUTTON] &= 0x7F;
        onMove(e.pt, !up);
        if (up) break;
    }
    // Held events go ahead of anything still waiting, in their old order, so they are converted
    // before later input.
    s.rawInput.insert(s.rawInput.begin(), held.begin(), held.end());
}

}  // namespace win

using namespace win;

int16_t GetKeyState(int vk)
{
    const uint8_t k = system().keys[vk & 0xFF];
    // The down bit moves to the sign bit, so a held key reads as negative; the toggle stays in bit
    // 0. 0x81 becomes 0x8001.
    return static_cast<int16_t>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

int16_t GetAsyncKeyState(int vk)
{
    return GetKeyState(vk);
}

void GetKeyboardState(BYTE* state)
{
    if (state) std::memcpy(state, system().keys, 256);
}

void SetKeyboardState(const BYTE* state)
{
    // Reads the full 256 bytes, so the caller's array must be that long.
    if (state) std::memcpy(system().keys, state, 256);
}

void GetCursorPos(POINT* point)
{
    if (point) *point = system().cursor;
}

void SetCursorPos(int x, int y)
{
    // Adds no raw event, so no mouse message follows from this call itself.
    system().cursor = POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
}

HCURSOR SetCursor(HCURSOR cursor)
{
    System& s = system();
    const HCURSOR old = s.currentCursor;
    s.currentCursor = cursor;
    return old;
}

HCURSOR GetCursor()
{
    return system().currentCursor;
}

// A running count, not a flag: two hides need two shows to cancel out. The new count is returned.
int ShowCursor(BOOL show)
{
    int& count = system().cursorShown;
    count += show ? 1 : -1;
    return count;
}

UINT GetDoubleClickTime()
{
    return 500;
}

BOOL EnableHardwareInput(BOOL)
{
    return TRUE;
}

void MessageBeep(UINT type)
{
    system().record("MessageBeep", {std::to_string(type)});
}

HWND SetCapture(HWND hwnd)
{
    System& s = system();
    const HWND old = s.capture;
    // An invalid handle clears the capture instead of leaving the old one.
    s.capture = windowOf(hwnd) ? hwnd : 0;
    return old;
}

void ReleaseCapture()
{
    system().capture = 0;
}

HWND GetCapture()
{
    return system().capture;
}
