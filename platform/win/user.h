/*
 * Declares the window-management side of the Win16 API for a host build, with constants placed in
 * groups beside the calls that use them. A program registers a WNDCLASS, creates a window by that
 * class name, then loops over GetMessage, TranslateMessage and DispatchMessage; the window
 * procedure hands what it does not handle to DefWindowProc. Name parameters of the resource
 * loaders take either a string or a number wrapped by MAKEINTRESOURCE. Several resources come in
 * pairs that callers must close, such as BeginPaint with EndPaint and GetDC with ReleaseDC.
 */
#pragma once
// USER: window classes and styles, windows, messages, input, painting, dialogs, menus,
// controls, system metrics and colours.
#include "platform/win/messages.h"
#include "platform/win/types.h"

// Window styles
constexpr DWORD WS_OVERLAPPED = 0x00000000, WS_POPUP = 0x80000000, WS_CHILD = 0x40000000,
    WS_MINIMIZE = 0x20000000, WS_VISIBLE = 0x10000000, WS_DISABLED = 0x08000000,
    WS_CLIPSIBLINGS = 0x04000000, WS_CLIPCHILDREN = 0x02000000, WS_MAXIMIZE = 0x01000000,
    WS_CAPTION = 0x00C00000, WS_BORDER = 0x00800000, WS_DLGFRAME = 0x00400000,
    WS_VSCROLL = 0x00200000, WS_HSCROLL = 0x00100000, WS_SYSMENU = 0x00080000,
    WS_THICKFRAME = 0x00040000, WS_GROUP = 0x00020000, WS_TABSTOP = 0x00010000,
    WS_MINIMIZEBOX = 0x00020000, WS_MAXIMIZEBOX = 0x00010000,
    WS_OVERLAPPEDWINDOW = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
    WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU, WS_CHILDWINDOW = WS_CHILD,
    WS_ICONIC = WS_MINIMIZE, WS_SIZEBOX = WS_THICKFRAME, WS_TILED = WS_OVERLAPPED;
// These go in the separate dwExStyle argument and must not be mixed into the ordinary style:
// 0x0008 is WS_EX_TOPMOST here but ES_UPPERCASE in an edit control's style.
constexpr DWORD WS_EX_DLGMODALFRAME = 0x0001, WS_EX_NOPARENTNOTIFY = 0x0004, WS_EX_TOPMOST = 0x0008,
    WS_EX_ACCEPTFILES = 0x0010, WS_EX_TRANSPARENT = 0x0020;

// Class styles
constexpr UINT CS_VREDRAW = 0x0001, CS_HREDRAW = 0x0002, CS_KEYCVTWINDOW = 0x0004, CS_DBLCLKS = 0x0008,
    CS_OWNDC = 0x0020, CS_CLASSDC = 0x0040, CS_PARENTDC = 0x0080, CS_NOKEYCVT = 0x0100,
    CS_NOCLOSE = 0x0200, CS_SAVEBITS = 0x0800, CS_BYTEALIGNCLIENT = 0x1000,
    CS_BYTEALIGNWINDOW = 0x2000, CS_GLOBALCLASS = 0x4000;

// Control styles
constexpr DWORD BS_PUSHBUTTON = 0, BS_DEFPUSHBUTTON = 1, BS_CHECKBOX = 2, BS_AUTOCHECKBOX = 3,
    BS_RADIOBUTTON = 4, BS_3STATE = 5, BS_AUTO3STATE = 6, BS_GROUPBOX = 7, BS_USERBUTTON = 8,
    BS_AUTORADIOBUTTON = 9, BS_OWNERDRAW = 11, BS_LEFTTEXT = 0x20;
// The types are consecutive numbers, not bits: SS_ICON is 3, the same as SS_CENTER | SS_RIGHT.
// Mask out the type and compare it whole; SS_NOPREFIX is a separate flag that can be added to it.
constexpr DWORD SS_LEFT = 0, SS_CENTER = 1, SS_RIGHT = 2, SS_ICON = 3, SS_BLACKRECT = 4,
    SS_GRAYRECT = 5, SS_WHITERECT = 6, SS_BLACKFRAME = 7, SS_GRAYFRAME = 8, SS_WHITEFRAME = 9,
    SS_SIMPLE = 11, SS_LEFTNOWORDWRAP = 12, SS_NOPREFIX = 0x80;
