#pragma once
// The interactive host: the desktop framebuffer shown in an SDL2 window, SDL mouse and
// keyboard events turned into the layer's input. Built where SDL2 is installed
// (TAVIK_HAVE_SDL2). A script can drive it as it drives the headless host.
#include <memory>

#include "platform/host/headless.h"
#include "platform/win/system.h"

namespace host {

class SdlHost : public win::Host {
public:
    SdlHost();
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // Opens the window at the size of the desktop; false without a display.
    bool open(const char* title);
    // With steps queued, they run whenever no window event is waiting; when the last has
    // run, the host ends as if the window were closed.
    Headless& script() { return script_; }
    bool scripted = false;

    bool pump(bool mayBlock) override;
    void present() override;
    // What the window shows now, as the layer's framebuffer format.
    bool readBack(win::Surface& out);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    Headless script_;
    bool handleEvents(bool wait, int timeoutMs);
};

}  // namespace host
