/*
 * Turns the byte record that Panora fills into the globals and flags the player works with.
 * LoadSettings does it all once: it sets defaults, lets Panora write over them and decodes the
 * result. The view, colour and font parts are functions of their own, so they can be read again
 * after a settings page has changed the record. Instance must be set first, and FindCdromDrives
 * relies on the ChosenDrive found here.
 */
#include "cdplayer/settings.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "cdplayer/displays.h"
#include "cdplayer/error_reports.h"
#include "cdplayer/player_state.h"
#include "cdplayer/main_window.h"
#include "platform/dos/le_bytes.h"

uint8_t PlayerSettings[panora::kPlayerSettingsSize];

uint16_t PlayInterval = 0;
uint16_t IdleInterval = 0;
uint16_t VolumePolicy = 3;
int16_t ChosenDrive = -1;
uint16_t WindowAtStart = 1;
COLORREF WindowColour = 0;
COLORREF EditColour = 0;
COLORREF LedColour = 0;
COLORREF PanelTextColour = 0;
COLORREF EditTextColour = 0;
char LedFontFace[LF_FACESIZE];

namespace {

// Windows 3.1 timers tick at 55 ms; a shorter interval (or none) would only keep the
// message loop from ever waiting.
constexpr uint16_t kShortestInterval = 55;

// A stored 0 or 20 becomes 55, while 500 stays as it is.
uint16_t interval(size_t offset)
{
    const uint16_t ms = SettingWord(offset);
    return ms < kShortestInterval ? kShortestInterval : ms;
}

// Reads a colour kept as three decimal numbers in text, such as "255 128 0". The field need not
// end in a zero byte, so it is copied into a longer, zeroed buffer first. Numbers that are missing
// stay 0, and larger ones keep their low byte: 300 gives 44.
COLORREF colour(size_t offset)
{
    char text[settings_offset::kColourLength + 1] = {};
    std::memcpy(text, PlayerSettings + offset, settings_offset::kColourLength);
    int red = 0, green = 0, blue = 0;
    std::sscanf(text, "%d %d %d", &red, &green, &blue);
    return RGB(red & 0xFF, green & 0xFF, blue & 0xFF);
}

}  // namespace

uint16_t SettingWord(size_t offset) { return dos::leWord(PlayerSettings + offset); }

void ReadViewSettings()
{
    // The four column words lie side by side from 0x0E to 0x14, just before kTitleFollows.
    for (int i = 0; i < 4; ++i)
        Flags.columns[i] = SettingWord(settings_offset::kColumn1 + 2 * static_cast<size_t>(i)) != 0;
    Flags.titleFollowsTrack = SettingWord(settings_offset::kTitleFollows) != 0;
}

void ReadColourSettings()
{
    WindowColour = colour(settings_offset::kWindowColour);
    EditColour = colour(settings_offset::kEditColour);
    LedColour = colour(settings_offset::kLedColour);
    PanelTextColour = colour(settings_offset::kPanelTextColour);
    EditTextColour = colour(settings_offset::kEditTextColour);
}

void ReadFontSettings()
{
    // The search for the end of the name stops at the end of the record, and a name too long for
    // LedFontFace is cut to leave room for its terminator.
    const size_t room = sizeof PlayerSettings - settings_offset::kLedFontFace;
    const size_t n = strnlen(reinterpret_cast<const char*>(PlayerSettings + settings_offset::kLedFontFace), room);
    const size_t kept = n < sizeof LedFontFace - 1 ? n : sizeof LedFontFace - 1;
    std::memcpy(LedFontFace, PlayerSettings + settings_offset::kLedFontFace, kept);
    LedFontFace[kept] = 0;
}

void LoadSettings()
{
    char path[128] = {};
    GetModuleFileName(Instance, path, sizeof path);
    // Cuts the file name off, leaving the directory without a trailing backslash.
    char* slash = std::strrchr(path, '\\');
    if (slash != nullptr)
        *slash = 0;
    std::snprintf(ProgramDirectory, sizeof ProgramDirectory, "%s", path);

    Flags = PlayerFlags{};
    std::memset(PlayerSettings, 0, sizeof PlayerSettings);
    // Written before Panora is called, so they hold wherever it leaves these words alone.
    dos::putLeWord(PlayerSettings + settings_offset::kVolumePolicy, 3);
    dos::putLeWord(PlayerSettings + settings_offset::kTitlesEditable, 1);
    GETPLAYERSETTINGS(PlayerSettings, 0);

    using namespace settings_offset;
    Flags.autoplay = SettingWord(kAutoplay) != 0;
    // Only 1 starts in shuffle; program order cannot be a starting mode.
    PlayMode = SettingWord(kStartMode) == 1 ? eShuffle : eNormal;
    Flags.discTime = SettingWord(kDiscTime) != 0;
    // One word decides two flags: 0 starts minimized, 1 plain, and anything higher with the
    // options shown.
    WindowAtStart = SettingWord(kWindowAtStart);
    Flags.startMinimized = WindowAtStart == 0;
    Flags.optionsShown = WindowAtStart > 1;
    Flags.repeat = SettingWord(kRepeat) != 0;
    Flags.repeatDisc = SettingWord(kRepeatPeriod) != 0;
    // The sense is reversed here: a stored 0 switches the flag on. The same goes for
    // titlesReadOnly and pollWhileMinimized below.
    Flags.alwaysOnTop = SettingWord(kAlwaysOnTop) == 0;
    ReadViewSettings();
    VolumePolicy = SettingWord(kVolumePolicy);
    Flags.databaseOff = SettingWord(kDatabaseOff) != 0;
    Flags.titlesReadOnly = SettingWord(kTitlesEditable) == 0;
    PlayInterval = interval(kPlayInterval);
    IdleInterval = interval(kIdleInterval);
    Flags.pollWhileMinimized = SettingWord(kStopWhileMinimized) == 0;
    Flags.askOnDeviceErrors = SettingWord(kAskOnDeviceErrors) != 0;
    const int letter = std::toupper(PlayerSettings[kDriveLetter]);
    // 'c' and 'C' both give 2; anything but a letter gives -1.
    ChosenDrive = letter >= 'A' && letter <= 'Z' ? static_cast<int16_t>(letter - 'A') : -1;
    ReadColourSettings();
    ReadFontSettings();
}

// The page edits PlayerSettings in place; the globals keep their old values until the matching
// Read function runs.
int ShowSettingsPage(int page) { return MAKEPLAYERDIALOG(MainWindow, PlayerSettings, page); }
