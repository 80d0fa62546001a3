/*
 * Stores plain 32-bit values in list and combo boxes by sending each value where a text pointer
 * would normally go. This depends on the boxes having no string storage, which the style helpers
 * ensure for boxes created in a sizer. Drawing, measuring and comparing the values is left to the
 * hooks, which routeOwnerDraw finds from the control id in the message.
 */
#include "uikit/owner_lists.h"

namespace {

DWORD listStyle(DWORD style, int sorted)
{
    // The string flag is cleared last, so a caller's style cannot bring it back; with it set, the
    // box would treat the values as text pointers.
    return (style | WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWFIXED | LBS_NOTIFY |
            (sorted ? LBS_SORT : 0)) & ~LBS_HASSTRINGS;
}

DWORD comboStyle(DWORD style, int sorted)
{
    // CBS_DROPDOWNLIST contains the bits of the other two combo types, so the result is a
    // drop-down list whichever type the caller asked for.
    return (style | WS_BORDER | WS_VSCROLL | CBS_NOINTEGRALHEIGHT | CBS_OWNERDRAWFIXED | CBS_DROPDOWNLIST |
            (sorted ? CBS_SORT : 0)) & ~CBS_HASSTRINGS;
}

LPARAM asItem(DWORD value) { return static_cast<LPARAM>(value); }

}  // namespace

// A template item has its styles from the template, which must ask for owner draw.
zOwnerListBox::zOwnerListBox(int, zDialogFrame* dialog, int id) : zListBoxBase(dialog, id) {}

zOwnerListBox::zOwnerListBox(int sorted, zWindow* parent, zSizer* sizer, ulong style, const char* title, int id)
    : zListBoxBase(parent, sizer, listStyle(style, sorted), title, id)
{
}

int zOwnerListBox::add(DWORD value)
{
    const int index = static_cast<int>(send(LB_ADDSTRING, 0, asItem(value)));
    // In a sorted box the new item may land anywhere, so the returned index is used; both error
    // codes skip the store and go back to the caller.
    if (index != LB_ERR && index != LB_ERRSPACE) send(LB_SETITEMDATA, static_cast<WPARAM>(index), asItem(value));
    return index;
}

int zOwnerListBox::insert(DWORD value, int index)
{
    // An index of -1 appends, and a sorted box is not re-sorted by an insert.
    return static_cast<int>(send(LB_INSERTSTRING, static_cast<WPARAM>(index), asItem(value)));
}

int zOwnerListBox::selection(DWORD value)
{
    // Starting at -1 searches from the first item. A sorted box compares through the compare hook,
    // an unsorted one by the value itself.
    return static_cast<int>(send(LB_SELECTSTRING, static_cast<WPARAM>(-1), asItem(value)));
}

// An index of -1 clears the selection, and the box then answers LB_ERR although nothing failed.
int zOwnerListBox::selectionIndex(int index) { return static_cast<int>(send(LB_SETCURSEL, static_cast<WPARAM>(index))); }

DWORD zOwnerListBox::item(int index)
{
    DWORD value = 0;
    // Without strings the box copies the item's value, not text, into the buffer. A bad index
    // gives 0, which looks the same as a stored 0.
    if (send(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&value)) == LB_ERR) return 0;
    return value;
}

zOwnerComboBox::zOwnerComboBox(int, zDialogFrame* dialog, int id) : zComboBoxBase(dialog, id) {}

zOwnerComboBox::zOwnerComboBox(int sorted, zWindow* parent, zSizer* sizer, ulong style, const char* title, int id)
    : zComboBoxBase(parent, sizer, comboStyle(style, sorted), title, id)
{
}

int zOwnerComboBox::add(DWORD value)
{
    const int index = static_cast<int>(send(CB_ADDSTRING, 0, asItem(value)));
    // The same rule as in the list box: an error code must not be used as an index.
    if (index != CB_ERR && index != CB_ERRSPACE) send(CB_SETITEMDATA, static_cast<WPARAM>(index), asItem(value));
    return index;
}

int zOwnerComboBox::insert(DWORD value, int index)
{
    return static_cast<int>(send(CB_INSERTSTRING, static_cast<WPARAM>(index), asItem(value)));
}

int zOwnerComboBox::selection(DWORD value)
{
    return static_cast<int>(send(CB_SELECTSTRING, static_cast<WPARAM>(-1), asItem(value)));
}

int zOwnerComboBox::selectionIndex(int index) { return static_cast<int>(send(CB_SETCURSEL, static_cast<WPARAM>(index))); }

DWORD zOwnerComboBox::item(int index)
{
    DWORD value = 0;
    if (send(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&value)) == CB_ERR) return 0;
    return value;
}

int routeOwnerDraw(zWindow* parent, zEvent* e)
{
    // The three structures start alike: control type, then control id.
    const auto* head = reinterpret_cast<const UINT*>(e->parm2());
    if (!head) return 1;
    const UINT type = head[0];
    const UINT id = head[1];
    // Owner-drawn menus and buttons send these messages too and are answered with 1.
    if (type != ODT_LISTBOX && type != ODT_COMBOBOX) return 1;
    zWindow* child = parent->childById(static_cast<int>(id));
    if (!child) {
        // Falls back to the window ids of the children when the lookup finds none.
        for (zWindow* kid : parent->children())
            if (GetWindowWord(kid->hwnd(), GWW_ID) == id) child = kid;
    }
    // Casts sideways from the window to its hooks; a missing child or one without hooks gives
    // null.
    auto* hooks = dynamic_cast<zOwnerDrawHooks*>(child);
    if (!hooks) return 1;
    switch (e->msg()) {
    case WM_DRAWITEM: return hooks->onDrawItem(e);
    case WM_MEASUREITEM: return hooks->onMeasureItem(e);
    default: return hooks->onCompareItem(e);
    }
}

void fillBitmap(HBITMAP bitmap, zColor fill, zColor surface)
{
    const HDC screen = GetDC(0);
    const HDC memory = CreateCompatibleDC(screen);
    const HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    const HBRUSH brush = CreateSolidBrush(fill.value());
    const HGDIOBJ oldBrush = SelectObject(memory, brush);
    // Each fill spreads over connected pixels of the surface color from its starting point. The
    // top and bottom left corners are both tried because the picture may separate them; a corner
    // of another color is left alone.
    ExtFloodFill(memory, 0, 0, surface.value(), FLOODFILLSURFACE);
    ExtFloodFill(memory, 0, 15, surface.value(), FLOODFILLSURFACE);
    // The old objects go back before the brush is deleted, and the bitmap becomes free for another
    // device context.
    SelectObject(memory, oldBrush);
    SelectObject(memory, oldBitmap);
    DeleteObject(brush);
    DeleteDC(memory);
    ReleaseDC(0, screen);
}
