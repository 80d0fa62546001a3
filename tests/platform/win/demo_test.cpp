// The demonstration program driven end to end by injected input, headless.
#include <gtest/gtest.h>

#include "platform/host/session.h"
#include "platform/win/dialog_manager.h"
#include "tests/platform/win/demo.h"

namespace {

const std::string here = std::string(TAVIK_SOURCE_DIR) + "/tests/platform/win/";

TEST(Demo, Smoke)
{
    host::Session s;
    const HWND frame = demo::start(GetModuleHandle("DEMO"));
    printf("resource error: %s\n", win::resourcesOf(GetModuleHandle("DEMO"))->error.c_str());
    ASSERT_TRUE(frame);
    s.pump();
    s.screenshot("/tmp/demo_frame.png");
    s.script().then([&] {
        s.screenshot("/tmp/demo_dialog.png");
        s.key(VK_ESCAPE);
    });
    PostMessage(frame, WM_COMMAND, demo::IDM_CONTROLS, 0);
    s.pump();
    s.script().then([&] {
        s.screenshot("/tmp/demo_about.png");
        s.key(VK_RETURN);
    });
    PostMessage(frame, WM_COMMAND, demo::IDM_ABOUT, 0);
    s.pump();
    for (const auto& c : s.calls()) {
        std::string line = c.name;
        for (const auto& a : c.args) line += " | " + a;
        printf("%s\n", line.c_str());
    }
}

}  // namespace
