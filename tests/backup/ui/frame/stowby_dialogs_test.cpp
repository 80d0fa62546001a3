// Stowby's dialogs: every template fits the 640 x 480 screen, and the dialogs of its menus
// close with Esc, the system menu's Close and Alt+F4, leaving the main window active.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "stowby_fixture.h"
#include "support/dialog_sweep.h"

namespace stowby_test {
namespace {

using test_support::CloseBy;

// Queues named steps with then(), most with a condition to wait for, and carries them out in
// runProgram(), so the results are compared only after that call. The menu test runs once for each
// way of closing a dialog, the template test once on the plain fixture. Both finish by posting
// WM_CLOSE to the frame, which ends the program.
struct StowbyDialogs : StowbyTest, ::testing::WithParamInterface<CloseBy> {};

TEST_F(StowbyTest, EveryTemplateFitsTheScreen)
{
    // Filled beforehand, so the test fails if the step that looks at the templates is never
    // reached.
    std::vector<std::string> problems{"not looked at"};
    then("the main window", [this] { return frameReady(); },
         [&] { problems = test_support::dialogsThatDoNotFit(win::moduleInstance("STOWBY")); });
    then("closing", [this] { PostMessage(frame()->hwnd(), WM_CLOSE, 0, 0); });
    runProgram();
    EXPECT_EQ(std::vector<std::string>{}, problems);
}

TEST_P(StowbyDialogs, EveryMenuDialogClosesAndTheFrameIsActiveAgain)
{
    const struct {
        UINT command;
        const char* caption;
    } openings[] = {{1281, "TavikSCSI Backup"}, {773, "Select Criteria"}, {774, "Partial Details"},
                    {1542, "Backup Preferences"}};
    std::vector<std::string> opened, stayed;
    for (const auto& o : openings) {
        // Posted, because a sent command would not return while its modal dialog is open. The
        // entry is captured by value, as the step runs after the loop has moved on.
        then(o.caption, [this] { return frameReady(); }, [this, o] { PostMessage(frame()->hwnd(), WM_COMMAND, o.command, 0); });
        // Shared by two steps: the first stores the window, the second checks that it has gone.
        auto dialog = std::make_shared<HWND>(0);
        then(std::string(o.caption) + " shown", [this, dialog, &opened] {
            *dialog = GetActiveWindow();
            char caption[80] = {};
            GetWindowText(*dialog, caption, sizeof caption);
            opened.push_back(caption);
            // If no dialog came up, the active window is the frame. It is left open, and its
            // caption shows up as a difference in the list of opened ones.
            if (*dialog != frame()->hwnd()) test_support::closeDialog(session_, *dialog, GetParam());
        });
        then(std::string(o.caption) + " closed", [this, o, dialog, &stayed] {
            // A hidden dialog counts as closed, but the frame must also be ready again.
            if (*dialog != frame()->hwnd() && ((IsWindow(*dialog) && IsWindowVisible(*dialog)) || !frameReady()))
                stayed.push_back(o.caption);
        });
    }
    then("closing", [this] { PostMessage(frame()->hwnd(), WM_CLOSE, 0, 0); });
    runProgram();
    std::vector<std::string> expected;
    for (const auto& o : openings) expected.push_back(o.caption);
    EXPECT_EQ(expected, opened);
    EXPECT_EQ(std::vector<std::string>{}, stayed);
}

INSTANTIATE_TEST_SUITE_P(Ways, StowbyDialogs, test_support::everyCloseBy(), test_support::closeByTestName);

}  // namespace
}  // namespace stowby_test
