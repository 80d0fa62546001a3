// The CD-ROM device-driver requests the player sends through function 1510h. The two
// request blocks are single instances reused by every call, as the player's data segment
// held them; calls never overlap (one thread).
#include <cstring>
#include <string>

#include "cdplayer/cdrom_layer.h"
#include "platform/dos/dos_attributes.h"
#include "platform/dos/dos_find.h"
#include "platform/dos/le_bytes.h"

// Builds the driver requests the player sends to its drive and unpacks the answers. Most functions
// fill a small control block whose first byte selects the operation and pass it to ioctl; play,
// stop and resume go through audio instead. Both send a shared request block and hand the status
// word to finish, which makes the result and keeps AudioBusy current. Output parameters are left
// unchanged when the driver reports an error.
uint16_t AudioBusy = 0;

namespace {

constexpr uint8_t kIoctlLength = 26;
constexpr uint8_t kAudioLength = 22;
constexpr uint8_t kCommandIoctlInput = 3, kCommandIoctlOutput = 12, kCommandPlay = 132, kCommandStop = 133,
                  kCommandResume = 136;

uint8_t IoctlRequest[kIoctlLength];
uint8_t AudioRequest[kAudioLength];

int finish(uint16_t status)
{
    // Bit 15 is the sign bit, so a failure comes back negative: 0x8002 becomes -32766. AudioBusy
    // then keeps its earlier value.
    if (status & eRequestError)
        return static_cast<int16_t>(status);
    // A status of 0x0300, done and busy, sets AudioBusy to 1 and still returns 0.
    AudioBusy = (status & eRequestBusy) ? 1 : 0;
    return 0;
}

int ioctl(uint8_t command, uint16_t drive, uint8_t* control, uint16_t length)
{
    // Clears what the last request left behind, its status included.
    std::memset(IoctlRequest, 0, sizeof IoctlRequest);
    IoctlRequest[0] = kIoctlLength;
    IoctlRequest[2] = command;
    dos::putLeDword(IoctlRequest + 14, FarAddressOf(control));
    dos::putLeWord(IoctlRequest + 18, length);
    return finish(MscdexSendRequest(drive, IoctlRequest));
}

// Does not clear the block, because PlayAudio has already written its fields from byte 13 on. Only
// the header and the status word at byte 3 are set here, so stop and resume carry the last play's
// fields along.
int audio(uint8_t command, uint16_t drive)
{
    AudioRequest[0] = kAudioLength;
    AudioRequest[1] = 0;
    AudioRequest[2] = command;
    dos::putLeWord(AudioRequest + 3, 0);
    return finish(MscdexSendRequest(drive, AudioRequest));
}

// Each half byte is one decimal digit: 0x25 gives 2 * 10 + 5 = 25.
uint8_t fromBcd(uint8_t v) { return static_cast<uint8_t>((v >> 4) * 10 + (v & 0x0F)); }

}  // namespace

int IoctlInput(uint16_t drive, uint8_t* control, uint16_t length)
{
    return ioctl(kCommandIoctlInput, drive, control, length);
}

int IoctlOutput(uint16_t drive, uint8_t* control, uint16_t length)
{
    return ioctl(kCommandIoctlOutput, drive, control, length);
}

int GetHeadLocation(uint16_t drive, uint8_t addressingMode, uint32_t& location)
{
    uint8_t c[6] = {1, addressingMode, 0, 0, 0, 0};
    const int result = IoctlInput(drive, c, sizeof c);
    if (result == 0)
        location = dos::leDword(c + 2);
    return result;
}

int GetDeviceStatus(uint16_t drive, uint32_t& parameters)
{
    uint8_t c[5] = {6, 0, 0, 0, 0};
    const int result = IoctlInput(drive, c, sizeof c);
    if (result == 0)
        parameters = dos::leDword(c + 1);
    return result;
}

