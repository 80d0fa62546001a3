#pragma once
// The track list and the mode buttons of the options panel: how the play order is shown
// and edited.
#include <cstdint>

#include "platform/win/windows.h"

// Adds the list row of a track (the disc is being read).
void AddTrackRow(uint8_t track);
// Every row again, the current track moved to a playable one, and the selection and the
// track-title edit on the track they follow.
void RedrawTrackList();
// The track the selected list row shows, 0 when none.
uint8_t SelectedTrack();
void SelectTrackRow(uint8_t track);

void ModeCommand(uint16_t id);
void TrackListCommand(uint16_t notification);
void InsertCommand();
void DeleteCommand();
void ClearCommand();
void IncludeAllCommand();
