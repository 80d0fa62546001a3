/*
 * Ties objects to Windows windows through a map from handle to object. windowProc looks the object
 * up and calls handle(), which wraps the message in an event for the virtual dispatch(): installed
 * handlers run first, then dispatchStandard() calls the virtual methods. A nonzero result means
 * the message is taken; zero sends it on to defProc(), except for dialogs. The constructor and
 * destructor also keep the window tree and the sizer tree in step, so the order of their steps
 * matters.
 */
#include "platform/zapp/window.h"

#include <algorithm>

#include "platform/zapp/app.h"
#include "platform/zapp/menu.h"

namespace {

std::map<HWND, zWindow*>& objects()
{
    static std::map<HWND, zWindow*> map;
    return map;
}

// The object whose window is being created: its first messages arrive before CreateWindow returns.
zWindow* creating = nullptr;

const char* ensureClass(const char* name)
{
    WNDCLASS wc{};
    if (GetClassInfo(0, name, &wc)) return name;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = zWindow::windowProc;
    wc.hCursor = LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW));
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = name;
    RegisterClass(&wc);
    return name;
}

// The framework's own classes (names ending in CL) are registered on first use.
const char* ensureClassIf(bool own, const char* name)
{
    return own ? ensureClass(name) : name;
}

}  // namespace

zWindow::zWindow(zWindow* parent) : parent_(parent)
{
    if (parent_) parent_->children_.push_back(this);
    ownCanvas_ = std::make_unique<zDisplay>(this);
    canvas_ = ownCanvas_.get();
}

zWindow::zWindow(zWindow* parent, zSizer* sizer, ulong style, const char* title, const char* className, int id)
    : zWindow(parent)
{
    sizer_ = sizer;
    const bool own = className == nullptr || std::string(className).ends_with("CL");
    const char* cls = ensureClassIf(own, className ? className : "zWindowCL");
    // A parent makes the window a child unless WS_POPUP is given: style 0 with a parent gains
    // WS_CHILD, while WS_POPUP with a parent stays a popup.
    const bool child = (style & WS_CHILD) || (parent && !(style & WS_POPUP));
    const DWORD fullStyle = style | (child ? WS_CHILD | WS_CLIPSIBLINGS : 0);
    const zRect r = sizer ? sizer->rect() : zRect(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);
    const HWND parentWindow = parent ? parent->hwnd() : 0;
    // Saved and restored because a message handled during creation may create another window,
    // which sets creating to itself.
    zWindow* outer = creating;
    creating = this;
    const HWND h = CreateWindow(cls, title ? title : "", fullStyle, r.left(), r.top(), r.width(), r.height(),
                                parentWindow, static_cast<HMENU>(child ? id : 0), zApp::resourceInstance(), this);
    creating = outer;
    // A framework class has already bound hwnd_ in windowProc; a control class with its own
    // procedure has not, so it is subclassed here.
    if (h && hwnd_ != h) attach(h, true);
    if (sizer_) {
        // Bound only now: size() ignores an unbound sizer, so a WM_SIZE during creation lays
        // nothing out.
        sizer_->bind(this);
        if (sizer_->parent() == nullptr && parent && parent->sizer() && sizer_ != parent->sizer()) parent->sizer()->append(sizer_);
        // A new child can change the space of its siblings, so the whole tree is laid out again.
        if (child && parent && parent->sizer()) parent->sizer()->relayout();
        else sizer_->layoutChildren();
    }
}

zWindow::~zWindow()
{
    std::vector<zWindow*> kids = children_;
    for (zWindow* kid : kids) {
        // Clearing parent_ keeps a dying kid from editing this window's list. Panes are deleted
        // and so must come from new; other children live on and keep their sizers, which leave the
        // tree before it is deleted below.
        kid->parent_ = nullptr;
        if (dynamic_cast<zPane*>(kid)) delete kid;
        else if (kid->sizer_ && kid->sizer_->parent()) kid->sizer_->parent()->remove(kid->sizer_);
    }
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    if (sizer_ && sizer_->window() == this) {
        sizer_->bind(nullptr);
        delete sizer_;
    }
    const HWND h = hwnd_;
    // Asked before detach(), which clears hwnd_ and may put the old procedure back. After detach()
    // the object is out of the map, so the messages of DestroyWindow no longer reach it.
    const bool ownWindow = !oldProc_ || GetWindowProc(h) == windowProc;
    detach();
    if (h && IsWindow(h) && ownWindow && !dialog_) DestroyWindow(h);
    else if (h && IsWindow(h) && dialog_) DestroyWindow(h);
}

zWindow* zWindow::find(HWND hwnd)
{
    auto it = objects().find(hwnd);
    return it == objects().end() ? nullptr : it->second;
}

int zWindow::id() const { return hwnd_ ? GetWindowWord(hwnd_, GWW_ID) : 0; }

zWindow* zWindow::childById(int id) const
{
    for (zWindow* kid : children_)
        if (kid->hwnd_ && kid->id() == id) return kid;
    return nullptr;
}

