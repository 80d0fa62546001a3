// The message queue, timers, input routing and the standard controls' messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/session.h"
#include "platform/win/gdi.h"
#include "platform/win/input.h"
#include "platform/win/message_loop.h"
#include "platform/win/resources.h"

namespace {

// Checks how messages reach windows, how the standard controls and menus answer theirs, and how
// resource scripts and bitmaps are read. The window tests create a window whose procedure appends
// a line of text here for chosen messages, then drive it through the session and compare the list.
// As the list is shared by all windows and tests, it has to be cleared after the set-up messages
// have been pumped and before the input under test. The resource tests need no window and work on
// scripts and bytes built in memory.
std::vector<std::string> seen;

LRESULT recordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_LBUTTONDOWN: seen.push_back("down"); break;
    case WM_LBUTTONDBLCLK: seen.push_back("dblclk"); break;
    // The cast to a signed 16-bit value keeps positions left of the client area negative, which
    // can occur under capture.
    case WM_MOUSEMOVE: seen.push_back("move " + std::to_string(static_cast<int16_t>(LOWORD(static_cast<uint32_t>(lParam))))); break;
    case WM_SETFOCUS: seen.push_back("setfocus"); break;
    case WM_KILLFOCUS: seen.push_back("killfocus"); break;
    case WM_TIMER: seen.push_back("timer " + std::to_string(wParam)); break;
    case WM_USER + 1: seen.push_back("user " + std::to_string(wParam)); break;
    case WM_COMMAND:
        // In the 16-bit layout wParam is the control's id, and the high word of lParam is the
        // notification code.
        seen.push_back("command " + std::to_string(wParam) + " " + std::to_string(HIWORD(static_cast<uint32_t>(lParam))));
        break;
    default: break;
    }
    // Recording never consumes a message; default handling still follows for each one.
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND makeWindow(const char* cls, UINT style, int x = 10)
{
    WNDCLASS wc{};
    wc.style = style;
    wc.lpfnWndProc = recordingProc;
    wc.hbrBackground = COLOR_WINDOW + 1;
    wc.lpszClassName = cls;
    RegisterClass(&wc);
    // Cleared before the window is made, so messages sent during creation are recorded. Tests that
    // want a clean list clear it again after pumping.
    seen.clear();
    return CreateWindow(cls, "Test", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, x, 10, 200, 150, 0, 0, 0, nullptr);
}

