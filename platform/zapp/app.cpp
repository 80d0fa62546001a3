#include "platform/zapp/app.h"

#include "platform/scsibus/aspi_manager.h"
#include "platform/win/message_loop.h"
#include "platform/win/window_manager.h"
#include "platform/zapp/dialog.h"
#include "platform/zapp/window.h"

namespace {

zApp* running = nullptr;
HINSTANCE resources = 0;

}  // namespace

zApp::zApp(HINSTANCE instance) : instance_(instance), previous_(running)
{
    running = this;
    if (instance) resources = instance;
    win::setIdleHook([this] { return runIdle() != 0; });
}

zApp::~zApp()
{
    running = previous_;
    if (running) win::setIdleHook([app = running] { return app->runIdle() != 0; });
    else win::setIdleHook(nullptr);
}

zApp* zApp::current() { return running; }

HINSTANCE zApp::resourceInstance() { return resources; }

void zApp::resourceInstance(HINSTANCE instance) { resources = instance; }

int zApp::go()
{
    MSG msg{};
    while (GetMessage(&msg, 0, 0, 0)) {
        // A modeless dialog gets its keyboard interface (Tab, Enter, Esc, mnemonics) as
        // Windows leaves it to the application's loop.
        const HWND top = msg.hwnd ? win::topLevelOf(msg.hwnd) : 0;
        if (top && dynamic_cast<zDialogFrame*>(zWindow::find(top)) && IsDialogMessage(top, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
}

void zApp::quit(int code) { PostQuitMessage(code); }

int zApp::addIdle(IdleFn fn)
{
    idle_.emplace_back(nextToken_, std::move(fn));
    return nextToken_++;
}

void zApp::removeIdle(int token)
{
    for (auto it = idle_.begin(); it != idle_.end(); ++it)
        if (it->first == token) {
            idle_.erase(it);
            return;
        }
}

int zApp::runIdle()
{
    // The ASPI manager completes posted requests in the program's idle time, before the
    // callbacks that may wait for them.
    int busy = scsibus::pumpPostedRequests() != 0 ? 1 : 0;
    // A callback may add or remove callbacks: run the ones present at the start that are still there.
    std::vector<int> tokens;
    for (const auto& entry : idle_) tokens.push_back(entry.first);
    for (int token : tokens) {
        for (auto& entry : idle_)
            if (entry.first == token) {
                const IdleFn fn = entry.second;
                if (fn()) busy = 1;
                break;
            }
    }
    return busy;
}

bool zApp::registerUserClass(const char* className, WNDPROC exported, const char* moduleFile)
{
    win::Class* cls = win::findClass(className, 0);
    if (!cls || !exported) return false;
    (void)moduleFile;
    if (cls->proc != exported) {
        userProcs_[className] = cls->proc;
        cls->proc = exported;
    }
    return true;
}

WNDPROC zApp::userClassProc(const char* className) const
{
    auto it = userProcs_.find(className);
    return it == userProcs_.end() ? nullptr : it->second;
}

void zApp::trace(const char* text) const
{
    if (trace_) OutputDebugString(text);
}

zHourGlass::zHourGlass() : previous_(SetCursor(LoadCursor(0, MAKEINTRESOURCE(IDC_WAIT)))) {}

zHourGlass::~zHourGlass() { SetCursor(previous_); }
