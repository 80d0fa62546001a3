#pragma once
// Multi-byte fields of SCSI parameter data: most significant byte first.
#include <cstdint>

namespace scsibus {

inline void putBigEndian(uint8_t* out, uint32_t value, unsigned bytes)
{
    for (unsigned i = 0; i < bytes; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * (bytes - 1 - i)));
}

inline uint32_t getBigEndian(const uint8_t* in, unsigned bytes)
{
    uint32_t value = 0;
    for (unsigned i = 0; i < bytes; ++i)
        value = value << 8 | in[i];
    return value;
}

}  // namespace scsibus
