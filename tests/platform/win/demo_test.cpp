// The demonstration program driven end to end by injected input, headless: menus,
// the owner-drawn toolbar and list, the timer, the dialog of every control and the
// message box, with the messages checked in order and the screen against references.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/host/session.h"
#include "platform/win/dialog_manager.h"
#include "platform/win/input.h"
#include "platform/win/system.h"
#include "tests/platform/win/demo.h"

namespace {

const std::string here = std::string(TAVIK_SOURCE_DIR) + "/tests/platform/win/";

// True when `wanted` appear in `events` in this order (others may come between).
bool inOrder(const std::vector<std::string>& events, const std::vector<std::string>& wanted)
{
    size_t at = 0;
    for (const std::string& e : events)
        if (at < wanted.size() && e == wanted[at]) ++at;
    return at == wanted.size();
}

std::string textOf(HWND h)
{
    char buf[256] = {};
    GetWindowText(h, buf, sizeof buf);
    return buf;
}

// Screen points of the demo frame's menu bar and of the first popup's items.
POINT barItem(HWND frame, int x)
{
    RECT r;
    GetWindowRect(frame, &r);
    return POINT{static_cast<int16_t>(r.left + 4 + x), static_cast<int16_t>(r.top + 4 + 19 + 9)};
}

POINT popupItem(HWND frame, int index)
{
    RECT r;
    GetWindowRect(frame, &r);
    return POINT{static_cast<int16_t>(r.left + 4 + 30), static_cast<int16_t>(r.top + 4 + 19 + 19 + 1 + 9 + index * 18)};
}

// The steps capture by reference what the test body keeps alive until the program ends.
void runDemoScript(host::Session& s, HWND& dlg, std::string& dialogShot, std::string& aboutShot)
{
    demo::State& st = demo::state();
    auto& script = s.script();
    script.then([&] { s.clickIn(st.colors, 60, 2 * 18 + 9); });
    for (int i = 0; i < 3; ++i) script.then([&] { s.advance(1000); });
    script.then([&] {
        EXPECT_EQ(3, st.tickCount);
        EXPECT_EQ("Ticks: 3", textOf(st.ticks));
        EXPECT_EQ(2, SendMessage(st.colors, LB_GETCURSEL, 0, 0));
        const POINT file = barItem(st.frame, 12);
        s.click(file.x, file.y);
    });
    script.then([&] {
        const POINT item = popupItem(st.frame, 0);
        s.click(item.x, item.y);
    });
    // In the dialog: every step runs once the previous input has been taken.
    script.then([&] {
        dlg = s.find("Backup Options");
        ASSERT_TRUE(dlg);
        EXPECT_EQ(GetDlgItem(dlg, demo::IDC_NAME), GetFocus());
        s.type("Monthly");
    });
    script.then([&] { s.clickCenter(GetDlgItem(dlg, demo::IDC_SAFE)); });
    script.then([&] { s.clickCenter(GetDlgItem(dlg, demo::IDC_VERIFY)); });
    script.then([&] { s.clickIn(GetDlgItem(dlg, demo::IDC_DRIVES), 10, 2 * 14 + 5); });
    script.then([&] { s.clickCenter(GetDlgItem(dlg, demo::IDC_DEVICE)); });
    script.then([&] {
        EXPECT_TRUE(SendDlgItemMessage(dlg, demo::IDC_DEVICE, CB_GETDROPPEDSTATE, 0, 0));
        RECT r;
        SendDlgItemMessage(dlg, demo::IDC_DEVICE, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&r));
        RECT field;
        GetWindowRect(GetDlgItem(dlg, demo::IDC_DEVICE), &field);
        s.click(field.left + 20, field.bottom + 2 + 14 + 5);
    });
    script.then([&] {
        const HWND bar = GetDlgItem(dlg, demo::IDC_SPEED);
        RECT r;
        GetClientRect(bar, &r);
        s.clickIn(bar, r.right - 5, r.bottom / 2);
    });
    script.then([&] {
        s.clickCenter(GetDlgItem(dlg, demo::IDC_NOTES));
        s.type("to tape");
    });
    script.then([&] {
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, demo::IDC_APPLY)));
        EXPECT_EQ("Not verifying", textOf(GetDlgItem(dlg, demo::IDC_HINT)));
        EXPECT_EQ("Level 4", textOf(GetDlgItem(dlg, demo::IDC_LEVEL)));
        EXPECT_EQ(1u, IsDlgButtonChecked(dlg, demo::IDC_SAFE));
        EXPECT_EQ(0u, IsDlgButtonChecked(dlg, demo::IDC_FAST));
        dialogShot = s.compare(here + "demo_dialog.png");
        s.key(VK_TAB);
        s.key(VK_RETURN);
    });
    script.then([&] {
        EXPECT_EQ(IDOK, st.dialogResult);
        s.key(VK_F1);
    });
    script.then([&] {
        EXPECT_TRUE(s.find("About Layer Demo"));
        aboutShot = s.compare(here + "demo_about.png");
        s.key(VK_RETURN);
    });
    script.then([&] {
        EXPECT_EQ(IDOK, st.aboutResult);
        s.key('F', host::Alt);
    });
    script.then([&] { s.type("x"); });
}

