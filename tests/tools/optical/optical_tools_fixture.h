#pragma once
// The optical drive entry on the PC with a WORM drive under E: and a rewritable one under F:,
// on the headless desktop with the program's resources: a main frame with its status line,
// and answers for the modal dialogs and message boxes, in order of appearance.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dlls/vantrol/vantrol.h"
#include "platform/host/session.h"
#include "platform/win/dialog_manager.h"
#include "platform/win/resources.h"
#include "platform/zapp/zapp.h"
#include "aspi.h"
#include "support/optical_test_pc.h"
#include "tools/app_state.h"
#include "tools/optical/app_tavik_drive.h"
#include "uikit/status_line.h"

namespace optical_tools {

std::string itemText(HWND dialog, int id);

class OpticalTools : public testing::Test {
protected:
    OpticalTools();
    ~OpticalTools() override;

    // When the program next waits for input a dialog with this caption must be shown; `act`
    // fills it in and presses a button.
    void expectDialog(const std::string& caption, std::function<void(HWND)> act);
    // The next message box must contain this text; it is answered with `button`.
    void expectBox(const std::string& text, int button);
    // Presses a button of a dialog with the mouse: `click` inside a modal dialog's answer,
    // `press` on a modeless one (the input is taken at once).
    void click(HWND dialog, int id) { session.clickCenter(GetDlgItem(dialog, id)); }
    void press(HWND dialog, int id);
    void typeInto(HWND dialog, int id, const std::string& text);
    void setPreference(size_t offset, uint16_t value);
    std::string status() const { return statusLine->item()->text().str(); }
    // Every answer was used and nothing unexpected was shown.
    void expectAllAnswered();
    // The modeless dialog with this caption (0 when none is shown).
    HWND shown(const std::string& caption) const { return session.find(caption); }

    host::Session session;
    optical_test::OpticalPc pc;
    AspiManager aspi;
    zApp app{win::moduleInstance("PROBIX")};
    zAppFrame* frame = nullptr;
    StatusLine* statusLine = nullptr;
    int pendingDialogs = 0;
    std::deque<std::pair<std::string, int>> boxes;
    std::vector<std::string> unexpected;
    // Every message box shown, with its caption and its buttons and icon.
    std::vector<win::MessageBoxCall> shownBoxes;
};

}  // namespace optical_tools
