/*
 * Wraps a few DOS interrupts and Windows queries for the rest of the program. The critical section
 * calls go through one multiplex helper, the text functions turn system flags into string ids that
 * the caller loads, and queryAbort runs a small message loop of its own.
 */
#include "tools/system_helpers.h"

#include "platform/dos/interrupts.h"
#include "platform/zapp/window.h"
#include "tools/status_text.h"

namespace {

constexpr uint16_t kBeginCriticalSection = 0x1681;
constexpr uint16_t kEndCriticalSection = 0x1682;
constexpr uint16_t kGetBootDrive = 0x3305;
constexpr WPARAM kEscape = 27;

// The registers that come back are dropped, so callers learn nothing about whether the call was
// served.
void multiplex(uint16_t function)
{
    dos::Registers r;
    r.ax = function;
    dos::interrupts().issue(0x2F, r);
}

}  // namespace

void enterCriticalSection() { multiplex(kBeginCriticalSection); }

void leaveCriticalSection() { multiplex(kEndCriticalSection); }

uint16_t queryAbort(zWindow* window, const char* caption, const char* question)
{
    MSG msg;
    while (PeekMessage(&msg, 0, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
        // TranslateMessage below turns a key press into a WM_CHAR in the queue, so Esc is
        // dispatched as a key down first and caught here on a later pass.
        if (msg.message == WM_CHAR && msg.wParam == kEscape) {
            // The caller is taken to be busy under the hourglass: the arrow is shown for the
            // question and the hourglass comes back after either answer.
            showWaitCursor(false);
            const int answer =
                MessageBox(window ? window->hwnd() : 0, question, caption, MB_YESNO | MB_ICONQUESTION);
            showWaitCursor(true);
            if (window) window->update();
            if (answer == IDYES) return 1;
            // After No the loop goes on, so another waiting Esc asks again.
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return 0;
}

int16_t getBootDrive()
{
    // The top byte of GetVersion is the DOS major number; the boot drive function exists from DOS
    // 4 on.
    const uint8_t dosMajor = static_cast<uint8_t>(GetVersion() >> 24);
    if (dosMajor <= 3) return -1;
    dos::Registers r;
    r.ax = kGetBootDrive;
    if (!dos::interrupts().issue(0x21, r)) return -1;
    // DOS returns the drive in DL, so the high byte of DX is masked off.
    return static_cast<int16_t>(r.dx & 0xFF);
}

uint16_t getWindowsModeText()
{
    const bool debug = GetSystemMetrics(SM_DEBUG) != 0;
    const bool enhanced = (GetWinFlags() & WF_ENHANCED) != 0;
    return enhanced ? (debug ? 13537 : 13536) : (debug ? 13539 : 13538);
}

uint16_t getProcessorText()
{
    const DWORD flags = GetWinFlags();
    // Tested from the newest processor down; the last id serves when no flag matches.
    if (flags & WF_CPU486) return 13542;
    if (flags & WF_CPU386) return 13541;
    if (flags & WF_CPU286) return 13540;
    return 13546;
}

uint16_t getCoprocessorText()
{
    const DWORD flags = GetWinFlags();
    if ((flags & WF_80x87) == 0) return 13546;
    if (flags & WF_CPU486) return 13545;
    if (flags & WF_CPU386) return 13544;
    if (flags & WF_CPU286) return 13543;
    return 13546;
}
