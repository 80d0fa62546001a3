// The system caret: one per system, drawn by inverting its box in the owner's client area.
#include "platform/win/dc.h"

using namespace win;

namespace {

// Inverting the same box twice restores its pixels, so this one routine both draws and erases the
// caret, and callers must keep the two in step.
void invert()
{
    System& s = system();
    if (!IsWindowVisible(s.caretWindow) || s.caret.empty()) return;
    const HDC hdc = GetDC(s.caretWindow);
    const RECT r = s.caret.rect();
    InvertRect(hdc, &r);
    ReleaseDC(s.caretWindow, hdc);
}

}  // namespace

void CreateCaret(HWND hwnd, HBITMAP, int width, int height)
{
    // The old caret goes first, while its window and box are still recorded, because erasing it
    // needs both.
    DestroyCaret();
    System& s = system();
    if (!IsWindow(hwnd)) return;
    s.caretWindow = hwnd;
    s.caret = Box{0, 0, width > 0 ? width : 1, height > 0 ? height : 16};
    s.caretShown = 0;
}

void DestroyCaret()
{
    System& s = system();
    if (s.caretShown > 0) invert();
    s.caretWindow = 0;
    s.caretShown = 0;
}

void SetCaretPos(int x, int y)
{
    System& s = system();
    if (!s.caretWindow) return;
    const bool shown = s.caretShown > 0;
    // Erased at the old position before the box changes; otherwise a stale inverted block would
    // stay behind.
    if (shown) invert();
    s.caret = Box{x, y, x + s.caret.width(), y + s.caret.height()};
    if (shown) invert();
}

void ShowCaret(HWND hwnd)
{
    System& s = system();
    if (!s.caretWindow || (hwnd && hwnd != s.caretWindow)) return;
    if (++s.caretShown == 1) invert();
}

void HideCaret(HWND hwnd)
{
    System& s = system();
    if (!s.caretWindow || (hwnd && hwnd != s.caretWindow)) return;
    // Hides add up: after two of them at count 0 the count is -2, and the caret reappears at the
    // third ShowCaret.
    if (s.caretShown-- == 1) invert();
}
