// CD positions: packed Red Book addresses (minute, second, frame) and sector numbers, converted
// as the CD-ROM extensions convert them.
#include "cdplayer/cdrom_layer.h"

#include "platform/dos/cd_addresses.h"

int32_t RedBookToSectors(uint32_t packed)
{
    return static_cast<int32_t>(dos::cdSectorOfPacked(packed));
}

void SectorsToRedBook(int32_t sector, int32_t& minutes, int32_t& seconds, int32_t& frames)
{
    uint8_t m = 0, s = 0, f = 0;
    dos::cdMsfOf(static_cast<uint32_t>(sector), m, s, f);
    minutes = m;
    seconds = s;
    frames = f;
}

bool IsAudioTrack(uint8_t control)
{
    const uint8_t kind = control & 0xD0;
    return kind == 0x00 || kind == 0x10;
}
