#pragma once
// Busgate, the outside access DLL: its calls by the names the programs import them under.
#include <cstdint>

// 0 when an ASPI manager is installed.
uint16_t _ISASPIINSTALLED();
// Hands the SRB to the ASPI manager: 0 when accepted, else the refusal code.
uint16_t _CALLASPI(void* srbPointer, uint32_t realModeAddress);

namespace busgate {

// How often _CALLASPI has been called since the program started (tests).
unsigned callAspiCount();

}  // namespace busgate
