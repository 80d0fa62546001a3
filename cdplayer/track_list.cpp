/*
 * Turns the commands of the track list and mode buttons into changes of the play order. In program
 * mode, insert and delete edit the program; in the other modes they change a track's exclusion,
 * which is saved with the titles and so sets TitlesChanged. List rows and tracks are linked both
 * ways through the track records. PendingRequest, CurrentTrack and EditedTrack are shared with the
 * rest of the player, and the displays are redrawn after the order has changed.
 */
#include "cdplayer/track_list.h"

#include "cdplayer/displays.h"
#include "cdplayer/play_order.h"
#include "cdplayer/player_ids.h"
#include "cdplayer/player_state.h"

namespace {

bool playingOrPaused() { return DeviceState == ePlaying || DeviceState == ePaused; }

bool isData(uint8_t t) { return (TrackOf(t).flags & eDataTrack) != 0; }

// Clearing the modify flag keeps this text from being stored as if the user had typed it.
void showEditedTitle()
{
    SetWindowText(TrackEdit, TrackOf(EditedTrack).title);
    SendMessage(TrackEdit, EM_SETMODIFY, 0, 0);
}

}  // namespace

void AddTrackRow(uint8_t track)
{
    // The track number is passed in place of a string pointer, which needs an owner-drawn list
    // without strings. A negative result is a list box error.
    const LRESULT row = SendMessage(TrackList, LB_ADDSTRING, 0, static_cast<LPARAM>(track));
    if (row < 0 || row >= kTrackRecords)
        return;
    TrackOf(track).row = static_cast<uint8_t>(row);
    // Indexed by row, not by track: this record may belong to another track, and only its
    // trackAtRow is meant.
    Tracks[row].trackAtRow = track;
}

uint8_t SelectedTrack()
{
    // Without a selection the list box answers with a negative value, which becomes track 0.
    const LRESULT row = SendMessage(TrackList, LB_GETCURSEL, 0, 0);
    return row < 0 || row >= kTrackRecords ? 0 : Tracks[row].trackAtRow;
}

void SelectTrackRow(uint8_t track)
{
    const uint8_t row = TrackOf(track).row;
    // Track 0 and a track without a row select the first row.
    SendMessage(TrackList, LB_SETCURSEL, track == 0 || row == eNoRow ? 0 : row, 0);
}

void RedrawTrackList()
{
    InvalidateRect(TrackList, nullptr, TRUE);
    // The current track is settled first, because the edited track and the selection below may be
    // taken from it.
    CurrentTrack = NextInOrder(CurrentTrack);
    if (Flags.titleFollowsTrack && CurrentTrack != 0)
        EditedTrack = CurrentTrack;
    SelectTrackRow(Flags.titleFollowsTrack ? CurrentTrack : EditedTrack);
    showEditedTitle();
}

void ModeCommand(uint16_t id)
{
    switch (id) {
    case IDC_NORMAL:
        if (PlayMode == eNormal)
            return;
        PlayMode = eNormal;
        // A track played from a program can be an excluded one, which the normal order leaves out;
        // only then is the play stopped.
        if (playingOrPaused() && (TrackOf(CurrentTrack).flags & eExcluded)) {
            PendingRequest = eStopRequest;
            StopPlay();
        }
        UpdateModeDisplay(MainWindow, 0, PlayMode);
        BuildNormalOrder();
        RedrawTrackList();
        UpdateTrackDisplay(MainWindow, 0, CurrentTrack);
        RedrawTimes(MainWindow);
        return;
    case IDC_SHUFFLE: {
        // Read before StopPlay, since the play is started again only if it was running; a paused
        // disc stays stopped. Choosing shuffle again builds a new order.
        const bool wasPlaying = DeviceState == ePlaying;
        PendingRequest = eStopRequest;
        StopPlay();
        PlayMode = eShuffle;
        UpdateModeDisplay(MainWindow, 0, PlayMode);
        BuildShuffleOrder();
        ComputeOrderTimes(CurrentTrack);
        RedrawTrackList();
        UpdateTrackDisplay(MainWindow, 0, CurrentTrack);
        RedrawTimes(MainWindow);
        if (wasPlaying) {
            PendingRequest = ePlayRequest;
            PlayFromCurrentTrack();
        }
        return;
    }
    case IDC_PROGRAM:
        // Pressing the button again in program mode keeps the program and only moves the focus to
        // the list.
        if (PlayMode != eProgram) {
            PendingRequest = eStopRequest;
            StopPlay();
            PlayMode = eProgram;
            UpdateModeDisplay(MainWindow, 0, PlayMode);
            ClearProgram();
            UpdateTrackDisplay(MainWindow, 0, CurrentTrack);
            RedrawTimes(MainWindow);
        }
        SetFocus(TrackList);
        return;
    default: return;
    }
}

