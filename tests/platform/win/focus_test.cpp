// The keyboard focus across activation: a modal box over a frame hands the focus back
// to the control that had it, not to the frame.
#include <gtest/gtest.h>

#include "platform/host/session.h"

namespace {

BOOL CALLBACK closingProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
        EndDialog(dlg, static_cast<int>(wParam));
        return TRUE;
    }
    return FALSE;
}

struct FocusFrame {
    HWND frame = 0;
    HWND first = 0;
    HWND second = 0;

    FocusFrame()
    {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.hbrBackground = COLOR_WINDOW + 1;
        wc.lpszClassName = "FocusFrame";
        RegisterClass(&wc);
        frame = CreateWindow("FocusFrame", "Focus", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, 0, 0, 0, nullptr);
        first = CreateWindow("Edit", "one", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 120, 20, frame, 1, 0, nullptr);
        second = CreateWindow("Edit", "two", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 40, 120, 20, frame, 2, 0, nullptr);
    }
};

TEST(Focus, ReturnsToTheControlThatHadItWhenAModalBoxCloses)
{
    host::Session s;
    FocusFrame f;
    SetFocus(f.second);
    s.pump();

    s.script().then([&] { s.key(VK_RETURN); });
    EXPECT_EQ(IDOK, MessageBox(f.frame, "Saved.", "Focus", MB_OK));
    EXPECT_EQ(f.frame, GetActiveWindow());
    EXPECT_EQ(f.second, GetFocus());

    SetFocus(f.first);
    s.script().then([&] { s.key(VK_ESCAPE); });
    EXPECT_EQ(IDCANCEL, DialogBox(GetModuleHandle("DEMO"), "CONTROLS", f.frame, closingProc));
    EXPECT_EQ(f.first, GetFocus());

    // A control that went away meanwhile leaves the focus with the frame.
    SetFocus(f.second);
    s.script().then([&] {
        DestroyWindow(f.second);
        s.key(VK_RETURN);
    });
    MessageBox(f.frame, "Gone.", "Focus", MB_OK);
    EXPECT_EQ(f.frame, GetFocus());
}

}  // namespace
