// The non-client area: frame layout, hit-testing and drawing of borders, caption,
// system menu box, minimise and maximise buttons, menu bar and window scroll bars.
#include "platform/win/controls/controls.h"
#include "platform/win/draw3d.h"
#include "platform/win/system_bitmaps.h"
#include "platform/win/window_manager.h"

namespace win {

bool hasThickFrame(const Window& w)
{
    return (w.style & WS_THICKFRAME) != 0;
}

// WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so the comparison holds only for WS_DLGFRAME
// without WS_BORDER. A captioned window has both bits and needs the extended style to count here.
bool hasDialogFrame(const Window& w)
{
    return ((w.style & WS_CAPTION) == WS_DLGFRAME) || (w.exStyle & WS_EX_DLGMODALFRAME);
}

// Works out the thickness of the frame's parts from the styles alone. A minimised window keeps the
// default layout, and where several border styles are set the thick frame wins over the dialog
// frame, which wins over the plain border.
FrameLayout frameLayout(const Window& w)
{
    FrameLayout f;
    if (w.style & WS_MINIMIZE) return f;
    if (hasThickFrame(w)) f.border = GetSystemMetrics(SM_CXFRAME);
    else if (hasDialogFrame(w)) f.border = GetSystemMetrics(SM_CXDLGFRAME);
    else if (w.style & WS_BORDER) f.border = (w.style & WS_CHILD) ? 2 : 1;
    // Both bits of WS_CAPTION are needed; a border or a dialog frame alone gives no caption.
    f.caption = (w.style & WS_CAPTION) == WS_CAPTION;
    if (f.caption) f.captionHeight = GetSystemMetrics(SM_CYCAPTION) - 1;
    // The menu bar's height depends on the width it is laid out in, so f.border must be settled
    // before this. A child window gets no menu bar even when its menu field is set.
    if (!(w.style & WS_CHILD) && w.menu) f.menuHeight = menuBarHeight(w.menu, w.rect.width() - 2 * f.border);
    if (w.style & WS_VSCROLL) f.vscroll = GetSystemMetrics(SM_CXVSCROLL);
    if (w.style & WS_HSCROLL) f.hscroll = GetSystemMetrics(SM_CYHSCROLL);
    return f;
}

// Derives the client box, in coordinates relative to the window's own top left corner. For a 200
// by 100 window with border 4, caption 19 and a vertical bar of 17 the result is {4, 23, 179, 96}.
// Hit-testing and drawing read w.client, so it has to be brought up to date when the size, styles
// or menu change.
void recalcClient(Window& w)
{
    const FrameLayout f = frameLayout(w);
    const int width = w.rect.width(), height = w.rect.height();
    Box c{f.border, f.border + f.captionHeight + f.menuHeight, width - f.border - f.vscroll, height - f.border - f.hscroll};
    // A window smaller than its own frame gets an empty client area, not one of negative size.
    if (c.right < c.left) c.right = c.left;
    if (c.bottom < c.top) c.bottom = c.top;
    w.client = c;
}

namespace {

// The pieces of the caption in window coordinates. The box of a button that the window lacks stays
// empty, and drawFrame tests for that.
struct CaptionParts {
    Box band, sysBox, minBox, maxBox, text;
};

// Hands out the caption from both ends and leaves the rest to the title. With width 200, border 4,
// caption height 19 and button size 18, the system box spans x 4 to 22, maximise 178 to 196,
// minimise 160 to 178, and the text 23 to 159.
CaptionParts captionParts(const Window& w, const FrameLayout& f)
{
    CaptionParts p;
    const int size = GetSystemMetrics(SM_CXSIZE);
    p.band = Box{f.border, f.border, w.rect.width() - f.border, f.border + f.captionHeight};
    // The last row of the caption is left out of the boxes, because drawFrame draws the dark line
    // under the caption there.
    const int h = f.captionHeight - 1;
    int left = p.band.left, right = p.band.right;
    if (w.style & WS_SYSMENU) {
        p.sysBox = Box{left, p.band.top, left + size, p.band.top + h};
        // The extra column is for the dark line that drawFrame puts to the right of the system
        // box.
        left += size + 1;
    }
    if (w.style & WS_MAXIMIZEBOX) {
        p.maxBox = Box{right - size, p.band.top, right, p.band.top + h};
        right -= size;
    }
    if (w.style & WS_MINIMIZEBOX) {
        p.minBox = Box{right - size, p.band.top, right, p.band.top + h};
        right -= size;
    }
    // With at least one button on the right, a column is kept free for the dividing line to its
    // left.
    if (right != p.band.right) right -= 1;
    p.text = Box{left, p.band.top, right, p.band.top + h};
    return p;
}

// Copies the bitmap unscaled, straight into the DC's surface, so it has to apply the clip region
// itself. The box is in surface coordinates, and an area beyond the bitmap's size is left as it
// was.
void blitSystemBitmap(Dc& dc, uint16_t id, const Box& at)
{
    const Bitmap* bm = system().get<Bitmap>(systemBitmap(id), Kind::Bitmap);
    if (!bm) return;
    for (const Box& c : dc.state.clip.boxes()) {
        const Box b = at.intersect(c).intersect(Box{at.left, at.top, at.left + bm->surface.width, at.top + bm->surface.height});
        for (int y = b.top; y < b.bottom; ++y)
            for (int x = b.left; x < b.right; ++x) dc.surface->row(y)[x] = bm->surface.row(y - at.top)[x - at.left];
    }
}

}  // namespace

// Takes a screen point and tests the zones from the client area outwards in a fixed order; later
// tests rely on the earlier ones having failed.
int nonClientHitTest(const Window& w, POINT p)
{
    const Box wb = windowScreenBox(w);
    if (!wb.contains(p.x, p.y)) return HTNOWHERE;
    if (w.style & WS_MINIMIZE) return HTCAPTION;
    // From here on the point is relative to the window, as w.client and the caption boxes are.
    const int x = p.x - wb.left, y = p.y - wb.top;
    if (w.client.contains(x, y)) return HTCLIENT;
    const FrameLayout f = frameLayout(w);
    const int width = wb.width(), height = wb.height();
    if (x < f.border || y < f.border || x >= width - f.border || y >= height - f.border) {
        if (!hasThickFrame(w)) return HTBORDER;
        // A sizing corner reaches one caption height along both edges, so it is much easier to hit
        // than the border's own square. With corner 20, border 4 and width 200, (10, 2) and (2,
        // 10) are both HTTOPLEFT, while (100, 2) is HTTOP.
        const int corner = GetSystemMetrics(SM_CYCAPTION);
        const bool left = x < corner, right = x >= width - corner, top = y < corner, bottom = y >= height - corner;
        if (y < f.border) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
        if (y >= height - f.border) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
        if (x < f.border) return top ? HTTOPLEFT : bottom ? HTBOTTOMLEFT : HTLEFT;
        return top ? HTTOPRIGHT : bottom ? HTBOTTOMRIGHT : HTRIGHT;
    }
    if (f.caption && y < f.border + f.captionHeight) {
        const CaptionParts c = captionParts(w, f);
        if (c.sysBox.contains(x, y)) return HTSYSMENU;
        if (c.minBox.contains(x, y)) return HTMINBUTTON;
        if (c.maxBox.contains(x, y)) return HTMAXBUTTON;
        // The title, the dividing lines and the line under the caption all count as caption.
        return HTCAPTION;
    }
    if (f.menuHeight && y < f.border + f.captionHeight + f.menuHeight) return HTMENU;
    if (f.vscroll && x >= w.client.right && y >= w.client.top && y < w.client.bottom) return HTVSCROLL;
    if (f.hscroll && y >= w.client.bottom && x >= w.client.left && x < w.client.right) return HTHSCROLL;
    // The square where the two scroll bars meet ends up here, as neither bar's test covers it.
    return HTNOWHERE;
}

// Any hit code other than the two buttons yields the system menu box. The result is in window
// coordinates and is empty when the window has no such button.
Box captionButtonBox(const Window& w, int hit)
{
    const CaptionParts c = captionParts(w, frameLayout(w));
    return hit == HTMINBUTTON ? c.minBox : hit == HTMAXBUTTON ? c.maxBox : c.sysBox;
}

// Fetches its own window DC, so it can redraw a single button outside a full frame paint. The
// system menu box has just one picture, whether pressed or not.
void drawCaptionButton(HWND hwnd, int hit, bool pressed)
{
    Window* w = windowOf(hwnd);
    if (!w) return;
    const HDC hdc = GetWindowDC(hwnd);
    Dc& dc = *dcOf(hdc);
    const Box b = captionButtonBox(*w, hit).offset(dc.dx(), dc.dy());
    uint16_t id = OBM_CLOSE;
    if (hit == HTMINBUTTON) id = pressed ? OBM_REDUCED : OBM_REDUCE;
    if (hit == HTMAXBUTTON) {
        // On a maximised window the same button shows the restore picture.
        const bool zoomed = (w->style & WS_MAXIMIZE) != 0;
        id = zoomed ? (pressed ? OBM_RESTORED : OBM_RESTORE) : (pressed ? OBM_ZOOMD : OBM_ZOOM);
    }
    blitSystemBitmap(dc, id, b);
    ReleaseDC(hwnd, hdc);
}

void paintNonClient(Window& w)
{
    // Cleared before the message goes out, so a change that dirties the frame while it is handled
    // is not lost. The window is not touched after the send, since its procedure may destroy it.
    w.ncDirty = false;
    const HWND hwnd = w.handle;
    SendMessage(hwnd, WM_NCPAINT, 1, 0);
}

void drawFrame(HWND hwnd)
{
    Window* w = windowOf(hwnd);
    if (!w || !reallyVisible(*w)) return;
    const HDC hdc = GetWindowDC(hwnd);
    Dc& dc = *dcOf(hdc);
    // The client area is the window procedure's to paint.
    dc.state.clip.subtract(w->client.offset(dc.dx(), dc.dy()));
    const int width = w->rect.width(), height = w->rect.height();
    // The box and edge helpers work in surface coordinates, hence the offsets by dx and dy
    // throughout; DrawIcon takes the DC and window coordinates.
    const Box all = Box{0, 0, width, height}.offset(dc.dx(), dc.dy());
    if (w->style & WS_MINIMIZE) {
        const Icon* icon = w->cls ? system().get<Icon>(w->cls->icon, Kind::Icon) : nullptr;
        if (icon) DrawIcon(hdc, 2, 2, w->cls->icon);
        ReleaseDC(hwnd, hdc);
        return;
    }
    const FrameLayout f = frameLayout(*w);
    const bool active = w->active;
    const uint32_t black = sysPixel(COLOR_WINDOWFRAME);
    if (f.border == 1) {
        edge(dc, all, COLOR_WINDOWFRAME, COLOR_WINDOWFRAME);
    } else if (f.border == 2 && (w->style & WS_CHILD)) {
        sunkenField(dc, all);
    } else if (f.border > 0) {
        const int band = hasThickFrame(*w) ? (active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER)
                                           : (active ? COLOR_ACTIVECAPTION : COLOR_INACTIVEBORDER);
        // Subtracting the inside leaves only the ring of the border, so the colour fill does not
        // touch the caption or menu.
        Region frame(all);
        frame.subtract(all.inflate(-f.border, -f.border));
        for (const Box& b : frame.boxes()) fillSys(dc, b, band);
        edge(dc, all, COLOR_WINDOWFRAME, COLOR_WINDOWFRAME);
        // The second line runs along the innermost pixel of the border; with a border of 4 it is
        // inset by 3.
        edge(dc, all.inflate(-(f.border - 1), -(f.border - 1)), COLOR_WINDOWFRAME, COLOR_WINDOWFRAME);
        if (hasThickFrame(*w)) {
            // The notches that mark the sizing corners.
            const int c = GetSystemMetrics(SM_CYCAPTION) + f.border - 1;
            // The two positions mirror each other: with width 200 and c at 23 the notches stand at
            // columns 23 and 176, each with 23 columns beyond it.
            for (int x : {c, width - c - 1}) {
                fillBox(dc, Box{x, 0, x + 1, f.border}.offset(dc.dx(), dc.dy()), black);
                fillBox(dc, Box{x, height - f.border, x + 1, height}.offset(dc.dx(), dc.dy()), black);
            }
            for (int y : {c, height - c - 1}) {
                fillBox(dc, Box{0, y, f.border, y + 1}.offset(dc.dx(), dc.dy()), black);
                fillBox(dc, Box{width - f.border, y, width, y + 1}.offset(dc.dx(), dc.dy()), black);
            }
        }
    }
    if (f.caption) {
        const CaptionParts c = captionParts(*w, f);
        const Box band = c.band.offset(dc.dx(), dc.dy());
        fillSys(dc, Box{band.left, band.top, band.right, band.bottom - 1}, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
        fillBox(dc, Box{band.left, band.bottom - 1, band.right, band.bottom}, black);
        if (!c.sysBox.empty()) {
            blitSystemBitmap(dc, OBM_CLOSE, c.sysBox.offset(dc.dx(), dc.dy()));
            fillBox(dc, Box{c.sysBox.right, band.top, c.sysBox.right + 1, band.bottom - 1}, black);
        }
        if (!c.minBox.empty()) drawCaptionButton(hwnd, HTMINBUTTON, false);
        if (!c.maxBox.empty()) drawCaptionButton(hwnd, HTMAXBUTTON, false);
        if (!c.minBox.empty() || !c.maxBox.empty()) {
            // Minimise stands left of maximise when both exist, so the line goes one column before
            // whichever comes first. That is the column captionParts took from the text.
            const int x = (c.minBox.empty() ? c.maxBox.left : c.minBox.left) + dc.dx() - 1;
            fillBox(dc, Box{x, band.top, x + 1, band.bottom - 1}, black);
        }
        const fonts::BitmapFace& face = systemFace();
        const Box text = c.text.offset(dc.dx(), dc.dy());
        const int tw = textWidth(face, w->text);
        int tx = text.left + (text.width() - tw) / 2;
        // A title wider than its box would be centred to start outside it: a 200 pixel title in
        // 136 pixels begins 32 to the left. It starts near the left edge instead, so its beginning
        // stays readable.
        if (tx < text.left + 2) tx = text.left + 2;
        const int ty = text.top + (text.height() - face.height) / 2;
        drawGlyphs(dc, face, tx, ty, w->text, sysPixel(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT), &text, false, false);
    }
    ReleaseDC(hwnd, hdc);
    if (f.menuHeight) drawMenuBar(hwnd);
    if (f.vscroll || f.hscroll) {
        const HDC sdc = GetWindowDC(hwnd);
        Dc& s = *dcOf(sdc);
        const bool enabled = !(w->style & WS_DISABLED);
        if (f.vscroll)
            drawScrollBar(s, Box{w->client.right, w->client.top, w->client.right + f.vscroll, w->client.bottom}.offset(s.dx(), s.dy()),
                          true, w->vscroll, enabled, ScrollPart::None);
        if (f.hscroll)
            drawScrollBar(s, Box{w->client.left, w->client.bottom, w->client.right, w->client.bottom + f.hscroll}.offset(s.dx(), s.dy()),
                          false, w->hscroll, enabled, ScrollPart::None);
        // Neither bar covers the square between their ends, so it is filled separately.
        if (f.vscroll && f.hscroll)
            fillSys(s, Box{w->client.right, w->client.bottom, w->client.right + f.vscroll, w->client.bottom + f.hscroll}.offset(s.dx(), s.dy()),
                    COLOR_BTNFACE);
        ReleaseDC(hwnd, sdc);
    }
}

}  // namespace win
