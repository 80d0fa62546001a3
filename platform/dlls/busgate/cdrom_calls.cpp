/*
 * Turns each exported call into one or two INT 2Fh calls whose register values and buffers the DOS
 * CD-ROM extensions understand. Calls that pass no buffer go straight through multiplex(), which
 * folds carry and AX into one result. Calls that return data go through withBuffer(), which lends
 * them a block of conventional memory and copies it back. The family driver's statistics calls
 * first run its family check, so they cost two interrupts.
 */
#include "platform/dlls/busgate/cdrom_calls.h"

#include <cstring>

#include "platform/dos/arena.h"
#include "platform/dos/interrupts.h"
#include "platform/drivers/cdx_protocol.h"

namespace {

constexpr uint16_t kInvalidFunction = 0x0001;
constexpr uint16_t kOutOfMemory = 0x0008;
constexpr uint32_t kNameLength = 38;
constexpr uint32_t kSectorLength = 2048;
constexpr uint32_t kDriveTableLength = 26;

uint16_t driveNumber(uint8_t letter)
{
    // 'd' and 'D' both give 3. Other characters are not refused: '@' is one below 'A' and wraps to
    // 255, which is left to the extensions to judge.
    return static_cast<uint16_t>((letter >= 'a' && letter <= 'z' ? letter - 'a' : letter - 'A') & 0xFF);
}

// One INT 2Fh call; 0, the DOS error code the extensions set with carry, or invalid function
// when nobody answers.
uint16_t multiplex(dos::Registers& r)
{
    if (!dos::interrupts().issue(0x2F, r))
        return kInvalidFunction;
    // Carry with AX 0 still has to count as a failure, so it becomes invalid function instead of
    // 0.
    return r.carry() ? (r.ax != 0 ? r.ax : kInvalidFunction) : 0;
}

// A call whose ES:BX buffer of `length` bytes lies in conventional memory for the duration;
// `out` receives its bytes afterwards (also on failure, as the extensions left them).
uint16_t withBuffer(dos::Registers& r, uint32_t length, void* out)
{
    // When no block can be had, `out` is left untouched, so a caller that reads it after a failure
    // must have initialised it.
    uint16_t segment = dos::arena().allocate(length);
    if (segment == 0)
        return kOutOfMemory;
    uint32_t address = dos::makeRealMode(segment, 0);
    uint8_t* buffer = dos::arena().atRealMode(address, length);
    // Bytes the extensions do not fill reach the caller as 0, which gives the drive table its zero
    // tail.
    std::memset(buffer, 0, length);
    r.es = segment;
    r.bx = 0;
    uint16_t result = multiplex(r);
    // The copy must come before the release, after which the block may belong to someone else.
    std::memcpy(out, buffer, length);
    dos::arena().release(segment);
    return result;
}

uint16_t fileName(uint16_t function, uint8_t letter, char* buffer)
{
    dos::Registers r;
    r.ax = function;
    r.cx = driveNumber(letter);
    char name[kNameLength] = {};
    uint16_t result = withBuffer(r, kNameLength, name);
    // The last byte is forced to zero so that a name filling all 38 bytes still ends inside the
    // caller's buffer.
    name[kNameLength - 1] = 0;
    if (result != 0)
        name[0] = 0;
    std::memcpy(buffer, name, kNameLength);
    return result;
}

bool familyCheck(uint16_t& version)
{
    dos::Registers r;
    r.ax = cdx_function::kFamilyCheck;
    // An answer alone is not enough: BX must carry the signature as well before AX is taken as the
    // version.
    if (multiplex(r) != 0 || r.bx != cdx_function::kFamilySignature)
        return false;
    version = r.ax;
    return true;
}

uint16_t familyRecord(uint16_t function, uint16_t cx, uint32_t length, void* record)
{
    uint16_t version = 0;
    // The check is repeated for each record, so the family's function numbers are not issued
    // unless its driver has just answered.
    if (!familyCheck(version))
        return kInvalidFunction;
    dos::Registers r;
    r.ax = function;
    r.cx = cx;
    return withBuffer(r, length, record);
}

}  // namespace

uint16_t _ISMSCDEXINSTALLED()
{
    return _MSCDEXVERSION() != 0 ? 1 : 0;
}

uint16_t _MSCDEXSENDDEVICEDRIVERREQUEST(uint8_t driveLetter, uint32_t requestRealModeAddress)
{
    dos::Registers r;
    r.ax = 0x1510;
    r.cx = driveNumber(driveLetter);
    r.es = static_cast<uint16_t>(requestRealModeAddress >> 16);
    r.bx = static_cast<uint16_t>(requestRealModeAddress);
    return multiplex(r);
}

uint16_t _MSCDEXNUMCDROMDRIVES()
{
    dos::Registers r;
    r.ax = 0x1500;
    return multiplex(r) == 0 ? r.bx : 0;
}

uint16_t _MSCDEXGETCDROMDRIVELETTERS(uint8_t* table)
{
    dos::Registers r;
    r.ax = 0x150D;
    uint8_t numbers[kDriveTableLength] = {};
    const uint16_t result = withBuffer(r, kDriveTableLength, numbers);
    std::memcpy(table, numbers, kDriveTableLength);
    return result;
}

uint16_t _MSCDEXGETCOPYRIGHTFILENAME(uint8_t driveLetter, char* buffer)
{
    return fileName(0x1502, driveLetter, buffer);
}

uint16_t _MSCDEXGETABSTRACTFILENAME(uint8_t driveLetter, char* buffer)
{
    return fileName(0x1503, driveLetter, buffer);
}

uint16_t _MSCDEXGETBIBLIOGRAPHICFILENAME(uint8_t driveLetter, char* buffer)
{
    return fileName(0x1504, driveLetter, buffer);
}

uint8_t _MSCDEXCDROMFORMAT(uint8_t driveLetter)
{
    dos::Registers r;
    r.ax = 0x1505;
    r.cx = driveNumber(driveLetter);
    // DX 0 asks for the first volume descriptor.
    r.dx = 0;
    uint8_t sector[kSectorLength];
    if (withBuffer(r, kSectorLength, sector) != 0)
        return 2;
    // ISO 9660 has its identifier at byte 1 of the descriptor, High Sierra at byte 9.
    if (std::memcmp(sector + 1, "CD001", 5) == 0)
        return 1;
    if (std::memcmp(sector + 9, "CDROM", 5) == 0)
        return 0;
    return 2;
}

uint16_t _MSCDEXVERSION()
{
    dos::Registers r;
    r.ax = 0x150C;
    return multiplex(r) == 0 ? r.bx : 0;
}

uint16_t _ISTAVIKCDXINSTALLED()
{
    uint16_t version = 0;
    return familyCheck(version) ? 1 : 0;
}

uint16_t _TAVIKCDXVERSION()
{
    uint16_t version = 0;
    return familyCheck(version) ? version : 0;
}

uint16_t _TAVIKCDXGETMEMORYUSAGE(void* record)
{
    return familyRecord(cdx_function::kMemoryUsage, 0, 6, record);
}

uint16_t _TAVIKCDXGETFILEINFO(void* record)
{
    return familyRecord(cdx_function::kFileInfo, 0, 14, record);
}

uint16_t _TAVIKCDXGETCACHEINFO(uint8_t cache, void* record)
{
    return familyRecord(cdx_function::kCacheInfo, cache, 9, record);
}
