/*
 * Finds the CD-ROM drives, prepares the window for the chosen one and reads a disc into the track
 * table. FindCdromDrives comes first, since CheckDriveAtStartup works on the CurrentDrive it sets.
 * ReadDisc runs at startup and again from the poll whenever a disc arrives while the player is
 * waiting. It signals success by moving DeviceState away from eWaiting, and on failure leaves it
 * alone so that the poll tries again.
 */
#include "cdplayer/startup.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "cdplayer/cdrom_layer.h"
#include "cdplayer/displays.h"
#include "cdplayer/error_reports.h"
#include "cdplayer/main_window.h"
#include "cdplayer/play_order.h"
#include "cdplayer/player_ids.h"
#include "cdplayer/player_state.h"
#include "cdplayer/settings.h"
#include "cdplayer/title_database.h"
#include "cdplayer/track_list.h"
#include "cdplayer/volume.h"

// Drive numbers count from 0 for A. DriveNames runs parallel to this list, and an empty name marks
// an entry that failed the drive check.
uint8_t DriveNumbers[26];
uint16_t DriveCount = 0;
char DriveNames[26][3];

namespace {

// Yes or No on a missing capability: string `id` and the question after it.
bool ask(HWND window, uint16_t id, const char* question)
{
    char text[160] = {}, reason[96] = {};
    LoadString(Instance, id, reason, sizeof reason);
    std::snprintf(text, sizeof text, "%s%s", reason, question);
    return MessageBox(window, text, "Vinyra", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// The busy flag comes with the answer to the audio-status request itself.
bool playingOrPaused(uint16_t drive)
{
    uint16_t status = 0;
    uint32_t start = 0, end = 0;
    return GetAudioStatus(drive, status, start, end) == 0 && (AudioBusy || status != 0);
}

}  // namespace

// Returns 0, or the number of the string that says why there is nothing to play on.
int FindCdromDrives()
{
    uint16_t count = 0, first = 0;
    if (MscdexGetDriveCount(count, first) != 0 || count == 0)
        return IDS_NO_EXTENSIONS;
    std::memset(DriveNumbers, 0, sizeof DriveNumbers);
    std::memset(DriveNames, 0, sizeof DriveNames);
    if (MscdexGetDriveLetters(DriveNumbers) != 0)
        return IDS_NO_DRIVES;
    // The tables have 26 places, so a larger count is cut.
    DriveCount = count < 26 ? count : 26;
    // A drive from the settings fills `chosen` at once, and then no drive is asked whether it is
    // playing. Otherwise the first one playing or paused wins: with D idle and E playing the
    // result is 4, with both idle it is 3.
    int firstValid = -1, chosen = ChosenDrive;
    for (uint16_t i = 0; i < DriveCount; ++i) {
        const uint16_t d = DriveNumbers[i];
        if (MscdexCheckDrive(d) != 0)
            continue;
        std::snprintf(DriveNames[i], sizeof DriveNames[i], "%c:", 'A' + d);
        CheckMediaChanged(d);
        if (firstValid < 0)
            firstValid = d;
        if (chosen < 0 && playingOrPaused(d))
            chosen = d;
    }
    // A list of letters none of which is a CD-ROM drive leaves nothing to play on.
    if (firstValid < 0)
        return IDS_NO_DRIVES;
    CurrentDrive = static_cast<uint16_t>(chosen >= 0 ? chosen : firstValid);
    return 0;
}

// Returns -1 only when the user declines to go on with a drive that lacks a capability. A missing
// or unreadable disc still gives 0, since the poll takes over from there.
int CheckDriveAtStartup(HWND window)
{
    DeviceState = eWaiting;
    PendingRequest = eNoRequest;
    PlayStarted = 0;
    Flags.controlsEnabled = Flags.searchEnabled = Flags.deviceQuestionOpen = false;
    Flags.noDiscHandled = Flags.discPresent = Flags.searchOpen = false;
    Flags.repaint = true;
    SearchDialog = 0;
    // Everything starts disabled; ReadDisc enables the controls once there is a disc to play.
    EnableControls(window, false);
    EnableSearchButtons(window, false);
    for (uint16_t id : {IDC_LEFT, IDC_BOTH, IDC_RIGHT})
        EnableWindow(GetDlgItem(window, id), FALSE);

    char caption[32];
    std::snprintf(caption, sizeof caption, "Tavik %s %c:", "Vinyra", 'A' + CurrentDrive);
    SetWindowText(window, caption);

    uint32_t parameters = 0;
    // A drive that cannot tell its parameters is left to the poll, which reports its errors.
    if (GetDeviceStatus(CurrentDrive, parameters) != 0)
        return 0;
    if (!(parameters & eDeviceAudioPlay) && !ask(window, IDS_NO_AUDIO, "\nDo you wish to continue?"))
        return -1;
    if (!(parameters & eDeviceRedBook) && !ask(window, IDS_NO_REDBOOK, "\nDo you wish to continue?"))
        return -1;

    Flags.leftOn = Flags.rightOn = Flags.bothOn = true;
    // The drive's own answer stands unless the policy overrides it: 0 asks the user, 1 turns the
    // buttons off, 2 turns them on. The default of 3 changes nothing.
    bool volume = (parameters & eDeviceAudioChannels) != 0;
    if (VolumePolicy == 0)
        volume = ask(window, IDS_NO_VOLUME, "\nEnable volume panel buttons?");
    else if (VolumePolicy == 1)
        volume = false;
    else if (VolumePolicy == 2)
        volume = true;
    if (volume) {
        for (uint16_t id : {IDC_LEFT, IDC_BOTH, IDC_RIGHT})
            EnableWindow(GetDlgItem(window, id), TRUE);
        UpdateVolumeButtons(window, true);
    }
    // DeviceState is still eWaiting, so the poll reads the disc when one is put in.
    if (parameters & (eDeviceNoDisc | eDeviceDoorOpen))
        return 0;
    ShowPanelMessage(window, "Reading disk info...");
    uint32_t head = 0;
    if (GetHeadLocation(CurrentDrive, 0, head) != 0)
        CheckMediaChanged(CurrentDrive);
    ReadDisc(window);
    return 0;
}

// Rebuilds all that is known about the disc: tracks, lengths, signature, order and titles, then
// brings the window into line. It also joins a play or pause already under way in the drive.
// Returns -1 if the disc has no usable track range.
int ReadDisc(HWND window)
{
    const HCURSOR previous = SetCursor(LoadCursor(0, MAKEINTRESOURCE(IDC_WAIT)));
    ArtistTitle[0] = DiscTitle[0] = 0;
    TrackCount = 0;
    LastSector = 0;
    DiscSignature = 0;
    DiscRecord = -1;
    ResetTracks();
    SendMessage(TrackList, LB_RESETCONTENT, 0, 0);

    uint8_t lowest = 0, highest = 0;
    uint32_t leadOut = 0;
    // The record after the last track is needed for the disc's end, so 99 is the highest track
    // accepted; it uses record 100.
    if (GetAudioDiscInfo(CurrentDrive, lowest, highest, leadOut) != 0 || lowest == 0 || highest < lowest ||
        highest >= kTrackRecords - 1) {
        SendMessage(TrackList, LB_RESETCONTENT, 0, 0);
        FirstTrack = LastTrack = CurrentTrack = 0;
        SetCursor(previous);
        return -1;
    }
    FirstTrack = lowest;
    LastTrack = highest;
    LastSector = static_cast<uint32_t>(RedBookToSectors(leadOut) - 1);
    for (unsigned t = FirstTrack; t <= LastTrack; ++t) {
        uint32_t start = 0;
        uint8_t control = 0;
        // A track that cannot be read gets no row and keeps start 0, so the track before it ends
        // up with length 0.
        if (GetAudioTrackInfo(CurrentDrive, static_cast<uint8_t>(t), start, control) != 0)
            continue;
        TrackRecord& r = TrackOf(t);
        r.control = control;
        r.start = static_cast<uint32_t>(RedBookToSectors(start));
        // Data tracks are excluded from the start.
        r.flags = IsAudioTrack(control) ? eAudioTrack : static_cast<uint8_t>(eDataTrack | eExcluded);
        AddTrackRow(static_cast<uint8_t>(t));
        // The signature is the XOR of all track starts plus 256 times the last sector, modulo
        // 2^32. Starts 0 and 15000 with last sector 30000 give 15000 + 7680000 = 7695000.
        DiscSignature ^= r.start;
    }
    DiscSignature += LastSector * 256u;
    // With the disc's end stored as a start, the last track needs no special case below. Starts 0
    // and 15000 and an end of 30000 give both tracks a length of 14999.
    TrackOf(LastTrack + 1u).start = LastSector;
    for (unsigned t = FirstTrack; t <= LastTrack; ++t) {
        TrackRecord& r = TrackOf(t);
        const uint32_t next = TrackOf(t + 1).start;
        r.length = next > r.start ? next - r.start - 1 : 0;
        std::snprintf(r.title, sizeof r.title, "Track %02u", t);
    }

    QChannelInfo q;
    const bool read = GetQChannelInfo(CurrentDrive, q) == 0;
    if (read)
        QChannel = q;
    // A position outside the disc's tracks is not taken over; the player then starts out stopped
    // on the first track.
    const bool inDisc = q.track >= FirstTrack && q.track <= LastTrack;
    if (read && AudioBusy && inDisc) {
        CurrentTrack = q.track;
        EnableSearchButtons(window, true);
        // Makes the poll treat a play it did not start as its own, so the order and repeat rules
        // apply when the track ends.
        PlayStarted = ePlayStarted;
        DeviceState = ePlaying;
    } else if (read && inDisc && IsPaused()) {
        CurrentTrack = q.track;
        DeviceState = ePaused;
    } else {
        CurrentTrack = FirstTrack;
        DeviceState = eStopped;
    }
    // Remembers where the drive is, for the exclusion test further down, even if CurrentTrack has
    // changed by then.
    const uint8_t driveTrack = CurrentTrack;

    TrackCount = BuildNormalOrder();
    // Placeholders for a disc whose titles are not found; they are set before LoadDisc so that it
    // can replace them.
    std::snprintf(ArtistTitle, sizeof ArtistTitle, "Artist Title");
    std::snprintf(DiscTitle, sizeof DiscTitle, "Disk Title");
    if (LoadDisc() != 0) {
        char text[96] = {};
        LoadString(Instance, IDS_READ_ERROR, text, sizeof text);
        MessageBox(window, text, "Vinyra", MB_ICONERROR);
    }

    SetWindowText(ArtistEdit, ArtistTitle);
    SetWindowText(DiscEdit, DiscTitle);
    RedrawTrackList();
    // The drive may have been found on a track that is not to be played, such as a data track, so
    // it is stopped.
    if ((DeviceState == ePlaying || DeviceState == ePaused) && (TrackOf(driveTrack).flags & eExcluded)) {
        StopPlay();
        DeviceState = eStopped;
        PendingRequest = eStopRequest;
    }
    if (!Flags.controlsEnabled)
        EnableControls(window, true);
    UpdateTimeModeDisplay(window, 0);
    UpdateTrackDisplay(window, 0, CurrentTrack);
    // The texts just set come from the program, so neither this flag nor the edit field's own mark
    // may count them as the user's changes.
    TitlesChanged = false;
    EditedTrack = CurrentTrack;
    SetWindowText(TrackEdit, TrackOf(EditedTrack).title);
    SendMessage(TrackEdit, EM_SETMODIFY, 0, 0);
    SelectTrackRow(CurrentTrack);
    EnableWindow(GetDlgItem(window, IDC_PERIOD), Flags.repeat);

    // The message is sent, not posted, so the play command has been handled before the state is
    // set.
    if (Flags.autoplay) {
        SendMessage(window, WM_COMMAND, IDC_PLAY, 0);
        DeviceState = ePlaying;
    }
    // Sends the mode command again for the new disc. Program order falls back to normal here,
    // since only shuffle is kept.
    SendMessage(window, WM_COMMAND, PlayMode == eShuffle ? IDC_SHUFFLE : IDC_NORMAL, 0);
    UpdateDiskInfoDisplay(window, 0);
    AllowCriticalReports();
    SetCursor(previous);
    return 0;
}
