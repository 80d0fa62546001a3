#pragma once
// The one Windows machine state: the handle table, the screen, windows and classes,
// the message queue, timers, input state, resources and the record of outside calls.
// system() reaches it; reset() builds a fresh one (tests do this before each case).
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/fonts/font_data.h"
#include "platform/win/region.h"
#include "platform/win/windows.h"

namespace win {

// A 32-bit framebuffer: pixels are 0x00RRGGBB. A monochrome surface holds only black and white.
struct Surface {
    int width = 0;
    int height = 0;
    bool monochrome = false;
    std::vector<uint32_t> pixels;

    void resize(int w, int h, uint32_t fill = 0)
    {
        width = w;
        height = h;
        pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), fill);
    }
    uint32_t* row(int y) { return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
    const uint32_t* row(int y) const { return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
    Box bounds() const { return {0, 0, width, height}; }
};

inline uint32_t toPixel(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
inline COLORREF toColor(uint32_t p) { return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16); }

enum class Kind : uint8_t { Window, Dc, Pen, Brush, Font, Bitmap, Icon, Menu, Accel, Module, Drop };

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    Kind kind;
    bool stock = false;
};

struct Pen : Object {
    Pen() : Object(Kind::Pen) {}
    UINT style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct Brush : Object {
    Brush() : Object(Kind::Brush) {}
    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    std::shared_ptr<Surface> pattern;   // BS_PATTERN: 8 x 8 copy of the bitmap
};

struct Font : Object {
    Font() : Object(Kind::Font) {}
    LOGFONT logfont{};
    const fonts::BitmapFace* face = nullptr;
};

struct Bitmap : Object {
    Bitmap() : Object(Kind::Bitmap) {}
    Surface surface;
    HDC selectedInto = 0;
};

// Icons and cursors: an image and a mask (1 where the screen shows through).
struct Icon : Object {
    Icon() : Object(Kind::Icon) {}
    Surface image;
    std::vector<uint8_t> mask;
    int hotX = 0;
    int hotY = 0;
};

struct MenuItem {
    UINT flags = 0;
    UINT id = 0;
    HMENU popup = 0;
    std::string text;
    HBITMAP bitmap = 0;
};

struct Menu : Object {
    Menu() : Object(Kind::Menu) {}
    std::vector<MenuItem> items;
    bool popup = false;
    bool system = false;
};

struct Accel : Object {
    Accel() : Object(Kind::Accel) {}
    std::vector<ACCEL> entries;
};

struct Drop : Object {
    Drop() : Object(Kind::Drop) {}
    std::vector<std::string> files;
    POINT point{};
};

struct Class {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE instance = 0;
    HICON icon = 0;
    HCURSOR cursor = 0;
    HBRUSH background = 0;
    std::string menuName;          // "#123" for a numeric id
    std::vector<uint8_t> extra;
    bool system = false;
};

// State a built-in window class keeps for each of its windows.
struct WindowData {
    virtual ~WindowData() = default;
};

struct ScrollInfo {
    int minPos = 0;
    int maxPos = 100;
    int pos = 0;
    bool visible = true;
};

struct Window : Object {
    Window() : Object(Kind::Window) {}
    HWND handle = 0;
    Class* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = 0;               // the desktop for top-level windows
    HWND owner = 0;
    std::vector<HWND> children;    // z-order, topmost first
    Box rect;                      // in the parent's client coordinates (screen for top-level)
    Box client;                    // relative to the window's own origin
    std::string text;
    UINT id = 0;                   // control id (children)
    HMENU menu = 0;                // menu bar (top-level)
    HMENU sysMenu = 0;
    HINSTANCE instance = 0;
    std::vector<uint8_t> extra;
    std::map<std::string, HANDLE> props;
    Box update;                    // invalid client area, client coordinates
    bool erase = false;
    bool ncDirty = false;
    bool painting = false;
    bool destroying = false;
    bool active = false;           // caption drawn active
    bool redraw = true;            // WM_SETREDRAW
    Box restore;                   // rectangle before minimise or maximise
    HWND lastActivePopup = 0;
    HWND lastFocus = 0;            // top-level: where the focus was last inside it
    ScrollInfo hscroll;
    ScrollInfo vscroll;
    HCURSOR cursor = 0;
    bool acceptFiles = false;
    std::unique_ptr<WindowData> data;
};

struct Timer {
    HWND hwnd = 0;
    UINT id = 0;
    UINT elapse = 0;
    TIMERPROC proc = nullptr;
    uint64_t due = 0;              // virtual milliseconds
};

// One mouse or keyboard event waiting to become a message.
struct InputEvent {
    enum Type : uint8_t { MouseMove, ButtonDown, ButtonUp, KeyDown, KeyUp, Char } type = MouseMove;
    int button = 0;                // 0 left, 1 right, 2 middle
    POINT pt{};
    uint16_t vk = 0;
    char ch = 0;
};

// The outside world feeding input: the headless script or a real window.
class Host {
public:
    virtual ~Host() = default;
    // Called when the queue is empty. Feeds input through the inject functions and returns
    // true, or returns false when no input will ever come (the script is over, the window
    // was closed). mayBlock is false while an idle hook still has work.
    virtual bool pump(bool mayBlock) = 0;
    // The screen changed; interactive hosts show it.
    virtual void present() {}
};

// A call to the world outside that the layer records instead of making (WinHelp, WinExec,
// ExitWindows, MessageBeep, ...): name and arguments as text.
struct RecordedCall {
    std::string name;
    std::vector<std::string> args;
};

class System {
public:
    System(int width, int height);
    ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    // Handles: one table for every kind, as USER and GDI handed out words.
    HANDLE add(std::unique_ptr<Object> object);
    Object* get(HANDLE h) const;
    template <class T>
    T* get(HANDLE h, Kind k) const
    {
        Object* o = get(h);
        return o && o->kind == k ? static_cast<T*>(o) : nullptr;
    }
    Window* window(HWND h) const { return get<Window>(h, Kind::Window); }
    void remove(HANDLE h);
    std::vector<HWND> windows() const;

