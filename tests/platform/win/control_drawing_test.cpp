// How controls lay out what they draw: tabs in an edit, the owner-drawn combo box's
// selection field and where its drop-down list starts.
#include <gtest/gtest.h>

#include <vector>

#include "platform/host/session.h"

namespace {

// Rows of a window's client area that hold a pixel of `color` in column x.
bool columnHasColor(HWND hwnd, int x, int top, int bottom, COLORREF color)
{
    const HDC hdc = GetDC(hwnd);
    bool found = false;
    for (int y = top; y < bottom && !found; ++y) found = GetPixel(hdc, x, y) == color;
    ReleaseDC(hwnd, hdc);
    return found;
}

HWND plainFrame(WNDPROC proc)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = proc;
    // A system colour given as a class brush is its index plus one, so that index 0 can't be taken
    // for no brush.
    wc.hbrBackground = COLOR_WINDOW + 1;
    wc.lpszClassName = "DrawingFrame";
    RegisterClass(&wc);
    return CreateWindow("DrawingFrame", "Drawing", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 300, 0, 0, 0, nullptr);
}

TEST(EditDrawing, TabsGoToTheStopsOfTabbedText)
{
    host::Session s;
    const HWND frame = plainFrame(DefWindowProc);
    const HWND edit = CreateWindow("Edit", "a\tb", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 10, 10, 200, 24, frame, 1, 0, nullptr);
    s.pump();

    const HDC hdc = GetDC(edit);
    // Widths must come from the font the edit draws with; a null answer means the system font,
    // which a new DC already holds.
    if (const auto font = static_cast<HGDIOBJ>(SendMessage(edit, WM_GETFONT, 0, 0))) SelectObject(hdc, font);
    TEXTMETRIC tm;
    GetTextMetrics(hdc, &tm);
    // With no stops given, tabs go to multiples of eight average character widths. "a" is narrower
    // than one stop, so "b" begins at the first and the whole text measures stop + b.
    const int stop = 8 * tm.tmAveCharWidth;
    const int a = LOWORD(GetTextExtent(hdc, "a", 1)), b = LOWORD(GetTextExtent(hdc, "b", 1));
    EXPECT_EQ(stop + b, LOWORD(GetTabbedTextExtent(hdc, "a\tb", 3, 0, nullptr)));
    RECT calc{0, 0, 300, 50};
    DrawText(hdc, "a\tb", 3, &calc, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
    EXPECT_EQ(stop + b, calc.right);
    ReleaseDC(edit, hdc);

    // The gap up to the stop is blank, and "b" stands at the stop.
    RECT rc;
    GetClientRect(edit, &rc);
    const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
    // Client x at which the edit's text is taken to begin; the tab stop is counted from here.
    const int origin = 2;
    for (int x = origin + a + 1; x < origin + stop; ++x) EXPECT_FALSE(columnHasColor(edit, x, 0, rc.bottom, ink)) << x;
    bool bDrawn = false;
    for (int x = origin + stop; x < origin + stop + b; ++x) bDrawn = bDrawn || columnHasColor(edit, x, 0, rc.bottom, ink);
    EXPECT_TRUE(bDrawn);

    // A click past the middle of the gap puts the caret before "b"; one before it, after "a".
    s.clickIn(edit, origin + stop - 2, rc.bottom / 2);
    s.pump();
    // Equal words mean a caret without a selection. Positions count characters, the tab being one:
    // 1 lies between "a" and the tab, 2 between the tab and "b".
    EXPECT_EQ(MAKELONG(2, 2), static_cast<uint32_t>(SendMessage(edit, EM_GETSEL, 0, 0)));
    s.clickIn(edit, origin + a + 2, rc.bottom / 2);
    s.pump();
    EXPECT_EQ(MAKELONG(1, 1), static_cast<uint32_t>(SendMessage(edit, EM_GETSEL, 0, 0)));
}

constexpr int fieldItem = 36, listItem = 18;

struct Drawn {
    HWND hwnd;
    int item;
    RECT rect;
};
// Filled by ownerProc in drawing order; the test clears it first so that just the repaint it
// forces is looked at.
std::vector<Drawn> drawn;

LRESULT ownerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_MEASUREITEM) {
        auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        // Item 0xFFFF, which is -1 in 16 bits, stands for the selection field and gets a height of
        // its own.
        m->itemHeight = m->itemID == 0xFFFF ? fieldItem : listItem;
        return TRUE;
    }
    if (msg == WM_DRAWITEM) {
        const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        drawn.push_back({d->hwndItem, static_cast<int16_t>(d->itemID), d->rcItem});
        return TRUE;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST(ComboDrawing, OwnerSizesTheFieldAndTheListShowsFromTheTop)
{
    host::Session s;
    const HWND frame = plainFrame(ownerProc);
    const HWND combo = CreateWindow("ComboBox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 10, 10, 200,
                                    150, frame, 7, 0, nullptr);
    // Without CBS_HASSTRINGS the LPARAM is kept as the item's data and not read as a string
    // pointer, so plain numbers will do.
    for (DWORD i = 0; i < 20; ++i) SendMessage(combo, CB_ADDSTRING, 0, static_cast<LPARAM>(i));
    SendMessage(combo, CB_SETCURSEL, 3, 0);
    s.pump();
    drawn.clear();
    InvalidateRect(combo, nullptr, TRUE);
    s.pump();

    RECT box;
    GetWindowRect(combo, &box);
    EXPECT_EQ(fieldItem + 7, box.bottom - box.top);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(combo, drawn.back().hwnd);
    EXPECT_GE(drawn.back().rect.bottom - drawn.back().rect.top, fieldItem);

    struct Case {
        int selection;
        int top;
    };
    // List rows are 18 pixels high and the combo was created 150 high. Item 3 ends at 72, so the
    // list is expected to open at item 0; item 15 begins at 270, beyond that height, so it is
    // expected as the first row.
    for (const Case& c : {Case{3, 0}, Case{0, 0}, Case{15, 15}}) {
        SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(c.selection), 0);
        SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
        const HWND list = s.find("", "ComboLBox");
        ASSERT_TRUE(list);
        EXPECT_EQ(c.top, SendMessage(list, LB_GETTOPINDEX, 0, 0)) << c.selection;
        SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
    }
}

}  // namespace
