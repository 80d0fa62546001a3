#pragma once
// One SCSI command on its way through a target: the command block and the host's data
// buffer as the initiator gave them, the data phase the target asks for, and the outcome
// (target status, host adapter status, sense) that the ASPI manager reports back.
#include <cstdint>

#include "platform/scsibus/sense.h"

namespace scsibus {

// Direction the initiator announced for the data phase (SRB flags bits 3-4).
enum class Direction : uint8_t {
    ByCommand,  // 00h: as the command implies
    In,         // 08h: target to host
    Out,        // 10h: host to target
    None,       // 18h: no transfer
};

namespace target_status {
constexpr uint8_t kGood = 0x00;
constexpr uint8_t kCheckCondition = 0x02;
}  // namespace target_status

namespace host_status {
constexpr uint8_t kOk = 0x00;
constexpr uint8_t kDataOverrun = 0x12;       // the target moved more (or wanted more) than the buffer holds
constexpr uint8_t kPhaseSequence = 0x14;     // the target's data phase ran against the announced direction
}  // namespace host_status

class Request {
public:
    Request(const uint8_t* cdb, uint8_t cdbLength, uint8_t* data, uint32_t dataLength, Direction direction)
        : cdb_(cdb), data_(data), dataLength_(dataLength), cdbLength_(cdbLength), direction_(direction)
    {
    }

    uint8_t opcode() const { return cdb_[0]; }
    uint8_t cdbLength() const { return cdbLength_; }
    uint8_t cdbByte(unsigned i) const { return i < cdbLength_ ? cdb_[i] : 0; }
    uint16_t cdbWord(unsigned i) const { return static_cast<uint16_t>(cdbByte(i) << 8 | cdbByte(i + 1)); }
    uint32_t cdbDword(unsigned i) const { return static_cast<uint32_t>(cdbWord(i)) << 16 | cdbWord(i + 2); }

    // Data-in phase of `wanted` bytes: where the target writes them, `granted` of them fitting
    // the host's buffer. A short buffer is an overrun; a phase the host did not announce fails.
    uint8_t* dataIn(uint32_t wanted, uint32_t& granted);
    void sendData(const uint8_t* bytes, uint32_t count);
    // Data-out phase: the `count` bytes the host sends, or null when it does not offer them all
    // (the host status then says why, and the target must not act on a part).
    const uint8_t* dataOut(uint32_t count);

    void checkCondition(const Sense& sense);

    uint8_t targetStatus() const { return targetStatus_; }
    uint8_t hostStatus() const { return hostStatus_; }
    const Sense& sense() const { return sense_; }

private:
    bool phaseAllowed(Direction phase, uint32_t count);

    const uint8_t* cdb_;
    uint8_t* data_;
    uint32_t dataLength_;
    uint8_t cdbLength_;
    Direction direction_;
    uint8_t targetStatus_ = target_status::kGood;
    uint8_t hostStatus_ = host_status::kOk;
    Sense sense_;
};

}  // namespace scsibus
