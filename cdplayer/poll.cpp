// The poll on timer 1: it notices new and removed discs, follows the drive from track to
// track, applies the play order and the repeat rules, and keeps the displays current.
#include <initializer_list>

#include "cdplayer/cdrom_layer.h"
#include "cdplayer/displays.h"
#include "cdplayer/error_reports.h"
#include "cdplayer/main_window.h"
#include "cdplayer/play_order.h"
#include "cdplayer/player_ids.h"
#include "cdplayer/player_state.h"
#include "cdplayer/startup.h"
#include "cdplayer/title_database.h"

namespace {

// Driver error codes, compared with the low byte of a failed status.
constexpr uint8_t kNotReady = 2;
constexpr uint8_t kInvalidDiscChange = 15;

// Repeat has two forms: with repeatDisc set, the rules at the end of the order apply instead of
// this one.
bool repeatTrack() { return Flags.repeat && !Flags.repeatDisc; }

// A play of nothing and a stop: the drive forgets what it was doing.
void settleDrive()
{
    PlayAudio(CurrentDrive, 0, 0);
    StopAudio(CurrentDrive);
}

// Starts `track` as a play of the player's own. The request left here is normally turned into
// ePlayStarted by follow later in the same tick, so the next tick can already watch for the end of
// this track.
void replay(uint8_t track)
{
    CurrentTrack = track;
    PendingRequest = ePlayRequest;
    PlayFromCurrentTrack();
}

// Handles a tick whose Q-channel read failed: the first failure takes the player to eWaiting, then
// the error code decides what else is done. Later failing ticks skip the first part, so the
// displays are not redrawn each time.
void readFailed(HWND window, int status)
{
    if (DeviceState != eWaiting) {
        if (Flags.controlsEnabled)
            EnableControls(window, false);
        EnableSearchButtons(window, false);
        CloseSearchDialog();
        DeviceState = eWaiting;
        PendingRequest = eStopRequest;
        // First 1 and last 0 make an empty range, so a loop from FirstTrack to LastTrack does
        // nothing.
        FirstTrack = 1;
        CurrentTrack = 0;
        LastTrack = 0;
        SetPollTimer(window, false, "STATUS_WAIT");
        RedrawTimes(window);
        UpdateDiskInfoDisplay(window, 0);
        UpdateTrackDisplay(window, 0, CurrentTrack);
        SetPauseMenuText(window, false);
    }
    // Only the low byte carries the code; a status of 0x8102, for example, gives 2.
    const uint8_t code = static_cast<uint8_t>(status);
    if (code == kNotReady) {
        // The removal is dealt with once. The flag stays up until discArrived has read a disc or
        // the drive is set up again.
        if (Flags.noDiscHandled)
            return;
        settleDrive();
        // Raised before the question is asked, so a tick that comes in while it is open returns
        // above and does not ask again.
        Flags.noDiscHandled = true;
        Flags.discPresent = false;
        RedrawTimes(window);
        AskSaveTrackList(window);
        // The list and the edit fields are emptied only after the question, while their texts can
        // still be wanted for saving.
        SendMessage(TrackList, LB_RESETCONTENT, 0, 0);
        for (HWND edit : {ArtistEdit, DiscEdit, TrackEdit})
            SetWindowText(edit, "");
        SendMessage(TrackList, LB_SETCURSEL, 0, 0);
        return;
    }
    if (code == kInvalidDiscChange) {
        // While the save question is open the changed disc is left alone; a later tick meets the
        // same code and goes on from here.
        if (Flags.saveQuestionOpen)
            return;
        ShowPanelMessage(window, "Reading disk info...");
        CheckMediaChanged(CurrentDrive);
        settleDrive();
        return;
    }
    // The tests run left to right, so the question appears only when the setting asks for it and
    // none is open. WM_CLOSE is posted, not sent, so this tick finishes before the window closes.
    if (Flags.askOnDeviceErrors && !Flags.deviceQuestionOpen && AskOnDeviceError(window, code) == IDYES)
        PostMessage(window, WM_CLOSE, 0, 0);
}

void discArrived(HWND window)
{
    settleDrive();
    // A failed read leaves DeviceState at eWaiting and noDiscHandled as it was, so the next good
    // tick tries again.
    if (ReadDisc(window) != 0)
        return;
    Flags.noDiscHandled = false;
    Flags.discPresent = true;
    if (!Flags.controlsEnabled)
        EnableControls(window, true);
    Flags.repaint = true;
    SetPauseMenuText(window, false);
}

// Called when the drive reports another track than CurrentTrack during a play of the player's own.
// It decides whether the drive may go on, must jump, or has reached the end of the order.
void leftTrack(HWND window)
{
    if (repeatTrack()) {
        replay(CurrentTrack);
        return;
    }
    // In Normal order the drive plays on by itself; a track that is not to be played is passed over.
    const uint8_t t = PlayMode == eNormal ? NextInOrder(QChannel.track) : NextInOrder(TrackOf(CurrentTrack).next);
    if (t != 0) {
        CurrentTrack = t;
        // If the drive runs from 3 into 4 and the order also gives 4, nothing is sent and the
        // sound is not interrupted. If the order gives 5, a new play starts there.
        if (t != QChannel.track) {
            PendingRequest = ePlayRequest;
            PlayFromCurrentTrack();
        }
        if (Flags.searchOpen && SearchDialog != 0)
            SendMessage(SearchDialog, WM_COMMAND, IDC_TRACK_CHANGED, 0);
    } else {
        StopPlay();
        // Set before the repeat test, because replay puts ePlayRequest in its place; the other way
        // round the repeat would be lost.
        PendingRequest = eStopRequest;
        if (Flags.repeat && Flags.repeatDisc)
            replay(OrderFirst);
        else
            CurrentTrack = 0;
    }
    UpdateTrackDisplay(window, 0, CurrentTrack);
}

void playing(HWND window)
{
    // During a scan the search buttons are left as they are.
    if (PendingRequest != eScanRequest)
        EnableSearchButtons(window, true);
    if (DeviceState != ePlaying) {
        DeviceState = ePlaying;
        SetPollTimer(window, true, "STATUS_PLAY");
        RepaintWindow(window);
        SetPauseMenuText(window, false);
    }
    // The frame is not compared, so the times are redrawn once a second at most, however short the
    // timer interval.
    if (QChannel.discMinute != ShownDiscMinute || QChannel.discSecond != ShownDiscSecond) {
        ShownDiscMinute = QChannel.discMinute;
        ShownDiscSecond = QChannel.discSecond;
        RedrawTimes(window);
    }
    // Minute, second and frame are packed as one Red Book address: 2:10:30 becomes 0x00020A1E. The
    // sector number is signed, and a position before sector 0 counts as 0.
    const int32_t position = RedBookToSectors(static_cast<uint32_t>(QChannel.discMinute) << 16 |
                                              static_cast<uint32_t>(QChannel.discSecond) << 8 | QChannel.discFrame);
    DiscPosition = position > 0 ? static_cast<uint32_t>(position) : 0;
    if (Flags.searchOpen && SearchDialog != 0)
        SendMessage(SearchDialog, WM_HSCROLL, 9, MAKELPARAM(0, GetDlgItem(SearchDialog, IDC_DLG_BAR)));
    // While a play or search is pending, the drive may still report the old track, so a difference
    // then does not mean that a track has ended.
    const bool requested = PendingRequest == ePlayRequest || PendingRequest == eSearchForwardRequest ||
                           PendingRequest == eSearchBackwardRequest;
    if (QChannel.track != CurrentTrack && !requested && PlayStarted == ePlayStarted)
        leftTrack(window);
}

// The drive fell silent without a request, so the play ran out. The next track of the order
// follows; at the end the disc starts again or the player rests on the first track.
void ownPlayEnded(HWND window)
{
    if (repeatTrack()) {
        replay(CurrentTrack);
        return;
    }
    const uint8_t t = NextInOrder(TrackOf(CurrentTrack).next);
    if (t != 0) {
        replay(t);
    } else {
        // Besides marking the stop, this keeps the next idle tick from taking the same silence for
        // another ended play.
        PendingRequest = eStopRequest;
        CurrentTrack = OrderFirst;
        if (Flags.repeat && Flags.repeatDisc)
            replay(OrderFirst);
    }
    UpdateTrackDisplay(window, 0, CurrentTrack);
}

void notPlaying(HWND window)
{
    CloseSearchDialog();
    EnableSearchButtons(window, false);
    // A pause is also "not busy", so it must be told apart before the tests below, which would
    // take it for the end of a track.
    if (IsPaused()) {
        if (DeviceState != ePaused) {
            DeviceState = ePaused;
            SetPollTimer(window, false, "STATUS_PAUSE");
            RepaintWindow(window);
            SetPauseMenuText(window, true);
        }
        return;
    }
    if (DeviceState != eStopped) {
        DeviceState = eStopped;
        SetPollTimer(window, false, "STATUS_STOP");
        RepaintWindow(window);
        SetPauseMenuText(window, false);
    }
    if (PendingRequest == eNoRequest && PlayStarted == ePlayStarted) {
        ownPlayEnded(window);
        return;
    }
    // Any other request ends here as a stop, so follow finds no play or search to act on
    // afterwards.
    if (PendingRequest != eScanRequest) {
        PendingRequest = eStopRequest;
        return;
    }
    // In a scan, an idle drive means the last piece is over: go to the next track of the order, or
    // stop on the first one when none is left.
    const uint8_t t = NextInOrder(TrackOf(CurrentTrack).next);
    if (t != 0) {
        CurrentTrack = t;
        ScanTrack();
    } else {
        CurrentTrack = OrderFirst;
        PendingRequest = eStopRequest;
    }
    UpdateTrackDisplay(window, 0, CurrentTrack);
}

void follow(HWND window)
{
    if (AudioBusy)
        playing(window);
    else
        notPlaying(window);
    // Tested after the drive's state has been handled, so a request made by replay in this same
    // tick is taken up at once.
    if (PendingRequest == ePlayRequest) {
        PlayStarted = ePlayStarted;
        PendingRequest = eNoRequest;
    } else if (PendingRequest == eSearchForwardRequest) {
        // The search request is not cleared here, so as long as it stays pending each tick makes
        // another step.
        SearchStep(1);
    } else if (PendingRequest == eSearchBackwardRequest) {
        SearchStep(-1);
    }
}

}  // namespace

void Poll(HWND window)
{
    QChannelInfo q;
    // Read into a local, so a failed read leaves the last good position in QChannel.
    const int status = GetQChannelInfo(CurrentDrive, q);
    if (status != 0) {
        readFailed(window, status);
    } else {
        QChannel = q;
        if (DeviceState == eWaiting)
            discArrived(window);
        // A disc that could not be read leaves the player waiting for the next tick.
        if (DeviceState != eWaiting)
            follow(window);
    }
    // Requests for a repaint made anywhere during the tick are served once, at its end.
    if (Flags.repaint) {
        UpdateDeviceStatus(window, 0);
        Flags.repaint = false;
    }
}
