#pragma once
// The bitmap buttons, the rows of the track list and the LED font. A null device context
// makes an operation use the window's own and release it afterwards.
#include <cstddef>

#include "platform/win/windows.h"

constexpr int kBitmapCount = 34;

extern HBITMAP Bitmaps[kBitmapCount];

// The LED font from the settings' face; 0 when it cannot be made.
HFONT CreateLedFont(HWND window);
void CreateButtons(HINSTANCE instance);
void DestroyButtons();
void DrawItem(HWND window, DRAWITEMSTRUCT* item);
void MeasureItem(HWND window, MEASUREITEMSTRUCT* item);
void DrawListItem(HDC dc, RECT rectangle, unsigned track);
// The first column of a list row: the track number, or "xx|" for a track left out of the order.
void TrackNumberText(unsigned track, char* text, size_t size);
// Redraws one row of the track list.
void RedrawTrackRow(unsigned track);
