#pragma once
// CD positions as the CD-ROM extensions' requests carry them: HSG sector numbers counted from
// 00:02:00, and Red Book minute, second and frame (75 frames a second), packed as
// minute << 16 | second << 8 | frame. Sector numbers before 00:02:00 wrap to just under 2^32.
#include <cstdint>

namespace dos {

constexpr uint32_t kCdFramesPerSecond = 75;
constexpr uint32_t kCdLeadInFrames = 2 * kCdFramesPerSecond;

void cdMsfOf(uint32_t sector, uint8_t& minutes, uint8_t& seconds, uint8_t& frames);
uint32_t cdSectorOf(uint8_t minutes, uint8_t seconds, uint8_t frames);

uint32_t cdPackedOf(uint32_t sector);
uint32_t cdSectorOfPacked(uint32_t packed);

}  // namespace dos