// Alignment is a value in the low two bits and the rest are single flags, so ES_MULTILINE |
// ES_AUTOVSCROLL | ES_WANTRETURN is 0x1044.
constexpr DWORD ES_LEFT = 0, ES_CENTER = 1, ES_RIGHT = 2, ES_MULTILINE = 4, ES_UPPERCASE = 8,
    ES_LOWERCASE = 0x10, ES_PASSWORD = 0x20, ES_AUTOVSCROLL = 0x40, ES_AUTOHSCROLL = 0x80,
    ES_NOHIDESEL = 0x100, ES_OEMCONVERT = 0x400, ES_READONLY = 0x800, ES_WANTRETURN = 0x1000;
// Control styles stay in the low word so they can share one DWORD with the WS_ styles in the high
// word. LBS_STANDARD shows the mix: 0x00A00003.
constexpr DWORD LBS_NOTIFY = 0x1, LBS_SORT = 0x2, LBS_NOREDRAW = 0x4, LBS_MULTIPLESEL = 0x8,
    LBS_OWNERDRAWFIXED = 0x10, LBS_OWNERDRAWVARIABLE = 0x20, LBS_HASSTRINGS = 0x40,
    LBS_USETABSTOPS = 0x80, LBS_NOINTEGRALHEIGHT = 0x100, LBS_MULTICOLUMN = 0x200,
    LBS_WANTKEYBOARDINPUT = 0x400, LBS_EXTENDEDSEL = 0x800, LBS_DISABLENOSCROLL = 0x1000,
    LBS_STANDARD = LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER;
// The first three are values of a two-bit field. CBS_DROPDOWNLIST is 3 and contains the bit of
// CBS_DROPDOWN, so a plain bit test for the latter matches both; compare style & 3 instead.
constexpr DWORD CBS_SIMPLE = 1, CBS_DROPDOWN = 2, CBS_DROPDOWNLIST = 3, CBS_OWNERDRAWFIXED = 0x10,
    CBS_OWNERDRAWVARIABLE = 0x20, CBS_AUTOHSCROLL = 0x40, CBS_OEMCONVERT = 0x80, CBS_SORT = 0x100,
    CBS_HASSTRINGS = 0x200, CBS_NOINTEGRALHEIGHT = 0x400, CBS_DISABLENOSCROLL = 0x800;
constexpr DWORD SBS_HORZ = 0, SBS_VERT = 1;
// DS_SETFONT states that the dialog template carries a point size and face name after its caption.
// The flag and the data must agree, or the items that follow are read from the wrong offset.
constexpr DWORD DS_ABSALIGN = 0x01, DS_SYSMODAL = 0x02, DS_LOCALEDIT = 0x20, DS_SETFONT = 0x40,
    DS_MODALFRAME = 0x80, DS_NOIDLEMSG = 0x100;

// ShowWindow
constexpr int16_t
    SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_NORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3,
    SW_MAXIMIZE = 3, SW_SHOWNOACTIVATE = 4, SW_SHOW = 5, SW_MINIMIZE = 6, SW_SHOWMINNOACTIVE = 7,
    SW_SHOWNA = 8, SW_RESTORE = 9;

// SetWindowPos
constexpr UINT SWP_NOSIZE = 0x1, SWP_NOMOVE = 0x2, SWP_NOZORDER = 0x4, SWP_NOREDRAW = 0x8,
    SWP_NOACTIVATE = 0x10, SWP_FRAMECHANGED = 0x20, SWP_DRAWFRAME = 0x20, SWP_SHOWWINDOW = 0x40,
    SWP_HIDEWINDOW = 0x80, SWP_NOCOPYBITS = 0x100, SWP_NOOWNERZORDER = 0x200;
