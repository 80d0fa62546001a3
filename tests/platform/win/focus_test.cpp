// The keyboard focus across activation: a modal box over a frame hands the focus back
// to the control that had it, not to the frame; and the dialog keys while a combo box's
// list is down.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/host/session.h"
#include "tests/platform/win/demo.h"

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

BOOL CALLBACK listsProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
    if (msg == WM_INITDIALOG) {
        for (const int id : {demo::IDC_DEVICE, demo::IDC_TARGET}) {
            for (const char* entry : {"Tape", "Optical", "Disk"})
                SendDlgItemMessage(dlg, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
            SendDlgItemMessage(dlg, id, CB_SETCURSEL, 0, 0);
        }
        return TRUE;
    }
    return closingProc(dlg, msg, wParam, 0);
}

TEST(Focus, EnterAndEscapeInAnOpenComboListCloseTheListNotTheDialog)
{
    host::Session s;
    FocusFrame f;
    HWND dlg = 0;
    auto dropped = [&](int id) { return SendDlgItemMessage(dlg, id, CB_GETDROPPEDSTATE, 0, 0) != 0; };
    auto selected = [&](int id) { return SendDlgItemMessage(dlg, id, CB_GETCURSEL, 0, 0); };
    auto& script = s.script();
    // A drop-down list, then a drop-down combo whose field is an edit control.
    for (const int id : {demo::IDC_DEVICE, demo::IDC_TARGET}) {
        script.then([&, id] {
            dlg = s.find("Backup Options");
            ASSERT_TRUE(dlg);
            SetFocus(GetDlgItem(dlg, id));
            s.key(VK_F4);
        });
        script.then([&, id] {
            EXPECT_TRUE(dropped(id)) << id;
            s.key(VK_DOWN);
            s.key(VK_RETURN);
        });
        script.then([&, id] {
            ASSERT_TRUE(IsWindow(dlg)) << "Enter ended the dialog, list " << id;
            EXPECT_FALSE(dropped(id)) << id;
            EXPECT_EQ(selected(id), 1) << id;
            s.key(VK_F4);
        });
        script.then([&, id] {
            EXPECT_TRUE(dropped(id)) << id;
            s.key(VK_ESCAPE);
        });
        script.then([&, id] {
            ASSERT_TRUE(IsWindow(dlg)) << "Escape ended the dialog, list " << id;
            EXPECT_FALSE(dropped(id)) << id;
        });
    }
    // With the lists closed, Enter is the default button's again.
    script.then([&] { s.key(VK_RETURN); });
    EXPECT_EQ(IDOK, DialogBox(GetModuleHandle("DEMO"), "CONTROLS", f.frame, listsProc));
    EXPECT_TRUE(s.script().idle()) << "the dialog ended before the last step";
}

}  // namespace

namespace {

// The windows at the point, topmost first, among the given ones.
std::vector<HWND> stackAt(const std::vector<HWND>& among)
{
    std::vector<HWND> out;
    for (HWND h = GetWindow(GetDesktopWindow(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        if (std::find(among.begin(), among.end(), h) != among.end()) out.push_back(h);
    return out;
}

TEST(Focus, OwnedWindowsStayAboveTheirOwner)
{
    host::Session s;
    FocusFrame f;
    // A dialog owned by the frame, and one owned by that dialog.
    const HWND tool = CreateWindow("FocusFrame", "Tool", WS_POPUP | WS_CAPTION | WS_VISIBLE, 40, 40, 120, 80, f.frame, 0, 0, nullptr);
    const HWND inner = CreateWindow("FocusFrame", "Inner", WS_POPUP | WS_CAPTION | WS_VISIBLE, 60, 60, 120, 80, tool, 0, 0, nullptr);
    const HWND other = CreateWindow("FocusFrame", "Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 100, 200, 150, 0, 0, 0, nullptr);
    s.pump();
    EXPECT_EQ(other, GetActiveWindow());
    // A click on the frame raises it with everything it owns, owned ones on top.
    s.click(250, 180);
    s.click(20, 180);
    s.pump();
    EXPECT_EQ(f.frame, GetActiveWindow());
    EXPECT_EQ((std::vector<HWND>{inner, tool, f.frame, other}), stackAt({f.frame, tool, inner, other}));
    // Raising the middle one keeps its own above it.
    SetActiveWindow(tool);
    EXPECT_EQ((std::vector<HWND>{inner, tool, f.frame, other}), stackAt({f.frame, tool, inner, other}));
}

}  // namespace
