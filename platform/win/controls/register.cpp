// Registration of the built-in classes and the helpers every control shares.
#include "platform/win/controls/controls.h"

namespace win {

namespace {

// Fills the window manager's class list with the built-in control classes and gives the controls
// their common link to the parent window. Registration appends one system class per call with no
// test for duplicates, so it is meant to run once. The helpers work by messages: colours and
// notifications go to the parent, the font is asked of the control itself.
void add(const char* name, WNDPROC proc, UINT style, HBRUSH background, int extra = 0)
{
    auto c = std::make_unique<Class>();
    c->name = name;
    c->proc = proc;
    c->style = style;
    c->background = background;
    c->wndExtra = extra;
    c->system = true;
    system().classes.push_back(std::move(c));
}

}  // namespace

void registerSystemClasses()
{
    // Class backgrounds hold a system colour index plus one, which keeps colour index 0 distinct
    // from 0 meaning no background.
    const HBRUSH face = COLOR_BTNFACE + 1;
    add("Button", buttonProc, CS_DBLCLKS | CS_PARENTDC, 0);
    add("Static", staticProc, CS_PARENTDC, 0);
    add("Edit", editProc, CS_DBLCLKS, COLOR_WINDOW + 1);
    add("ListBox", listBoxProc, CS_DBLCLKS, COLOR_WINDOW + 1);
    add("ComboBox", comboBoxProc, CS_DBLCLKS, COLOR_WINDOW + 1);
    add("ComboLBox", comboListProc, CS_DBLCLKS | CS_SAVEBITS, COLOR_WINDOW + 1);
    add("ScrollBar", scrollBarProc, CS_DBLCLKS, face);
    add("#32768", menuWindowProc, CS_SAVEBITS, COLOR_MENU + 1);
    add("#32770", dialogClassProc, CS_SAVEBITS, face, DLGWINDOWEXTRA);
}

// A child asks its parent and a popup its owner. A zero answer, or no such window, falls through
// to DefWindowProc for the default brush.
HBRUSH controlBrush(HWND control, HDC hdc, UINT type)
{
    Window* w = system().window(control);
    if (!w) return 0;
    const HWND parent = (w->style & WS_CHILD) ? w->parent : w->owner;
    if (parent && system().window(parent))
        if (const auto b = static_cast<HBRUSH>(SendMessage(parent, WM_CTLCOLOR, hdc, MAKELPARAM(control, static_cast<uint16_t>(type)))))
            return b;
    return static_cast<HBRUSH>(DefWindowProc(control, WM_CTLCOLOR, hdc, MAKELPARAM(control, static_cast<uint16_t>(type))));
}

HFONT controlFont(HWND control)
{
    const HFONT f = static_cast<HFONT>(SendMessage(control, WM_GETFONT, 0, 0));
    return f ? f : GetStockObject(SYSTEM_FONT);
}

// The message is sent, not posted, so the parent's handler has finished when this returns.
void notifyParent(HWND control, UINT code)
{
    Window* w = system().window(control);
    if (!w) return;
    const HWND parent = (w->style & WS_CHILD) ? w->parent : w->owner;
    SendMessage(parent, WM_COMMAND, static_cast<WPARAM>(w->id), MAKELPARAM(control, static_cast<uint16_t>(code)));
}

}  // namespace win
