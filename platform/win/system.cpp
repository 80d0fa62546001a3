/*
 * Owns the machine state and the table that turns handles into objects. system() builds the state
 * on first use, while reset() drops it, builds another and then draws the system bitmaps, which
 * need the finished state. The constructor fills the table with the stock brushes, pens, fonts and
 * bitmap and the desktop window. It must not reach for system(), because the state is not
 * installed until the constructor has returned. Objects belong to the table; other code holds
 * handles and looks them up through get().
 */
#include "platform/win/system.h"

#include "platform/dos/clock.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dc.h"
#include "platform/win/dialog_manager.h"
#include "platform/win/printer.h"
#include "platform/win/system_bitmaps.h"

namespace win {

namespace {

// Returns a reference so that reset() can replace the pointer. The static inside the function is
// built at the first call, whatever the order in which other globals start.
std::unique_ptr<System>& current()
{
    static std::unique_ptr<System> s;
    return s;
}

// The period's default colour scheme, with a teal desktop.
const COLORREF defaultColors[COLOR_ENDCOLORS + 1] = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(0, 128, 128),    // COLOR_BACKGROUND
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_INACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
    RGB(255, 255, 255),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(0, 0, 0),        // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
};

HGDIOBJ stockBrush(System& s, COLORREF color, UINT style)
{
    auto b = std::make_unique<Brush>();
    b->style = style;
    b->color = color;
    b->stock = true;
    return s.add(std::move(b));
}

HGDIOBJ stockPen(System& s, COLORREF color, UINT style)
{
    auto p = std::make_unique<Pen>();
    p->style = style;
    p->color = color;
    p->stock = true;
    return s.add(std::move(p));
}

// The other LOGFONT fields stay zero. The chosen face is kept in the object, so drawing does not
// have to match again.
HGDIOBJ stockFont(System& s, const char* face, int height, int weight, BYTE pitch)
{
    auto f = std::make_unique<Font>();
    f->logfont.lfHeight = static_cast<int16_t>(height);
    f->logfont.lfWeight = static_cast<int16_t>(weight);
    f->logfont.lfPitchAndFamily = pitch;
    snprintf(f->logfont.lfFaceName, LF_FACESIZE, "%s", face);
    // matchFace() reads the height, weight, pitch and name, so they must be filled in first.
    f->face = matchFace(f->logfont);
    f->stock = true;
    return s.add(std::move(f));
}

}  // namespace

System::System(int width, int height)
{
    // The reserved slots stay empty, so get() answers null for them. With COLOR_ENDCOLORS at 20,
    // slots 0 to 21 are reserved and the first object gets handle 22.
    objects_.resize(lastColorBrush + 1);
    nextHandle_ = lastColorBrush + 1;
    screen.resize(width, height, toPixel(defaultColors[COLOR_BACKGROUND]));
    for (int i = 0; i <= COLOR_ENDCOLORS; ++i) sysColors[i] = defaultColors[i];

    // Each brush takes its colour from sysColors, which must be filled by now. SetSysColors()
    // later keeps the two in step.
    for (int i = 0; i <= COLOR_ENDCOLORS; ++i) colorBrushes[i] = stockBrush(*this, sysColors[i], BS_SOLID);
    stock[WHITE_BRUSH] = stockBrush(*this, RGB(255, 255, 255), BS_SOLID);
    stock[LTGRAY_BRUSH] = stockBrush(*this, RGB(192, 192, 192), BS_SOLID);
    stock[GRAY_BRUSH] = stockBrush(*this, RGB(128, 128, 128), BS_SOLID);
    stock[DKGRAY_BRUSH] = stockBrush(*this, RGB(64, 64, 64), BS_SOLID);
    stock[BLACK_BRUSH] = stockBrush(*this, RGB(0, 0, 0), BS_SOLID);
    stock[NULL_BRUSH] = stockBrush(*this, 0, BS_NULL);
    stock[WHITE_PEN] = stockPen(*this, RGB(255, 255, 255), PS_SOLID);
    stock[BLACK_PEN] = stockPen(*this, RGB(0, 0, 0), PS_SOLID);
    stock[NULL_PEN] = stockPen(*this, 0, PS_NULL);
    stock[OEM_FIXED_FONT] = stockFont(*this, "Terminal", 13, FW_NORMAL, FIXED_PITCH);
    stock[ANSI_FIXED_FONT] = stockFont(*this, "Courier", 13, FW_NORMAL, FIXED_PITCH);
    stock[ANSI_VAR_FONT] = stockFont(*this, "Helv", 12, FW_NORMAL, VARIABLE_PITCH);
    stock[SYSTEM_FONT] = stockFont(*this, "System", 16, FW_BOLD, VARIABLE_PITCH);
    // Shares the system font's handle; there is no second object.
    stock[DEVICE_DEFAULT_FONT] = stock[SYSTEM_FONT];
    stock[SYSTEM_FIXED_FONT] = stockFont(*this, "Fixedsys", 16, FW_NORMAL, FIXED_PITCH);

    auto one = std::make_unique<Bitmap>();
    one->surface.resize(1, 1, 0xFFFFFF);
    one->surface.monochrome = true;
    one->stock = true;
    stockBitmap = add(std::move(one));

    auto desk = std::make_unique<Window>();
    desk->style = WS_VISIBLE | WS_CLIPCHILDREN;
    desk->rect = {0, 0, width, height};
    desk->client = desk->rect;
    desktop = add(std::move(desk));
    // The handle is known only after add() has taken the window, so it is written through the
    // table.
    window(desktop)->handle = desktop;
}

