/*
 * Runs the player from program start to exit and holds its main window. WinMain calls StartPlayer,
 * which loads the settings, finds a drive, registers the class and creates the window, and then
 * RunPlayer, whose loop feeds the window procedure until WM_DESTROY posts the quit message. While
 * the window is being created, onCreate makes the fonts, brushes and child controls that the later
 * paint and colour messages rely on. Button clicks, accelerators and the added system menu items
 * end in Command, and timer ticks go to Poll. The shared Flags decide whether polling goes on
 * under the icon and which controls are usable.
 */
#include "cdplayer/main_window.h"

#include <cstdio>
#include <initializer_list>

#include "cdplayer/buttons.h"
#include "cdplayer/cdrom_layer.h"
#include "cdplayer/displays.h"
#include "cdplayer/error_reports.h"
#include "cdplayer/play_order.h"
#include "cdplayer/player_ids.h"
#include "cdplayer/player_state.h"
#include "cdplayer/settings.h"
#include "cdplayer/startup.h"
#include "cdplayer/title_database.h"
#include "cdplayer/title_edits.h"
#include "platform/dlls/vantrol/vantrol.h"
#include "platform/win/resources.h"

TAVIK_KEEP_RESOURCES(VINYRA);

namespace {

constexpr const char* kSource = "vinyra";
// No sizing frame and no maximize box, so the user cannot resize the window. WS_CLIPCHILDREN keeps
// the window's own painting off the controls.
constexpr DWORD kWindowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

HACCEL accelerators = 0;

enum class Kind : uint8_t { ownerDrawn, push, edit, list };

// Positions and sizes are in layout units, not pixels; createControls converts them with UnitsX
// and UnitsY.
struct ControlSpec {
    uint16_t id;
    Kind kind;
    const char* text;
    int x, y, width, height;
};

// StartPlayer creates the window 115 units wide, so the entries with x at 115 or more (titles,
// track list, play modes) lie beyond its right edge at that width.
const ControlSpec controls[] = {
    {IDC_PLAY, Kind::ownerDrawn, "&Play >", 6, 45, 25, 15},
    {IDC_PAUSE, Kind::ownerDrawn, "Pa&use", 32, 45, 25, 15},
    {IDC_STOP, Kind::ownerDrawn, "&Stop", 58, 45, 25, 15},
    {IDC_EJECT, Kind::ownerDrawn, "&Eject", 84, 45, 25, 15},
    {IDC_TRACK_DOWN, Kind::ownerDrawn, "|<<", 7, 85, 20, 10},
    {IDC_SCAN, Kind::ownerDrawn, "S&can", 28, 85, 20, 10},
    {IDC_TRACK_UP, Kind::ownerDrawn, ">>|", 49, 85, 20, 10},
    {IDC_SEARCH_DOWN, Kind::ownerDrawn, "<<", 7, 110, 20, 10},
    {IDC_SEARCH_CTRL, Kind::ownerDrawn, "<>", 28, 110, 20, 10},
    {IDC_SEARCH_UP, Kind::ownerDrawn, ">>", 49, 110, 20, 10},
    {IDC_LEFT, Kind::push, "Left", 7, 135, 20, 10},
    {IDC_BOTH, Kind::push, "Both", 28, 135, 20, 10},
    {IDC_RIGHT, Kind::push, "Right", 49, 135, 20, 10},
    {IDC_TIMEMODE, Kind::ownerDrawn, "&Time", 81, 85, 25, 10},
    {IDC_OPTIONS, Kind::push, "&Options", 81, 125, 25, 20},
    {IDC_ARTIST, Kind::edit, "", 115, 2, 155, 10},
    {IDC_DISC, Kind::edit, "", 115, 13, 155, 10},
    {IDC_TRACKLIST, Kind::list, "", 115, 26, 155, 70},
    {IDC_TRACKTITLE, Kind::edit, "", 115, 99, 155, 10},
    {IDC_NORMAL, Kind::push, "&Normal", 140, 115, 25, 10},
    {IDC_SHUFFLE, Kind::push, "S&huffle", 170, 115, 25, 10},
    {IDC_PROGRAM, Kind::push, "Pro&gram", 200, 115, 25, 10},
    {IDC_REPEAT, Kind::ownerDrawn, "Repeat", 140, 135, 25, 10},
    {IDC_PERIOD, Kind::ownerDrawn, "Period", 200, 135, 25, 10},
    {IDC_VIEW, Kind::push, "Vie&w", 243, 114, 20, 15},
    {IDC_SAVE, Kind::push, "Sa&ve", 243, 131, 20, 15},
};

// The controls a disc makes usable; the search and channel buttons go by their own rules.
const uint16_t discControls[] = {IDC_PLAY,   IDC_PAUSE,  IDC_STOP,    IDC_EJECT,   IDC_TRACK_DOWN, IDC_SCAN,
                                 IDC_TRACK_UP, IDC_NORMAL, IDC_SHUFFLE, IDC_PROGRAM, IDC_REPEAT};

// Needs PanelFont and EditBrush to exist already, because the edit controls receive both here. The
// edit and list handles are looked up by id afterwards and kept in globals for the other modules.
void createControls(HWND window)
{
    for (const ControlSpec& c : controls) {
        const char* className = "button";
        DWORD style = WS_CHILD | WS_VISIBLE;
        switch (c.kind) {
        case Kind::ownerDrawn: style |= BS_OWNERDRAW; break;
        case Kind::push: style |= BS_PUSHBUTTON; break;
        case Kind::edit:
            className = "edit";
            style |= WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP;
            break;
        case Kind::list:
            className = "listbox";
            style |= WS_BORDER | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_TABSTOP;
            break;
        }
        // For a child window the menu argument carries the control id, which GetDlgItem and the
        // WM_COMMAND messages use later.
        CreateWindow(className, c.text, style, UnitsX(c.x), UnitsY(c.y), UnitsX(c.width), UnitsY(c.height), window,
                     static_cast<HMENU>(c.id), Instance, nullptr);
    }
    ArtistEdit = GetDlgItem(window, IDC_ARTIST);
    DiscEdit = GetDlgItem(window, IDC_DISC);
    TrackList = GetDlgItem(window, IDC_TRACKLIST);
    TrackEdit = GetDlgItem(window, IDC_TRACKTITLE);
    for (HWND edit : {ArtistEdit, DiscEdit, TrackEdit}) {
        // The three edits share one window class and so one previous procedure, which is why a
        // single OriginalEditProc is enough. After a failed subclassing it keeps its old value and
        // the edit goes on with its own procedure.
        const WNDPROC previous = SubclassWindow(edit, EDITWNDPROC);
        if (previous == nullptr)
            ReportCriticalError(window, eKindProc, __LINE__, kSource, "WM_CREATE");
        else
            OriginalEditProc = previous;
        SetClassWord(edit, GCW_HBRBACKGROUND, EditBrush);
        SendMessage(edit, WM_SETFONT, PanelFont, 0);
        SendMessage(edit, EM_LIMITTEXT, kTitleLength, 0);
        if (Flags.titlesReadOnly)
            SendMessage(edit, EM_SETREADONLY, TRUE, 0);
    }
}

// MainWindow is set first because code outside this procedure reaches the window through it. Fonts
// and brushes come before createControls, which hands them to the controls. A failed resource is
// reported and creation goes on.
void onCreate(HWND window)
{
    MainWindow = window;
    accelerators = LoadAccelerators(Instance, "A_SHORTKEY");
    if (accelerators == 0)
        ReportCriticalError(window, eKindAccel, __LINE__, kSource, "WM_CREATE");
    PanelFont = GetStockObject(ANSI_VAR_FONT);
    LedFont = CreateLedFont(window);
    if (LedFont == 0)
        ReportCriticalError(window, eKindFont, __LINE__, kSource, "WM_CREATE");
    CreateButtons(Instance);
    EditBrush = CreateSolidBrush(EditColour);
    if (EditBrush == 0)
        ReportCriticalError(window, eKindMakBrush, __LINE__, kSource, "WM_CREATE");
    createControls(window);
    CheckMediaChanged(CurrentDrive);
    // Declining here closes the window once its creation is over.
    if (CheckDriveAtStartup(window) != 0)
        PostMessage(window, WM_CLOSE, 0, 0);
}

// Gives back what onCreate made. PanelFont is a stock object and is not deleted. WindowBrush is
// set to 0 after its deletion so that endPlayer, which runs later, does not delete the same handle
// again.
void onDestroy(HWND window)
{
    KillTimer(window, kPollTimer);
    DeleteObject(LedFont);
    LedFont = 0;
    DestroyButtons();
    if (WindowBrush != 0 && !DeleteObject(WindowBrush))
        ReportCriticalError(window, eKindDelBrush, __LINE__, kSource, "WM_DESTROY");
    WindowBrush = 0;
    char help[160];
    std::snprintf(help, sizeof help, "%s\\VINYRA.HLP", ProgramDirectory);
    WinHelp(window, help, HELP_QUIT, 0);
    // A shuffled or programmed disc plays on to its end after the program has gone.
    if (AudioBusy && PlayMode != eNormal) {
        // In shuffle and program order a play request covers one track only, and no poll will
        // start the next one after the exit. The play is therefore stopped, its resume address
        // read, and a new request made from there to LastSector: resuming at 40000 with LastSector
        // at 200000 plays 160000 sectors. Normal order needs none of this, as its requests already
        // run to LastSector.
        StopAudio(CurrentDrive);
        uint16_t status = 0;
        uint32_t start = 0, end = 0;
        if (GetAudioStatus(CurrentDrive, status, start, end) == 0) {
            // The converted address is signed, so a value below zero is ruled out before the
            // unsigned comparison and subtraction.
            const int32_t from = RedBookToSectors(start);
            if (from >= 0 && static_cast<uint32_t>(from) < LastSector)
                PlayAudio(CurrentDrive, static_cast<uint32_t>(from), LastSector - static_cast<uint32_t>(from));
        }
    }
    PostQuitMessage(0);
}

// The returned brush fills the control's background: EditBrush for edits, list boxes and message
// boxes, WindowBrush for buttons and static text, SystemWindowBrush for the other kinds.
LRESULT onCtlColor(HDC dc, uint16_t kind)
{
    HBRUSH brush = SystemWindowBrush;
    if (kind == CTLCOLOR_MSGBOX || kind == CTLCOLOR_EDIT || kind == CTLCOLOR_LISTBOX) {
        SetTextColor(dc, EditTextColour);
        brush = EditBrush;
    } else if (kind == CTLCOLOR_BTN || kind == CTLCOLOR_STATIC) {
        brush = WindowBrush;
    }
    // Without transparent mode the text would be drawn on boxes of the device context's background
    // colour instead of on the brush.
    SetBkMode(dc, TRANSPARENT);
    if (SelectObject(dc, PanelFont) == 0)
        ReportCriticalError(MainWindow, eKindSelFont, __LINE__, kSource, "WM_CTLCOLOR");
    // Resets the brush so that it takes the origin set on the next line when it is next selected.
    UnrealizeObject(brush);
    SetBrushOrg(dc, 0, 0);
    return brush;
}

// Starts the timer again that WM_SIZE stopped on minimizing; with pollWhileMinimized it was never
// stopped, so nothing is to be done. The position is read at once, so the restored window does not
// show the one from before minimizing. If the read fails, the old QChannel stays and the idle
// interval is used.
void onQueryOpen(HWND window)
{
    if (Flags.pollWhileMinimized)
        return;
    QChannelInfo q;
    const bool read = GetQChannelInfo(CurrentDrive, q) == 0;
    if (read)
        QChannel = q;
    SetPollTimer(window, read && AudioBusy, "STATUS_WAIT");
}

// Handles a right double click on the minimized icon. Ctrl is tested before Shift, so holding both
// goes a track up. With neither key it pauses or resumes a disc that is playing or paused, and
// otherwise starts play. GetKeyState is negative while a key is down.
void onRightDoubleClick(HWND window)
{
    WPARAM id = IDC_PLAY;
    if (GetKeyState(VK_CONTROL) < 0)
        id = IDC_TRACK_UP;
    else if (GetKeyState(VK_SHIFT) < 0)
        id = IDC_TRACK_DOWN;
    else if (AudioBusy || DeviceState == ePaused)
        id = IDC_PAUSE;
    Command(window, id, 0);
}

void setUpSystemMenu(HWND window)
{
    const HMENU menu = GetSystemMenu(window, FALSE);
    if (menu == 0) {
        ReportCriticalError(window, eKindMenu, __LINE__, kSource, "SYSMENU");
        return;
    }
    // Each item is inserted directly before Close, so the items appear in the order of these
    // calls. Their ids must stay at 4095 or below, since the WM_SYSCOMMAND case passes only those
    // to Command.
    InsertMenu(menu, SC_CLOSE, MF_BYCOMMAND | MF_STRING, IDC_PLAY, "&Play");
    InsertMenu(menu, SC_CLOSE, MF_BYCOMMAND | MF_STRING, IDC_PAUSE, "Pa&use");
    InsertMenu(menu, SC_CLOSE, MF_BYCOMMAND | MF_STRING, IDC_STOP, "&Stop");
    InsertMenu(menu, SC_CLOSE, MF_BYCOMMAND | MF_SEPARATOR, 0, nullptr);
    InsertMenu(menu, SC_CLOSE, MF_BYCOMMAND | MF_STRING | (Flags.alwaysOnTop ? MF_CHECKED : MF_UNCHECKED), IDM_TOPMOST,
               "Always on &Top");
    InsertMenu(menu, SC_CLOSE, MF_BYCOMMAND | MF_SEPARATOR, 0, nullptr);
    DeleteMenu(menu, SC_MAXIMIZE, MF_BYCOMMAND);
    DeleteMenu(menu, SC_SIZE, MF_BYCOMMAND);
    SetWindowPos(window, Flags.alwaysOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // Applied again with the current flag because the play, pause and stop items were only just
    // inserted and do not yet carry the grayed state.
    EnableControls(window, Flags.controlsEnabled);
}

// What the program holds beyond its window goes at its end, and when its start fails.
void endPlayer()
{
    // The main window must be gone by now, as a class cannot be unregistered while a window of it
    // exists. Brushes are zeroed after deletion, and one that is already 0 is passed over.
    VTRELEASEDEFAULTS();
    UnregisterClass("Vinyra", Instance);
    CloseDatabase();
    for (HBRUSH* brush : {&SystemWindowBrush, &EditBrush, &WindowBrush}) {
        if (*brush != 0)
            DeleteObject(*brush);
        *brush = 0;
    }
}

// Shows a string resource and returns -1, so that StartPlayer can report the reason and fail in
// one statement. The zeroed buffer gives an empty text if the string cannot be loaded.
int message(uint16_t id, UINT type)
{
    char text[160] = {};
    LoadString(Instance, id, text, sizeof text);
    MessageBox(0, text, "Vinyra", type);
    return -1;
}

}  // namespace

// Keeps the buttons and the system menu's play items in step. The flag is stored because
// SetPauseMenuText and setUpSystemMenu need the state later.
void EnableControls(HWND window, bool enable)
{
    for (uint16_t id : discControls)
        EnableWindow(GetDlgItem(window, id), enable);
    const HMENU menu = GetSystemMenu(window, FALSE);
    for (uint16_t id : {IDC_PLAY, IDC_PAUSE, IDC_STOP})
        EnableMenuItem(menu, id, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
    Flags.controlsEnabled = enable;
}

void EnableSearchButtons(HWND window, bool enable)
{
    // The real state of a button is tested besides the flag: the buttons are created enabled, so a
    // flag that is already false does not prove that they are disabled. When both agree, the calls
    // below are saved.
    if (Flags.searchEnabled == enable && IsWindowEnabled(GetDlgItem(window, IDC_SEARCH_UP)) == enable)
        return;
    for (uint16_t id : {IDC_SEARCH_DOWN, IDC_SEARCH_CTRL, IDC_SEARCH_UP})
        EnableWindow(GetDlgItem(window, id), enable);
    Flags.searchEnabled = enable;
}

void SetPollTimer(HWND window, bool playing, const char* context)
{
    // The old timer goes first, so a change between playing and idle starts a full new interval.
    KillTimer(window, kPollTimer);
    if (SetTimer(window, kPollTimer, playing ? PlayInterval : IdleInterval, nullptr) == 0)
        ReportCriticalError(window, eKindTimer, __LINE__, kSource, context);
}

void SetPauseMenuText(HWND window, bool paused)
{
    const HMENU menu = GetSystemMenu(window, FALSE);
    // ModifyMenu replaces the item's state along with its text, so the grayed state has to be
    // given again.
    ModifyMenu(menu, IDC_PAUSE, MF_BYCOMMAND | MF_STRING | (Flags.controlsEnabled ? MF_ENABLED : MF_GRAYED), IDC_PAUSE,
               paused ? "Res&ume" : "Pa&use");
}

void CloseSearchDialog()
{
    // The handle may outlast its dialog, hence the IsWindow test. SendMessage returns only after
    // the dialog has handled the cancel.
    if (SearchDialog != 0 && IsWindow(SearchDialog))
        SendMessage(SearchDialog, WM_COMMAND, IDCANCEL, 0);
}

LRESULT VINYRAWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: onCreate(window); return 0;
    case WM_DESTROY: onDestroy(window); return 0;
    case WM_SIZE:
        if (wParam == SIZE_MINIMIZED && !Flags.pollWhileMinimized)
            KillTimer(window, kPollTimer);
        return DefWindowProc(window, message, wParam, lParam);
    case WM_QUERYOPEN: onQueryOpen(window); return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        const HDC dc = BeginPaint(window, &ps);
        if (dc == 0)
            ReportCriticalError(window, eKindHdc, __LINE__, kSource, "WM_PAINT");
        else
            PaintMainWindow(window, dc);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_CLOSE:
        // The question comes before DestroyWindow, while the edit controls and the list still
        // exist.
        AskSaveTrackList(window);
        DestroyWindow(window);
        return 0;
    case WM_QUERYENDSESSION: AskSaveTrackList(window); return TRUE;
    case WM_CTLCOLOR: return onCtlColor(static_cast<HDC>(wParam), HIWORD(static_cast<uint32_t>(lParam)));
    case WM_DRAWITEM: DrawItem(window, reinterpret_cast<DRAWITEMSTRUCT*>(lParam)); return TRUE;
    case WM_MEASUREITEM: MeasureItem(window, reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)); return TRUE;
    case WM_QUERYDRAGICON: {
        const HICON icon = LoadIcon(Instance, "APPICON");
        if (icon == 0)
            ReportCriticalError(window, eKindIcon, __LINE__, kSource, "WM_DRAGICON");
        return icon;
    }
    case WM_NCRBUTTONDBLCLK:
        if (!IsIconic(window))
            return DefWindowProc(window, message, wParam, lParam);
        onRightDoubleClick(window);
        return 0;
    case WM_SYSCOMMAND:
        if (wParam == 0) {
            ReportCriticalError(window, eKindMenu, __LINE__, kSource, "SYSMENU");
            return 0;
        }
        // The system's own commands start at F000h, so Close (F060h) goes to the default
        // procedure, while the small ids added by setUpSystemMenu go to Command like button
        // clicks.
        if (wParam > 4095)
            return DefWindowProc(window, message, wParam, lParam);
        Command(window, wParam, 0);
        return 0;
    case WM_COMMAND: Command(window, wParam, lParam); return 0;
    case WM_TIMER: Poll(window); return 0;
    default: return DefWindowProc(window, message, wParam, lParam);
    }
}

