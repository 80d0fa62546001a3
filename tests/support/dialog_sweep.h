#pragma once
// What every program's dialogs must do on the 640 x 480 desktop: each template, laid out with
// the platform's base units, fits the screen with all of its items inside; each dialog the
// program opens goes away again by the keyboard and by its system menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/session.h"
#include "platform/win/resources.h"
#include "platform/win/windows.h"

namespace test_support {

// The templates of a module that do not fit the screen, each with what sticks out.
inline std::vector<std::string> dialogsThatDoNotFit(HINSTANCE module)
{
    std::vector<std::string> problems;
    const win::ResourceSet* resources = win::resourcesOf(module);
    if (!resources) return {"no resources"};
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    for (const auto& [name, dialog] : resources->dialogs) {
        win::DialogTemplate hidden = dialog;
        hidden.style &= ~WS_VISIBLE;
        const HWND h = CreateDialogIndirectParam(module, &hidden, 0, nullptr, 0);
        if (!h) {
            problems.push_back(name + " cannot be made");
            continue;
        }
        RECT window{}, client{};
        GetWindowRect(h, &window);
        GetClientRect(h, &client);
        if (window.right - window.left > screenWidth || window.bottom - window.top > screenHeight)
            problems.push_back(name + " is " + std::to_string(window.right - window.left) + "x" +
                               std::to_string(window.bottom - window.top));
        for (HWND item = GetWindow(h, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT)) {
            RECT r{};
            GetWindowRect(item, &r);
            POINT topLeft{r.left, r.top}, bottomRight{r.right, r.bottom};
            ScreenToClient(h, &topLeft);
            ScreenToClient(h, &bottomRight);
            if (topLeft.x < 0 || topLeft.y < 0 || bottomRight.x > client.right || bottomRight.y > client.bottom)
                problems.push_back(name + " item " + std::to_string(GetDlgCtrlID(item)) + " ends at " +
                                   std::to_string(bottomRight.x) + "," + std::to_string(bottomRight.y) + " in " +
                                   std::to_string(client.right) + "x" + std::to_string(client.bottom));
        }
        DestroyWindow(h);
    }
    return problems;
}

// The ways a user closes a dialog without choosing anything in it.
enum class CloseBy { Escape, SystemMenuClose, AltF4 };

// Every way, named for the parameterised tests that try each.
inline auto everyCloseBy() { return ::testing::Values(CloseBy::Escape, CloseBy::SystemMenuClose, CloseBy::AltF4); }

inline std::string closeByTestName(const ::testing::TestParamInfo<CloseBy>& info)
{
    switch (info.param) {
    case CloseBy::Escape: return "Escape";
    case CloseBy::SystemMenuClose: return "SystemMenuClose";
    case CloseBy::AltF4: return "AltF4";
    }
    return "";
}

inline void closeDialog(host::Session& session, HWND dialog, CloseBy way)
{
    switch (way) {
    case CloseBy::Escape: session.key(VK_ESCAPE); break;
    case CloseBy::SystemMenuClose: session.closeBySystemMenu(dialog); break;
    case CloseBy::AltF4: session.key(VK_F4, host::Alt); break;
    }
}

}  // namespace test_support
