#include "platform/scsibus/cd_sector_code.h"

#include <array>
#include <cstring>

namespace scsibus {

namespace {

constexpr uint32_t kEdcEnd = 2064;      // the EDC covers bytes 0 to 2063
constexpr uint32_t kParityFrom = 12;    // P and Q cover the header and everything behind it
constexpr uint32_t kPParity = 2076;
constexpr uint32_t kQParity = 2248;

struct Tables {
    std::array<uint32_t, 256> edc{};
    std::array<uint8_t, 256> times2{};        // multiplication by alpha in GF(2^8), x^8+x^4+x^3+x^2+1
    std::array<uint8_t, 256> over3{};         // division by 1 + alpha
    Tables()
    {
        for (uint32_t i = 0; i < 256; ++i) {
            // The EDC polynomial (x^16 + x^15 + x^2 + 1)(x^16 + x^2 + x + 1), bits taken low first.
            uint32_t e = i;
            for (int bit = 0; bit < 8; ++bit)
                e = e >> 1 ^ ((e & 1) != 0 ? 0xD8018001u : 0u);
            edc[i] = e;
            times2[i] = static_cast<uint8_t>(i << 1 ^ ((i & 0x80) != 0 ? 0x11D : 0));
        }
        for (uint32_t i = 0; i < 256; ++i)
            over3[i ^ times2[i]] = static_cast<uint8_t>(i);
    }
};

const Tables& tables()
{
    static const Tables t;
    return t;
}

// One parity set: `vectors` codewords of `length` bytes each, the n-th starting at byte
// (n / 2) * `start` + n % 2 and stepping by `step` through the `length` * `vectors` bytes from
// kParityFrom; their two parity bytes go to `out`[n] and `out`[n + vectors].
void parity(uint8_t* raw, uint32_t vectors, uint32_t length, uint32_t start, uint32_t step, uint8_t* out)
{
    const Tables& t = tables();
    const uint8_t* from = raw + kParityFrom;
    const uint32_t size = vectors * length;
    for (uint32_t n = 0; n < vectors; ++n) {
        uint32_t at = (n >> 1) * start + (n & 1);
        uint8_t weighted = 0;
        uint8_t sum = 0;
        for (uint32_t k = 0; k < length; ++k) {
            weighted = t.times2[weighted ^ from[at]];
            sum ^= from[at];
            at += step;
            if (at >= size)
                at -= size;
        }
        const uint8_t p0 = t.over3[t.times2[weighted] ^ sum];
        out[n] = p0;
        out[n + vectors] = p0 ^ sum;
    }
}

}  // namespace

void cdMode1ErrorCodes(uint8_t* raw)
{
    const Tables& t = tables();
    uint32_t edc = 0;
    for (uint32_t i = 0; i < kEdcEnd; ++i)
        edc = edc >> 8 ^ t.edc[(edc ^ raw[i]) & 0xFF];
    for (int i = 0; i < 4; ++i)
        raw[kEdcEnd + i] = static_cast<uint8_t>(edc >> (8 * i));
    std::memset(raw + kEdcEnd + 4, 0, 8);
    parity(raw, 86, 24, 2, 86, raw + kPParity);
    parity(raw, 52, 43, 86, 88, raw + kQParity);
}

}  // namespace scsibus
