// The exported calls: defaults, hand-overs and dialogs.
#include "platform/dlls/vantrol/control_state.h"
#include "platform/win/system.h"

namespace vantrol {

namespace {

// Keeps the state of the control windows in one map by handle, and the default brushes and font in
// one shared set. While painting, a control calls request, which clears its handed set and sends
// VTM_CTLATTRIBUTES to the parent. The parent answers inside that message with the VTSETCTL calls,
// and request returns a copy of what they stored. An answer given at another time is wiped by the
// next request.
std::map<HWND, ControlState>& states()
{
    static std::map<HWND, ControlState> map;
    return map;
}

struct Defaults {
    bool made = false;
    HBRUSH face = 0;
    HBRUSH window = 0;
    HBRUSH dialog = 0;
    HFONT font = 0;
};

Defaults& defaults()
{
    static Defaults d;
    return d;
}

// Both the handle and its kind must match, so a font passed as a brush is refused.
bool isObject(HGDIOBJ object, win::Kind kind)
{
    const win::Object* o = object ? win::system().get(object) : nullptr;
    return o && o->kind == kind;
}

}  // namespace

ControlState* stateOf(HWND hwnd)
{
    // An entry counts only while its window exists.
    auto it = states().find(hwnd);
    return it == states().end() || !IsWindow(hwnd) ? nullptr : &it->second;
}

// The assignment resets whatever an earlier window with the same handle left behind.
ControlState& makeState(HWND hwnd) { return states()[hwnd] = ControlState{}; }

void dropState(HWND hwnd) { states().erase(hwnd); }

Handed request(HWND hwnd, uint16_t part, uint16_t kind)
{
    ControlState* s = stateOf(hwnd);
    if (!s) return {};
    s->handed = Handed{};
    // Part and kind are packed low byte first, so part 0x101 becomes the bytes 1, 1. The array is
    // on the stack, so the parent may read it only during the message.
    const uint8_t words[4] = {static_cast<uint8_t>(part & 0xFF), static_cast<uint8_t>(part >> 8),
                              static_cast<uint8_t>(kind & 0xFF), static_cast<uint8_t>(kind >> 8)};
    const HWND parent = GetParent(hwnd);
    if (parent) SendMessage(parent, VTM_CTLATTRIBUTES, hwnd, reinterpret_cast<LPARAM>(words));
    // Looked up again because the parent's handler may have destroyed the control, leaving the old
    // pointer invalid.
    s = stateOf(hwnd);
    return s ? s->handed : Handed{};
}

}  // namespace vantrol

using namespace vantrol;

uint16_t vtRequestPart(LPARAM request)
{
    const auto* p = reinterpret_cast<const uint8_t*>(request);
    return p ? static_cast<uint16_t>(p[0] | (p[1] << 8)) : 0;
}

uint16_t vtRequestKind(LPARAM request)
{
    const auto* p = reinterpret_cast<const uint8_t*>(request);
    return p ? static_cast<uint16_t>(p[2] | (p[3] << 8)) : 0;
}

BOOL VTREGISTERDEFAULTS()
{
    registerClasses();
    Defaults& d = defaults();
    // The face brush stands for the whole set: while it is alive, a repeated call makes nothing
    // new.
    if (d.made && isObject(d.face, win::Kind::Brush)) return TRUE;
    d.face = CreateSolidBrush(RGB(192, 192, 192));
    d.window = CreateSolidBrush(RGB(255, 255, 255));
    d.dialog = CreateSolidBrush(RGB(192, 192, 192));
    d.font = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                        DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
    d.made = true;
    return TRUE;
}

BOOL VTRELEASEDEFAULTS()
{
    Defaults& d = defaults();
    if (!d.made) return FALSE;
    for (HGDIOBJ o : {HGDIOBJ(d.face), HGDIOBJ(d.window), HGDIOBJ(d.dialog), HGDIOBJ(d.font)})
        if (o) DeleteObject(o);
    // After the reset the default handles read as 0 and a second release returns FALSE.
    d = Defaults{};
    return TRUE;
}

BOOL VTSETCTLBITMAP(HWND control, HBITMAP bitmap)
{
    ControlState* s = stateOf(control);
    if (!s || !isObject(bitmap, win::Kind::Bitmap)) return FALSE;
    // Only the handle is kept; the bitmap stays the caller's to delete.
    s->handed.bitmap = bitmap;
    return TRUE;
}

BOOL VTSETCTLBRUSH(HWND control, HBRUSH brush)
{
    ControlState* s = stateOf(control);
    if (!s || !isObject(brush, win::Kind::Brush)) return FALSE;
    s->handed.brush = brush;
    return TRUE;
}

BOOL VTSETCTLFONT(HWND control, HFONT font, COLORREF color)
{
    ControlState* s = stateOf(control);
    // A null font is accepted and hands over just the colour.
    if (!s || (font && !isObject(font, win::Kind::Font))) return FALSE;
    s->handed.font = font;
    s->handed.hasFont = true;
    s->handed.color = color;
    return TRUE;
}

BOOL VTACKCTLCOLOR(HWND control) { return stateOf(control) ? TRUE : FALSE; }

// Colours are fixed and always available, whereas brushes and font are 0 until VTREGISTERDEFAULTS
// has run.
DWORD VTGETDEFAULT(int index)
{
    const Defaults& d = defaults();
    switch (index) {
    case VTD_FACECOLOR: return RGB(192, 192, 192);
    case VTD_SHADOWCOLOR: return RGB(128, 128, 128);
    case VTD_HIGHLIGHTCOLOR: return RGB(255, 255, 255);
    case VTD_TEXTCOLOR: return RGB(0, 0, 0);
    case VTD_PROGRESSCOLOR: return RGB(0, 0, 128);
    case VTD_REMAINDERCOLOR: return RGB(255, 255, 255);
    case VTD_DISABLEDCOLOR: return RGB(128, 128, 128);
    case VTD_FACEBRUSH: return d.face;
    case VTD_WINDOWBRUSH: return d.window;
    case VTD_DIALOGBRUSH: return d.dialog;
    case VTD_FONT: return d.font;
    default: return 0;
    }
}

HWND CREATEDIALOG(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc)
{
    // The template may name these classes, so they must exist before the dialog creates its
    // controls.
    registerClasses();
    return CreateDialogParam(instance, templateName, parent, proc, 0);
}
