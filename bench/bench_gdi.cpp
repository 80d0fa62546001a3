// GDI hot paths: a full repaint of a 640 x 480 frame holding a dialog of 20 controls,
// and drawing 10,000 characters of text.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/host/session.h"
#include "platform/win/dialog_manager.h"
#include "platform/win/message_loop.h"

namespace {

LRESULT frameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Everything goes to the default handling, which also erases the background with the class
    // brush.
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// TRUE for WM_INITDIALOG lets the dialog manager set the first focus itself; FALSE for the rest
// leaves each message to the default dialog handling.
BOOL dialogProc(HWND, UINT msg, WPARAM, LPARAM)
{
    return msg == WM_INITDIALOG;
}

HWND buildScreen()
{
    WNDCLASS wc{};
    wc.lpfnWndProc = frameProc;
    // A system colour used as a class brush is given as its index plus one, so that index 0 can be
    // told from no brush.
    wc.hbrBackground = COLOR_WINDOW + 1;
    wc.lpszClassName = "BenchFrame";
    RegisterClass(&wc);
    const HWND frame = CreateWindow("BenchFrame", "Repaint", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, 0, 0, 0, nullptr);
    win::DialogTemplate t;
    t.style = WS_CHILD | WS_VISIBLE | DS_SETFONT;
    t.pointSize = 8;
    t.faceName = "MS Sans Serif";
    t.x = 10;
    t.y = 10;
    t.cx = 280;
    t.cy = 200;
    const char* const classes[] = {"Button", "Button", "Button", "Static", "Edit"};
    const DWORD styles[] = {BS_PUSHBUTTON | WS_TABSTOP, BS_AUTOCHECKBOX | WS_TABSTOP, BS_AUTORADIOBUTTON, SS_LEFT, WS_BORDER | ES_AUTOHSCROLL};
    // The two arrays are read with the same index, so they must stay in step. Controls fall into
    // four columns and five rows: i = 7 is a radio button at x = 8 + 3 * 68 = 212, y = 8 + 1 * 36
    // = 44, and the last one ends at 272 by 166, inside the 280 by 200 dialog.
    for (int i = 0; i < 20; ++i) {
        win::DialogItem item;
        item.className = classes[i % 5];
        item.text = "Control " + std::to_string(i);
        item.id = static_cast<uint16_t>(100 + i);
        item.style = WS_CHILD | WS_VISIBLE | styles[i % 5];
        item.x = static_cast<int16_t>(8 + (i % 4) * 68);
        item.y = static_cast<int16_t>(8 + (i / 4) * 36);
        item.cx = 60;
        item.cy = 14;
        t.items.push_back(item);
    }
    win::createDialog(0, t, frame, dialogProc, 0);
    win::paintAll();
    return frame;
}

void BM_FullRepaint(benchmark::State& state)
{
    host::Session session;
    const HWND frame = buildScreen();
    for (auto _ : state) {
        // The NOMOVE, NOSIZE and NOZORDER flags make the zeros ignored, so the frame change is all
        // that is asked for.
        SetWindowPos(frame, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOACTIVATE);
        win::paintAll();
    }
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond);

void BM_Draw10000Characters(benchmark::State& state)
{
    host::Session session;
    const HDC hdc = GetDC(0);
    SelectObject(hdc, CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif"));
    const std::string line(100, 'W');
    // 100 lines of 100 characters make the 10,000 items counted below; y runs from 0 to 396.
    for (auto _ : state)
        for (int y = 0; y < 100; ++y) TextOut(hdc, 0, (y * 4) % 460, line.c_str(), static_cast<int>(line.size()));
    ReleaseDC(0, hdc);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Draw10000Characters)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
