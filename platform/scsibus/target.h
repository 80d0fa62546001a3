#pragma once
// A logical unit on the simulated bus. A target is a table of command handlers indexed by
// opcode; every kind of device fills in its own on top of the ones all targets share
// (INQUIRY, TEST UNIT READY, REQUEST SENSE, and in target_commands.cpp the diagnostics,
// reservations, data buffer and log pages of SCSI-2). execute() carries one request from arrival
// to its status: the unit attention a reset left, the handler or ILLEGAL REQUEST for an
// opcode without one, and the sense kept for a following REQUEST SENSE.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc/profile.h"
#include "platform/scsibus/request.h"

namespace scsibus {

namespace opcode {
constexpr uint8_t kTestUnitReady = 0x00;
constexpr uint8_t kRequestSense = 0x03;
constexpr uint8_t kRead6 = 0x08;
constexpr uint8_t kWrite6 = 0x0A;
constexpr uint8_t kInquiry = 0x12;
constexpr uint8_t kReadCapacity = 0x25;
constexpr uint8_t kRead10 = 0x28;
constexpr uint8_t kWrite10 = 0x2A;
}  // namespace opcode

constexpr uint32_t kInquiryLength = 36;
constexpr uint32_t kDataBufferCapacity = 4096;

class Target {
public:
    explicit Target(const pc::TargetProfile& profile);
    virtual ~Target() = default;
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    const pc::TargetProfile& profile() const { return profile_; }
    // Why the device cannot work with its medium (an image missing or in use); empty when it can.
    const std::string& problem() const { return problem_; }

    void execute(Request& request);

    // The image of the medium in the drive, as the profile names it (empty when the drive is
    // empty); a device without a removable medium keeps the one it was built with.
    virtual std::string mediumImage() const { return profile_.image; }
    // The medium at `path` goes in (none when empty) as a person changes it by hand, whatever
    // the programs did to the drive. False with the reason; the drive then holds nothing usable.
    virtual bool changeMedium(const std::string& path, std::string& error);

    // A bus device reset: the next command other than INQUIRY and REQUEST SENSE is told so.
    void reset();
    void raiseUnitAttention(const Sense& sense);
    // The initiator fetched the sense of the last check condition on its own (auto-sense).
    void senseDelivered() { senseHeld_ = false; }

protected:
    using Handler = void (Target::*)(Request&);

    template <class Device>
    void handle(uint8_t code, void (Device::*handler)(Request&))
    {
        handlers_[code] = static_cast<Handler>(handler);
    }

    // Around each command: a device that holds its medium only while it uses it takes and
    // lets go of it here.
    virtual void beginCommand() {}
    virtual void endCommand() {}
    // True when the medium can be used; else `why` tells the initiator.
    virtual bool ready(Sense& why) const;
    // Reports a check condition for `request` unless the medium is ready.
    bool requireReady(Request& request) const;
    void setProblem(std::string problem) { problem_ = std::move(problem); }

private:
    void inquiry(Request& request);
    void testUnitReady(Request& request);
    void requestSense(Request& request);

    void addSharedCommands();
    void sendDiagnostic(Request& request);
    void receiveDiagnostic(Request& request);
    void readBuffer(Request& request);
    void writeBuffer(Request& request);
    bool bufferRangeValid(Request& request, uint8_t mode, uint32_t offset);
    void reserveOrRelease(Request& request);
    void logSense(Request& request);
    void logSelect(Request& request);

    pc::TargetProfile profile_;
    std::string problem_;
    std::array<Handler, 256> handlers_{};
    std::array<uint8_t, kInquiryLength> inquiryData_{};
    bool unitAttention_ = false;
    Sense unitAttentionSense_;
    bool senseHeld_ = false;
    Sense heldSense_;
    std::vector<uint8_t> buffer_ = std::vector<uint8_t>(kDataBufferCapacity, 0);
};

}  // namespace scsibus