TEST(Demo, DrivenEndToEndByInjectedInput)
{
    host::Session s;
    const HWND frame = demo::start(GetModuleHandle("DEMO"));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame, GetActiveWindow());
    std::string dialogShot = "not taken", aboutShot = "not taken";
    HWND dlg = 0;
    runDemoScript(s, dlg, dialogShot, aboutShot);
    EXPECT_EQ(0, demo::run());
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_EQ("", dialogShot);
    EXPECT_EQ("", aboutShot);

    const demo::Choices& c = demo::state().choices;
    EXPECT_EQ("Monthly", c.name);
    EXPECT_EQ("to tape", c.notes);
    EXPECT_FALSE(c.verify);
    EXPECT_TRUE(c.safe);
    EXPECT_EQ("E:", c.drive);
    EXPECT_EQ("Optical", c.device);
    EXPECT_EQ("C:\\BACKUP", c.target);
    EXPECT_EQ(4, c.speed);

    const std::vector<std::string>& ev = demo::state().events;
    // Frame creation, the owner-draw list measured once and its selection notified with
    // the control in the low word and the code in the high word of lParam.
    EXPECT_TRUE(inOrder(ev, {"WM_CREATE", "WM_MEASUREITEM 11", "WM_COMMAND 11 1"}));
    // Menu tracking: set-up, the File popup, item selection, the closing FFFFh with a null
    // menu, then the command.
    EXPECT_TRUE(inOrder(ev, {"WM_INITMENU", "WM_INITMENUPOPUP 0", "WM_MENUSELECT 65 80 menu", "WM_MENUSELECT 0 FFFF 0",
                             "WM_COMMAND 101 0", "WM_INITDIALOG"}));
    // The dialog's notifications in the order the user caused them.
    EXPECT_TRUE(inOrder(ev, {"dialog WM_COMMAND 1001 768", "dialog WM_COMMAND 1005 0", "dialog WM_COMMAND 1003 0",
                             "dialog WM_COMMAND 1006 1", "dialog WM_COMMAND 1007 7", "dialog WM_COMMAND 1007 1",
                             "dialog WM_COMMAND 1007 8", "WM_HSCROLL 1", "dialog WM_COMMAND 1002 768", "dialog ended 1"}));
    // F1 is an accelerator (lParam 1 in the high word); Alt+F, X chose Exit.
    EXPECT_TRUE(inOrder(ev, {"WM_COMMAND 301 1", "about ended 1", "WM_INITMENU", "WM_COMMAND 102 0"}));

    const auto& calls = s.calls();
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const win::RecordedCall& c) {
        return c.name == "MessageBox" && c.args.size() == 3 && c.args[0] == "About Layer Demo";
    }));
}

TEST(Demo, ToolbarButtonFiresOnlyWhenReleasedOverIt)
{
    host::Session s;
    const HWND frame = demo::start(GetModuleHandle("DEMO"));
    ASSERT_TRUE(frame);
    demo::State& st = demo::state();
    POINT p{40, 14};
    ClientToScreen(st.toolbar, &p);
    // Pressed on the second button, moved off and released: nothing happens.
    win::system().rawInput.clear();
    s.moveTo(p.x, p.y);
    s.pump();
    win::injectButton(0, true, p.x, p.y);
    win::injectMouseMove(p.x + 60, p.y);
    win::injectButton(0, false, p.x + 60, p.y);
    s.pump();
    EXPECT_TRUE(std::none_of(st.events.begin(), st.events.end(), [](const std::string& e) { return e == "WM_COMMAND 301 0"; }));
    // Pressed and released on it: the About command, answered here without a box.
    win::setMessageBoxHook([](const win::MessageBoxCall& call) { return call.caption == "About Layer Demo" ? IDCANCEL : 0; });
    s.click(p.x, p.y);
    s.pump();
    EXPECT_EQ(IDCANCEL, st.aboutResult);
}

}  // namespace