void zWindow::attach(HWND hwnd, bool subclass)
{
    if (!hwnd) return;
    hwnd_ = hwnd;
    objects()[hwnd] = this;
    // The object is already in the map when messages start to arrive. A set oldProc_ also marks a
    // subclassed control, which paints itself.
    if (subclass && GetWindowProc(hwnd) != windowProc) oldProc_ = SubclassWindow(hwnd, windowProc);
}

void zWindow::detach()
{
    if (!hwnd_) return;
    auto it = objects().find(hwnd_);
    if (it != objects().end() && it->second == this) objects().erase(it);
    // Put back only while windowProc is still the outermost procedure; otherwise a subclass added
    // later would be cut off.
    if (oldProc_ && IsWindow(hwnd_) && GetWindowProc(hwnd_) == windowProc) SubclassWindow(hwnd_, oldProc_);
    hwnd_ = 0;
}

LRESULT CALLBACK zWindow::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    zWindow* w = find(hwnd);
    // The first message for an unknown handle during creation belongs to the object being made.
    // Once that has its handle, other unknown windows get the default procedure.
    if (!w && creating && !creating->hwnd_) {
        w = creating;
        w->hwnd_ = hwnd;
        objects()[hwnd] = w;
    }
    if (!w) return DefWindowProc(hwnd, message, wParam, lParam);
    return w->handle(message, wParam, lParam);
}

LRESULT zWindow::controlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, WNDPROC original)
{
    zWindow* w = find(hwnd);
    // A set oldProc_ means the control is subclassed or already handling a message, so messages
    // sent from inside a handler go straight to the class's own procedure.
    if (!w || w->oldProc_) return CallWindowProc(original, hwnd, message, wParam, lParam);
    w->oldProc_ = original;
    const LRESULT r = w->handle(message, wParam, lParam);
    // Compared through the map first, since the handler may have destroyed the object.
    if (w == find(hwnd)) w->oldProc_ = nullptr;
    return r;
}

LRESULT zWindow::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND h = hwnd_;
    int r = 0;
    switch (message) {
    case WM_COMMAND: {
        zCommandEvt e(h, message, wParam, lParam);
        r = dispatch(&e);
        break;
    }
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK: case WM_RBUTTONDOWN: case WM_RBUTTONUP:
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: {
        zMouseClickEvt e(h, message, wParam, lParam);
        r = dispatch(&e);
        break;
    }
    case WM_MOUSEMOVE: {
        zMouseMoveEvt e(h, message, wParam, lParam);
        r = dispatch(&e);
        break;
    }
    default: {
        zEvent e(h, message, wParam, lParam);
        r = dispatch(&e);
        break;
    }
    }
    LRESULT result = r;
    // Zero means not taken, so outside dialogs a handler cannot answer zero and still keep the
    // default procedure out.
    if (!r && !dialog_) {
        zEvent e(h, message, wParam, lParam);
        result = find(h) == this ? defProc(&e) : DefWindowProc(h, message, wParam, lParam);
    }
    // WM_NCDESTROY is the last message a window gets; leaving the map here keeps a reused handle
    // from finding this object.
    if (message == WM_NCDESTROY && find(h) == this) {
        detach();
        hwnd_ = 0;
    }
    return result;
}

LRESULT zWindow::defProc(zEvent* e)
{
    if (oldProc_) return CallWindowProc(oldProc_, e->hwnd(), e->msg(), e->parm1(), e->parm2());
    return DefWindowProc(e->hwnd(), e->msg(), e->parm1(), e->parm2());
}

LRESULT zWindow::send(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return SendMessage(hwnd_, message, wParam, lParam);
}

int zWindow::dispatch(zEvent* e)
{
    auto it = handlers_.find(e->msg());
    if (it != handlers_.end()) {
        // Copied so that the handler may remove or replace itself while it runs.
        const Handler handler = it->second;
        if (const int r = handler(e)) return r;
    }
    return dispatchStandard(e);
}

int zWindow::dispatchStandard(zEvent* e)
{
    switch (e->msg()) {
    case WM_COMMAND: {
        auto* c = static_cast<zCommandEvt*>(e);
        // loParam2() gives the control and hiParam2() its notification code; a menu command has no
        // control and goes straight to command().
        const HWND control = c->loParam2();
        if (control) {
            zWindow* from = find(control);
            if (from) {
                auto n = from->notifies_.find(c->hiParam2());
                if (n != from->notifies_.end()) {
                    zNotifyEvt notify(e->hwnd(), e->msg(), e->parm1(), e->parm2());
                    const Handler handler = n->second;
                    if (const int r = handler(&notify)) return r;
                }
            }
        }
        return command(c);
    }
    case WM_PAINT: {
        // Subclassed controls and dialogs paint themselves, so the message is left untaken.
        if (oldProc_ || dialog_) return 0;
        PAINTSTRUCT ps{};
        const HDC hdc = BeginPaint(hwnd_, &ps);
        canvas_->beginPaint(hdc, ps.rcPaint);
        zDrawEvt d(e->hwnd(), e->msg(), e->parm1(), e->parm2());
        draw(&d);
        canvas_->endPaint();
        EndPaint(hwnd_, &ps);
        // Nonzero keeps the default procedure out, whatever draw() returned.
        return 1;
    }
    case WM_SIZE: {
        zSizeEvt s(e->hwnd(), e->msg(), e->parm1(), e->parm2());
        return size(&s);
    }
    case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN: case WM_LBUTTONDBLCLK:
        return mouseButtonDown(static_cast<zMouseClickEvt*>(e));
    case WM_LBUTTONUP: case WM_RBUTTONUP: case WM_MBUTTONUP:
        return mouseButtonUp(static_cast<zMouseClickEvt*>(e));
    case WM_MOUSEMOVE:
        return mouseMove(static_cast<zMouseMoveEvt*>(e));
    case WM_CHAR: case WM_KEYDOWN: {
        zKeyEvt k(e->hwnd(), e->msg(), e->parm1(), e->parm2());
        return ch(&k);
    }
    case WM_SETFOCUS: case WM_KILLFOCUS: {
        zFocusEvt f(e->hwnd(), e->msg(), e->parm1(), e->parm2());
        return focus(&f);
    }
    default:
        return 0;
    }
}

