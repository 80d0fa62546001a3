/*
 * Runs the modal dialogs for seeking within the current track, picking a CD drive and showing the
 * About box. Each Run function prepares the shared variables, blocks in DialogBox while the
 * matching message procedure works, then cleans up or reads the result. Range, position, chosen
 * drive and picture pass between them in file-level variables, so one dialog of a kind can be open
 * at a time. In the search dialog a scroll message becomes a position in seconds, then a sector
 * offset, and finally a new play command to the drive.
 */
#include "cdplayer/dialogs.h"

#include <cstdio>

#include "cdplayer/cdrom_layer.h"
#include "cdplayer/displays.h"
#include "cdplayer/error_reports.h"
#include "cdplayer/player_ids.h"
#include "cdplayer/player_state.h"
#include "cdplayer/startup.h"
#include "platform/dlls/vantrol/vantrol.h"

namespace {

constexpr const char* kSource = "cddialog";

// The search dialog: its range and position in seconds and whether the user moved the bar.
int searchRange = 0;
int searchPosition = 0;
bool userMoved = false;

// Drive index written by DRIVEMSGPROC and read by RunDriveDialog, 0 for A; -1 means no choice.
int chosenDrive = -1;
// The About box's picture: the program's icon, handed to its picture control when it paints.
HBITMAP aboutPicture = 0;

// Posting the Cancel command sends WM_CLOSE down the same path as the Cancel button, so the dialog
// ends through its WM_COMMAND case.
BOOL closeAsCancel(HWND dialog)
{
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    return TRUE;
}

// A position at or before the track's start counts as 0. At 75 sectors to the second, 6750 sectors
// into the track give 90.
int positionOfDrive()
{
    const TrackRecord& t = TrackOf(CurrentTrack);
    return DiscPosition > t.start ? static_cast<int>((DiscPosition - t.start) / 75) : 0;
}

void formatDuration(char* text, size_t size, int32_t sectors)
{
    std::snprintf(text, size, "%02d:%02d", static_cast<int>(MinutesOf(sectors, true)),
                  static_cast<int>(SecondsOf(sectors, true)));
}

// Applies the scroll code, clamps the result to 0..searchRange, shows it and, if the move counts
// as the user's, restarts playback there. A page is a tenth of the range: 24 seconds on a
// 245-second track.
void searchScroll(HWND dialog, WPARAM code, LPARAM lParam)
{
    userMoved = true;
    const int thumb = static_cast<int16_t>(LOWORD(static_cast<uint32_t>(lParam)));
    switch (code) {
    case SB_LINEUP: --searchPosition; break;
    case SB_LINEDOWN: ++searchPosition; break;
    case SB_PAGEUP: searchPosition -= searchRange / 10; break;
    case SB_PAGEDOWN: searchPosition += searchRange / 10; break;
    case SB_THUMBPOSITION:
        // The current track may have changed during the drag, so the range is read again before
        // the thumb is used. Setting searchOpen undoes what SB_THUMBTRACK cleared.
        SetSearchRange(dialog);
        searchPosition = thumb;
        Flags.searchOpen = true;
        break;
    case SB_THUMBTRACK:
        // While the thumb is dragged the poll leaves the bar alone and nothing plays.
        searchPosition = thumb;
        userMoved = false;
        Flags.searchOpen = false;
        break;
    case SB_TOP: searchPosition = 0; break;
    case SB_BOTTOM: searchPosition = searchRange; break;
    default:
        // Remaining codes, such as SB_ENDSCROLL, put the bar back at the drive's position and
        // leave playback alone.
        searchPosition = positionOfDrive();
        userMoved = false;
        break;
    }
    if (searchPosition < 0)
        searchPosition = 0;
    if (searchPosition > searchRange)
        searchPosition = searchRange;
    const uint32_t offset = static_cast<uint32_t>(ShowSearchPosition(dialog, searchPosition));
    if (!userMoved || CurrentTrack == 0)
        return;
    const TrackRecord& t = TrackOf(CurrentTrack);
    StopAudio(CurrentDrive);
    const uint32_t start = t.start + offset;
    // Normal mode plays on to LastSector, the other modes only to the end of this track: length
    // 18375 less offset 6750 leaves 11625 sectors.
    const uint32_t count = PlayMode == eNormal ? LastSector - offset - t.start : t.length - offset;
    PlayAudio(CurrentDrive, start, count);
    DiscPosition = start;
}

}  // namespace

