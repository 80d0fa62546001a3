#pragma once
// Mouse and keyboard input as the hosts and tests inject it, in screen coordinates.
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/win/types.h"

namespace win {

void injectMouseMove(int x, int y);
void injectButton(int button, bool down, int x, int y);   // 0 left, 1 right, 2 middle
void injectKey(uint16_t vk, bool down);
// The character key and shift that type c on the US layout; false when there is none.
bool keyForChar(char c, uint16_t& vk, bool& shift);
// The character a key makes with the current shift state, 0 when none.
char charForKey(uint16_t vk, bool shift);

// Tracks the mouse until the left button goes up, as Windows did for presses on caption
// buttons and scroll bars; the callback sees each position (screen coordinates) and
// whether the button is still down. Other input waits until the tracking ends.
void trackMouse(const std::function<void(POINT, bool)>& onMove);

}  // namespace win
