#pragma once
// Hailmark, the multiplex marker: claims a free INT 2Fh number from C0h to FFh, answers
// the installation check on it and stays resident.
#include <cstdint>

#include "platform/dos/dos_process.h"

constexpr uint8_t kFirstMultiplexNumber = 0xC0;
constexpr uint16_t kResidentLength = 0x35;
constexpr uint16_t kResidentParagraphs = (kResidentLength + 0x8000) / 16 + 1;
constexpr uint8_t kMarkerVersion = 1;

// Resident part, at the start of the code segment.
constexpr uint16_t kNumberOffset = 0;
constexpr uint16_t kPreviousHandlerOffset = 1;
constexpr uint16_t kHandlerOffset = 5;

// The INT 2Fh handler.
bool MultiplexHandler(dos::RealModeCall& call);
// True when a marker already answers; the program has then ended with exit code 0.
bool FindInstalledMarker();
// Claims a number and hooks INT 2Fh; false when none is free, the program having ended
// with exit code 1.
bool InstallMarker(uint16_t codeSegment);
void HailmarkMain(const dos::ProgramStart& start);

// The program as DOS starts it: HAILMARK.EXE.
const dos::DosProgram& HailmarkProgram();
