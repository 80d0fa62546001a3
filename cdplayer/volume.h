#pragma once
// The three channel buttons and the drive's audio-channel setting they stand for.
#include <cstdint>

#include "platform/win/windows.h"

void UpdateVolumeButtons(HWND window, bool atStart);
void ChannelCommand(HWND window, uint16_t id);
