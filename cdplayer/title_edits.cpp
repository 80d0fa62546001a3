// The three title edits of the options panel: Enter stores and moves on, Esc undoes.
#include "cdplayer/title_edits.h"

#include <cstring>

#include "cdplayer/buttons.h"
#include "cdplayer/displays.h"
#include "cdplayer/player_state.h"
#include "cdplayer/title_database.h"
#include "cdplayer/track_list.h"

// Handles Enter and Esc for the title edits in EDITWNDPROC and passes other messages to the
// procedure held here, which must be set before the edits are subclassed. The edit control's
// modify flag tells typed text from text the program put there, and TitlesChanged carries a change
// on to the save question. EditedTrack links the track-title edit to the track list.
WNDPROC OriginalEditProc = nullptr;

namespace {

// Copies the whole zero-filled buffer, so the title must have kTitleLength + 1 bytes and nothing
// of a longer old title remains.
void readTitle(HWND edit, char* title)
{
    char text[kTitleLength + 1] = {};
    GetWindowText(edit, text, sizeof text);
    std::memcpy(title, text, sizeof text);
}

// The low word is the start and the high word the end, the 16-bit form of this message.
void selectAll(HWND edit) { SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF)); }

}  // namespace

void StoreTrackTitle()
{
    if (EditedTrack == 0 || !SendMessage(TrackEdit, EM_GETMODIFY, 0, 0))
        return;
    readTitle(TrackEdit, TrackOf(EditedTrack).title);
    SendMessage(TrackEdit, EM_SETMODIFY, 0, 0);
    RedrawTrackRow(EditedTrack);
    TitlesChanged = true;
}

void StoreDiscTitle(HWND edit)
{
    // Any window other than ArtistEdit is taken for the disc edit. The text is copied in either
    // case; the modify flag only decides whether it counts as a change.
    char* title = edit == ArtistEdit ? ArtistTitle : DiscTitle;
    readTitle(edit, title);
    if (SendMessage(edit, EM_GETMODIFY, 0, 0)) {
        SendMessage(edit, EM_SETMODIFY, 0, 0);
        TitlesChanged = true;
    }
}

void MoveTitleFocus()
{
    if (!Flags.optionsShown)
        return;
    const HWND focus = GetFocus();
    // Also the step from the track-title edit, which closes the ring, and from any window outside
    // it.
    HWND next = ArtistEdit;
    if (focus == ArtistEdit)
        next = DiscEdit;
    else if (focus == DiscEdit)
        next = TrackList;
    else if (focus == TrackList)
        next = TrackEdit;
    SetFocus(next);
}

LRESULT EDITWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The key itself is handled as WM_KEYDOWN; its character is dropped here because a single-line
    // edit would beep.
    if (message == WM_CHAR && (wParam == '\r' || wParam == 0x1B))
        return 0;
    if (message == WM_KEYDOWN && wParam == VK_RETURN) {
        if (window != TrackEdit) {
            MoveTitleFocus();
            return 0;
        }
        if (SendMessage(TrackEdit, EM_GETMODIFY, 0, 0) && EditedTrack != 0) {
            StoreTrackTitle();
            Flags.repaint = true;
        }
        if (LastTrack != 0) {
            // Goes to the next track and wraps: with tracks 1 to 12, 3 gives 4, 12 gives 1, and 0
            // (none edited) gives 1.
            EditedTrack = EditedTrack >= LastTrack || EditedTrack < FirstTrack ? FirstTrack
                                                                                : static_cast<uint8_t>(EditedTrack + 1);
            SetWindowText(TrackEdit, TrackOf(EditedTrack).title);
            SendMessage(TrackEdit, EM_SETMODIFY, 0, 0);
            selectAll(TrackEdit);
            // When the title follows the playing track, the list selection belongs to that track
            // and is left alone.
            if (!Flags.titleFollowsTrack)
                SelectTrackRow(EditedTrack);
        }
        return 0;
    }
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
        SendMessage(window, EM_UNDO, 0, 0);
        SendMessage(window, EM_SETMODIFY, 0, 0);
        return 0;
    }
    return CallWindowProc(OriginalEditProc, window, message, wParam, lParam);
}
