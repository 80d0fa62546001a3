// The command table of the main window: buttons, menus, accelerators and the system menu.
#include <cstdio>

#include <initializer_list>

#include "cdplayer/buttons.h"
#include "cdplayer/cdrom_layer.h"
#include "cdplayer/dialogs.h"
#include "cdplayer/displays.h"
#include "cdplayer/error_reports.h"
#include "cdplayer/main_window.h"
#include "cdplayer/play_order.h"
#include "cdplayer/player_ids.h"
#include "cdplayer/player_state.h"
#include "cdplayer/settings.h"
#include "cdplayer/startup.h"
#include "cdplayer/title_database.h"
#include "cdplayer/title_edits.h"
#include "cdplayer/track_list.h"
#include "cdplayer/volume.h"

namespace {

// Carries out the commands of the player's main window. Command filters out notifications that are
// not commands, then switches on the id to a helper here or to a function elsewhere. The helpers
// share PendingRequest, which holds what playback is meant to do, with CurrentTrack and AudioBusy.
// Stopping, pausing and changing track set the request before the call that acts on it. Settings
// are reread, and what depends on them rebuilt, only after their page returns 0.
constexpr const char* kSource = "vinyra";

// Previous or next: a track found is played when audio plays, else shown stopped; with
// none found the order's first or last track becomes current.
void goToTrack(HWND window, uint8_t track, uint8_t otherwise)
{
    // Track 0 means the order has nothing further that way. Only CurrentTrack and the display
    // change then; playback and the pending request are left alone.
    if (track == 0) {
        CurrentTrack = otherwise;
    } else {
        CurrentTrack = track;
        if (AudioBusy) {
            PendingRequest = ePlayRequest;
            PlayFromCurrentTrack();
        } else {
            PendingRequest = eStopRequest;
            StopPlay();
            RedrawTimes(window);
        }
    }
    UpdateTrackDisplay(window, 0, CurrentTrack);
}

void previousTrack(HWND window)
{
    // While audio plays, the first two seconds still lead to the previous track: 0:01 gives 1 and
    // goes back, 0:02 gives 2 and restarts the current track.
    const uint32_t intoTrack = QChannel.trackMinute * 60u + QChannel.trackSecond;
    if (AudioBusy && intoTrack > 1) {
        PendingRequest = ePlayRequest;
        PlayFromCurrentTrack();
        return;
    }
    goToTrack(window, PreviousInOrder(TrackOf(CurrentTrack).previous), OrderFirst);
}

// The search starts at the current track's own link to the next; if it yields 0, OrderLast becomes
// current.
void nextTrack(HWND window) { goToTrack(window, NextInOrder(TrackOf(CurrentTrack).next), OrderLast); }

void play(HWND window)
{
    // A running scan has audio playing as well. Without this stop, AudioBusy would make the code
    // below leave the scan's playback as it is.
    if (PendingRequest == eScanRequest)
        StopPlay();
    PendingRequest = ePlayRequest;
    if (!AudioBusy) {
        // Paused audio goes on from where it stood, and anything else starts the current track. If
        // audio already plays, only the request and the display are refreshed.
        if (IsPaused())
            ResumeAudio(CurrentDrive);
        else
            PlayFromCurrentTrack();
    }
    UpdateTrackDisplay(window, 0, CurrentTrack);
}

void scan(HWND window)
{
    // The button is a toggle: a second press during a scan ends it and plays the current track
    // normally.
    if (PendingRequest == eScanRequest) {
        PendingRequest = ePlayRequest;
        PlayFromCurrentTrack();
        return;
    }
    PendingRequest = eScanRequest;
    EnableSearchButtons(window, false);
    ScanTrack();
}

void search(int direction)
{
    const uint16_t held = direction < 0 ? eSearchBackwardRequest : eSearchForwardRequest;
    // Drawing the button while it is held down sets this same request. If it still stands when the
    // click arrives, no further step is made; otherwise the click makes one.
    if (PendingRequest != held)
        SearchStep(direction);
    PendingRequest = eNoRequest;
}

void titleEdit(HWND edit, uint16_t notification)
{
    if (notification == EN_SETFOCUS) {
        // The low word is the start and the high word the end of the selection, so 0 to 0xFFFF
        // takes in the whole title and typing replaces it.
        SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
        return;
    }
    // Titles are stored when their field loses the focus, not at each change of the text.
    if (notification != EN_KILLFOCUS)
        return;
    if (edit == TrackEdit) {
        StoreTrackTitle();
        return;
    }
    StoreDiscTitle(edit);
    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, 0));
}

