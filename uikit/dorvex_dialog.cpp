/*
 * Gives dialogs one background color and passes messages between them and their child controls.
 * install, run by both constructors, settles the color, makes the brush and registers handlers for
 * coloring, attribute requests and spin cycles; owner-draw messages are caught earlier, in
 * dispatch. The roll-up dialog reuses the maximize and minimize commands: its own caption button
 * sends them, and dispatch turns them into rollUp and rollDown. Those two animate between the
 * heights that init measured, so init must run while the window has its full size.
 */
#include "uikit/dorvex_dialog.h"

#include "platform/dlls/vantrol/vantrol.h"
#include "uikit/owner_lists.h"

namespace {

// Shared by all dialogs and read just in install, so a change affects dialogs constructed
// afterwards and leaves existing ones as they are.
bool vantrolBackground = false;

}  // namespace

void zDorvexDialog::useVantrolBackground(bool on) { vantrolBackground = on; }

zDorvexDialog::zDorvexDialog(zWindow* parent, zResId id) : zDialogFrame(parent, id) { install(); }

zDorvexDialog::zDorvexDialog(zWindow* parent, zSizer* sizer, ulong style, const char* title)
    : zDialogFrame(parent, sizer, style, title)
{
    install();
}

zDorvexDialog::~zDorvexDialog()
{
    // The brush is handed out for each color request accepted in install, so it has to last as
    // long as the dialog.
    if (background_) DeleteObject(background_);
}

void zDorvexDialog::install()
{
    if (vantrolBackground) {
        // Serves as the fallback when there is no usable dialog brush.
        color_ = GetSysColor(COLOR_BTNFACE);
        LOGBRUSH logical{};
        const auto brush = static_cast<HBRUSH>(VTGETDEFAULT(VTD_DIALOGBRUSH));
        // A patterned or hatched brush has no single color to give to SetBkColor, so just a solid
        // one is taken. Its color is copied into a brush of our own, which leaves the library's
        // brush out of our destructor.
        if (brush && GetObject(brush, sizeof logical, &logical) == sizeof logical && logical.lbStyle == BS_SOLID)
            color_ = logical.lbColor;
    }
    background_ = CreateSolidBrush(color_);
    setHandler(WM_CTLCOLOR, [this](zEvent* e) {
        // Other control types, such as edit fields and list boxes, get 0 and no brush from here.
        if (e->hiParam2() != CTLCOLOR_DLG && e->hiParam2() != CTLCOLOR_STATIC && e->hiParam2() != CTLCOLOR_BTN) return 0;
        // Text cells are filled with this color, not with the brush; if the two differed, text
        // would stand in visible boxes.
        SetBkColor(static_cast<HDC>(e->parm1()), color_);
        return static_cast<int>(background_);
    });
    setHandler(this, &zDorvexDialog::setControlAttributes, 0x0FC0);
    setHandler(this, &zDorvexDialog::spinCycleHandler, 0x0FD8);
}

int zDorvexDialog::setControlAttributes(zEvent* e)
{
    // The first parameter is the window of the asking control; its id leads to the wrapper, and a
    // control without one is passed over.
    const int id = GetWindowWord(e->parm1(), GWW_ID);
    if (zWindow* child = childById(id)) child->dispatch(e);
    return 0;
}

int zDorvexDialog::spinCycleHandler(zEvent* e)
{
    // Returns the message to the spin control that sent it, where the wrapper can handle it.
    SendMessage(e->parm1(), 0x0FD8, e->parm1(), e->parm2());
    return 1;
}

