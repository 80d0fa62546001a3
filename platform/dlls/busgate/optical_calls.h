#pragma once
// Busgate's call to the family's optical-drive driver, by the name the programs import it under.
#include <cstdint>

// 8: writes the IOCTL block at the real-mode address to the driver of the drive letter
// (DOS IOCTL write to a block device, INT 21h AX=4405h); nonzero when DOS took it.
uint16_t _IOCTLWRITEFUNCTION(uint8_t driveLetter, uint32_t blockRealModeAddress);