// Special values for the insertAfter argument of SetWindowPos. They share the 16-bit space of real
// handles, so no window may be given 1, 0xFFFE or 0xFFFF as its handle.
inline const HWND HWND_TOP = 0, HWND_BOTTOM = 1, HWND_TOPMOST = 0xFFFF, HWND_NOTOPMOST = 0xFFFE;
// As a signed word this is -32768, and it stays -32768 when widened to the int parameters of
// CreateWindow. Comparing such an argument with a bare 0x8000, which is 32768, would not match.
constexpr int16_t CW_USEDEFAULT = static_cast<int16_t>(0x8000);

// Get/SetWindowWord and Long, class words
constexpr int16_t
    GWL_WNDPROC = -4, GWW_HINSTANCE = -6, GWW_HWNDPARENT = -8, GWW_ID = -12, GWL_STYLE = -16,
    GWL_EXSTYLE = -20,
    GCW_HBRBACKGROUND = -10, GCW_HCURSOR = -12, GCW_HICON = -14, GCW_HMODULE = -16,
    GCW_CBWNDEXTRA = -18, GCW_CBCLSEXTRA = -20, GCL_WNDPROC = -24, GCW_STYLE = -26;
// Byte offsets into a dialog's extra window bytes, unlike the negative GWL_ and GWW_ indexes for
// built-in fields. A private dialog class puts at least DLGWINDOWEXTRA in cbWndExtra and starts
// its own data at offset 30.
constexpr int DWL_MSGRESULT = 0, DWL_DLGPROC = 4, DWL_USER = 8, DLGWINDOWEXTRA = 30;

// GetWindow
constexpr UINT GW_HWNDFIRST = 0, GW_HWNDLAST = 1, GW_HWNDNEXT = 2, GW_HWNDPREV = 3, GW_OWNER = 4, GW_CHILD = 5;

// PeekMessage
constexpr UINT PM_NOREMOVE = 0, PM_REMOVE = 1, PM_NOYIELD = 2;

// Virtual keys
constexpr uint16_t
    VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_CANCEL = 0x03, VK_MBUTTON = 0x04, VK_BACK = 0x08,
    VK_TAB = 0x09, VK_CLEAR = 0x0C, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11,
    VK_MENU = 0x12, VK_PAUSE = 0x13, VK_CAPITAL = 0x14, VK_ESCAPE = 0x1B, VK_SPACE = 0x20,
    VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26,
    VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_SELECT = 0x29, VK_PRINT = 0x2A, VK_EXECUTE = 0x2B,
    VK_SNAPSHOT = 0x2C, VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_HELP = 0x2F,
    VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_F2 = 0x71, VK_F3 = 0x72, VK_F4 = 0x73, VK_F5 = 0x74,
    VK_F6 = 0x75, VK_F7 = 0x76, VK_F8 = 0x77, VK_F9 = 0x78, VK_F10 = 0x79, VK_F11 = 0x7A,
    VK_F12 = 0x7B, VK_NUMLOCK = 0x90, VK_SCROLL = 0x91;

// Accelerators
constexpr BYTE FVIRTKEY = 0x01, FNOINVERT = 0x02, FSHIFT = 0x04, FCONTROL = 0x08, FALT = 0x10;

// Menus
constexpr UINT MF_INSERT = 0x0000, MF_CHANGE = 0x0080, MF_APPEND = 0x0100, MF_DELETE = 0x0200,
    MF_REMOVE = 0x1000, MF_BYCOMMAND = 0x0000, MF_BYPOSITION = 0x0400, MF_SEPARATOR = 0x0800,
    MF_ENABLED = 0x0000, MF_GRAYED = 0x0001, MF_DISABLED = 0x0002, MF_UNCHECKED = 0x0000,
    MF_CHECKED = 0x0008, MF_USECHECKBITMAPS = 0x0200, MF_STRING = 0x0000, MF_BITMAP = 0x0004,
    MF_OWNERDRAW = 0x0100, MF_POPUP = 0x0010, MF_MENUBARBREAK = 0x0020, MF_MENUBREAK = 0x0040,
    MF_UNHILITE = 0x0000, MF_HILITE = 0x0080, MF_SYSMENU = 0x2000, MF_HELP = 0x4000,
    MF_MOUSESELECT = 0x8000;