void showError(HWND window, uint16_t id)
{
    char text[128] = {}, caption[64] = {};
    LoadString(Instance, id, text, sizeof text);
    GetWindowText(window, caption, sizeof caption);
    MessageBox(window, text, caption, MB_ICONERROR);
}

void saveTitles(HWND window)
{
    // A field that still has the focus has not yet sent EN_KILLFOCUS, so all three are stored here
    // first. Otherwise the title being typed would be missing from the save.
    StoreDiscTitle(ArtistEdit);
    StoreDiscTitle(DiscEdit);
    StoreTrackTitle();
    if (SaveDisc() != 0)
        showError(window, IDS_WRITE_ERROR);
}

void chooseDrive(HWND window)
{
    const int drive = RunDriveDialog(window);
    // A negative result leaves the drive, the disc's titles and playback untouched.
    if (drive < 0)
        return;
    // Saving and stopping concern the old drive's disc, so both come before CurrentDrive changes.
    AskSaveTrackList(window);
    StopPlay();
    SetPollTimer(window, false, "IDM_DRIVE");
    CurrentTrack = 0;
    DeviceState = eWaiting;
    CurrentDrive = static_cast<uint16_t>(drive);
    // Posted rather than sent, so this command returns before the window starts to close.
    if (CheckDriveAtStartup(window) != 0)
        PostMessage(window, WM_CLOSE, 0, 0);
}

void newColours(HWND window)
{
    // Must come first, as the new brushes are made from the colours it loads.
    ReadColourSettings();
    for (HBRUSH* brush : {&WindowBrush, &EditBrush}) {
        if (*brush != 0 && !DeleteObject(*brush))
            ReportCriticalError(window, eKindDelBrush, __LINE__, kSource, "IDM_COLOUR");
    }
    WindowBrush = CreateSolidBrush(WindowColour);
    EditBrush = CreateSolidBrush(EditColour);
    if (WindowBrush == 0 || EditBrush == 0)
        ReportCriticalError(window, eKindMakBrush, __LINE__, kSource, "IDM_COLOUR");
    // The window classes keep brush handles of their own. They need the new ones before the
    // repaint, or the background would be erased with deleted brushes. Setting it through
    // ArtistEdit changes the class, and so the other windows of that class too.
    SetClassWord(window, GCW_HBRBACKGROUND, WindowBrush);
    SetClassWord(ArtistEdit, GCW_HBRBACKGROUND, EditBrush);
    RepaintWindow(window);
}