TEST(Queue, PeekFiltersAndOrder)
{
    host::Session s;
    const HWND a = makeWindow("A", 0);
    const HWND b = makeWindow("B", 0, 220);
    // Empties the queue of what creation left there, so that the three posts below are all it
    // holds.
    s.pump();
    PostMessage(a, WM_USER + 1, 1, 0);
    PostMessage(b, WM_USER + 1, 2, 0);
    PostMessage(a, WM_USER + 2, 3, 0);
    MSG m;
    // The window filter skips the older message for a, and PM_NOREMOVE leaves the one for b in
    // place to be read again below.
    EXPECT_TRUE(PeekMessage(&m, b, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(2, m.wParam);
    // The message range lets the third post overtake the first two, which then come out in the
    // order they were posted.
    EXPECT_TRUE(PeekMessage(&m, 0, WM_USER + 2, WM_USER + 2, PM_REMOVE));
    EXPECT_EQ(3, m.wParam);
    EXPECT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(1, m.wParam);
    EXPECT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(2, m.wParam);
    EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    PostQuitMessage(7);
    PostMessage(a, WM_USER + 1, 4, 0);
    // The quit request waits until posted messages are used up, so 4 arrives first although it was
    // posted later. GetMessage then returns FALSE with the exit code 7 in wParam.
    EXPECT_TRUE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(4, m.wParam);
    EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(7, m.wParam);
    // With nothing left to come, waiting ends instead of hanging.
    win::setHost(nullptr);
    EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
}

TEST(Queue, TimersFireOncePerTurnOnTheVirtualClock)
{
    host::Session s;
    const HWND w = makeWindow("T", 0);
    s.pump();
    seen.clear();
    ASSERT_EQ(5, SetTimer(w, 5, 100, nullptr));
    s.advance(99);
    EXPECT_TRUE(seen.empty());
    // The clock now stands at 1099 ms, some ten periods on, yet one message arrives: missed
    // periods do not pile up.
    s.advance(1000);
    EXPECT_EQ(std::vector<std::string>{"timer 5"}, seen);
    KillTimer(w, 5);
    s.advance(1000);
    EXPECT_EQ(1u, seen.size());
    // These have no window, so each call makes a new timer instead of replacing one, and the
    // supply runs out. SetTimer reports that with 0.
    for (int i = 0; i < 32; ++i) SetTimer(0, 0, 10, nullptr);
    EXPECT_EQ(0, SetTimer(w, 1, 10, nullptr));
}

TEST(Input, DoubleClicksNeedTheClassStyleAndCaptureRoutesMoves)
{
    host::Session s;
    const HWND plain = makeWindow("Plain", 0);
    s.pump();
    seen.clear();
    s.clickIn(plain, 20, 20);
    s.clickIn(plain, 20, 20);
    s.pump();
    EXPECT_EQ(2, std::count(seen.begin(), seen.end(), "down"));
    EXPECT_EQ(0, std::count(seen.begin(), seen.end(), "dblclk"));
    const HWND dbl = makeWindow("Dbl", CS_DBLCLKS);
    s.pump();
    seen.clear();
    s.clickIn(dbl, 20, 20);
    s.clickIn(dbl, 20, 20);
    // The pause is longer than the double-click time, so the third click counts as a single one.
    // The three clicks give down, dblclk, down.
    s.advance(600);
    s.clickIn(dbl, 20, 20);
    s.pump();
    EXPECT_EQ(2, std::count(seen.begin(), seen.end(), "down"));
    EXPECT_EQ(1, std::count(seen.begin(), seen.end(), "dblclk"));
    SetCapture(dbl);
    seen.clear();
    // The point lies well outside the window, which ends at 210 by 160, so only the capture brings
    // the move here.
    s.moveTo(600, 400);
    s.pump();
    RECT r;
    GetWindowRect(dbl, &r);
    // Positions are relative to the client area, which starts one pixel inside the window: 600 -
    // 10 - 1 = 589.
    EXPECT_EQ(std::vector<std::string>{"move " + std::to_string(600 - r.left - 1)}, seen);
    ReleaseCapture();
}

TEST(Input, ADoubleClickOnAnIconRestoresItsWindow)
{
    host::Session s;
    const HWND w = makeWindow("Iconic", 0);
    SetWindowLong(w, GWL_STYLE, GetWindowLong(w, GWL_STYLE) | WS_SYSMENU | WS_MINIMIZEBOX);
    ShowWindow(w, SW_MINIMIZE);
    s.pump();
    ASSERT_TRUE(IsIconic(w));
    RECT icon;
    GetWindowRect(w, &icon);
    // The middle of the icon is worked out from its actual rectangle, so the test does not depend
    // on where icons are placed.
    s.doubleClick((icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2);
    s.pump();
    EXPECT_FALSE(IsIconic(w));
    RECT r;
    GetWindowRect(w, &r);
    // This is the width makeWindow gave it, so the size from before minimizing was kept.
    EXPECT_EQ(200, r.right - r.left);
}

TEST(Controls, EditLimitUndoAndReadOnly)
{
    host::Session s;
    const HWND parent = makeWindow("P", 0);
    const HWND edit = CreateWindow("Edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 5, 5, 150, 20, parent, 50, 0, nullptr);
    SendMessage(edit, EM_LIMITTEXT, 5, 0);
    SetFocus(edit);
    seen.clear();
    // The limit of 5 lets a to e in; f and g are refused, and each sends the parent one
    // EN_MAXTEXT.
    s.type("abcdefg");
    s.pump();
    char buf[32];
    GetWindowText(edit, buf, sizeof buf);
    EXPECT_STREQ("abcde", buf);
    EXPECT_EQ(2, std::count(seen.begin(), seen.end(), "command 50 " + std::to_string(EN_MAXTEXT)));
    EXPECT_TRUE(SendMessage(edit, EM_GETMODIFY, 0, 0));
    // Undo takes back the last typed character, not the whole run of typing.
    EXPECT_TRUE(SendMessage(edit, EM_UNDO, 0, 0));
    GetWindowText(edit, buf, sizeof buf);
    EXPECT_STREQ("abcd", buf);
    SendMessage(edit, EM_SETREADONLY, TRUE, 0);
    s.type("z");
    s.pump();
    GetWindowText(edit, buf, sizeof buf);
    EXPECT_STREQ("abcd", buf);
    // Read-only stops typing but not the program. Setting the text also clears the modified flag
    // and puts the caret at the start.
    SetWindowText(edit, "new");
    EXPECT_FALSE(SendMessage(edit, EM_GETMODIFY, 0, 0));
    EXPECT_EQ(MAKELRESULT(0, 0), SendMessage(edit, EM_GETSEL, 0, 0));
}

LRESULT compareProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMPAREITEM) {
        const auto* c = reinterpret_cast<const COMPAREITEMSTRUCT*>(lParam);
        // Comparing instead of subtracting avoids a wrong sign when the difference of two 32-bit
        // values wraps.
        return c->itemData1 < c->itemData2 ? -1 : c->itemData1 > c->itemData2 ? 1 : 0;
    }
    return recordingProc(hwnd, msg, wParam, lParam);
}

TEST(Controls, ListBoxSortingSelectionAndItemData)
{
    host::Session s;
    const HWND parent = makeWindow("L", 0);
    const HWND list = CreateWindow("ListBox", "", WS_CHILD | WS_VISIBLE | LBS_SORT | LBS_EXTENDEDSEL | LBS_NOTIFY, 5, 5, 100, 80, parent, 60, 0, nullptr);
    // Sorting ignores case, so the order is Alpha, bravo, charlie, delta, and the indexes below
    // refer to that.
    for (const char* t : {"delta", "Alpha", "charlie", "bravo"}) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    char buf[16];
    SendMessage(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(buf));
    EXPECT_STREQ("bravo", buf);
    // A start of -1 searches from the first item, and CH matches the beginning of charlie in
    // either case.
    EXPECT_EQ(2, SendMessage(list, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("CH")));
    SendMessage(list, LB_SETITEMDATA, 2, 0x12345678);
    EXPECT_EQ(0x12345678, SendMessage(list, LB_GETITEMDATA, 2, 0));
    // The low word is the first item and the high word the last, both included, so two items are
    // selected.
    SendMessage(list, LB_SELITEMRANGE, TRUE, MAKELPARAM(1, 2));
    // LB_GETSELITEMS writes 16-bit indexes, so the array's element type has to match.
    int16_t items[4] = {};
    EXPECT_EQ(2, SendMessage(list, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(items)));
    EXPECT_EQ(1, items[0]);
    EXPECT_EQ(2, items[1]);
    RECT r;
    SendMessage(list, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(3 * 16, r.top);
    // Owner-drawn items without strings are sorted by the owner's WM_COMPAREITEM.
    SubclassWindow(parent, compareProc);
    const HWND od = CreateWindow("ListBox", "", WS_CHILD | WS_VISIBLE | LBS_SORT | LBS_OWNERDRAWFIXED, 110, 5, 80, 80, parent, 61, 0, nullptr);
    // Without strings the lParam is itself the item's data, not a pointer to text.
    for (DWORD v : {30u, 10u, 20u}) SendMessage(od, LB_ADDSTRING, 0, static_cast<LPARAM>(v));
    EXPECT_EQ(10, SendMessage(od, LB_GETITEMDATA, 0, 0));
    EXPECT_EQ(30, SendMessage(od, LB_GETITEMDATA, 2, 0));
}

TEST(Menus, StatesByCommandAndPosition)
{
    host::Session s;
    const HMENU bar = CreateMenu();
    const HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 10, "&Open");
    AppendMenu(file, MF_SEPARATOR, 0, nullptr);
    AppendMenu(file, MF_STRING | MF_GRAYED, 11, "E&xit");
    AppendMenu(bar, MF_POPUP, file, "&File");
    // By command, the search goes down into popups, so the bar finds item 10 of the File menu. The
    // result is the state before the change.
    EXPECT_EQ(MF_ENABLED, EnableMenuItem(bar, 10, MF_BYCOMMAND | MF_GRAYED));
    EXPECT_EQ(MF_GRAYED, GetMenuState(bar, 10, MF_BYCOMMAND) & MF_GRAYED);
    // Separators count as positions, so Exit is item 2. It was created grayed, and that earlier
    // state is returned.
    EXPECT_EQ(MF_GRAYED, EnableMenuItem(file, 2, MF_BYPOSITION | MF_ENABLED));
    EXPECT_EQ(MF_UNCHECKED, CheckMenuItem(bar, 11, MF_CHECKED));
    // For a popup the high byte holds the number of its items, here three with the separator, and
    // the low byte the flags.
    EXPECT_EQ(static_cast<UINT>((3 << 8) | MF_POPUP), GetMenuState(bar, 0, MF_BYPOSITION));
    EXPECT_EQ(-1, EnableMenuItem(bar, 99, MF_BYCOMMAND));
    EXPECT_EQ(0xFFFF, GetMenuItemID(bar, 0));
    // Destroying the bar destroys the popups attached to it, so file must not be destroyed
    // separately.
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_FALSE(IsMenu(file));
}

TEST(Resources, ScriptErrorsNameTheLine)
{
    const win::ResourceSet ok = win::parseResources("STRINGTABLE\nBEGIN\n 5, \"five\"\nEND\n", {});
    EXPECT_EQ("", ok.error);
    EXPECT_EQ("five", ok.strings.at(5));
    // An error is reported by line, counted from 1 over the whole script: the WIDGET statement is
    // the seventh.
    const win::ResourceSet bad = win::parseResources("STRINGTABLE\nBEGIN\n 5, \"five\"\nEND\nX DIALOG 1, 2, 3, 4\nBEGIN\n WIDGET 1\nEND\n", {});
    EXPECT_EQ("line 7: unknown control WIDGET", bad.error);
    const win::ResourceSet missing = win::parseResources("PIC BITMAP \"pic.bmp\"\n", {});
    EXPECT_EQ("line 1: file not compiled in: pic.bmp", missing.error);
    const win::ResourceSet nested = win::parseResources("X DIALOG 1, 2, 3, 4\nSTYLE (((NOT NOT 1)))\nBEGIN\nEND\n", {});
    EXPECT_EQ("", nested.error);
    // Nesting this deep has to end in an error at the parser's limit, while the three levels above
    // pass.
    const win::ResourceSet deep =
        win::parseResources("X DIALOG 1, 2, 3, 4\nSTYLE " + std::string(100000, '(') + "1\nBEGIN\nEND\n", {});
    EXPECT_EQ("line 2: expression nested too deeply", deep.error);
}

TEST(Resources, IncludedHeaderGivesOnlyItsNumberDefines)
{
    const std::string header =
        "#pragma once\n#include <cstdint>\n#define IDS_HELLO 7   // greeting\n#define IDM_GO 0x20\n"
        "#define IDM_BOTH (1 | 2)\n#define IDS_LATE 9U\nconstexpr int IDS_ENUM = 3;\n";
    const std::vector<uint8_t> bytes(header.begin(), header.end());
    // The entry points at the bytes, so the vector has to live as long as the entry is used for
    // parsing.
    const win::ResourceFile ids{"ids.h", bytes.data(), bytes.size()};
    const win::ResourceSet r = win::parseResources(
        "#include \"ids.h\"\nSTRINGTABLE\nBEGIN\n IDS_HELLO, \"hello\"\nEND\n"
        "M MENU\nBEGIN\n MENUITEM \"&Go\", IDM_GO\nEND\n", {ids});
    EXPECT_EQ("", r.error);
    EXPECT_EQ("hello", r.strings.at(7));
    EXPECT_EQ(0x20u, r.menus.at("M").at(0).id);
    // Lines that are not a plain number stay C++ only: the script cannot use them.
    for (const char* name : {"IDM_BOTH", "IDS_LATE", "IDS_ENUM"}) {
        const win::ResourceSet other = win::parseResources(
            "#include \"ids.h\"\nSTRINGTABLE\nBEGIN\n " + std::string(name) + ", \"x\"\nEND\n", {ids});
        EXPECT_NE("", other.error) << name;
    }
    EXPECT_EQ("line 2: file not compiled in: gone.h", win::parseResources("\n#include \"gone.h\"\n", {}).error);
    EXPECT_EQ("line 1: expected a quoted file name after #include", win::parseResources("#include <ids.h>\n", {ids}).error);
}

// A 24-bit 1x2 BMP whose first row in the file is red and second blue, with the given height field.
std::vector<uint8_t> twoRowBmp(int32_t height)
{
    // 14 bytes of file header, 40 of info header, and two rows of 4: one 24-bit pixel takes 3
    // bytes and is padded to a multiple of four.
    std::vector<uint8_t> b(62, 0);
    b[0] = 'B';
    b[1] = 'M';
    b[10] = 54;
    b[14] = 40;
    b[18] = 1;
    // Stored low byte first; going through unsigned turns -2 into FE FF FF FF.
    for (int i = 0; i < 4; ++i)
        b[22 + i] = static_cast<uint8_t>(static_cast<uint32_t>(height) >> (8 * i));
    b[28] = 24;
    b[54 + 2] = 0xFF;   // red, stored blue-green-red
    b[58] = 0xFF;       // blue
    return b;
}

TEST(Resources, BitmapHeightsOfEitherSign)
{
    struct HeightCase {
        int32_t height;
        bool loads;
        COLORREF top;
    };
    // A positive height stores rows bottom-up, so the file's second row, blue, is on top; a
    // negative one stores them top-down, so red is. INT32_MIN has no positive counterpart in 32
    // bits and has to be refused.
    for (HeightCase c : {HeightCase{2, true, RGB(0, 0, 255)}, HeightCase{-2, true, RGB(255, 0, 0)},
                         HeightCase{INT32_MIN, false, 0}, HeightCase{-4097, false, 0}, HeightCase{0, false, 0}}) {
        const HBITMAP bm = win::bitmapFromBmp(twoRowBmp(c.height));
        EXPECT_EQ(c.loads, bm != 0) << c.height;
        if (bm == 0)
            continue;
        const HDC dc = CreateCompatibleDC(0);
        const HGDIOBJ old = SelectObject(dc, bm);
        EXPECT_EQ(c.top, GetPixel(dc, 0, 0)) << c.height;
        // The bitmap has to be out of the DC before it can be deleted.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bm);
    }
}

}  // namespace