// The left button and left alignment are both zero, so flags of 0 select them and neither can be
// found with a bit test.
constexpr UINT TPM_LEFTBUTTON = 0x0000, TPM_RIGHTBUTTON = 0x0002, TPM_LEFTALIGN = 0x0000,
    TPM_CENTERALIGN = 0x0004, TPM_RIGHTALIGN = 0x0008;

// MessageBox
constexpr UINT MB_OK = 0x0000, MB_OKCANCEL = 0x0001, MB_ABORTRETRYIGNORE = 0x0002,
    MB_YESNOCANCEL = 0x0003, MB_YESNO = 0x0004, MB_RETRYCANCEL = 0x0005, MB_TYPEMASK = 0x000F,
    MB_ICONHAND = 0x0010, MB_ICONQUESTION = 0x0020, MB_ICONEXCLAMATION = 0x0030,
    MB_ICONASTERISK = 0x0040, MB_ICONMASK = 0x00F0, MB_ICONINFORMATION = MB_ICONASTERISK,
    MB_ICONSTOP = MB_ICONHAND, MB_ICONERROR = MB_ICONHAND, MB_ICONWARNING = MB_ICONEXCLAMATION,
    MB_DEFBUTTON1 = 0x0000, MB_DEFBUTTON2 = 0x0100, MB_DEFBUTTON3 = 0x0200, MB_DEFMASK = 0x0F00,
    MB_APPLMODAL = 0x0000, MB_SYSTEMMODAL = 0x1000, MB_TASKMODAL = 0x2000, MB_NOFOCUS = 0x8000;
// MessageBox answers with these values. IDOK and IDCANCEL also serve as control ids in dialogs,
// where Enter without a default button and Esc arrive as WM_COMMAND with 1 and 2.
constexpr int16_t IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;

// System metrics
constexpr int16_t
    SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CXVSCROLL = 2, SM_CYHSCROLL = 3, SM_CYCAPTION = 4,
    SM_CXBORDER = 5, SM_CYBORDER = 6, SM_CXDLGFRAME = 7, SM_CYDLGFRAME = 8, SM_CYVTHUMB = 9,
    SM_CXHTHUMB = 10, SM_CXICON = 11, SM_CYICON = 12, SM_CXCURSOR = 13, SM_CYCURSOR = 14,
    SM_CYMENU = 15, SM_CXFULLSCREEN = 16, SM_CYFULLSCREEN = 17, SM_CYKANJIWINDOW = 18,
    SM_MOUSEPRESENT = 19, SM_CYVSCROLL = 20, SM_CXHSCROLL = 21, SM_DEBUG = 22,
    SM_SWAPBUTTON = 23, SM_CXMIN = 28, SM_CYMIN = 29, SM_CXSIZE = 30, SM_CYSIZE = 31,
    SM_CXFRAME = 32, SM_CYFRAME = 33, SM_CXMINTRACK = 34, SM_CYMINTRACK = 35,
    SM_CXDOUBLECLK = 36, SM_CYDOUBLECLK = 37, SM_CXICONSPACING = 38, SM_CYICONSPACING = 39,
    SM_MENUDROPALIGNMENT = 40, SM_CMETRICS = 41;

// System colours
constexpr int16_t
    COLOR_SCROLLBAR = 0, COLOR_BACKGROUND = 1, COLOR_ACTIVECAPTION = 2, COLOR_INACTIVECAPTION = 3,
    COLOR_MENU = 4, COLOR_WINDOW = 5, COLOR_WINDOWFRAME = 6, COLOR_MENUTEXT = 7,
    COLOR_WINDOWTEXT = 8, COLOR_CAPTIONTEXT = 9, COLOR_ACTIVEBORDER = 10, COLOR_INACTIVEBORDER = 11,
    COLOR_APPWORKSPACE = 12, COLOR_HIGHLIGHT = 13, COLOR_HIGHLIGHTTEXT = 14, COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16, COLOR_GRAYTEXT = 17, COLOR_BTNTEXT = 18, COLOR_INACTIVECAPTIONTEXT = 19,
    COLOR_BTNHIGHLIGHT = 20, COLOR_ENDCOLORS = 20;

