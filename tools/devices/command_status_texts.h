#pragma once
// The texts of a driver's command status and of a sense key, as the error dialogs show them.
#include <cstdint>

// The string resource that explains a 16-bit command status of the drivers' status records.
uint16_t commandStatusTextId(uint16_t status);
// The string resource of a sense key; a value above 15 (no sense key) reads "Reserved.".
uint16_t senseKeyTextId(uint8_t senseKey);
