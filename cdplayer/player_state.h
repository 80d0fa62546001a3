#pragma once
// The player's state: one window, one thread, kept in globals as the program has always
// kept it. The poll moves DeviceState; the commands set PendingRequest and the poll
// consumes it.
#include <cstdint>

#include "cdplayer/cdrom_layer.h"
#include "platform/win/windows.h"

enum : uint16_t { eWaiting = 1, eStopped = 2, ePlaying = 3, ePaused = 4 };
enum : uint16_t {
    eNoRequest = 0,
    eStopRequest = 1,
    ePlayRequest = 2,
    ePauseRequest = 3,
    eSearchForwardRequest = 4,
    eSearchBackwardRequest = 5,
    eScanRequest = 6
};
enum : uint16_t { eNormal = 1, eShuffle = 2, eProgram = 3 };
constexpr uint16_t ePlayStarted = 2;

// Track flags.
constexpr uint8_t eDataTrack = 0x01, eAudioTrack = 0x02, eExcluded = 0x10;
constexpr uint8_t eNoRow = 0xFF;
constexpr int kTrackRecords = 101;
constexpr int kTitleLength = 40;

// One record per track number 0 to 100; record 0 and the one after the last track are
// never tracks, and the one after the last holds the disc's last sector as its start.
struct TrackRecord {
    uint8_t control;
    uint32_t start;
    uint32_t length;
    uint32_t orderOffset;
    uint32_t orderRemainder;
    uint8_t flags;
    uint8_t position;
    uint8_t previous;
    uint8_t next;
    uint8_t trackAtRow;
    uint8_t row;
    int32_t titleRecord;
    char title[kTitleLength + 1];
};

extern TrackRecord Tracks[kTrackRecords];

struct PlayerFlags {
    bool optionsShown;
    bool controlsEnabled;
    bool searchEnabled;
    bool saveQuestionOpen;
    bool deviceQuestionOpen;
    bool noDiscHandled;
    bool discPresent;
    bool startMinimized;
    bool autoplay;
    bool discTime;
    bool repaint;
    bool titleFollowsTrack;
    bool databaseOff;
    bool titlesReadOnly;
    bool repeat;
    bool repeatDisc;
    bool leftOn;
    bool rightOn;
    bool bothOn;
    bool pollWhileMinimized;
    bool askOnDeviceErrors;
    bool alwaysOnTop;
    bool searchOpen;
    bool columns[4];
};

extern PlayerFlags Flags;

extern uint16_t CurrentDrive;   // 0 = A
extern uint16_t DeviceState;
extern uint16_t PendingRequest;
extern uint16_t PlayStarted;
extern uint16_t PlayMode;

extern uint8_t CurrentTrack;
extern uint8_t FirstTrack;
extern uint8_t LastTrack;
extern uint8_t OrderFirst;
extern uint8_t OrderLast;
extern uint8_t EditedTrack;
extern uint8_t ProgramCount;
extern uint8_t TrackCount;

extern QChannelInfo QChannel;
extern uint8_t ShownDiscMinute;
extern uint8_t ShownDiscSecond;
extern uint32_t DiscPosition;   // sectors, from the last poll or search
extern uint32_t LastSector;
extern uint32_t DiscSignature;

extern bool TitlesChanged;
extern char ArtistTitle[kTitleLength + 1];
extern char DiscTitle[kTitleLength + 1];
extern int32_t DiscRecord;   // record number in the disc file, -1 when none
// The tracks of the disc the titles belong to; they outlive the disc, whose removal the
// poll notes before it asks whether to save them.
extern uint8_t TitleFirstTrack;
extern uint8_t TitleLastTrack;

extern HINSTANCE Instance;
extern HWND MainWindow;
extern HWND ArtistEdit;
extern HWND DiscEdit;
extern HWND TrackList;
extern HWND TrackEdit;
extern HWND SearchDialog;
extern char ProgramDirectory[128];

// The track record of a number, record 0 for anything outside the table.
TrackRecord& TrackOf(unsigned track);
// Empties the title, order and link fields of every record.
void ResetTracks();
// Everything back to the state of a program that has not started (tests start it again).
void ResetPlayerState();
