#pragma once
// The family's own calls on the CD-ROM extensions' INT 2Fh function (AH = 15h), beside the
// standard ones: what its extensions driver answers and Busgate asks.
#include <cstdint>

namespace cdx_function {
constexpr uint16_t kFamilyCheck = 0x15E0;   // AX = version (major high), BX = kFamilySignature
constexpr uint16_t kMemoryUsage = 0x15E1;   // ES:BX <- 6-byte memory record
constexpr uint16_t kCacheInfo = 0x15E2;     // CX = cache 0..2, ES:BX <- 9-byte cache record
constexpr uint16_t kFileInfo = 0x15E3;      // ES:BX <- 14-byte file record
constexpr uint16_t kFamilySignature = 0x5443;
}  // namespace cdx_function