System::~System() = default;

// Takes ownership and returns the handle, which is the slot's index. The table grows only when no
// slot above the reserved ones is free.
HANDLE System::add(std::unique_ptr<Object> object)
{
    // Handles are handed out round the table so that a stale one is unlikely to name a
    // new object soon after its own was freed.
    const size_t size = objects_.size();
    const size_t first = lastColorBrush + 1;
    for (size_t n = 0; size > first && n < size - first; ++n) {
        // The search starts at nextHandle_ and wraps to the first slot that is not reserved. With
        // 30 slots, `first` at 22 and nextHandle_ at 28, it tries 28, 29, 22, 23 and so on.
        const size_t h = first + (nextHandle_ - first + n) % (size - first);
        if (!objects_[h]) {
            objects_[h] = std::move(object);
            nextHandle_ = h + 1;
            return static_cast<HANDLE>(h);
        }
    }
    // The highest handle given out is 0xFFFE. When the table is full the caller gets 0 and the
    // object is destroyed on return.
    if (size > 0xFFFE) return 0;
    objects_.push_back(std::move(object));
    nextHandle_ = objects_.size();
    return static_cast<HANDLE>(size);
}

// The pointer is borrowed and lasts until remove() frees the object. Adding others does not move
// it, since the table holds pointers.
Object* System::get(HANDLE h) const
{
    return h < objects_.size() ? objects_[h].get() : nullptr;
}

// Destroys the object and frees its slot for add(). Reserved and unknown handles are ignored.
void System::remove(HANDLE h)
{
    if (h < objects_.size() && h > lastColorBrush) objects_[h].reset();
}

// A snapshot in handle order, not z-order, with the desktop included. Later changes to the table
// do not alter it, so a handle from it can go stale.
std::vector<HWND> System::windows() const
{
    std::vector<HWND> out;
    for (size_t h = 0; h < objects_.size(); ++h)
        if (objects_[h] && objects_[h]->kind == Kind::Window) out.push_back(static_cast<HWND>(h));
    return out;
}

// The call is stored before the hook runs, and the hook gets a reference to the stored entry. A
// further record() may move the list and end that reference.
void System::record(std::string name, std::vector<std::string> args)
{
    calls.push_back({std::move(name), std::move(args)});
    if (onCall) onCall(calls.back());
}

uint64_t System::now() const
{
    return dos::clock().tickCount();
}

System& system()
{
    if (!current()) reset();
    return *current();
}

void reset(int width, int height)
{
    current().reset();
    forgetPrinters();
    setMessageBoxHook(nullptr);
    setDialogShownHook(nullptr);
    // The new state must be in place before makeSystemBitmaps() runs. That function calls
    // system(), which would start another reset() if it found no state.
    current() = std::make_unique<System>(width, height);
    registerSystemClasses();
    makeSystemBitmaps();
}

}  // namespace win