// A selection only shows the title for editing. A double click plays the track or, in program
// mode, toggles it: position 0 means not in the program, so it is appended, and a second double
// click removes it.
void TrackListCommand(uint16_t notification)
{
    const uint8_t t = SelectedTrack();
    if (t == 0)
        return;
    if (notification == LBN_SELCHANGE) {
        EditedTrack = t;
        showEditedTitle();
        return;
    }
    if (notification != LBN_DBLCLK)
        return;
    if (PlayMode != eProgram) {
        CurrentTrack = t;
        PendingRequest = ePlayRequest;
        PlayFromCurrentTrack();
        UpdateTrackDisplay(MainWindow, 0, CurrentTrack);
        return;
    }
    if (isData(t))
        return;
    if (TrackOf(t).position != 0) {
        if (t == CurrentTrack && playingOrPaused()) {
            StopPlay();
            PendingRequest = eStopRequest;
        }
        EditProgram(eRemove, t);
    } else {
        EditProgram(eAppend, t);
    }
    ComputeOrderTimes(OrderFirst);
    RedrawTimes(MainWindow);
}

void InsertCommand()
{
    const uint8_t t = SelectedTrack();
    if (t == 0)
        return;
    if (PlayMode == eProgram) {
        // A track already in the program is not appended twice, and a data track is never added.
        if (!isData(t) && TrackOf(t).position == 0)
            EditProgram(eAppend, t);
        return;
    }
    EditProgram(eInclude, t);
    TitlesChanged = true;
}

void DeleteCommand()
{
    const uint8_t t = SelectedTrack();
    if (t == 0)
        return;
    if (t == CurrentTrack && playingOrPaused()) {
        StopPlay();
        PendingRequest = eStopRequest;
        // The successor is read before EditProgram excludes the track, while its link in the play
        // order is still there.
        if (PlayMode != eProgram)
            CurrentTrack = NextInOrder(TrackOf(t).next);
    }
    if (PlayMode == eProgram) {
        EditProgram(eRemove, t);
        return;
    }
    EditProgram(eExclude, t);
    TitlesChanged = true;
    UpdateTrackDisplay(MainWindow, 0, CurrentTrack);
}

void ClearCommand()
{
    if (PlayMode != eProgram)
        return;
    ClearProgram();
    PendingRequest = eStopRequest;
    StopPlay();
    UpdateTrackDisplay(MainWindow, 0, CurrentTrack);
    RedrawTimes(MainWindow);
}

void IncludeAllCommand()
{
    if (PlayMode == eProgram)
        return;
    // Goes through EditProgram for each excluded audio track; data tracks are passed over. With no
    // disc FirstTrack is 0 and the loop does not run.
    for (unsigned t = FirstTrack; t != 0 && t <= LastTrack; ++t)
        if ((TrackOf(t).flags & eAudioTrack) && (TrackOf(t).flags & eExcluded))
            EditProgram(eInclude, static_cast<uint8_t>(t));
    TitlesChanged = true;
    RedrawTrackList();
}