void zDorvexDialog::centerDialog()
{
    RECT r{};
    GetWindowRect(hwnd(), &r);
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    // A dialog 300 wide on a screen 1024 wide starts at (1024 - 300) / 2 = 362. One wider than the
    // screen gets a negative left edge and overhangs equally on both sides.
    MoveWindow(hwnd(), (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h, TRUE);
}

int zDorvexDialog::onOwnerDraw(zEvent* e)
{
    return routeOwnerDraw(this, e);
}

int zDorvexDialog::dispatch(zEvent* e)
{
    // Taken before the base class, which therefore does not see these three messages even when no
    // child handles them.
    if (e->msg() == WM_DRAWITEM || e->msg() == WM_MEASUREITEM || e->msg() == WM_COMPAREITEM) return onOwnerDraw(e);
    return zDialogFrame::dispatch(e);
}

zDorvexRollup::zDorvexRollup(zWindow* parent, zResId id) : zDorvexDialog(parent, id)
{
    // Virtual calls inside a constructor stop at this class: an override of create or init in a
    // derived class does not run here.
    create();
    init();
}

zDorvexRollup::zDorvexRollup(zWindow* parent, zSizer* sizer, ulong style, const char* title)
    : zDorvexDialog(parent, sizer, style, title)
{
    create();
    init();
}

zDorvexRollup::~zDorvexRollup() = default;

void zDorvexRollup::create()
{
    const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd(), GWL_STYLE));
    // Removes the standard boxes, since ncDraw puts the roll button in their corner.
    SetWindowLong(hwnd(), GWL_STYLE, static_cast<LONG>(style & ~(WS_MINIMIZEBOX | WS_MAXIMIZEBOX)));
}

void zDorvexRollup::init()
{
    RECT r{};
    GetWindowRect(hwnd(), &r);
    // Both widths start equal because rolling changes just the height.
    minWidth_ = maxWidth_ = static_cast<uint16_t>(r.right - r.left);
    maxHeight_ = static_cast<uint16_t>(r.bottom - r.top);
    minHeight_ = static_cast<uint16_t>(GetSystemMetrics(SM_CYCAPTION));
    numerator_ = denominator_ = 1;
    rolledUp_ = pressed_ = closing_ = 0;
    MessageBeep(0);
}

void zDorvexRollup::setAccelerationFactor(uint16_t numerator, uint16_t denominator)
{
    // A zero numerator would make each step 0 and the roll would not end; a zero denominator would
    // divide by zero.
    numerator_ = numerator ? numerator : 1;
    denominator_ = denominator ? denominator : 1;
}

void zDorvexRollup::getAccelerationFactor(uint16_t& numerator, uint16_t& denominator) const
{
    numerator = numerator_;
    denominator = denominator_;
}

void zDorvexRollup::resizeTo(int height)
{
    RECT r{};
    GetWindowRect(hwnd(), &r);
    // The corner is read anew and kept, so the window shrinks and grows from its bottom edge; the
    // update then paints each step at once.
    MoveWindow(hwnd(), r.left, r.top, minWidth_, height, TRUE);
    UpdateWindow(hwnd());
}

void zDorvexRollup::repaintFrame() { SendMessage(hwnd(), WM_NCPAINT, 1, 0); }

// The step is compared with the room left before it is applied, so a large step ends at
// the limit instead of wrapping the 16-bit height past it.
void zDorvexRollup::rollUp()
{
    RECT r{};
    GetWindowRect(hwnd(), &r);
    int height = r.bottom - r.top;
    for (uint32_t k = 0;; ++k) {
        // Steps grow with the square of k. At factor 1/1, from height 300 to 20, they run 0, 1, 4,
        // 9 and so on; after k = 8 the height is 96, and since the step of 81 exceeds the 76 left,
        // k = 9 lands on 20. The height must not start below minHeight_, as the room is compared
        // unsigned.
        const uint32_t step = k * k * numerator_ / denominator_;
        height = static_cast<uint32_t>(height - minHeight_) > step ? height - static_cast<int>(step) : minHeight_;
        resizeTo(height);
        if (height == minHeight_) break;
    }
    rolledUp_ = 1;
    repaintFrame();
}

void zDorvexRollup::rollDown()
{
    RECT r{};
    GetWindowRect(hwnd(), &r);
    int height = r.bottom - r.top;
    for (uint32_t k = 0;; ++k) {
        const uint32_t step = k * k * numerator_ / denominator_;
        // Mirrors rollUp with the room up to maxHeight_, so the height must not start above it.
        height = static_cast<uint32_t>(maxHeight_ - height) > step ? height + static_cast<int>(step) : maxHeight_;
        resizeTo(height);
        if (height == maxHeight_) break;
    }
    rolledUp_ = 0;
    repaintFrame();
}