// Stock cursors and icons (as resource ids)
constexpr uint16_t IDC_ARROW = 32512, IDC_IBEAM = 32513, IDC_WAIT = 32514, IDC_CROSS = 32515,
    IDC_UPARROW = 32516, IDC_SIZE = 32640, IDC_ICON = 32641, IDC_SIZENWSE = 32642,
    IDC_SIZENESW = 32643, IDC_SIZEWE = 32644, IDC_SIZENS = 32645;
// Icons and cursors reuse the same numbers: 32512 is IDI_APPLICATION for LoadIcon and IDC_ARROW
// for LoadCursor. Stock ones are loaded with instance 0 and the id wrapped by MAKEINTRESOURCE.
constexpr uint16_t IDI_APPLICATION = 32512, IDI_HAND = 32513, IDI_QUESTION = 32514,
    IDI_EXCLAMATION = 32515, IDI_ASTERISK = 32516;

// System bitmaps
constexpr uint16_t OBM_CLOSE = 32754, OBM_UPARROW = 32753, OBM_DNARROW = 32752,
    OBM_RGARROW = 32751, OBM_LFARROW = 32750, OBM_REDUCE = 32749, OBM_ZOOM = 32748,
    OBM_RESTORE = 32747, OBM_REDUCED = 32746, OBM_ZOOMD = 32745, OBM_RESTORED = 32744,
    OBM_UPARROWD = 32743, OBM_DNARROWD = 32742, OBM_RGARROWD = 32741, OBM_LFARROWD = 32740,
    OBM_MNARROW = 32739, OBM_COMBO = 32738, OBM_CHECK = 32760, OBM_CHECKBOXES = 32759,
    OBM_BTNCORNERS = 32758, OBM_SIZE = 32766, OBM_BTSIZE = 32761;

// Window classes
ATOM RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);
BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* wc);
int GetClassName(HWND hwnd, LPSTR buffer, int size);
WORD GetClassWord(HWND hwnd, int index);
// Class data is shared, so a new GCW_HCURSOR or GCW_HBRBACKGROUND affects the other windows of the
// class as well as hwnd.
WORD SetClassWord(HWND hwnd, int index, WORD value);
LONG GetClassLong(HWND hwnd, int index);

