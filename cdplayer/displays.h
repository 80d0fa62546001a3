#pragma once
// The display panel with its LED-style times, track number and state, the framed boxes and
// centred texts, the painting of the main window and the widening for the options panel. A
// null device context makes an operation use the window's own and release it afterwards.
#include <cstddef>
#include <cstdint>

#include "platform/win/windows.h"

extern HFONT PanelFont;
extern HFONT LedFont;
extern HBRUSH WindowBrush;
extern HBRUSH EditBrush;
extern HBRUSH SystemWindowBrush;

// Dialog units to pixels with the dialog base units, in unsigned 16-bit arithmetic.
int UnitsX(int x);
int UnitsY(int y);

int32_t MinutesOf(int32_t sectors, bool asDuration);
int32_t SecondsOf(int32_t sectors, bool asDuration);

void UpdateTimeDisplay(HWND window, HDC dc, uint8_t discMinute, uint8_t discSecond, uint8_t discFrame,
                       uint8_t trackMinute, uint8_t trackSecond, uint8_t trackFrame);
// The elapsed and remaining texts of the time display for these Q-channel times.
void FormatTimes(uint8_t discMinute, uint8_t discSecond, uint8_t discFrame, uint8_t trackMinute, uint8_t trackSecond,
                 uint8_t trackFrame, char* elapsed, char* remaining, size_t size);
// The times from the last Q-channel read.
void RedrawTimes(HWND window);
void UpdateTrackDisplay(HWND window, HDC dc, unsigned track);
void UpdateModeDisplay(HWND window, HDC dc, uint16_t mode);
void UpdateTimeModeDisplay(HWND window, HDC dc);
void UpdateRepeatModeDisplay(HWND window, HDC dc);
void UpdateDiskInfoDisplay(HWND window, HDC dc);
void UpdateDeviceStatus(HWND window, HDC dc);
void UpdateDisplayPanel(HWND window, HDC dc);
void DisplayRectangles(HWND window, HDC dc, int x, int y, int width, int height, const char* caption);
void OutputLED(HWND window, HDC dc, int x, int y, const char* text);
void OutputText(HWND window, HDC dc, int x, int y, int width, int height, const char* text);
// Shows a transient text (such as "Reading disk info...") in the state place of the panel.
void ShowPanelMessage(HWND window, const char* text);
// The window and its controls painted again: the frames the window paints lie under its
// controls, so they are painted after it.
void RepaintWindow(HWND window);
// The whole client area as WM_PAINT draws it.
void PaintMainWindow(HWND window, HDC dc);
void ShowOptionsPanel(HWND window, bool show);

