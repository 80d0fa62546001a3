// Menu objects: creation from resources and in code, items by command and by position,
// enabling, graying and checking, menu bars of windows and the system menu.
#include <cstring>

#include "platform/win/dc.h"
#include "platform/win/resources.h"
#include "platform/win/window_manager.h"

namespace win {

// Gives null for a handle that is not a menu, which the functions below use as their validity
// test.
Menu* menuOf(HMENU menu)
{
    return system().get<Menu>(menu, Kind::Menu);
}

// The item an id or position names; with MF_BYCOMMAND popups are searched as well.
MenuItem* findItem(HMENU menu, UINT item, UINT flags, HMENU* owner)
{
    // By position just this menu's own items count; by command the search goes depth first and the
    // first match wins. A popup item is entered but not matched itself. The result points into the
    // items vector, so inserting or erasing items makes it stale. The owner output is set only on
    // success and names the menu that really holds the item.
    Menu* m = menuOf(menu);
    if (!m) return nullptr;
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size()) return nullptr;
        if (owner) *owner = menu;
        return &m->items[item];
    }
    for (MenuItem& it : m->items) {
        if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == item) {
            if (owner) *owner = menu;
            return &it;
        }
        if (it.flags & MF_POPUP)
            if (MenuItem* inner = findItem(it.popup, item, flags, owner)) return inner;
    }
    return nullptr;
}

