#pragma once
// The texts of a device's peripheral type and ANSI version, one mapping each for the
// information pane, the log and the inquiry dialogs.
#include <cstdint>

// Each writes into `buffer` of `size` bytes (cut to fit, always terminated) and returns it.
char* getPeripheralTypeText(uint16_t type, char* buffer, int size);
// By the version bits of INQUIRY byte 2 (byte 2 & 7).
char* getAnsiVersionText(uint8_t version, char* buffer, int size);
