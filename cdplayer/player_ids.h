#pragma once
// Command and control identifiers of the main window, its menus and accelerators, and the
// numbers of the string table (vinyra.rc holds the same numbers).
#include <cstdint>

enum : uint16_t {
    IDC_PLAY = 101,
    IDC_STOP = 102,
    IDC_PAUSE = 103,
    IDC_EJECT = 104,
    IDC_TRACK_DOWN = 107,
    IDC_SCAN = 108,
    IDC_TRACK_UP = 109,
    IDC_SEARCH_DOWN = 111,
    IDC_SEARCH_CTRL = 112,
    IDC_SEARCH_UP = 113,
    IDC_TIMEMODE = 114,
    IDC_OPTIONS = 116,
    IDC_LEFT = 118,
    IDC_BOTH = 119,
    IDC_RIGHT = 120,
    IDC_ARTIST = 122,
    IDC_DISC = 123,
    IDC_TRACKLIST = 124,
    IDC_NORMAL = 126,
    IDC_SHUFFLE = 127,
    IDC_PROGRAM = 128,
    IDC_TRACKTITLE = 129,
    IDC_REPEAT = 131,
    IDC_PERIOD = 132,
    IDC_VIEW = 134,
    IDC_SAVE = 135,
    IDC_TRACK_CHANGED = 201,
    IDC_INSERT = 202,
    IDC_DELETE = 203,
    IDC_CLEAR = 204,
    IDC_INCLUDE_ALL = 205,
    IDC_TAB = 206,
    IDC_REINDEX = 207,
    IDM_DRIVE = 1050,
    IDM_COLOUR = 1100,
    IDM_FONT = 1150,
    IDM_STARTUP = 1200,
    IDM_ABOUT = 1250,
    IDM_EXIT = 1300,
    IDM_TOPMOST = 1400,
    IDM_HELP = 2000,
};

// Controls of the dialogs.
enum : uint16_t {
    IDC_DLG_BAR = 101,
    IDC_DLG_ELAPSED = 102,
    IDC_DLG_REMAIN = 103,
    IDC_DLG_DRIVES = 102,
    IDC_ABOUT_PICTURE = 101,
    IDC_ABOUT_TITLE = 102,
    IDC_ABOUT_NOTICE = 103,
};

enum : uint16_t {
    IDS_TITLE = 4,
    IDS_NOTICE = 5,
    IDS_SAVE_TRACKS = 6,
    IDS_NO_CLASS = 103,
    IDS_NO_WINDOW = 104,
    IDS_NO_TIMER = 105,
    IDS_NO_EXTENSIONS = 106,
    IDS_WRITE_ERROR = 107,
    IDS_READ_ERROR = 108,
    IDS_IOCTL_ERROR = 109,
    IDS_RUNNING = 111,
    IDS_NO_VOLUME = 112,
    IDS_NO_AUDIO = 113,
    IDS_NO_REDBOOK = 114,
    IDS_NO_DRIVES = 115,
    IDS_DEVICE_ERRORS = 120,   // 120 to 135, by the driver's error code
};

constexpr uint16_t kPollTimer = 1;
