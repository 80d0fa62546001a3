#pragma once
// Busgate's calls to the DOS CD-ROM extensions and the family's extensions driver, by the
// names the programs import them under (ordinals in the comments). Each is one INT 2Fh call;
// buffers are copied through conventional memory.
#include <cstdint>

// 9: nonzero when the CD-ROM extensions answer.
uint16_t _ISMSCDEXINSTALLED();
// 12: hands the device-driver request at the real-mode address to the drive's driver;
// 0 when the extensions took it, else their error code.
uint16_t _MSCDEXSENDDEVICEDRIVERREQUEST(uint8_t driveLetter, uint32_t requestRealModeAddress);
// The drive numbers (0 = A) of the CD-ROM drives into the 26-byte `table`, in the order the
// extensions keep them; the bytes behind the last drive are 0. 0, or the extensions' error code.
uint16_t _MSCDEXGETCDROMDRIVELETTERS(uint8_t* table);
// 13: the number of CD-ROM drive letters.
uint16_t _MSCDEXNUMCDROMDRIVES();
// 14, 15, 16: the disc's file names (up to 37 characters and a zero) into `buffer`, which
// takes at least 38 bytes; 0, or the extensions' error code with an empty name.
uint16_t _MSCDEXGETABSTRACTFILENAME(uint8_t driveLetter, char* buffer);
uint16_t _MSCDEXGETBIBLIOGRAPHICFILENAME(uint8_t driveLetter, char* buffer);
uint16_t _MSCDEXGETCOPYRIGHTFILENAME(uint8_t driveLetter, char* buffer);
// 18: the disc's format from its volume descriptor: 0 High Sierra, 1 ISO 9660, 2 neither
// (no descriptor, no disc, or no such drive).
uint8_t _MSCDEXCDROMFORMAT(uint8_t driveLetter);
// 19: the extensions' version word (major in the high byte); 0 when they do not answer.
uint16_t _MSCDEXVERSION();
// 20: nonzero when the family's extensions driver is resident.
uint16_t _ISTAVIKCDXINSTALLED();
// 21: its version word; 0 when it is not resident.
uint16_t _TAVIKCDXVERSION();
// 22, 23, 24: its statistics records (6, 14 and 9 bytes) into `record`; 0 on success.
uint16_t _TAVIKCDXGETMEMORYUSAGE(void* record);
uint16_t _TAVIKCDXGETFILEINFO(void* record);
uint16_t _TAVIKCDXGETCACHEINFO(uint8_t cache, void* record);
