/*
 * Fills and decodes the control blocks that carry CD-ROM driver queries and settings. Constructors
 * set the control code, the block size and the selecting byte; once the driver has answered, the
 * getters pull positions, track ranges and times out of fixed offsets.
 */
#include "cdioctl.h"

bool CdromTrackControl::audioChannelsWithPreemphasis(uint8_t control)
{
    // The mask ignores bit 0x20, so 0x30 counts as 0x10 and passes. Bit 0x40 stays in the test, so
    // 0x50 is refused.
    uint8_t bits = control & 0xD0;
    return bits == 0x10 || bits == 0x90;
}

uint8_t CdromTrackControl::getNumberOfAudioChannels(uint8_t control)
{
    switch (control & 0xD0) {
    case 0x00:
    case 0x10:
        return 2;
    case 0x80:
    case 0x90:
        return 4;
    // What is left has bit 0x40 set, which marks a track that is not audio.
    default:
        return 0;
    }
}

CdromIoctlBlockHeadLocation::CdromIoctlBlockHeadLocation(uint8_t addressingMode) : CdromIoctlInputBlock(1, 6)
{
    setByte(1, addressingMode);
}

void CdromIoctlBlockHeadLocation::getHeadLocation(HsgAddress& location) const
{
    // In mode 1 the driver's value is a packed time and has to go through RedBookAddress; taken
    // directly it would be read as a sector number.
    if (getAddressingMode() == 1)
        location = RedBookAddress(getDword(2));
    else
        location = getDword(2);
}

void CdromIoctlBlockHeadLocation::getHeadLocation(RedBookAddress& location) const
{
    if (getAddressingMode() != 0)
        location = getDword(2);
    else
        location = HsgAddress(getDword(2));
}

CdromIoctlBlockSectorSize::CdromIoctlBlockSectorSize(uint8_t readMode) : CdromIoctlInputBlock(7, 4)
{
    setByte(1, readMode);
}

uint8_t CdromIoctlBlockAudioDiskInfo::getTrackInfo(uint8_t& first, uint8_t& last) const
{
    first = getByte(1);
    last = getByte(2);
    // This is the difference, not the count: tracks 1 to 12 give 11.
    return static_cast<uint8_t>(last - first);
}

CdromIoctlBlockAudioTrackInfo::CdromIoctlBlockAudioTrackInfo(uint8_t track) : CdromIoctlInputBlock(11, 7)
{
    setByte(1, track);
}

void CdromIoctlBlockQChannelInfo::getTrackRunTime(uint8_t& minutes, uint8_t& seconds, uint8_t& frames) const
{
    minutes = getByte(4);
    seconds = getByte(5);
    frames = getByte(6);
}

// Track time occupies bytes 4 to 6 and disk time bytes 8 to 10; byte 7 belongs to neither.
void CdromIoctlBlockQChannelInfo::getTrackRunTime(RedBookAddress& time) const
{
    time = RedBookAddress(getByte(4), getByte(5), getByte(6));
}

void CdromIoctlBlockQChannelInfo::getDiskRunTime(uint8_t& minutes, uint8_t& seconds, uint8_t& frames) const
{
    minutes = getByte(8);
    seconds = getByte(9);
    frames = getByte(10);
}

void CdromIoctlBlockQChannelInfo::getDiskRunTime(RedBookAddress& time) const
{
    time = RedBookAddress(getByte(8), getByte(9), getByte(10));
}

void CdromIoctlBlockUpcCode::getUpcCode(uint8_t* code) const
{
    // The caller's array must have room for kUpcBytes bytes; no terminator is added.
    for (uint32_t i = 0; i < kUpcBytes; ++i)
        code[i] = getByte(2 + i);
}

CdromIoctlBlockLock::CdromIoctlBlockLock() : CdromIoctlOutputBlock(1, 2)
{
    setByte(1, 1);
}

CdromIoctlBlockAudioControl::CdromIoctlBlockAudioControl(uint8_t input0, uint8_t input1, uint8_t input2,
                                                         uint8_t input3, uint8_t volume0, uint8_t volume1,
                                                         uint8_t volume2, uint8_t volume3)
    : CdromIoctlOutputBlock(3, 9)
{
    setChannelInfo(0, input0, volume0);
    setChannelInfo(1, input1, volume1);
    setChannelInfo(2, input2, volume2);
    setChannelInfo(3, input3, volume3);
}

void CdromIoctlBlockAudioControl::setChannelInfo(uint8_t channel, uint8_t input, uint8_t volume)
{
    // Each channel owns an input and volume pair. Channel 3 uses bytes 7 and 8, the last of the
    // 9-byte block, so a higher channel would fall outside it.
    if (channel > 3)
        return;
    setByte(1 + 2u * channel, input);
    setByte(2 + 2u * channel, volume);
}
