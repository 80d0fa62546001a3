/*
 * Passes an IOCTL block to a drive's driver through one DOS call, reducing bad arguments, an
 * unanswered interrupt and a DOS error alike to 0.
 */
#include "platform/dlls/busgate/optical_calls.h"

#include "platform/dos/interrupts.h"

uint16_t _IOCTLWRITEFUNCTION(uint8_t driveLetter, uint32_t blockRealModeAddress)
{
    uint8_t upper = driveLetter >= 'a' && driveLetter <= 'z' ? static_cast<uint8_t>(driveLetter - 'a' + 'A') : driveLetter;
    if (upper < 'A' || upper > 'Z' || blockRealModeAddress == 0)
        return 0;
    dos::Registers r;
    r.ax = 0x4405;
    // DOS counts drives from 1 here, so 'C' gives 3.
    r.bx = static_cast<uint16_t>(upper - 'A' + 1);
    r.ds = static_cast<uint16_t>(blockRealModeAddress >> 16);
    r.dx = static_cast<uint16_t>(blockRealModeAddress);
    if (!dos::interrupts().issue(0x21, r) || r.carry())
        return 0;
    return 1;
}