    Surface screen;
    HWND desktop = 0;
    std::vector<std::unique_ptr<Class>> classes;

    std::deque<MSG> posted;
    std::deque<InputEvent> rawInput;
    std::deque<MSG> input;         // converted input messages
    bool quitPosted = false;
    int quitCode = 0;
    bool closed = false;           // the host has ended: every loop unwinds
    std::vector<Timer> timers;
    int sendDepth = 0;
    DWORD messageTime = 0;
    POINT messagePos{};

    HWND focus = 0;
    HWND active = 0;
    HWND capture = 0;
    POINT cursor{};
    HCURSOR currentCursor = 0;
    uint8_t keys[256] = {};
    int lastClickButton = -1;
    DWORD lastClickTime = 0;
    POINT lastClickPoint{};
    HWND lastClickWindow = 0;
    int lastClickHit = 0;
    int modalDepth = 0;
    bool altAlone = false;         // Alt went down with no other key since
    int cursorShown = 0;
    HWND menuOwner = 0;            // the window whose menu is being tracked

    Host* host = nullptr;
    std::function<bool()> idle;    // the idle hook: true while it has more work
    std::vector<RecordedCall> calls;
    std::function<void(const RecordedCall&)> onCall;

    COLORREF sysColors[COLOR_ENDCOLORS + 1] = {};
    HGDIOBJ stock[SYSTEM_FIXED_FONT + 1] = {};
    HBITMAP stockBitmap = 0;
    HBRUSH colorBrushes[COLOR_ENDCOLORS + 1] = {};   // one stock brush per system colour       // the 1 x 1 monochrome bitmap of a fresh memory DC
    std::map<uint16_t, HBITMAP> systemBitmaps;
    std::map<uint16_t, HICON> systemIcons;
    std::map<uint16_t, HCURSOR> systemCursors;
    std::map<std::string, HINSTANCE> modules;  // compiled-in modules started so far

    std::map<std::string, UINT> registeredMessages;
    std::string clipboard;
    UINT errorMode = 0;
    std::string debugOutput;
    std::string windowsDirectory = "C:\\WINDOWS";
    // Maps a DOS path of the simulated PC to a host path; the default keeps the name
    // with forward slashes, relative to the current directory.
    std::function<std::string(const std::string&)> hostPath;
    // Starts a program for WinExec with its argument vector; the default only records.
    std::function<UINT(const std::vector<std::string>&)> launcher;
    std::map<std::string, std::string> registry;   // the registration database
    std::map<DWORD, std::string> openKeys;
    std::map<std::string, std::string> networkConnections;   // "X:" -> its network name
    HWND helpWindow = 0;
    HWND caretWindow = 0;          // the system caret: owner, place, size and shown count
    Box caret;
    int caretShown = 0;

    void record(std::string name, std::vector<std::string> args);
    uint64_t now() const;          // virtual milliseconds of the simulated PC

private:
    std::vector<std::unique_ptr<Object>> objects_;
    size_t nextHandle_ = 0;
};

System& system();
// Replaces the machine state with a fresh one on a screen of the given size.
void reset(int width = 640, int height = 480);

// Handle values at or below this one are reserved: class backgrounds name a system
// colour as COLOR_x + 1 in place of a brush.
constexpr HANDLE lastColorBrush = COLOR_ENDCOLORS + 1;

}  // namespace win