namespace {

// Turns a resource template into live menus, one per nesting level. The parent is registered
// before its children, and it is looked up again for each item instead of holding a pointer while
// the recursion adds more objects.
HMENU build(const std::vector<MenuTemplateItem>& items, bool popup)
{
    auto m = std::make_unique<Menu>();
    m->popup = popup;
    const HMENU h = system().add(std::move(m));
    for (const MenuTemplateItem& t : items) {
        MenuItem it;
        it.flags = t.flags;
        it.id = t.id;
        it.text = t.text;
        if (t.flags & MF_POPUP) it.popup = build(t.popup, true);
        menuOf(h)->items.push_back(std::move(it));
    }
    return h;
}

// Bits that steer the call are removed so that they don't stay in the item's state. The idOrPopup
// argument is a menu handle with MF_POPUP and a command id otherwise.
MenuItem makeItem(UINT flags, UINT idOrPopup, LPCSTR text)
{
    MenuItem it;
    it.flags = flags & ~(MF_BYPOSITION | MF_CHANGE | MF_APPEND | MF_DELETE | MF_REMOVE);
    if (flags & MF_POPUP) it.popup = static_cast<HMENU>(idOrPopup);
    else it.id = idOrPopup;
    // With MF_BITMAP the text argument carries a handle in pointer form, so it must not be read as
    // a string. Separators and owner-drawn items keep an empty text for the same reason.
    if (flags & MF_BITMAP) it.bitmap = static_cast<HBITMAP>(reinterpret_cast<uintptr_t>(text));
    else if (!(flags & (MF_SEPARATOR | MF_OWNERDRAW)) && text) it.text = text;
    return it;
}

void destroy(HMENU menu)
{
    Menu* m = menuOf(menu);
    if (!m) return;
    // The items are moved out first because removing the menu ends the life of the object m points
    // to. Since the menu is gone before the recursion, a popup that leads back to it finds no menu
    // and stops.
    std::vector<MenuItem> items = std::move(m->items);
    system().remove(menu);
    for (MenuItem& it : items)
        if (it.flags & MF_POPUP) destroy(it.popup);
}

void frameChanged(HWND hwnd)
{
    // The zero position and size are ignored thanks to the NOMOVE and NOSIZE flags; the call
    // serves just to have the frame worked out again.
    SetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

}  // namespace

// The ids are SC_ values, matching the WM_SYSCOMMAND that the tracker posts for a system menu. The
// tab in a text separates the shortcut shown at the right.
HMENU makeSystemMenu()
{
    const HMENU m = CreatePopupMenu();
    AppendMenu(m, MF_STRING, SC_RESTORE, "&Restore");
    AppendMenu(m, MF_STRING, SC_MOVE, "&Move");
    AppendMenu(m, MF_STRING, SC_SIZE, "&Size");
    AppendMenu(m, MF_STRING, SC_MINIMIZE, "Mi&nimize");
    AppendMenu(m, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
    AppendMenu(m, MF_SEPARATOR, 0, nullptr);
    AppendMenu(m, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
    AppendMenu(m, MF_SEPARATOR, 0, nullptr);
    AppendMenu(m, MF_STRING, SC_TASKLIST, "S&witch To...\tCtrl+Esc");
    menuOf(m)->system = true;
    return m;
}

}  // namespace win

using namespace win;

HMENU CreateMenu()
{
    return system().add(std::make_unique<Menu>());
}

HMENU CreatePopupMenu()
{
    auto m = std::make_unique<Menu>();
    m->popup = true;
    return system().add(std::move(m));
}

HMENU LoadMenu(HINSTANCE instance, LPCSTR name)
{
    const ResourceSet* r = resourcesOf(instance);
    if (!r) return 0;
    // The template stays in the resource set, so each successful call builds a new menu with its
    // own state.
    auto it = r->menus.find(resourceKey(name));
    return it == r->menus.end() ? 0 : build(it->second, false);
}

BOOL DestroyMenu(HMENU menu)
{
    if (!menuOf(menu)) return FALSE;
    // Windows still showing the menu let go of it before it is destroyed. Child windows are passed
    // over because their menu field isn't treated as a menu, as in GetMenu and SetMenu.
    for (HWND h : system().windows())
        if (Window* w = system().window(h); w && w->menu == menu && !(w->style & WS_CHILD)) w->menu = 0;
    destroy(menu);
    return TRUE;
}

BOOL IsMenu(HMENU menu)
{
    return menuOf(menu) != nullptr;
}

HMENU GetMenu(HWND hwnd)
{
    Window* w = windowOf(hwnd);
    return w && !(w->style & WS_CHILD) ? w->menu : 0;
}

// A menu of 0 takes the bar away. The previous menu is not destroyed and can be attached again
// later.
BOOL SetMenu(HWND hwnd, HMENU menu)
{
    Window* w = windowOf(hwnd);
    if (!w || (w->style & WS_CHILD) || (menu && !menuOf(menu))) return FALSE;
    w->menu = menu;
    frameChanged(hwnd);
    // Looked up again because the frame change may send messages whose handlers destroy the
    // window.
    if ((w = windowOf(hwnd))) sendSize(*w);
    return TRUE;
}

void DrawMenuBar(HWND hwnd)
{
    Window* w = windowOf(hwnd);
    if (!w) return;
    const FrameLayout f = frameLayout(*w);
    const Box oldClient = w->client;
    recalcClient(*w);
    // A changed client box means that the bar now needs another number of rows, so the frame is
    // redone; otherwise repainting the bar is enough.
    if (!(oldClient == w->client)) {
        frameChanged(hwnd);
        return;
    }
    if (f.menuHeight) drawMenuBar(hwnd);
}

HMENU GetSubMenu(HMENU menu, int position)
{
    Menu* m = menuOf(menu);
    if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return 0;
    const MenuItem& it = m->items[static_cast<size_t>(position)];
    return (it.flags & MF_POPUP) ? it.popup : 0;
}

// The menu is made on the first request and then kept with the window, so changes by the program
// last. Reverting drops it and returns 0; the next request builds a fresh standard one.
HMENU GetSystemMenu(HWND hwnd, BOOL revert)
{
    Window* w = windowOf(hwnd);
    if (!w || !(w->style & WS_SYSMENU)) return 0;
    if (revert) {
        if (w->sysMenu) destroy(w->sysMenu);
        w->sysMenu = 0;
        return 0;
    }
    if (!w->sysMenu) w->sysMenu = makeSystemMenu();
    return w->sysMenu;
}

int GetMenuItemCount(HMENU menu)
{
    Menu* m = menuOf(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position)
{
    Menu* m = menuOf(menu);
    // 0xFFFF stands for a bad position and also for a popup, which has no command id; a separator
    // gives 0.
    if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return 0xFFFF;
    const MenuItem& it = m->items[static_cast<size_t>(position)];
    if (it.flags & MF_POPUP) return 0xFFFF;
    return (it.flags & MF_SEPARATOR) ? 0 : it.id;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    const MenuItem* it = findItem(menu, item, flags, nullptr);
    if (!it) return 0xFFFF;
    if (it->flags & MF_POPUP) {
        const Menu* sub = menuOf(it->popup);
        // For a popup the item count goes into the high byte: five items under an otherwise plain
        // MF_POPUP (0x10) give 0x0510. Callers must therefore know which kind of item they asked
        // about.
        return static_cast<UINT>(((sub ? sub->items.size() : 0) << 8) | (it->flags & 0xFF));
    }
    return it->flags;
}

int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags)
{
    const MenuItem* it = findItem(menu, item, flags, nullptr);
    if (!it || !buffer || size <= 0) return 0;
    snprintf(buffer, static_cast<size_t>(size), "%s", it->text.c_str());
    return static_cast<int>(std::strlen(buffer));
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT idOrPopup, LPCSTR text)
{
    Menu* m = menuOf(menu);
    if (!m) return FALSE;
    m->items.push_back(makeItem(flags, idOrPopup, text));
    return TRUE;
}

// By command the new item goes in front of the named one, in whichever popup holds that one. A
// command that is not found, position 0xFFFF or a position past the end all append to the given
// menu.
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT idOrPopup, LPCSTR text)
{
    HMENU owner = menu;
    Menu* m = menuOf(menu);
    if (!m) return FALSE;
    size_t at = m->items.size();
    if (flags & MF_BYPOSITION) {
        if (position != 0xFFFF && position < m->items.size()) at = position;
    } else if (MenuItem* it = findItem(menu, position, flags, &owner)) {
        m = menuOf(owner);
        // Kept as an index, since the insertion may move the vector's storage.
        at = static_cast<size_t>(it - m->items.data());
    }
    m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), makeItem(flags, idOrPopup, text));
    return TRUE;
}

