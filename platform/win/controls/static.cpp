// The "Static" class: text, icons, filled rectangles and frames.
#include "platform/win/controls/controls.h"
#include "platform/win/draw3d.h"
#include "platform/win/resources.h"

namespace win {

namespace {

// Paints a passive label, icon, rectangle or frame, chosen by the low four bits of the window
// style. The window procedure keeps the font and icon in per-window data and repaints when these,
// the text or the enabled state change. Painting fills the entire background itself for text and
// icons, using the brush the parent supplies, so the erase message is answered without drawing.
struct StaticData : WindowData {
    HFONT font = 0;
    HICON icon = 0;
};

void paint(HWND hwnd, HDC hdc)
{
    Window* w = system().window(hwnd);
    StaticData* d = controlData<StaticData>(hwnd);
    Dc& dc = *dcOf(hdc);
    RECT rc;
    GetClientRect(hwnd, &rc);
    const UINT kind = w->style & 0x0F;
    const Box b = deviceBox(dc, rc);
    // Plain rectangles and frames return here, so the parent is not asked for a brush. A frame
    // leaves its inside untouched.
    switch (kind) {
    case SS_BLACKRECT: fillSys(dc, b, COLOR_WINDOWFRAME); return;
    case SS_GRAYRECT: fillSys(dc, b, COLOR_BTNSHADOW); return;
    case SS_WHITERECT: fillSys(dc, b, COLOR_BTNHIGHLIGHT); return;
    case SS_BLACKFRAME: edge(dc, b, COLOR_WINDOWFRAME, COLOR_WINDOWFRAME); return;
    case SS_GRAYFRAME: edge(dc, b, COLOR_BTNSHADOW, COLOR_BTNSHADOW); return;
    case SS_WHITEFRAME: edge(dc, b, COLOR_BTNHIGHLIGHT, COLOR_BTNHIGHLIGHT); return;
    default: break;
    }
    // The parent may set text colours on the DC while answering, so this must come before the text
    // is drawn.
    const HBRUSH brush = controlBrush(hwnd, hdc, CTLCOLOR_STATIC);
    if (kind == SS_ICON) {
        FillRect(hdc, &rc, brush);
        if (d->icon) DrawIcon(hdc, 0, 0, d->icon);
        return;
    }
    SelectObject(hdc, controlFont(hwnd));
    FillRect(hdc, &rc, brush);
    SetBkMode(hdc, TRANSPARENT);
    // Set after the parent's answer, so that grey wins over any colour it chose.
    if (w->style & WS_DISABLED) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    UINT format = DT_EXPANDTABS;
    // Left, centred and right text wraps between words; the remaining kinds stay on one line.
    if (kind == SS_CENTER) format |= DT_CENTER | DT_WORDBREAK;
    else if (kind == SS_RIGHT) format |= DT_RIGHT | DT_WORDBREAK;
    else if (kind == SS_LEFT) format |= DT_WORDBREAK;
    else format |= DT_SINGLELINE;
    if (w->style & SS_NOPREFIX) format |= DT_NOPREFIX;
    DrawText(hdc, w->text.c_str(), -1, &rc, format);
}

}  // namespace

LRESULT staticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* w = system().window(hwnd);
    if (!w) return 0;
    StaticData* d = controlData<StaticData>(hwnd);
    switch (message) {
    case WM_CREATE:
        // For an icon control the window text is the icon's resource name, not something to show.
        // The window then takes the icon's size, whatever size it was created with.
        if ((w->style & 0x0F) == SS_ICON && !w->text.empty()) {
            d->icon = LoadIcon(w->instance, w->text.c_str());
            if (d->icon) {
                const Icon* icon = system().get<Icon>(d->icon, Kind::Icon);
                SetWindowPos(hwnd, 0, 0, 0, icon->image.width, icon->image.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
        }
        return 0;
    // Mouse input passes through to the window beneath.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        const HDC hdc = BeginPaint(hwnd, &ps);
        paint(hwnd, hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETFONT:
        d->font = static_cast<HFONT>(wParam);
        if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    // Zero means no font was set, and controlFont then falls back to the system font.
    case WM_GETFONT: return d->font;
    // The old icon is handed back, not destroyed, and the window keeps its size.
    case STM_SETICON: {
        const HICON old = d->icon;
        d->icon = static_cast<HICON>(wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }
    case STM_GETICON: return d->icon;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_SETTEXT:
        // The default handler stores the text first, since painting reads it from the window. Icon
        // controls return before the repaint because their text is never drawn.
        DefWindowProc(hwnd, message, wParam, lParam);
        if ((w->style & 0x0F) == SS_ICON) return TRUE;
        InvalidateRect(hwnd, nullptr, TRUE);
        UpdateWindow(hwnd);
        return TRUE;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace win
