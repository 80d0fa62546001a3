#pragma once
// zApp: the application object. The framework's WinMain makes one and calls the program's
// main hook; go() runs the message loop; the idle list runs whenever the queue is empty,
// also inside modal loops (dialogs, message boxes), which is where long work steps.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/zapp/base.h"

class zWindow;
class zAppFrame;

class zApp {
public:
    using IdleFn = std::function<int()>;

    explicit zApp(HINSTANCE instance = 0);
    zApp(const zApp&) = delete;
    zApp& operator=(const zApp&) = delete;
    ~zApp();

    // The program's main hook, defined by each program.
    static void main(zApp* app);
    // The application object of the running program (null outside one).
    static zApp* current();
    // The module whose resources the framework loads (the program's own).
    static HINSTANCE resourceInstance();
    static void resourceInstance(HINSTANCE instance);

    HINSTANCE instance() const { return instance_; }
    zAppFrame* rootWindow() const { return root_; }
    void rootWindow(zAppFrame* frame) { root_ = frame; }

    // Runs the message loop until the quit message; returns its code.
    int go();
    void quit(int code = 0);

    // Idle callbacks answer non-zero while they have more work to do.
    int addIdle(IdleFn fn);
    void removeIdle(int token);
    // Completes the posted SCSI requests and runs every idle callback once; non-zero when
    // a request completed or a callback has more work.
    int runIdle();

    // Registers a custom control class under the framework: its windows' messages pass
    // through exported (which hands them to zWindow::controlProc with the original
    // procedure). The original stays reachable through userClassProc.
    bool registerUserClass(const char* className, WNDPROC exported, const char* moduleFile = nullptr);
    WNDPROC userClassProc(const char* className) const;

    // Debug trace output, shown only while tracing is on.
    void debugTrace(bool on) { trace_ = on; }
    bool debugTrace() const { return trace_; }
    void trace(const char* text) const;

private:
    HINSTANCE instance_;
    zAppFrame* root_ = nullptr;
    std::vector<std::pair<int, IdleFn>> idle_;
    int nextToken_ = 1;
    std::map<std::string, WNDPROC> userProcs_;
    bool trace_ = false;
    zApp* previous_ = nullptr;
};

// Runs a program: the framework's WinMain. Makes the application object and calls zApp::main.
int zAppWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

// The hourglass cursor for as long as the object lives.
class zHourGlass {
public:
    zHourGlass();
    zHourGlass(const zHourGlass&) = delete;
    zHourGlass& operator=(const zHourGlass&) = delete;
    ~zHourGlass();

private:
    HCURSOR previous_;
};