// Windows
HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// For a WS_CHILD window the menu argument carries the control id, not a menu. param reaches the
// window procedure as lpCreateParams during WM_CREATE, which runs before this call returns, so a
// variable that is to receive the new handle is not yet set at that time.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
// Parents count too: a child with WS_VISIBLE inside a hidden parent is reported as not visible.
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
// The result tells whether the window was visible before the call, not whether the call succeeded.
BOOL ShowWindow(HWND hwnd, int command);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
// Arguments are used unless a flag turns them off. Without SWP_NOZORDER an insertAfter of 0 means
// HWND_TOP and raises the window; SWP_NOSIZE | SWP_NOMOVE, value 3, leaves the rectangle alone and
// changes just the order.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL BringWindowToTop(HWND hwnd);
void GetWindowRect(HWND hwnd, RECT* rect);
// Left and top come back as 0, so right and bottom are the client width and height. GetWindowRect
// differs: it gives screen coordinates.
void GetClientRect(HWND hwnd, RECT* rect);
void ClientToScreen(HWND hwnd, POINT* point);
void ScreenToClient(HWND hwnd, POINT* point);
// A RECT can be converted by passing it as two points with a count of 2, since both structures are
// plain int16_t pairs. A window of 0 stands for the screen.
void MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
// Turns a wanted client rectangle into the outer window rectangle, so left and top can become
// negative. Pass right - left and bottom - top to CreateWindow, not right and bottom.
void AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);
void AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
HWND GetParent(HWND hwnd);
HWND SetParent(HWND hwnd, HWND parent);
HWND GetWindow(HWND hwnd, UINT relation);
HWND GetTopWindow(HWND hwnd);
HWND GetNextWindow(HWND hwnd, UINT relation);
HWND GetDesktopWindow();
HWND GetLastActivePopup(HWND hwnd);
HWND FindWindow(LPCSTR className, LPCSTR title);
HWND WindowFromPoint(POINT point);
// The point is in the parent's client coordinates. A hit on the parent outside its children
// returns the parent itself, and a point outside the parent returns 0.
HWND ChildWindowFromPoint(HWND parent, POINT point);
// size includes the terminating zero, so a buffer for the full text needs GetWindowTextLength plus
// 1 bytes.
int GetWindowText(HWND hwnd, LPSTR buffer, int size);
int GetWindowTextLength(HWND hwnd);
BOOL SetWindowText(HWND hwnd, LPCSTR text);
WORD GetWindowWord(HWND hwnd, int index);
WORD SetWindowWord(HWND hwnd, int index, WORD value);
LONG GetWindowLong(HWND hwnd, int index);
// After a change to the frame bits of GWL_STYLE, call SetWindowPos with SWP_FRAMECHANGED, since
// the frame is not recalculated by the change alone.
LONG SetWindowLong(HWND hwnd, int index, LONG value);
// Window procedures do not fit a LONG on this host: these stand in for GWL_WNDPROC.
WNDPROC GetWindowProc(HWND hwnd);
// Keep the returned procedure and pass unhandled messages to it through CallWindowProc; otherwise
// the control loses its built-in behaviour.
WNDPROC SubclassWindow(HWND hwnd, WNDPROC proc);
// The data is a 16-bit HANDLE, so it can hold a handle or an index but not a host pointer.
// Properties should be taken off with RemoveProp before the window is gone.
BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data);
HANDLE GetProp(HWND hwnd, LPCSTR name);
HANDLE RemoveProp(HWND hwnd, LPCSTR name);
HINSTANCE GetWindowInstance(HWND hwnd);
int GetDlgCtrlID(HWND hwnd);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
// The callback continues the walk by returning nonzero and ends it with FALSE. lParam is
// pointer-sized, so it can carry the address of a structure for the results.
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
BOOL CloseWindow(HWND hwnd);
BOOL OpenIcon(HWND hwnd);

// Messages
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Returns before the message is handled, so lParam must not point to a local variable that may be
// gone by then. SendMessage waits for the result and suits such pointers.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostAppMessage(HTASK task, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Returns 0 for WM_QUIT, which ends the usual loop, with the exit code from PostQuitMessage in
// wParam. A first and last of 0 mean no filtering.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last);
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove);
// Makes WM_CHAR messages out of key presses. Call it after TranslateAccelerator and
// IsDialogMessage have declined the message, or a shortcut would also produce a character.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
void WaitMessage();
// The position is packed with x in the low word and y in the high word. Unpack it with MAKEPOINT
// so that negative screen coordinates keep their sign.
DWORD GetMessagePos();
LONG GetMessageTime();
BOOL InSendMessage();
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// For WM_CLOSE the default is to destroy the window, so a procedure that wants to keep it open
// must handle that message without passing it on.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The number is chosen at run time, from 0xC000 upwards, so it has to be compared with a variable
// and cannot be a case label.
UINT RegisterWindowMessage(LPCSTR name);
BOOL GetInputState();
DWORD GetQueueStatus(UINT flags);

// Timers
UINT SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc);
// The pair of hwnd and id must match SetTimer's. For a timer set with hwnd 0, the id to use is the
// one SetTimer returned.
BOOL KillTimer(HWND hwnd, UINT id);

