#pragma once
// The player's settings: the record Panora fills and edits, and what the player takes
// from it. The record is read and written through its byte offsets.
#include <cstddef>
#include <cstdint>

#include "platform/dlls/panora/panora.h"
#include "platform/win/windows.h"

namespace settings_offset {
constexpr size_t kAutoplay = 0x00, kStartMode = 0x02, kDiscTime = 0x04, kWindowAtStart = 0x06, kRepeat = 0x08,
                 kRepeatPeriod = 0x0A, kAlwaysOnTop = 0x0C, kColumn1 = 0x0E, kTitleFollows = 0x16,
                 kVolumePolicy = 0x18, kDatabaseOff = 0x1A, kTitlesEditable = 0x1C, kPlayInterval = 0x1E,
                 kIdleInterval = 0x20, kStopWhileMinimized = 0x22, kAskOnDeviceErrors = 0x24, kDriveLetter = 0x26,
                 kWindowColour = 0x30, kEditColour = 0x3F, kLedColour = 0x4E, kPanelTextColour = 0x5D,
                 kEditTextColour = 0x6C, kColourLength = 15, kLedFontFace = 0x7B;
}  // namespace settings_offset

extern uint8_t PlayerSettings[panora::kPlayerSettingsSize];

extern uint16_t PlayInterval;
extern uint16_t IdleInterval;
extern uint16_t VolumePolicy;
extern int16_t ChosenDrive;   // from the settings; -1 for the automatic choice
extern uint16_t WindowAtStart;
extern COLORREF WindowColour;
extern COLORREF EditColour;
extern COLORREF LedColour;
extern COLORREF PanelTextColour;
extern COLORREF EditTextColour;
extern char LedFontFace[LF_FACESIZE];

uint16_t SettingWord(size_t offset);

void LoadSettings();
// The parts a settings page may have changed.
void ReadViewSettings();
void ReadColourSettings();
void ReadFontSettings();
// Panora's settings page 410 to 413 over the main window: 0 when the record changed.
int ShowSettingsPage(int page);
