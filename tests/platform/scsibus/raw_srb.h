#pragma once
// SRBs written byte by byte into the simulated PC's conventional memory, as a program
// hands them to the ASPI manager, and read back the same way.
#include <cstdint>
#include <cstring>
#include <vector>

#include "support/sim_pc.h"

namespace scsibus_test {

class RawSrbs {
public:
    explicit RawSrbs(test_support::SimPc& pc) : pc_(pc) {}

    uint32_t hostInquiry(uint8_t adapter)
    {
        const uint32_t a = pc_.allocate(58);
        bytes(a)[0] = 0;
        bytes(a)[2] = adapter;
        return a;
    }

    // Command 4 or 6 (or any other code) addressed to one unit.
    uint32_t addressed(uint8_t command, uint8_t adapter, uint8_t target, uint8_t lun, uint8_t flags = 0)
    {
        const uint32_t a = pc_.allocate(72);
        uint8_t* s = bytes(a);
        s[0] = command;
        s[2] = adapter;
        s[3] = flags;
        s[8] = target;
        s[9] = lun;
        return a;
    }

    // An execute SRB with its own data buffer of `dataLength` bytes (none when 0); the four
    // bytes behind the sense area hold a marker that the ASPI manager must leave alone.
    uint32_t execute(uint8_t adapter, uint8_t target, uint8_t lun, uint8_t flags, const std::vector<uint8_t>& cdb,
                     uint32_t dataLength, uint8_t senseLength = 18)
    {
        const uint32_t length = 64 + static_cast<uint32_t>(cdb.size()) + senseLength + 8;
        const uint32_t a = pc_.allocate(length);
        uint8_t* s = bytes(a);
        s[0] = 2;
        s[2] = adapter;
        s[3] = flags;
        s[8] = target;
        s[9] = lun;
        putDword(s + 10, dataLength);
        s[14] = senseLength;
        if (dataLength)
            putDword(s + 15, pc_.allocate(dataLength));
        s[23] = static_cast<uint8_t>(cdb.size());
        if (!cdb.empty())
            std::memcpy(s + 64, cdb.data(), cdb.size());
        putDword(s + 64 + cdb.size() + senseLength, kOwnerMarker);
        return a;
    }

    uint8_t* bytes(uint32_t srb, uint32_t length = 8) { return pc_.at(srb, length); }
    uint8_t status(uint32_t srb) { return bytes(srb)[1]; }
    uint8_t hostStatus(uint32_t srb) { return bytes(srb, 26)[24]; }
    uint8_t targetStatus(uint32_t srb) { return bytes(srb, 26)[25]; }
    uint8_t* sense(uint32_t srb) { return bytes(srb, 64 + 16 + 255) + 64 + bytes(srb, 24)[23]; }
    uint32_t owner(uint32_t srb) { return getDword(sense(srb) + bytes(srb, 15)[14]); }
    uint8_t* data(uint32_t srb)
    {
        const uint8_t* s = bytes(srb, 19);
        return pc_.at(getDword(s + 15), getDword(s + 10));
    }

    static constexpr uint32_t kOwnerMarker = 0xC0FFEE01;

    static void putDword(uint8_t* p, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
    static uint32_t getDword(const uint8_t* p)
    {
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
               static_cast<uint32_t>(p[3]) << 24;
    }

private:
    test_support::SimPc& pc_;
};

inline const std::vector<uint8_t> kInquiry{0x12, 0, 0, 0, 36, 0};
inline const std::vector<uint8_t> kTestUnitReady{0x00, 0, 0, 0, 0, 0};
inline const std::vector<uint8_t> kRequestSense{0x03, 0, 0, 0, 18, 0};
inline const std::vector<uint8_t> kReadCapacity{0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0};

}  // namespace scsibus_test