// Centres on the client area of MainWindow, converted to screen coordinates because MoveWindow
// places a top-level window by them. The procedures call it from WM_INITDIALOG, before the dialog
// is visible, so no repaint is asked for.
void CenterDialog(HWND dialog, int verticalOffset)
{
    RECT client, own;
    GetClientRect(MainWindow, &client);
    POINT centre{static_cast<int16_t>((client.right - client.left) / 2), static_cast<int16_t>((client.bottom - client.top) / 2)};
    ClientToScreen(MainWindow, &centre);
    GetWindowRect(dialog, &own);
    const int width = own.right - own.left, height = own.bottom - own.top;
    MoveWindow(dialog, centre.x - width / 2, centre.y - height / 2 + verticalOffset, width, height, FALSE);
}

HBRUSH ChangeDlgWnd(HWND dialog, HDC dc)
{
    if (SelectObject(dc, PanelFont) == 0)
        ReportCriticalError(dialog, eKindSelFont, __LINE__, kSource, "ChangeDlgWnd");
    // Unrealizing the brush lets GDI apply the origin set next. The brush returned is the shared
    // one and stays owned by the program.
    UnrealizeObject(SystemWindowBrush);
    SetBrushOrg(dc, 0, 0);
    return SystemWindowBrush;
}

// Stores the range that searchScroll clamps against and returns the drive's position without
// moving the bar; ShowSearchPosition does that and redraws.
int SetSearchRange(HWND dialog)
{
    searchRange = static_cast<int>(TrackOf(CurrentTrack).length / 75);
    SetScrollRange(GetDlgItem(dialog, IDC_DLG_BAR), SB_CTL, 0, searchRange, FALSE);
    return positionOfDrive();
}

// Returns the offset in sectors, which searchScroll adds to the track's start. With a track of
// 18375 sectors, 90 seconds gives 6750, shown as 01:30 elapsed and 02:35 remaining.
int ShowSearchPosition(HWND dialog, int seconds)
{
    SetScrollPos(GetDlgItem(dialog, IDC_DLG_BAR), SB_CTL, seconds, TRUE);
    char text[16];
    const int32_t sectors = seconds * 75;
    formatDuration(text, sizeof text, sectors);
    SetDlgItemText(dialog, IDC_DLG_ELAPSED, text);
    formatDuration(text, sizeof text, static_cast<int32_t>(TrackOf(CurrentTrack).length) - sectors);
    SetDlgItemText(dialog, IDC_DLG_REMAIN, text);
    return sectors;
}

BOOL SCROLLMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        CenterDialog(dialog, 0);
        SearchDialog = dialog;
        searchPosition = SetSearchRange(dialog);
        ShowSearchPosition(dialog, searchPosition);
        userMoved = false;
        return TRUE;
    case WM_CTLCOLOR: return static_cast<BOOL>(static_cast<int16_t>(ChangeDlgWnd(dialog, static_cast<HDC>(wParam))));
    case WM_CLOSE: return closeAsCancel(dialog);
    case WM_COMMAND:
        // Commands other than OK and Cancel keep the dialog open and reload range and position
        // from the current track.
        if (wParam == IDOK || wParam == IDCANCEL)
            EndDialog(dialog, 1);
        else
            searchPosition = SetSearchRange(dialog);
        return TRUE;
    case WM_HSCROLL:
        if (GetDlgCtrlID(HIWORD(static_cast<uint32_t>(lParam))) != IDC_DLG_BAR)
            return FALSE;
        searchScroll(dialog, wParam, lParam);
        return TRUE;
    default: return FALSE;
    }
}