// Must run after LoadSettings, since Flags.pollWhileMinimized decides whether the class gets an
// icon. A missing brush is only reported; a failed registration gives -1.
int RegisterMainClass()
{
    WindowBrush = CreateSolidBrush(WindowColour);
    SystemWindowBrush = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    if (WindowBrush == 0 || SystemWindowBrush == 0)
        ReportCriticalError(0, eKindMakBrush, __LINE__, "vinyra", "REGISTER CLASS");
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = VINYRAWNDPROC;
    wc.hInstance = Instance;
    // While the poll runs on under the icon, the program paints its icon area itself.
    wc.hIcon = Flags.pollWhileMinimized ? 0 : LoadIcon(Instance, "APPICON");
    wc.hCursor = LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW));
    wc.hbrBackground = WindowBrush;
    wc.lpszMenuName = "VINYRA";
    wc.lpszClassName = "Vinyra";
    return RegisterClass(&wc) != 0 ? 0 : -1;
}

int StartPlayer(HINSTANCE instance, HINSTANCE previous, LPSTR, int show)
{
    // A drive that is not ready then makes the failing call return an error to the program instead
    // of raising the system's own error box.
    SetErrorMode(SEM_FAILCRITICALERRORS);
    Instance = instance;
    AllowCriticalReports();
    if (previous != 0)
        return message(IDS_RUNNING, MB_ICONERROR);
    LoadSettings();
    if (const int id = FindCdromDrives(); id != 0)
        return message(static_cast<uint16_t>(id), MB_ICONERROR);
    if (RegisterMainClass() != 0) {
        endPlayer();
        return message(IDS_NO_CLASS, MB_ICONERROR);
    }
    VTREGISTERDEFAULTS();
    // WM_CREATE is handled inside this call, so the controls and the first drive check are done
    // when it returns. A WM_CLOSE posted by onCreate waits until RunPlayer's loop fetches it.
    const HWND window = CreateWindow("Vinyra", "Vinyra", kWindowStyle, UnitsX(30), UnitsY(25), UnitsX(115), UnitsY(175),
                                     0, 0, instance, nullptr);
    if (window == 0) {
        endPlayer();
        return message(IDS_NO_WINDOW, MB_ICONERROR);
    }
    // Set directly and not through SetPollTimer, because here a failure ends the program instead
    // of only being reported.
    if (SetTimer(window, kPollTimer, DeviceState == ePlaying ? PlayInterval : IdleInterval, nullptr) == 0) {
        DestroyWindow(window);
        endPlayer();
        return message(IDS_NO_TIMER, MB_ICONERROR);
    }
    setUpSystemMenu(window);
    if (Flags.optionsShown)
        ShowOptionsPanel(window, true);
    ShowWindow(window, Flags.startMinimized ? SW_SHOWMINIMIZED : show);
    UpdateWindow(window);
    return 0;
}

int RunPlayer()
{
    MSG msg{};
    while (GetMessage(&msg, 0, 0, 0)) {
        // Accelerators are tried first and go to MainWindow whichever control has the focus. A key
        // that was taken as one is not dispatched again.
        if (!TranslateAccelerator(MainWindow, accelerators, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    endPlayer();
    return static_cast<int>(msg.wParam);
}

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    if (StartPlayer(instance, previous, commandLine, show) != 0)
        return -1;
    return RunPlayer();
}
