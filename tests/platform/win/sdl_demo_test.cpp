// The same demo in a real SDL2 window on an X virtual framebuffer shows the same pixels
// as the headless run. Skipped where Xvfb or SDL2 are not installed.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "platform/host/png.h"
#include "platform/host/sdl_host.h"
#include "platform/host/session.h"
#include "platform/win/message_loop.h"
#include "tests/platform/win/demo.h"

extern char** environ;

namespace {

// Runs a private X server for as long as the object lives. The constructor leaves ready() false if
// the server is missing, does not start or does not open its socket in time.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        const char* xvfb = "/usr/bin/Xvfb";
        if (access(xvfb, X_OK) != 0) return;
        // Deriving the number from the process id keeps test processes running side by side mostly
        // apart: process 1234 gives 90 + 34, display :124. The range is 90 to 489.
        number_ = 90 + static_cast<int>(getpid() % 400);
        const std::string display = ":" + std::to_string(number_);
        char* argv[] = {const_cast<char*>("Xvfb"), const_cast<char*>(display.c_str()), const_cast<char*>("-screen"),
                        const_cast<char*>("0"), const_cast<char*>("800x600x24"), const_cast<char*>("-nolisten"),
                        const_cast<char*>("tcp"), nullptr};
        if (posix_spawn(&pid_, xvfb, nullptr, nullptr, argv, environ) != 0) {
            // Zero tells the destructor that there is no child to end.
            pid_ = 0;
            return;
        }
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number_);
        // The socket file appears once the server is listening. 200 tries 50 ms apart allow it
        // about ten seconds.
        for (int i = 0; i < 200 && !ready_; ++i) {
            struct stat st{};
            ready_ = stat(socket.c_str(), &st) == 0;
            if (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // SDL reads DISPLAY when it opens its video driver, so the variable has to be set before
        // sdl.open().
        if (ready_) setenv("DISPLAY", display.c_str(), 1);
    }
    ~VirtualDisplay()
    {
        // The test matters because kill() with pid 0 would signal the test's whole process group.
        // Waiting afterwards reaps the child.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    bool ready() const { return ready_; }

private:
    pid_t pid_ = 0;
    int number_ = 0;
    bool ready_ = false;
};

TEST(DemoOnSdl, ShowsTheSamePixelsAsHeadless)
{
#if TAVIK_HAVE_SDL2
    // Declared before the session and the SDL host, so it is destroyed after them and the server
    // outlives its client.
    VirtualDisplay display;
    if (!display.ready()) GTEST_SKIP() << "Xvfb is not installed";
#if defined(__SANITIZE_ADDRESS__)
    // The X11 and D-Bus libraries under SDL keep allocations for the life of the process.
    __lsan_disable();
#endif
    host::Session s;
    host::SdlHost sdl;
    ASSERT_TRUE(sdl.open("Layer Demo"));
    win::setHost(&sdl);
    sdl.scripted = true;
    ASSERT_TRUE(demo::start(GetModuleHandle("DEMO")));
    win::Surface shown;
    bool read = false;
    // The same input as the headless run up to the About box, so the same screen.
    demo::State& st = demo::state();
    // The y coordinate is 45, nine pixels into the third row of 18.
    sdl.script().then([&] { s.clickIn(st.colors, 60, 2 * 18 + 9); });
    for (int i = 0; i < 3; ++i) sdl.script().then([&] { s.advance(1000); });
    sdl.script().then([&] { s.key('O', host::Control); });
    sdl.script().then([&] { s.key(VK_ESCAPE); });
    sdl.script().then([&] { s.key(VK_F1); });
    // The picture is taken from inside the script, before Return is sent: paint, present, then
    // read back. After demo::run() returns this screen would be gone.
    sdl.script().then([&] {
        win::paintAll();
        sdl.present();
        read = sdl.readBack(shown);
        s.key(VK_RETURN);
    });
    sdl.script().then([&] { s.key('F', host::Alt); });
    sdl.script().then([&] { s.type("x"); });
    demo::run();
    // sdl is a local, so the layer must let go of its address before the function ends. Doing it
    // ahead of the assertions below covers their early returns too.
    win::setHost(nullptr);
    ASSERT_TRUE(read);
    win::Surface reference;
    ASSERT_TRUE(host::readPng(std::string(TAVIK_SOURCE_DIR) + "/tests/platform/win/demo_about.png", reference));
    ASSERT_EQ(reference.width, shown.width);
    ASSERT_EQ(reference.height, shown.height);
    // Comparing to a bool keeps a mismatch from printing both pixel buffers into the log.
    EXPECT_TRUE(reference.pixels == shown.pixels);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
    // On a mismatch the picture from the window is stored beside the reference, so the two can be
    // compared by eye.
    if (reference.pixels != shown.pixels) host::writePng(std::string(TAVIK_SOURCE_DIR) + "/tests/platform/win/demo_about.sdl.actual.png", shown);
#else
    GTEST_SKIP() << "built without SDL2";
#endif
}

}  // namespace
