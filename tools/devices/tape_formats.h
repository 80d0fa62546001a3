#pragma once
// What the tape dialogs say about a tape by the density code of its MODE SENSE block
// descriptor: the kind of drive, and the width, recording density and tracks of the format.
#include <cstdint>

// The string resource of the drive type ("0.5 inch", "QIC", "4mm DAT", "8mm DAT", "Unknown").
uint16_t tapeDriveTypeTextId(uint8_t densityCode);

struct TapeFormat {
    const char* widthMillimetres;
    const char* widthInches;
    const char* bitsPerMillimetre;
    const char* bitsPerInch;
    const char* tracks;
};

// Every text reads "unknown" for codes without a format of their own (0, 14, 21 and above).
const TapeFormat& tapeFormatOf(uint8_t densityCode);