// Input
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND SetCapture(HWND hwnd);
void ReleaseCapture();
HWND GetCapture();
// Gives the state as of the last message fetched, not of this moment, for which GetAsyncKeyState
// exists. A key that is down sets the top bit, making the int16_t negative; the lowest bit is the
// toggle state.
int16_t GetKeyState(int vk);
int16_t GetAsyncKeyState(int vk);
void GetKeyboardState(BYTE* state);
void SetKeyboardState(const BYTE* state);
void GetCursorPos(POINT* point);
void SetCursorPos(int x, int y);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// Works on a counter, not a switch: two calls with FALSE need two with TRUE before the cursor
// shows again.
int ShowCursor(BOOL show);
UINT GetDoubleClickTime();
BOOL EnableHardwareInput(BOOL enable);
void MessageBeep(UINT type);
HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name);
// Nonzero means the message was used up, and the loop must then skip TranslateMessage and
// DispatchMessage.
int TranslateAccelerator(HWND hwnd, HACCEL accel, MSG* msg);

// Painting
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
// Needed after each BeginPaint, with the same PAINTSTRUCT. WM_PAINT handling that skips BeginPaint
// leaves the update region in place, and the message keeps coming.
void EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
void ValidateRect(HWND hwnd, const RECT* rect);
void UpdateWindow(HWND hwnd);
// Call this before BeginPaint, which clears the update region and would leave nothing to report.
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
// Gives back a DC from GetDC or GetWindowDC; one from BeginPaint belongs to EndPaint instead.
int ReleaseDC(HWND hwnd, HDC hdc);
BOOL LockWindowUpdate(HWND hwnd);
void ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip);
void DrawMenuBar(HWND hwnd);
BOOL FlashWindow(HWND hwnd, BOOL invert);

// Rectangles
void SetRect(RECT* rect, int left, int top, int right, int bottom);
void SetRectEmpty(RECT* rect);
void CopyRect(RECT* dest, const RECT* src);
// Moves opposite edges apart, so sizes grow by twice the amount: 10,10,20,20 with dx and dy of 2
// becomes 8,8,22,22. Negative values shrink.
void InflateRect(RECT* rect, int dx, int dy);
void OffsetRect(RECT* rect, int dx, int dy);
// Rectangles that merely touch do not intersect: 0,0,10,10 and 10,0,20,10 give 0 and an empty
// dest.
BOOL IntersectRect(RECT* dest, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* dest, const RECT* a, const RECT* b);
BOOL IsRectEmpty(const RECT* rect);
// Left and top edges are inside, right and bottom are outside, so adjacent rectangles do not both
// claim a point on their shared edge.
BOOL PtInRect(const RECT* rect, POINT point);
BOOL EqualRect(const RECT* a, const RECT* b);

// Drawing helpers of USER
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
void InvertRect(HDC hdc, const RECT* rect);
// Drawn by XOR, so the same call with the same rectangle removes it.
void DrawFocusRect(HDC hdc, const RECT* rect);
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);
int DrawText(HDC hdc, LPCSTR text, int count, RECT* rect, UINT format);
DWORD GetTabbedTextExtent(HDC hdc, LPCSTR text, int count, int tabCount, const int16_t* tabs);
LONG TabbedTextOut(HDC hdc, int x, int y, LPCSTR text, int count, int tabCount, const int16_t* tabs, int origin);
BOOL GrayString(HDC hdc, HBRUSH brush, void* proc, LPARAM data, int count, int x, int y, int cx, int cy);
// DT_VCENTER and DT_BOTTOM take effect together with DT_SINGLELINE. DT_CALCRECT makes DrawText
// change the rectangle to fit the text without drawing.
constexpr UINT DT_TOP = 0x0, DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8, DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40,
    DT_TABSTOP = 0x80, DT_NOCLIP = 0x100, DT_EXTERNALLEADING = 0x200, DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800, DT_INTERNAL = 0x1000;

// System metrics and colours
int GetSystemMetrics(int index);
COLORREF GetSysColor(int index);
void SetSysColors(int count, const int16_t* indexes, const COLORREF* colors);
// The low word is the base width and the high word the base height. A dialog unit is a quarter of
// the width or an eighth of the height: with a base width of 8, 40 units are 80 pixels.
LONG GetDialogBaseUnits();
HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
BOOL DestroyIcon(HICON icon);
BOOL DestroyCursor(HCURSOR cursor);
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size);

