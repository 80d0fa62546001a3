/*
 * Packs a Sense into fixed-format bytes, clearing all 18 first so that those without a source
 * field read as zero.
 */
#include "platform/scsibus/sense.h"

#include <cstring>

namespace scsibus {

void writeFixedSense(const Sense& sense, uint8_t* out)
{
    std::memset(out, 0, kFixedSenseLength);
    out[0] = static_cast<uint8_t>(0x70 | (sense.informationValid ? 0x80 : 0x00));
    out[2] = static_cast<uint8_t>((sense.filemark ? 0x80 : 0) | (sense.endOfMedium ? 0x40 : 0) |
                                  (sense.incorrectLength ? 0x20 : 0) | (sense.key & 0x0F));
    // The information goes out big-endian, unlike the SRB's own fields.
    out[3] = static_cast<uint8_t>(sense.information >> 24);
    out[4] = static_cast<uint8_t>(sense.information >> 16);
    out[5] = static_cast<uint8_t>(sense.information >> 8);
    out[6] = static_cast<uint8_t>(sense.information);
    // Counts the bytes that follow this one: 18 - 8 = 10.
    out[7] = kFixedSenseLength - 8;
    out[12] = sense.asc;
    out[13] = sense.ascq;
}

}  // namespace scsibus