void alwaysOnTop(HWND window)
{
    Flags.alwaysOnTop = !Flags.alwaysOnTop;
    CheckMenuItem(GetSystemMenu(window, FALSE), IDM_TOPMOST, MF_BYCOMMAND | (Flags.alwaysOnTop ? MF_CHECKED : MF_UNCHECKED));
    // The zero position and size are ignored because of the two flags; only the stacking order
    // changes.
    SetWindowPos(window, Flags.alwaysOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

}  // namespace

void Command(HWND window, WPARAM id, LPARAM lParam)
{
    // The id comes alone in wParam and the notification in the high word of lParam. A menu item
    // gives 0, the same as BN_CLICKED, and an accelerator gives 1, hence the bare 1 in the test
    // below.
    const uint16_t notification = HIWORD(static_cast<uint32_t>(lParam));
    // These four act on notifications of their own, such as a change of focus, so they skip the
    // click filter.
    const bool fromEditOrList = id == IDC_ARTIST || id == IDC_DISC || id == IDC_TRACKTITLE || id == IDC_TRACKLIST;
    // Buttons also tell of being pressed and let go; only a click, a second click, a menu item or a
    // key commands.
    if (!fromEditOrList && notification != BN_CLICKED && notification != 1 && notification != BN_DOUBLECLICKED)
        return;
    switch (id) {
    case IDC_PLAY: play(window); break;
    case IDC_STOP:
        PendingRequest = eStopRequest;
        StopPlay();
        break;
    case IDC_PAUSE:
        PendingRequest = ePauseRequest;
        PauseOrResume();
        break;
    case IDC_EJECT:
        // Playing audio is stopped before the disc is ejected; an idle drive gets the eject
        // request directly.
        if (AudioBusy) {
            PendingRequest = eStopRequest;
            StopPlay();
        }
        EjectDisc(CurrentDrive);
        break;
    case IDC_TRACK_DOWN: previousTrack(window); break;
    case IDC_SCAN: scan(window); break;
    case IDC_TRACK_UP: nextTrack(window); break;
    case IDC_SEARCH_DOWN: search(-1); break;
    case IDC_SEARCH_CTRL: RunSearchDialog(window); break;
    case IDC_SEARCH_UP: search(1); break;
    case IDC_TIMEMODE:
        Flags.discTime = !Flags.discTime;
        UpdateTimeModeDisplay(window, 0);
        RedrawTimes(window);
        break;
    case IDC_OPTIONS:
        Flags.optionsShown = !Flags.optionsShown;
        ShowOptionsPanel(window, Flags.optionsShown);
        break;
    case IDC_LEFT:
    case IDC_BOTH:
    case IDC_RIGHT: ChannelCommand(window, static_cast<uint16_t>(id)); break;
    case IDC_ARTIST: titleEdit(ArtistEdit, notification); break;
    case IDC_DISC: titleEdit(DiscEdit, notification); break;
    case IDC_TRACKTITLE: titleEdit(TrackEdit, notification); break;
    case IDC_TRACKLIST: TrackListCommand(notification); break;
    case IDC_NORMAL:
    case IDC_SHUFFLE:
    case IDC_PROGRAM: ModeCommand(static_cast<uint16_t>(id)); break;
    case IDC_REPEAT:
        Flags.repeat = !Flags.repeat;
        // The period button is usable only while repeat is on, and the repeat button is redrawn
        // because its picture depends on the flag just changed.
        EnableWindow(GetDlgItem(window, IDC_PERIOD), Flags.repeat);
        InvalidateRect(GetDlgItem(window, IDC_REPEAT), nullptr, FALSE);
        UpdateRepeatModeDisplay(window, 0);
        break;
    case IDC_PERIOD:
        Flags.repeatDisc = !Flags.repeatDisc;
        UpdateRepeatModeDisplay(window, 0);
        break;
    case IDC_VIEW:
        if (ShowSettingsPage(panora::kPlayerViewPage) == 0) {
            ReadViewSettings();
            RedrawTrackList();
        }
        break;
    case IDC_SAVE: saveTitles(window); break;
    case IDC_INSERT: InsertCommand(); break;
    case IDC_DELETE: DeleteCommand(); break;
    case IDC_CLEAR: ClearCommand(); break;
    case IDC_INCLUDE_ALL: IncludeAllCommand(); break;
    case IDC_TAB: MoveTitleFocus(); break;
    case IDC_REINDEX: RebuildIndexes(); break;
    case IDM_DRIVE: chooseDrive(window); break;
    case IDM_COLOUR:
        if (ShowSettingsPage(panora::kPlayerColorPage) == 0)
            newColours(window);
        break;
    case IDM_FONT:
        if (ShowSettingsPage(panora::kPlayerFontPage) == 0) {
            // Read before the font is made, since CreateLedFont takes its face from these
            // settings.
            ReadFontSettings();
            DeleteObject(LedFont);
            LedFont = CreateLedFont(window);
            RepaintWindow(window);
        }
        break;
    case IDM_STARTUP: ShowSettingsPage(panora::kPlayerStartupPage); break;
    case IDM_ABOUT: RunAboutDialog(window); break;
    // Goes through WM_CLOSE, so leaving by the menu takes the same path as closing the window.
    case IDM_EXIT: SendMessage(window, WM_CLOSE, 0, 0); break;
    case IDM_TOPMOST: alwaysOnTop(window); break;
    case IDM_HELP: {
        char help[160];
        std::snprintf(help, sizeof help, "%s\\VINYRA.HLP", ProgramDirectory);
        WinHelp(window, help, HELP_CONTEXT, 2);
        break;
    }
    default: break;
    }
}
