#pragma once
// Command and control identifiers of the main window, its menus and accelerators, and the
// numbers of the string table. vinyra.rc includes this file and reads its #define lines.
#include <cstdint>

#define IDC_PLAY 101
#define IDC_STOP 102
#define IDC_PAUSE 103
#define IDC_EJECT 104
#define IDC_TRACK_DOWN 107
#define IDC_SCAN 108
#define IDC_TRACK_UP 109
#define IDC_SEARCH_DOWN 111
#define IDC_SEARCH_CTRL 112
#define IDC_SEARCH_UP 113
#define IDC_TIMEMODE 114
#define IDC_OPTIONS 116
#define IDC_LEFT 118
#define IDC_BOTH 119
#define IDC_RIGHT 120
#define IDC_ARTIST 122
#define IDC_DISC 123
#define IDC_TRACKLIST 124
#define IDC_NORMAL 126
#define IDC_SHUFFLE 127
#define IDC_PROGRAM 128
#define IDC_TRACKTITLE 129
#define IDC_REPEAT 131
#define IDC_PERIOD 132
#define IDC_VIEW 134
#define IDC_SAVE 135
#define IDC_TRACK_CHANGED 201
#define IDC_INSERT 202
#define IDC_DELETE 203
#define IDC_CLEAR 204
#define IDC_INCLUDE_ALL 205
#define IDC_TAB 206
#define IDC_REINDEX 207
#define IDM_DRIVE 1050
#define IDM_COLOUR 1100
#define IDM_FONT 1150
#define IDM_STARTUP 1200
#define IDM_ABOUT 1250
#define IDM_EXIT 1300
#define IDM_TOPMOST 1400
#define IDM_HELP 2000

// Controls of the dialogs.
#define IDC_DLG_BAR 101
#define IDC_DLG_ELAPSED 102
#define IDC_DLG_REMAIN 103
#define IDC_DLG_DRIVES 102
#define IDC_ABOUT_PICTURE 101
#define IDC_ABOUT_TITLE 102
#define IDC_ABOUT_NOTICE 103

#define IDS_TITLE 4
#define IDS_NOTICE 5
#define IDS_SAVE_TRACKS 6
#define IDS_NO_CLASS 103
#define IDS_NO_WINDOW 104
#define IDS_NO_TIMER 105
#define IDS_NO_EXTENSIONS 106
#define IDS_WRITE_ERROR 107
#define IDS_READ_ERROR 108
#define IDS_IOCTL_ERROR 109
#define IDS_RUNNING 111
#define IDS_NO_VOLUME 112
#define IDS_NO_AUDIO 113
#define IDS_NO_REDBOOK 114
#define IDS_NO_DRIVES 115
#define IDS_DEVICE_ERRORS 120   // 120 to 135, by the driver's error code

constexpr uint16_t kPollTimer = 1;
