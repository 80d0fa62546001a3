#pragma once
// The road of every request block to the ASPI manager and back.
#include "aspisrb.h"

#include <cstdint>

// Reference-counted access to the ASPI manager: the one ScsiManager lives while any handle does.
class AspiManager {
public:
    class ScsiManager {
    public:
        ScsiManager();

        // 0x80 for an invalid block (nothing sent), 4 when Busgate refused it (its code becomes
        // the block's DPMI error), else the block's status when the call returns.
        uint8_t aspiRequest(AspiSrbHeader& srb);
        // Completion entry of posted blocks: hands them to their class by command code.
        static void aspiPostRoutine(void* srb);

        static uint16_t _aspiInstalled;
    };

    AspiManager();
    AspiManager(const AspiManager& other);
    AspiManager& operator=(const AspiManager&) { return *this; }
    ~AspiManager();

    static uint16_t _refCount;
    static ScsiManager* _scsiMgr;
    static uint8_t _numberOfHostAdapters;
};
