// The CD-ROM extensions' functions on INT 2Fh, AH = 15h.
#include <cstdio>

#include "cdplayer/cdrom_layer.h"
#include "platform/dos/le_bytes.h"
#include "platform/win/windows.h"

namespace {

// One extensions function with a buffer at ES:BX: 0, AX when carry is set, -1 when the
// call could not be made.
int callWithBuffer(uint16_t function, uint16_t drive, void* buffer, CallRegisters& r)
{
    // The caller may fill DX, SI and DI beforehand; AX, CX and the buffer address are set here.
    CallSegments s;
    r.ax = function;
    r.cx = drive;
    SetFarAddress(r, s, buffer);
    if (MscdexCall(r, s) != 0)
        return -1;
    return r.carry ? r.ax : 0;
}

int copyName(uint16_t function, uint16_t drive, char* name38)
{
    CallRegisters r;
    return callWithBuffer(function, drive, name38, r);
}

}  // namespace

// BX goes in as 0 and stays 0 when no extensions are installed, so the count reads as no drives.
// Drives are numbered from 0 for A:, so BX = 2 with CX = 3 means two drives starting at D:.
int MscdexGetDriveCount(uint16_t& count, uint16_t& firstDrive)
{
    CallRegisters r;
    CallSegments s;
    r.ax = 0x1500;
    r.bx = 0;
    count = 0;
    firstDrive = 0;
    if (MscdexCall(r, s) != 0)
        return -1;
    count = r.bx;
    firstDrive = r.cx;
    return 0;
}

int MscdexCheckDrive(uint16_t drive)
{
    CallRegisters r;
    CallSegments s;
    r.ax = 0x150B;
    r.cx = drive;
    if (MscdexCall(r, s) != 0)
        return -1;
    // BX must come back as ADADh, which shows that the extensions answered at all; AX is then
    // nonzero only for a drive they support.
    return r.bx == 0xADAD && r.ax != 0 ? 0 : -1;
}

// The buffer takes one byte for each drive, hence room for 26.
int MscdexGetDriveLetters(uint8_t* letters26)
{
    CallRegisters r;
    return callWithBuffer(0x150D, 0, letters26, r);
}

uint16_t MscdexSendRequest(uint16_t drive, void* request)
{
    CallRegisters r;
    // A request that never reached a driver has not been done: the extensions refusing the
    // drive reads as an unknown unit, a call that could not be made as a general failure.
    const int result = callWithBuffer(0x1510, drive, request, r);
    if (result < 0)
        return eRequestError | 0x0C;
    if (result > 0)
        return eRequestError | 0x01;
    // The driver leaves its status word in bytes 3 and 4 of the request header, low byte first.
    // Bytes 02h, 81h read as 8102h, with device error code 2 in the low byte.
    return dos::leWord(static_cast<uint8_t*>(request) + 3);
}

// Each drive takes 5 bytes, a subunit number and the far address of its driver's header, so 26
// drives need 130 bytes.
int MscdexGetDeviceList(uint8_t* list130)
{
    CallRegisters r;
    return callWithBuffer(0x1501, 0, list130, r);
}

int MscdexGetCopyrightName(uint16_t drive, char* name38) { return copyName(0x1502, drive, name38); }
int MscdexGetAbstractName(uint16_t drive, char* name38) { return copyName(0x1503, drive, name38); }
int MscdexGetBibliographicName(uint16_t drive, char* name38) { return copyName(0x1504, drive, name38); }

// Index 0 is the first volume descriptor. A successful call leaves the descriptor type in AX,
// which is not passed on: success is 0 here.
int MscdexReadVtoc(uint16_t drive, uint16_t index, uint8_t* buffer2048)
{
    CallRegisters r;
    r.dx = index;
    return callWithBuffer(0x1505, drive, buffer2048, r);
}

namespace {

// The 32-bit sector number is split over SI (high) and DI (low): sector 12345h gives SI = 1 and DI
// = 2345h. The buffer must hold `count` sectors of 2048 bytes.
int absolute(uint16_t function, uint16_t drive, uint32_t sector, uint16_t count, uint8_t* buffer)
{
    CallRegisters r;
    r.dx = count;
    r.si = static_cast<uint16_t>(sector >> 16);
    r.di = static_cast<uint16_t>(sector);
    return callWithBuffer(function, drive, buffer, r);
}

}  // namespace

int MscdexAbsoluteRead(uint16_t drive, uint32_t sector, uint16_t count, uint8_t* buffer)
{
    return absolute(0x1508, drive, sector, count, buffer);
}

int MscdexAbsoluteWrite(uint16_t drive, uint32_t sector, uint16_t count, uint8_t* buffer)
{
    return absolute(0x1509, drive, sector, count, buffer);
}

int MscdexGetVersion(uint16_t& version)
{
    CallRegisters r;
    CallSegments s;
    r.ax = 0x150C;
    version = 0;
    if (MscdexCall(r, s) != 0)
        return -1;
    // The major version is in the high byte and the minor one in the low byte, so 0215h is version
    // 2.21.
    version = r.bx;
    return 0;
}

// Subfunction 0 reads the preference and 1 sets it. DX carries the value both ways, so
// `preference` must be set before either call; on an error it keeps its old value.
int MscdexVolumeDescriptorPreference(uint16_t drive, uint16_t subfunction, uint16_t& preference)
{
    CallRegisters r;
    CallSegments s;
    r.ax = 0x150E;
    r.bx = subfunction;
    r.cx = drive;
    r.dx = preference;
    if (MscdexCall(r, s) != 0)
        return -1;
    if (r.carry)
        return r.ax;
    preference = r.dx;
    return 0;
}

int MscdexGetDirectoryEntry(uint16_t drive, const char* name, uint8_t* entry255)
{
    CallRegisters r;
    CallSegments s;
    r.ax = 0x150F;
    r.cx = drive;
    SetFarAddress(r, s, const_cast<char*>(name));
    // This function takes two addresses: the path name in ES:BX and the result buffer in SI:DI,
    // segment in SI.
    const uint32_t entry = FarAddressOf(entry255);
    r.si = static_cast<uint16_t>(entry >> 16);
    r.di = static_cast<uint16_t>(entry);
    if (MscdexCall(r, s) != 0)
        return -1;
    return r.carry ? r.ax : 0;
}

// Shows the failed expression and returns, so the caller goes on. A text longer than the buffer is
// cut off but still terminated.
void ReportAssertion(const char* expression, const char* file, int line)
{
    char text[160];
    std::snprintf(text, sizeof text, "Assertion failed: %s, file %s, line %d", expression, file, line);
    MessageBox(0, text, "Vinyra", MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
}