// Dialogs
HWND CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc);
// param arrives as lParam of WM_INITDIALOG. This dialog is modeless: close it with DestroyWindow,
// not EndDialog, and give its messages to IsDialogMessage in the main loop for keyboard movement.
HWND CreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM param);
HWND CreateDialogIndirectParam(HINSTANCE instance, const void* dialogTemplate, HWND parent, DLGPROC proc, LPARAM param);
int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc);
int DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM param);
// Ends a DialogBox dialog and supplies that call's return value. The dialog goes away after its
// procedure returns, so code behind this call still runs.
void EndDialog(HWND dialog, int result);
LRESULT DefDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL IsDialogMessage(HWND dialog, MSG* msg);
HWND GetDlgItem(HWND dialog, int id);
void SetDlgItemText(HWND dialog, int id, LPCSTR text);
int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size);
void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// A 0 may be a real value or a failed conversion, and translated tells which. The result is an
// unsigned 16-bit word, so -5 read with isSigned comes back as 65531 and needs a cast to int16_t.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
void CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
void CheckRadioButton(HWND dialog, int first, int last, int check);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
void MapDialogRect(HWND dialog, RECT* rect);
int MessageBox(HWND parent, LPCSTR text, LPCSTR caption, UINT type);

// Menus
HMENU CreateMenu();
HMENU CreatePopupMenu();
HMENU LoadMenu(HINSTANCE instance, LPCSTR name);
BOOL DestroyMenu(HMENU menu);
HMENU GetMenu(HWND hwnd);
// The menu that was attached before is not destroyed, so the caller must keep its handle and free
// or reuse it.
BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetSubMenu(HMENU menu, int position);
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
int GetMenuItemCount(HMENU menu);
// A popup has no id and yields -1, seen here as 0xFFFF because UINT is 16 bits.
UINT GetMenuItemID(HMENU menu, int position);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags);
// With MF_POPUP the idOrPopup argument is a submenu handle instead of a command id; both fit
// because handles are 16-bit words.
BOOL AppendMenu(HMENU menu, UINT flags, UINT idOrPopup, LPCSTR text);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT idOrPopup, LPCSTR text);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT idOrPopup, LPCSTR text);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
// Detaches a popup without destroying it, so it can be inserted again. DeleteMenu destroys the
// popup as well.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);
// MF_BYCOMMAND is 0, so item is read as a command id unless MF_BYPOSITION is given.
BOOL CheckMenuItem(HMENU menu, UINT item, UINT flags);
BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT item, UINT flags);
// x and y are screen coordinates, so a client position from a mouse message goes through
// ClientToScreen first.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);
BOOL IsMenu(HMENU menu);

// Scroll bars of windows and scroll bar controls
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
void SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
// The outputs are int16_t, so passing the address of a host int would not match and positions stay
// within -32768 to 32767.
void GetScrollRange(HWND hwnd, int bar, int16_t* minPos, int16_t* maxPos);
void ShowScrollBar(HWND hwnd, int bar, BOOL show);
BOOL EnableScrollBar(HWND hwnd, int bar, UINT arrows);

// Carets
void CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
// The caret is shared between windows: create it on WM_SETFOCUS and destroy it on WM_KILLFOCUS.
void DestroyCaret();
void SetCaretPos(int x, int y);
void ShowCaret(HWND hwnd);
// Hiding adds up, so each HideCaret needs its own ShowCaret before the caret is seen again.
void HideCaret(HWND hwnd);

// Clipboard (one text store for the run)
BOOL OpenClipboard(HWND hwnd);
// Must follow each successful OpenClipboard, or other windows cannot open the clipboard.
BOOL CloseClipboard();
BOOL EmptyClipboard();
BOOL IsClipboardFormatAvailable(UINT format);
constexpr UINT CF_TEXT = 1;

// Session
BOOL ExitWindows(DWORD returnCode, UINT reserved);
