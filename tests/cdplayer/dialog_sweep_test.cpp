// Vinyra's dialogs: every template fits the 640 x 480 screen, and each dialog its commands
// open closes with Esc, the system menu's Close and Alt+F4, leaving the player active.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cdplayer/main_window.h"
#include "cdplayer/player_fixture.h"
#include "cdplayer/player_ids.h"
#include "cdplayer/player_state.h"
#include "platform/win/resources.h"
#include "support/dialog_sweep.h"

namespace player_test {
namespace {

using test_support::CloseBy;

// Runs once for each way of closing. Passing true gives the PC the second drive E:, as in
// TwoDrivesTest.
struct VinyraDialogs : PlayerTest, ::testing::WithParamInterface<CloseBy> {
    VinyraDialogs() : PlayerTest(true) {}
};

TEST_F(PlayerTest, EveryTemplateFitsTheScreen)
{
    ASSERT_EQ(0, start());
    EXPECT_EQ(std::vector<std::string>{}, test_support::dialogsThatDoNotFit(win::moduleInstance("VINYRA")));
}

// The whole script is queued first and runs inside RunPlayer: per dialog one step opens it, one
// notes its caption and closes it, and one looks at what is left.
TEST_P(VinyraDialogs, EveryDialogClosesAndThePlayerIsActiveAgain)
{
    ASSERT_EQ(0, start());
    const struct {
        UINT command;
        const char* caption;
    } openings[] = {{IDM_ABOUT, "About..."}, {IDC_SEARCH_CTRL, "Search Control"}, {IDM_DRIVE, "CD-ROM Drive"}};
    std::vector<std::string> opened, stayed;
    for (const auto& o : openings) {
        // Posted, not sent, so that this step ends before the dialog opens and the dialog's own
        // loop can take the next one.
        session().script().then([o] { PostMessage(MainWindow, WM_COMMAND, o.command, 0); });
        // Two later steps share the handle and run after this turn of the loop is over, so a local
        // variable would be gone by then.
        auto dialog = std::make_shared<HWND>(0);
        session().script().then([this, dialog, &opened] {
            *dialog = GetActiveWindow();
            char caption[64] = {};
            GetWindowText(*dialog, caption, sizeof caption);
            opened.push_back(caption);
            // If no dialog opened, the main window is still the active one. Closing it would end
            // the player, so it is left alone and its caption in opened shows the failure.
            if (*dialog != MainWindow) test_support::closeDialog(session(), *dialog, GetParam());
        });
        session().script().then([o, dialog, &stayed] {
            if (*dialog != MainWindow && ((IsWindow(*dialog) && IsWindowVisible(*dialog)) || GetActiveWindow() != MainWindow))
                stayed.push_back(o.caption);
        });
    }
    session().script().then([] { PostMessage(MainWindow, WM_CLOSE, 0, 0); });
    EXPECT_EQ(0, RunPlayer());
    EXPECT_EQ((std::vector<std::string>{"About...", "Search Control", "CD-ROM Drive"}), opened);
    EXPECT_EQ(std::vector<std::string>{}, stayed);
}

INSTANTIATE_TEST_SUITE_P(Ways, VinyraDialogs, test_support::everyCloseBy(), test_support::closeByTestName);

}  // namespace
}  // namespace player_test
