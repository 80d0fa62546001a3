#pragma once
// Probix started on the small simulated PC and driven from a script of user steps: each
// step runs when the program next waits for input; when the script ends the program does.
#include <functional>
#include <string>
#include <vector>

#include "tools/app_state.h"
#include "tools/frame/program_start.h"
#include "tools/frame/probix_bar.h"
#include "tools/frame/scsi_app.h"
#include "tools/tools_fixture.h"
#include "uikit/status_line.h"

namespace probix_test {

// Toolbar positions (0 = the first button) of the commands the tests press.
constexpr int kNextButton = 0;
constexpr int kListButton = 1;
constexpr int kPreviousButton = 2;
constexpr int kDefaultLogButton = 4;
constexpr int kOpenLogButton = 5;
constexpr int kPrintLogButton = 6;
constexpr int kSystemInfoButton = 7;
constexpr int kInquireButton = 8;

struct ProbixFixture : tools_test::ToolsFixture {
    using tools_test::ToolsFixture::ToolsFixture;

    ScsiApp* frame() const { return dynamic_cast<ScsiApp*>(app.rootWindow()); }
    std::string statusText() const { return frame()->statusLine()->item()->text().str(); }
    // Queues a user step.
    void then(std::function<void()> step) { session.script().then(std::move(step)); }
    void press(int button)
    {
        then([this, button] { session.clickIn(frame()->toolbar()->hwnd(), 14 + 28 * button, 14); });
    }
    // A menu choice: the command the item sends.
    void choose(UINT command)
    {
        then([this, command] { PostMessage(frame()->hwnd(), WM_COMMAND, command, 0); });
    }
    // Runs the program until the script is over.
    void run() { probixMain(&app); }
    // Whether the frame's menu bar has an item of the command.
    bool menuHas(UINT command) const
    {
        return GetMenuState(GetMenu(frame()->hwnd()), command, MF_BYCOMMAND) != static_cast<UINT>(-1);
    }
    // Names of the entries of the device list as "host:id:lun", from firstDevice on.
    static std::vector<std::string> listedAddresses()
    {
        std::vector<std::string> out;
        AppDevice* d = firstDevice;
        if (d == nullptr) return out;
        do {
            out.push_back(std::to_string(d->getAspiHostAdapterNumber()) + ":" + std::to_string(d->getScsiId()) + ":" +
                          std::to_string(d->getScsiLun()) + (d->getIconId() == eIconHostAdapter ? " host" : ""));
            d = d->getNext();
        } while (d != firstDevice);
        return out;
    }
};

}  // namespace probix_test
