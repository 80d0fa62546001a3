#pragma once
// What the history-mark and repair operations read afresh before each use: the driver status
// and the parameters record with the history-mark geometry, sector numbers relative to the
// format-area base: I the initial mark sector, L the newest mark, C the current one.
#include <cstdint>

#include "tavikdvr.h"

struct CartridgeState {
    TavikDriverStatus status;
    TavikParametersRecord parameters;
    uint32_t initial = 0;
    uint32_t last = 0;
    uint32_t current = 0;
    // A mark buffer's size: one physical sector, at least what the switch request needs.
    uint16_t sectorSize = 0;

    // False when either request fails.
    bool read(ScsiTavikDrive& drive);
};
