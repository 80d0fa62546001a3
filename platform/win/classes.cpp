// Window classes: registration, lookup by name (case-insensitive), class words.
#include <cstring>
#include <strings.h>

#include "platform/win/window_manager.h"

using namespace win;

ATOM RegisterClass(const WNDCLASS* wc)
{
    System& s = system();
    // The name must be real text, since classes are looked up by string; a number passed in place
    // of a name gives 0, as does a missing window procedure.
    if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !wc->lpfnWndProc) return 0;
    if (wc->cbWndExtra < 0 || wc->cbClsExtra < 0 || wc->cbWndExtra > 1024 || wc->cbClsExtra > 1024) return 0;
    // A clash needs the same name, ignoring case, and the same instance. Built-in classes don't
    // count, so a program may register its own "Button".
    for (auto& c : s.classes)
        if (strcasecmp(c->name.c_str(), wc->lpszClassName) == 0 && c->instance == wc->hInstance && !c->system) return 0;
    auto c = std::make_unique<Class>();
    c->name = wc->lpszClassName;
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->clsExtra = wc->cbClsExtra;
    c->wndExtra = wc->cbWndExtra;
    c->instance = wc->hInstance;
    c->icon = wc->hIcon;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    // A menu may be named by number; it is kept as text, so resource 5 becomes "#5".
    if (wc->lpszMenuName)
        c->menuName = IS_INTRESOURCE(wc->lpszMenuName) ? "#" + std::to_string(reinterpret_cast<uintptr_t>(wc->lpszMenuName))
                                                      : std::string(wc->lpszMenuName);
    // The class's extra bytes start at zero and keep this size, which the range checks in the
    // class word functions rely on.
    c->extra.assign(static_cast<size_t>(wc->cbClsExtra), 0);
    // A class registered by the program comes before a built-in one of the same name.
    s.classes.insert(s.classes.begin(), std::move(c));
    return static_cast<ATOM>(0xC000 + s.classes.size());
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE instance)
{
    System& s = system();
    if (!className || IS_INTRESOURCE(className)) return FALSE;
    for (auto it = s.classes.begin(); it != s.classes.end(); ++it) {
        Class* c = it->get();
        if (c->system || strcasecmp(c->name.c_str(), className) != 0 || c->instance != instance) continue;
        // Windows point at their class, so one that still has a window must stay; erasing it would
        // leave that pointer dangling.
        for (HWND h : s.windows())
            if (s.window(h)->cls == c) return FALSE;
        s.classes.erase(it);
        // Leaves at once, because the erase has made the iterator invalid.
        return TRUE;
    }
    return FALSE;
}

// The two name pointers handed back refer to the class's own strings, so they hold no longer than
// the class stays registered. A numbered menu comes back in its "#5" form.
BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* wc)
{
    if (!className || IS_INTRESOURCE(className) || !wc) return FALSE;
    Class* c = findClass(className, instance);
    if (!c) return FALSE;
    wc->style = c->style;
    wc->lpfnWndProc = c->proc;
    wc->cbClsExtra = c->clsExtra;
    wc->cbWndExtra = c->wndExtra;
    wc->hInstance = c->instance;
    wc->hIcon = c->icon;
    wc->hCursor = c->cursor;
    wc->hbrBackground = c->background;
    wc->lpszMenuName = c->menuName.empty() ? nullptr : c->menuName.c_str();
    wc->lpszClassName = c->name.c_str();
    return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buffer, int size)
{
    Window* w = windowOf(hwnd);
    if (!w || !w->cls || !buffer || size <= 0) return 0;
    // Cuts the name to fit and ends it with a null. The result is the length stored: "Button" in a
    // buffer of 4 gives "But" and 3.
    snprintf(buffer, static_cast<size_t>(size), "%s", w->cls->name.c_str());
    return static_cast<int>(std::strlen(buffer));
}

WORD GetClassWord(HWND hwnd, int index)
{
    Window* w = windowOf(hwnd);
    if (!w || !w->cls) return 0;
    const Class& c = *w->cls;
    switch (index) {
    case GCW_HBRBACKGROUND: return c.background;
    case GCW_HCURSOR: return c.cursor;
    case GCW_HICON: return c.icon;
    case GCW_HMODULE: return c.instance;
    case GCW_CBWNDEXTRA: return static_cast<WORD>(c.wndExtra);
    case GCW_CBCLSEXTRA: return static_cast<WORD>(c.clsExtra);
    case GCW_STYLE: return c.style;
    default: break;
    }
    // Both bytes of the word must lie inside the extra bytes: with 4 of them, index 2 is the last
    // that works.
    if (index < 0 || index + 2 > static_cast<int>(c.extra.size())) return 0;
    // The low byte comes first, so the bytes 0x34 0x12 read as 0x1234. SetClassWord stores them in
    // the same order.
    return static_cast<WORD>(c.extra[static_cast<size_t>(index)] | (c.extra[static_cast<size_t>(index) + 1] << 8));
}

WORD SetClassWord(HWND hwnd, int index, WORD value)
{
    Window* w = windowOf(hwnd);
    if (!w || !w->cls) return 0;
    Class& c = *w->cls;
    // Read before the switch, because the cases below overwrite the value that has to be returned.
    const WORD old = GetClassWord(hwnd, index);
    switch (index) {
    case GCW_HBRBACKGROUND: c.background = value; return old;
    case GCW_HCURSOR: c.cursor = value; return old;
    case GCW_HICON: c.icon = value; return old;
    case GCW_STYLE: c.style = value; return old;
    default: break;
    }
    if (index < 0 || index + 2 > static_cast<int>(c.extra.size())) return 0;
    c.extra[static_cast<size_t>(index)] = static_cast<uint8_t>(value);
    c.extra[static_cast<size_t>(index) + 1] = static_cast<uint8_t>(value >> 8);
    return old;
}

LONG GetClassLong(HWND hwnd, int index)
{
    Window* w = windowOf(hwnd);
    if (!w || !w->cls || index < 0 || index + 4 > static_cast<int>(w->cls->extra.size())) return 0;
    uint32_t v = 0;
    // Goes from the highest byte down, so the bytes 78 56 34 12 (hex) give 0x12345678, matching
    // the low-byte-first order of the class words.
    for (int i = 3; i >= 0; --i) v = (v << 8) | w->cls->extra[static_cast<size_t>(index + i)];
    return static_cast<LONG>(v);
}
