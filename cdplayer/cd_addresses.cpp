// CD positions: packed Red Book addresses (minute, second, frame) and sector numbers, with
// 75 frames a second and the 2-second lead-in.
#include "cdplayer/cdrom_layer.h"

int32_t RedBookToSectors(uint32_t packed)
{
    const int32_t minutes = static_cast<int32_t>((packed >> 16) & 0xFF);
    const int32_t seconds = static_cast<int32_t>((packed >> 8) & 0xFF);
    const int32_t frames = static_cast<int32_t>(packed & 0xFF);
    return (minutes * 60 + seconds - 2) * 75 + frames;
}

void SectorsToRedBook(int32_t sector, int32_t& minutes, int32_t& seconds, int32_t& frames)
{
    minutes = sector / 4500;
    seconds = (sector % 4500) / 75;
    frames = sector - seconds * 75 - minutes * 4500;
    seconds += 2;
    if (seconds >= 60) {
        seconds -= 60;
        minutes += 1;
    }
}

bool IsAudioTrack(uint8_t control)
{
    const uint8_t kind = control & 0xD0;
    return kind == 0x00 || kind == 0x10;
}
