#pragma once
// zWindow: a window object over a Windows window. Every message reaches dispatch, which
// runs a handler installed for that message number, else the virtual handler that the
// message maps to; a message nobody takes goes to the window's default procedure.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/zapp/display.h"
#include "platform/zapp/events.h"
#include "platform/zapp/sizer.h"

class zWindow {
public:
    using Handler = std::function<int(zEvent*)>;

    // Creates a window of the class (a framework class when null) inside the parent.
    zWindow(zWindow* parent, zSizer* sizer, ulong style, const char* title = "", const char* className = nullptr,
            int id = 0);
    zWindow(const zWindow&) = delete;
    zWindow& operator=(const zWindow&) = delete;
    virtual ~zWindow();

    HWND hwnd() const { return hwnd_; }
    zWindow* parent() const { return parent_; }
    zSizer* sizer() const { return sizer_; }
    // The sizer went with its parent sizer.
    void forgetSizer() { sizer_ = nullptr; }
    zDisplay* canvas() const { return canvas_; }
    // The display drawing goes to; a print swaps the printer's in for one pass.
    void setCanvas(zDisplay* display) { canvas_ = display; }
    int id() const;
    const std::vector<zWindow*>& children() const { return children_; }
    zWindow* childById(int id) const;
    static zWindow* find(HWND hwnd);

    virtual int dispatch(zEvent* event);
    virtual int command(zCommandEvt*) { return 0; }
    virtual int draw(zDrawEvt*) { return 0; }
    virtual int size(zSizeEvt*);
    virtual int mouseButtonDown(zMouseClickEvt*) { return 0; }
    virtual int mouseButtonUp(zMouseClickEvt*) { return 0; }
    virtual int mouseMove(zMouseMoveEvt*) { return 0; }
    virtual int ch(zKeyEvt*) { return 0; }
    virtual int focus(zFocusEvt*) { return 0; }
    // Draws the window onto a printer's display; the framework's own part only reports success.
    virtual int print(zDisplay*) { return 1; }

    // A handler for any message number, run before the virtual handlers.
    void setHandler(UINT message, Handler handler) { handlers_[message] = std::move(handler); }
    template <class T, class E>
    void setHandler(T* object, int (T::*member)(E*), UINT message)
    {
        setHandler(message, [object, member](zEvent* e) { return (object->*member)(static_cast<E*>(e)); });
    }
    void removeHandler(UINT message) { handlers_.erase(message); }
    // A handler of one notification code that this window (a control) sends its parent.
    void setNotify(UINT code, Handler handler) { notifies_[code] = std::move(handler); }
    template <class T, class E>
    void setNotify(T* object, int (T::*member)(E*), UINT code)
    {
        setNotify(code, [object, member](zEvent* e) { return (object->*member)(static_cast<E*>(e)); });
    }

    void show(int how = SW_SHOW);
    void invalidate(bool erase = true);
    void update();
    void text(const char* text);
    zString text() const;
    zRect clientRect() const;
    // Moves the window to a rectangle of its parent's client area (the sizer's layout).
    void placeAt(const zRect& rect);
    // The window procedure that gets what the window's handlers leave.
    LRESULT defProc(zEvent* event);
    // Sends a message to the window, as SendMessage does.
    LRESULT send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

    // The procedure of every framework window class and of every window bound to an object.
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // The procedure of a custom control class registered through the framework: the
    // control's object, when it has one, sees the message before the class's own procedure.
    static LRESULT controlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, WNDPROC original);

protected:
    // For windows made otherwise (dialogs, items of a dialog template): binding comes later.
    explicit zWindow(zWindow* parent);
    // Binds the object to an existing window; with subclass, its messages come here first.
    void attach(HWND hwnd, bool subclass);
    void detach();
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    int dispatchStandard(zEvent* event);

    HWND hwnd_ = 0;
    zWindow* parent_ = nullptr;
    zSizer* sizer_ = nullptr;
    WNDPROC oldProc_ = nullptr;
    bool dialog_ = false;

private:
    std::vector<zWindow*> children_;
    std::map<UINT, Handler> handlers_;
    std::map<UINT, Handler> notifies_;
    std::unique_ptr<zDisplay> ownCanvas_;
    zDisplay* canvas_ = nullptr;
    bool placing_ = false;

    friend class zDialogFrame;
};

// A child window that draws and takes input: the base of the programs' panes.
class zPane : public zWindow {
public:
    zPane(zWindow* parent, zSizer* sizer, ulong style = 0);
};

class zMenu;

// A top-level frame with a menu bar; its sizer lays out the panes inside it.
class zFrameWin : public zWindow {
public:
    zFrameWin(zWindow* parent, zSizer* sizer, ulong style, const char* title, const char* className = "FrameCL");
    ~zFrameWin() override;
    zMenu* menu() const { return menu_; }
    // Installs a menu as the frame's menu bar; the frame does not own it.
    void menu(zMenu* menu);
    void icon(zIcon* icon);
    int dispatch(zEvent* event) override;

private:
    zMenu* menu_ = nullptr;
    zIcon* icon_ = nullptr;
};

// The application's main frame: closing it ends the message loop.
class zAppFrame : public zFrameWin {
public:
    zAppFrame(zWindow* parent, zSizer* sizer, ulong style, const char* title);
    ~zAppFrame() override;
    int dispatch(zEvent* event) override;
};