BOOL DRIVEMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG: {
        CenterDialog(dialog, 0);
        const HWND combo = GetDlgItem(dialog, IDC_DLG_DRIVES);
        // Empty names are skipped, so the list row is counted apart from i: if only the first name
        // is empty, the drive at i = 1 is row 0.
        int selected = 0, index = 0;
        for (uint16_t i = 0; i < DriveCount; ++i) {
            if (DriveNames[i][0] == 0)
                continue;
            SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(DriveNames[i]));
            if (DriveNumbers[i] == CurrentDrive)
                selected = index;
            ++index;
        }
        SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
        return TRUE;
    }
    case WM_CLOSE: return closeAsCancel(dialog);
    case WM_COMMAND:
        if (wParam == IDOK) {
            char text[3] = {};
            GetDlgItemText(dialog, IDC_DLG_DRIVES, text, sizeof text);
            // Clearing bit 0x20 turns a lower-case letter into a capital, so "d:" gives 'D' and
            // drive 3. Empty text fails the range check and ends the dialog like Cancel.
            const char letter = static_cast<char>(text[0] & ~0x20);
            chosenDrive = letter >= 'A' && letter <= 'Z' ? letter - 'A' : -1;
            EndDialog(dialog, chosenDrive >= 0 ? 1 : 0);
        } else if (wParam == IDCANCEL) {
            EndDialog(dialog, 0);
        }
        return TRUE;
    default: return FALSE;
    }
}

BOOL ABOUTMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case VTM_CTLATTRIBUTES:
        if (GetDlgCtrlID(static_cast<HWND>(wParam)) != IDC_ABOUT_PICTURE)
            return FALSE;
        VTSETCTLBITMAP(static_cast<HWND>(wParam), aboutPicture);
        return TRUE;
    case WM_INITDIALOG: {
        CenterDialog(dialog, 0);
        char text[96] = {};
        LoadString(Instance, IDS_TITLE, text, sizeof text);
        SetDlgItemText(dialog, IDC_ABOUT_TITLE, text);
        LoadString(Instance, IDS_NOTICE, text, sizeof text);
        SetDlgItemText(dialog, IDC_ABOUT_NOTICE, text);
        MessageBeep(0);
        return TRUE;
    }
    case WM_CLOSE: return closeAsCancel(dialog);
    case WM_COMMAND:
        if (wParam == IDOK)
            EndDialog(dialog, 1);
        else if (wParam == IDCANCEL)
            EndDialog(dialog, 0);
        return TRUE;
    default: return FALSE;
    }
}

void RunSearchDialog(HWND window)
{
    Flags.searchOpen = true;
    if (DialogBox(Instance, "SCROLL", window, SCROLLMSGPROC) < 0)
        ReportCriticalError(window, eKindProc, __LINE__, kSource, "IDC_SEARCH_CTRL");
    Flags.searchOpen = false;
    SearchDialog = 0;
}

int RunDriveDialog(HWND window)
{
    // Cleared first so that a choice from an earlier run cannot be returned.
    chosenDrive = -1;
    const int result = DialogBox(Instance, "DRIVE", window, DRIVEMSGPROC);
    if (result < 0)
        ReportCriticalError(window, eKindProc, __LINE__, kSource, "IDM_DRIVE");
    return result == 1 ? chosenDrive : -1;
}

void RunAboutDialog(HWND window)
{
    // Loaded before the dialog opens because ABOUTMSGPROC hands it to the picture control, and
    // deleted only after DialogBox has returned and the control is gone.
    aboutPicture = LoadBitmap(Instance, "APPICON");
    if (aboutPicture == 0)
        ReportCriticalError(window, eKindMakBitmap, __LINE__, kSource, "IDM_ABOUT");
    DialogBox(Instance, "ABOUT", window, ABOUTMSGPROC);
    if (aboutPicture != 0 && !DeleteObject(aboutPicture))
        ReportCriticalError(window, eKindDelBitmap, __LINE__, kSource, "IDM_ABOUT");
    aboutPicture = 0;
}