int zWindow::size(zSizeEvt*)
{
    if (sizer_ && sizer_->window() == this) sizer_->layoutChildren();
    return 0;
}

void zWindow::show(int how) { ShowWindow(hwnd_, how); }
void zWindow::invalidate(bool erase) { InvalidateRect(hwnd_, nullptr, erase ? TRUE : FALSE); }
void zWindow::update() { UpdateWindow(hwnd_); }
void zWindow::text(const char* text) { SetWindowText(hwnd_, text); }

zString zWindow::text() const
{
    char buffer[256] = {};
    GetWindowText(hwnd_, buffer, sizeof buffer);
    return zString(buffer);
}

zRect zWindow::clientRect() const
{
    RECT r{};
    GetClientRect(hwnd_, &r);
    return zRect(r);
}

void zWindow::placeAt(const zRect& rect)
{
    // MoveWindow sends WM_SIZE at once, and a layout started by it could come back here for the
    // same window.
    if (!hwnd_ || placing_) return;
    placing_ = true;
    RECT now{};
    GetWindowRect(hwnd_, &now);
    const HWND parentWindow = GetParent(hwnd_);
    if (parentWindow && (GetWindowLong(hwnd_, GWL_STYLE) & WS_CHILD)) {
        // GetWindowRect gives screen coordinates: a child at 110,220 whose parent's client area
        // starts at 100,200 becomes 10,20, which can be compared with rect.
        POINT p{now.left, now.top};
        ScreenToClient(parentWindow, &p);
        OffsetRect(&now, p.x - now.left, p.y - now.top);
    }
    if (zRect(now) != rect) MoveWindow(hwnd_, rect.left(), rect.top(), rect.width(), rect.height(), TRUE);
    placing_ = false;
}

zPane::zPane(zWindow* parent, zSizer* sizer, ulong style)
    : zWindow(parent, sizer, style | WS_CHILD | WS_VISIBLE, "", "zPaneCL")
{
}

zFrameWin::zFrameWin(zWindow* parent, zSizer* sizer, ulong style, const char* title, const char* className)
    : zWindow(parent, sizer, style | WS_CLIPCHILDREN, title, className)
{
}

zFrameWin::~zFrameWin() = default;

void zFrameWin::menu(zMenu* menu)
{
    menu_ = menu;
    SetMenu(hwnd_, menu ? menu->handle() : 0);
    // The menu bar takes its height from the client area, so the panes are shared out again.
    if (sizer_) sizer_->layoutChildren();
}

void zFrameWin::icon(zIcon* icon)
{
    icon_ = icon;
}

int zFrameWin::dispatch(zEvent* e)
{
    // The menu's handlers run before those installed with setHandler(); zero lets the message go
    // on to them.
    if (menu_) {
        if (e->msg() == WM_MENUSELECT && menu_->hiliteHandler()) {
            if (const int r = menu_->hiliteHandler()(e)) return r;
        }
        if (e->msg() == WM_INITMENU && menu_->setupHandler()) {
            if (const int r = menu_->setupHandler()(e)) return r;
        }
    }
    if (e->msg() == WM_QUERYDRAGICON && icon_) return icon_->handle();
    return zWindow::dispatch(e);
}

zAppFrame::zAppFrame(zWindow* parent, zSizer* sizer, ulong style, const char* title)
    : zFrameWin(parent, sizer, style, title, "AppFrameCL")
{
    // A frame made while no root window is set becomes the root, the one whose WM_DESTROY posts
    // the quit message.
    if (zApp* app = zApp::current(); app && !app->rootWindow()) app->rootWindow(this);
}

zAppFrame::~zAppFrame()
{
    if (zApp* app = zApp::current(); app && app->rootWindow() == this) app->rootWindow(nullptr);
}

int zAppFrame::dispatch(zEvent* e)
{
    if (e->msg() == WM_DESTROY) {
        if (zApp* app = zApp::current(); app && app->rootWindow() == this) PostQuitMessage(0);
    }
    return zFrameWin::dispatch(e);
}