// The whole item is replaced, so a check mark or gray state survives only if the new flags repeat
// it.
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT idOrPopup, LPCSTR text)
{
    MenuItem* it = findItem(menu, position, flags, nullptr);
    if (!it) return FALSE;
    *it = makeItem(flags, idOrPopup, text);
    return TRUE;
}

static BOOL takeOut(HMENU menu, UINT position, UINT flags, bool destroyPopup)
{
    HMENU owner = 0;
    MenuItem* it = findItem(menu, position, flags, &owner);
    if (!it) return FALSE;
    Menu* m = menuOf(owner);
    // Read before the erase, after which the item pointer no longer refers to this item.
    const HMENU popup = (it->flags & MF_POPUP) ? it->popup : 0;
    m->items.erase(m->items.begin() + (it - m->items.data()));
    if (destroyPopup && popup) destroy(popup);
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags)
{
    return takeOut(menu, position, flags, true);
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags)
{
    // The popup stays alive without a parent, and the caller becomes responsible for destroying
    // it.
    return takeOut(menu, position, flags, false);
}

// Returns the old gray and disabled bits, or -1 when there is no such item, so 0 means that it was
// enabled. Both bits are replaced together and nothing is redrawn here.
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags)
{
    MenuItem* it = findItem(menu, item, flags, nullptr);
    if (!it) return -1;
    const UINT old = it->flags & (MF_GRAYED | MF_DISABLED);
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return static_cast<BOOL>(old);
}

BOOL CheckMenuItem(HMENU menu, UINT item, UINT flags)
{
    MenuItem* it = findItem(menu, item, flags, nullptr);
    if (!it) return -1;
    const UINT old = it->flags & MF_CHECKED;
    it->flags = (it->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return static_cast<BOOL>(old);
}

BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT item, UINT flags)
{
    MenuItem* it = findItem(menu, item, flags, nullptr);
    if (!it) return FALSE;
    it->flags = (it->flags & ~MF_HILITE) | (flags & MF_HILITE);
    // Redrawn just when the menu is this window's bar; drawMenuBar picks the item up by its
    // MF_HILITE flag.
    if (GetMenu(hwnd) == menu) drawMenuBar(hwnd);
    return TRUE;
}

// A result of 1 tells the message loop to drop the message, 0 to carry on with it. Entries are
// tried in table order and the first match ends the search.
int TranslateAccelerator(HWND hwnd, HACCEL accel, MSG* msg)
{
    const Accel* a = system().get<Accel>(accel, Kind::Accel);
    if (!a || !msg || !hwnd) return 0;
    const UINT m = msg->message;
    const bool key = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
    const bool chr = m == WM_CHAR || m == WM_SYSCHAR;
    if (!key && !chr) return 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0, alt = GetKeyState(VK_MENU) < 0 || m == WM_SYSKEYDOWN || m == WM_SYSCHAR;
    for (const ACCEL& e : a->entries) {
        if (e.fVirt & FVIRTKEY) {
            if (!key || e.key != msg->wParam) continue;
            // The modifiers must match exactly: an entry for Ctrl+S doesn't fire while Shift is
            // held too. Character entries compare Alt alone, because Shift has already shaped the
            // character.
            if (((e.fVirt & FSHIFT) != 0) != shift || ((e.fVirt & FCONTROL) != 0) != ctrl || ((e.fVirt & FALT) != 0) != alt) continue;
        } else {
            if (!chr || e.key != msg->wParam) continue;
            if (((e.fVirt & FALT) != 0) != (m == WM_SYSCHAR)) continue;
        }
        // The key is taken: Alt no longer stands alone, so its release opens no menu.
        system().altAlone = false;
        // A command whose menu item is disabled is not sent, as Windows did.
        const HMENU menu = GetMenu(hwnd);
        if (const MenuItem* it = menu ? findItem(menu, e.cmd, MF_BYCOMMAND, nullptr) : nullptr)
            if (it->flags & (MF_GRAYED | MF_DISABLED)) return 1;
        if (menu) SendMessage(hwnd, WM_INITMENU, menu, 0);
        // The 1 in the high word of lParam marks a command from an accelerator; one from a menu
        // carries 0.
        SendMessage(hwnd, WM_COMMAND, e.cmd, MAKELPARAM(0, 1));
        return 1;
    }
    return 0;
}