void zDorvexRollup::ncDraw()
{
    RECT r{};
    GetWindowRect(hwnd(), &r);
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    // The picture matches the command the button will send: reduce while rolled up, zoom while
    // rolled down.
    const uint16_t id = rolledUp_ ? (pressed_ ? OBM_REDUCED : OBM_REDUCE) : (pressed_ ? OBM_ZOOMD : OBM_ZOOM);
    const HBITMAP bitmap = LoadBitmap(0, MAKEINTRESOURCE(id));
    const HDC hdc = GetWindowDC(hwnd());
    const HDC memory = CreateCompatibleDC(hdc);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(hdc, (r.right - r.left) - caption, 1, caption, caption, memory, 0, 0, SRCCOPY);
    // A bitmap still selected into a device context cannot be deleted, so the old one goes back
    // first.
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(hwnd(), hdc);
    DeleteObject(bitmap);
}

bool zDorvexRollup::ncInButton(zEvent* e)
{
    // The signed casts keep positions left of or above the screen origin: 0xFFF6 is -10, not
    // 65526.
    POINT p{static_cast<int16_t>(e->loParam2()), static_cast<int16_t>(e->hiParam2())};
    // With the mouse captured, the release arrives as WM_LBUTTONUP in client coordinates; the
    // caption messages already carry screen coordinates and a hit code.
    if (e->msg() == WM_LBUTTONUP) ClientToScreen(hwnd(), &p);
    else if (static_cast<int16_t>(e->parm1()) != HTCAPTION) return false;
    RECT r{};
    GetWindowRect(hwnd(), &r);
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    return r.right - caption <= p.x && p.x <= r.right && r.top <= p.y && p.y <= r.top + caption;
}

int zDorvexRollup::ncLeftButtonDown(zEvent* e)
{
    if (!ncInButton(e)) return static_cast<int>(defProc(e));
    // Capture brings the release here even when the pointer has left the window, so pressed_ does
    // not stay set.
    SetCapture(hwnd());
    pressed_ = 1;
    repaintFrame();
    return 1;
}

int zDorvexRollup::ncLeftButtonUp(zEvent* e)
{
    pressed_ = 0;
    if (GetCapture() == hwnd()) ReleaseCapture();
    const int r = static_cast<int>(defProc(e));
    repaintFrame();
    // Sliding off the button before letting go cancels the roll. While rolled up the command is
    // SC_MINIMIZE, which dispatch answers with rollDown.
    if (ncInButton(e)) SendMessage(hwnd(), WM_SYSCOMMAND, rolledUp_ ? SC_MINIMIZE : SC_MAXIMIZE, 0);
    return r ? r : 1;
}

int zDorvexRollup::dispatch(zEvent* e)
{
    switch (e->msg()) {
    case WM_SYSCOMMAND:
        // The system uses the low four bits itself: 0xF022 masked is 0xF020, SC_MINIMIZE.
        if ((e->parm1() & 0xFFF0) == SC_MINIMIZE) {
            rollDown();
            return 1;
        }
        if ((e->parm1() & 0xFFF0) == SC_MAXIMIZE) {
            rollUp();
            return 1;
        }
        break;
    case WM_NCPAINT:
        // The default frame goes first, or it would paint over the button.
        defProc(e);
        ncDraw();
        return 1;
    case WM_NCACTIVATE: {
        const int r = static_cast<int>(defProc(e));
        // Default activation redraws the caption over the button, so the frame is painted again,
        // except once closing has begun.
        if (!closing_) repaintFrame();
        return r ? r : 1;
    }
    case WM_NCLBUTTONDOWN:
        return ncLeftButtonDown(e);
    case WM_NCLBUTTONUP: case WM_LBUTTONUP:
        return ncLeftButtonUp(e);
    case WM_CLOSE:
        closing_ = 1;
        break;
    default:
        break;
    }
    return zDorvexDialog::dispatch(e);
}
