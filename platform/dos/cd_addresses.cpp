/*
 * Converts between sector numbers and minute, second and frame positions, separate or packed. The
 * packed forms go through the plain ones, so the 150-frame offset is applied in just two places.
 */
#include "platform/dos/cd_addresses.h"

namespace dos {

void cdMsfOf(uint32_t sector, uint8_t& minutes, uint8_t& seconds, uint8_t& frames)
{
    // Sector 16 gives f = 166, so 00:02:16; sector 4294967146 wraps to f = 0, so 00:00:00.
    const uint32_t f = sector + kCdLeadInFrames;
    minutes = static_cast<uint8_t>(f / (60 * kCdFramesPerSecond));
    seconds = static_cast<uint8_t>(f / kCdFramesPerSecond % 60);
    frames = static_cast<uint8_t>(f % kCdFramesPerSecond);
}

uint32_t cdSectorOf(uint8_t minutes, uint8_t seconds, uint8_t frames)
{
    return (minutes * 60u + seconds) * kCdFramesPerSecond + frames - kCdLeadInFrames;
}

uint32_t cdPackedOf(uint32_t sector)
{
    uint8_t m = 0, s = 0, f = 0;
    cdMsfOf(sector, m, s, f);
    return static_cast<uint32_t>(m) << 16 | static_cast<uint32_t>(s) << 8 | f;
}

uint32_t cdSectorOfPacked(uint32_t packed)
{
    return cdSectorOf(static_cast<uint8_t>(packed >> 16), static_cast<uint8_t>(packed >> 8),
                      static_cast<uint8_t>(packed));
}

}  // namespace dos
