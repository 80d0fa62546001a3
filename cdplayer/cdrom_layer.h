#pragma once
// The player's road to its drive: the DOS CD-ROM extensions on INT 2Fh (AH = 15h) and the
// device-driver requests sent through their function 1510h, every call made as a simulated
// real-mode interrupt with the buffers it names copied below 1 MB and back. The player's
// buffers are reached from the registers and from request fields by 32-bit far addresses
// (FarAddressOf); drive numbers count from 0 = A.
#include <cstdint>

// One interrupt call's general registers and carry flag, and its segment registers.
struct CallRegisters {
    uint16_t ax = 0;
    uint16_t bx = 0;
    uint16_t cx = 0;
    uint16_t dx = 0;
    uint16_t si = 0;
    uint16_t di = 0;
    uint16_t carry = 0;
};

struct CallSegments {
    uint16_t es = 0;
    uint16_t ds = 0;
};

// The far address of one of the player's own buffers, as it goes into ES:BX or a request.
uint32_t FarAddressOf(void* buffer);
void SetFarAddress(CallRegisters& registers, CallSegments& segments, void* buffer);

// Conventional-memory blocks held by the copies of the call under way; 0 between calls.
extern uint32_t MemRefCount;
// Audio was playing at the end of the last request that did not fail.
extern uint16_t AudioBusy;

int IsProtectedMode();
int RealModeInterrupt(uint8_t number, const CallRegisters& in, CallRegisters& out, CallSegments& segments);
int MscdexCall(CallRegisters& registers, CallSegments& segments);

// Extensions functions.
int MscdexGetDriveCount(uint16_t& count, uint16_t& firstDrive);
int MscdexCheckDrive(uint16_t drive);
int MscdexGetDriveLetters(uint8_t* letters26);
uint16_t MscdexSendRequest(uint16_t drive, void* request);
int MscdexGetDeviceList(uint8_t* list130);
int MscdexGetCopyrightName(uint16_t drive, char* name38);
int MscdexGetAbstractName(uint16_t drive, char* name38);
int MscdexGetBibliographicName(uint16_t drive, char* name38);
int MscdexReadVtoc(uint16_t drive, uint16_t index, uint8_t* buffer2048);
int MscdexAbsoluteRead(uint16_t drive, uint32_t sector, uint16_t count, uint8_t* buffer);
int MscdexAbsoluteWrite(uint16_t drive, uint32_t sector, uint16_t count, uint8_t* buffer);
int MscdexGetVersion(uint16_t& version);
int MscdexVolumeDescriptorPreference(uint16_t drive, uint16_t subfunction, uint16_t& preference);
int MscdexGetDirectoryEntry(uint16_t drive, const char* name, uint8_t* entry255);

// Device-driver requests: 0, or the status word (bit 15 set, a negative value) of a failure.
int IoctlInput(uint16_t drive, uint8_t* control, uint16_t length);
int IoctlOutput(uint16_t drive, uint8_t* control, uint16_t length);
int GetHeadLocation(uint16_t drive, uint8_t addressingMode, uint32_t& location);
int GetDeviceStatus(uint16_t drive, uint32_t& parameters);
int CheckMediaChanged(uint16_t drive);
int GetAudioDiscInfo(uint16_t drive, uint8_t& lowest, uint8_t& highest, uint32_t& leadOut);
int GetAudioTrackInfo(uint16_t drive, uint8_t track, uint32_t& start, uint8_t& control);

struct QChannelInfo {
    uint8_t control = 0;
    uint8_t track = 0;
    uint8_t index = 0;
    uint8_t trackMinute = 0;
    uint8_t trackSecond = 0;
    uint8_t trackFrame = 0;
    uint8_t discMinute = 0;
    uint8_t discSecond = 0;
    uint8_t discFrame = 0;
};
int GetQChannelInfo(uint16_t drive, QChannelInfo& info);
int GetAudioStatus(uint16_t drive, uint16_t& status, uint32_t& start, uint32_t& end);
int EjectDisc(uint16_t drive);
int SetAudioChannels(uint16_t drive, const uint8_t* setting8);
int PlayAudio(uint16_t drive, uint32_t start, uint32_t count);
int StopAudio(uint16_t drive);
int ResumeAudio(uint16_t drive);

// Device parameter bits of GetDeviceStatus.
constexpr uint32_t eDeviceDoorOpen = 0x0001, eDeviceAudioPlay = 0x0010, eDeviceAudioChannels = 0x0100,
                   eDeviceRedBook = 0x0200, eDeviceNoDisc = 0x0800;

// Status word bits of a device request.
constexpr uint16_t eRequestError = 0x8000, eRequestBusy = 0x0200, eRequestDone = 0x0100;

// Addresses: packed Red Book is minute << 16 | second << 8 | frame.
int32_t RedBookToSectors(uint32_t packed);
void SectorsToRedBook(int32_t sector, int32_t& minutes, int32_t& seconds, int32_t& frames);
bool IsAudioTrack(uint8_t control);

// Reports a broken invariant of the layer in a message box and goes on.
void ReportAssertion(const char* expression, const char* file, int line);
