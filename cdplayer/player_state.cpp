/*
 * Holds the storage of the player's globals and their starting values, which the other files then
 * read and change directly. ResetTracks empties the track table alone, as ReadDisc needs for each
 * new disc, while ResetPlayerState calls it and then resets the rest as well.
 */
#include "cdplayer/player_state.h"

TrackRecord Tracks[kTrackRecords];
PlayerFlags Flags;

uint16_t CurrentDrive = 0;
uint16_t DeviceState = eWaiting;
uint16_t PendingRequest = eNoRequest;
uint16_t PlayStarted = 0;
uint16_t PlayMode = eNormal;

uint8_t CurrentTrack = 0;
uint8_t FirstTrack = 0;
uint8_t LastTrack = 0;
uint8_t OrderFirst = 0;
uint8_t OrderLast = 0;
uint8_t EditedTrack = 0;
uint8_t ProgramCount = 0;
uint8_t TrackCount = 0;

QChannelInfo QChannel;
uint8_t ShownDiscMinute = 0;
uint8_t ShownDiscSecond = 0;
uint32_t DiscPosition = 0;
uint32_t LastSector = 0;
uint32_t DiscSignature = 0;

bool TitlesChanged = false;
char ArtistTitle[kTitleLength + 1];
char DiscTitle[kTitleLength + 1];
int32_t DiscRecord = -1;
uint8_t TitleFirstTrack = 0;
uint8_t TitleLastTrack = 0;

HINSTANCE Instance = 0;
HWND MainWindow = 0;
HWND ArtistEdit = 0;
HWND DiscEdit = 0;
HWND TrackList = 0;
HWND TrackEdit = 0;
HWND SearchDialog = 0;
char ProgramDirectory[128];

// Record 0 takes every number above 100, so TrackOf(100) is the last real record and TrackOf(101)
// is record 0. A caller can follow a link of 0 without a check, but a write through such a number
// lands in record 0.
TrackRecord& TrackOf(unsigned track) { return Tracks[track < kTrackRecords ? track : 0]; }

void ResetTracks()
{
    for (TrackRecord& t : Tracks) {
        t = TrackRecord{};
        // Zero would be a usable value in these three fields, so "nothing here" needs a mark of
        // its own after the general clearing.
        t.control = 0xFF;
        t.row = eNoRow;
        t.titleRecord = -1;
    }
}

void ResetPlayerState()
{
    ResetTracks();
    Flags = PlayerFlags{};
    CurrentDrive = 0;
    DeviceState = eWaiting;
    PendingRequest = eNoRequest;
    PlayStarted = 0;
    PlayMode = eNormal;
    CurrentTrack = FirstTrack = LastTrack = OrderFirst = OrderLast = EditedTrack = ProgramCount = TrackCount = 0;
    QChannel = QChannelInfo{};
    ShownDiscMinute = ShownDiscSecond = 0;
    DiscPosition = LastSector = DiscSignature = 0;
    TitlesChanged = false;
    ArtistTitle[0] = DiscTitle[0] = 0;
    DiscRecord = -1;
    TitleFirstTrack = TitleLastTrack = 0;
    Instance = 0;
    MainWindow = ArtistEdit = DiscEdit = TrackList = TrackEdit = SearchDialog = 0;
    ProgramDirectory[0] = 0;
}
