#include "platform/dlls/busgate/busgate.h"

#include "platform/scsibus/aspi_manager.h"

namespace {

unsigned callAspiCalls = 0;

}  // namespace

uint16_t _ISASPIINSTALLED()
{
    return scsibus::aspiInstalled() ? 0 : 1;
}

// The manager reaches the block through its real-mode address alone; the protected-mode
// pointer is the caller's view of the same bytes.
uint16_t _CALLASPI(void*, uint32_t realModeAddress)
{
    ++callAspiCalls;
    return scsibus::callAspi(realModeAddress);
}

namespace busgate {

unsigned callAspiCount()
{
    return callAspiCalls;
}

}  // namespace busgate