int CheckMediaChanged(uint16_t drive)
{
    // Looking for the volume label makes DOS read the disc, so a new one is noticed.
    const std::string pattern = std::string(1, static_cast<char>('A' + drive)) + ":\\*.*";
    dos::FindData found;
    // The result matters only for closing the search; whether a label was found does not affect
    // the answer.
    if (dos::findFirst(pattern, dos::kAttrVolume, &found) == 0)
        dos::findClose(&found);
    uint8_t c[2] = {9, 0};
    if (IoctlInput(drive, c, sizeof c) != 0)
        return -1;
    // The byte is returned unsigned, so 0xFF arrives as 255 and stays distinct from the -1 of a
    // failed request.
    return c[1];
}

int GetAudioDiscInfo(uint16_t drive, uint8_t& lowest, uint8_t& highest, uint32_t& leadOut)
{
    uint8_t c[7] = {10, 0, 0, 0, 0, 0, 0};
    const int result = IoctlInput(drive, c, sizeof c);
    if (result == 0) {
        lowest = c[1];
        highest = c[2];
        leadOut = dos::leDword(c + 3);
    }
    return result;
}

int GetAudioTrackInfo(uint16_t drive, uint8_t track, uint32_t& start, uint8_t& control)
{
    // Track numbers on a disc run from 1 to 99; others fail without troubling the drive.
    if (track < 1 || track > 99)
        return -1;
    uint8_t c[7] = {11, track, 0, 0, 0, 0, 0};
    const int result = IoctlInput(drive, c, sizeof c);
    if (result != 0)
        return result;
    start = dos::leDword(c + 2);
    control = c[6];
    // Only track 1 may start at address 0. For another track that counts as a failure, although
    // start and control have been written by then.
    return start == 0 && track != 1 ? -1 : 0;
}

int GetQChannelInfo(uint16_t drive, QChannelInfo& info)
{
    uint8_t c[11] = {12};
    const int result = IoctlInput(drive, c, sizeof c);
    if (result == 0) {
        info.control = c[1];
        // Track and index arrive as BCD and are converted, while the times are taken as plain
        // binary. Byte 7, between the track time and the disc time, is not used.
        info.track = fromBcd(c[2]);
        info.index = fromBcd(c[3]);
        info.trackMinute = c[4];
        info.trackSecond = c[5];
        info.trackFrame = c[6];
        info.discMinute = c[8];
        info.discSecond = c[9];
        info.discFrame = c[10];
    }
    return result;
}

int GetAudioStatus(uint16_t drive, uint16_t& status, uint32_t& start, uint32_t& end)
{
    uint8_t c[11] = {15};
    const int result = IoctlInput(drive, c, sizeof c);
    if (result == 0) {
        // A word at 1 and two double words at 3 and 7 fill the 11 bytes exactly.
        status = dos::leWord(c + 1);
        start = dos::leDword(c + 3);
        end = dos::leDword(c + 7);
    }
    return result;
}

int EjectDisc(uint16_t drive)
{
    uint8_t c[1] = {0};
    return IoctlOutput(drive, c, sizeof c);
}

int SetAudioChannels(uint16_t drive, const uint8_t* setting8)
{
    uint8_t c[9] = {3};
    // The caller must supply eight readable bytes; they follow the operation code unchanged.
    std::memcpy(c + 1, setting8, 8);
    return IoctlOutput(drive, c, sizeof c);
}

int PlayAudio(uint16_t drive, uint32_t start, uint32_t count)
{
    // Mode 0 makes start a sector number, not a packed minute, second and frame. These fields must
    // be in place before audio sends the block.
    AudioRequest[13] = 0;
    dos::putLeDword(AudioRequest + 14, start);
    dos::putLeDword(AudioRequest + 18, count);
    return audio(kCommandPlay, drive);
}

int StopAudio(uint16_t drive) { return audio(kCommandStop, drive); }

int ResumeAudio(uint16_t drive) { return audio(kCommandResume, drive); }
