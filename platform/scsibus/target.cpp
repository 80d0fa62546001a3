/*
 * Runs one SCSI command at a time through a table of 256 handlers and turns the outcome into sense
 * state. The constructor builds the INQUIRY reply once from the profile and registers the
 * handlers. execute() settles held sense and pending unit attention before it dispatches, then
 * keeps the sense of a check condition, so a handler reports failure just by calling
 * checkCondition() on its request.
 */
#include "platform/scsibus/target.h"

#include <algorithm>
#include <cstring>

namespace scsibus {

namespace {

// Pads with spaces or cuts to `width` and writes no terminating NUL: "ABC" in 8 bytes is three
// letters and five spaces.
void putPadded(uint8_t* out, size_t width, const std::string& text)
{
    std::memset(out, ' ', width);
    std::memcpy(out, text.data(), std::min(width, text.size()));
}

}  // namespace

Target::Target(const pc::TargetProfile& profile) : profile_(profile)
{
    inquiryData_[0] = profile.peripheralType & 0x1F;
    inquiryData_[1] = profile.removable ? 0x80 : 0x00;
    inquiryData_[2] = 0x02;  // SCSI-2
    inquiryData_[3] = 0x02;  // response data format of SCSI-2
    // The additional length counts the bytes after this one: 36 - 5 = 31.
    inquiryData_[4] = kInquiryLength - 5;
    putPadded(&inquiryData_[8], 8, profile.vendor);
    putPadded(&inquiryData_[16], 16, profile.product);
    putPadded(&inquiryData_[32], 4, profile.revision);
    handle(opcode::kInquiry, &Target::inquiry);
    handle(opcode::kTestUnitReady, &Target::testUnitReady);
    handle(opcode::kRequestSense, &Target::requestSense);
    addSharedCommands();
}

void Target::execute(Request& request)
{
    const uint8_t code = request.opcode();
    beginCommand();
    // Held sense lasts until the next command; REQUEST SENSE is exempt because it has yet to read
    // it.
    if (code != opcode::kRequestSense)
        senseHeld_ = false;
    // The command that meets a unit attention is not carried out, and the condition is cleared as
    // it is reported, so a retry gets through. INQUIRY runs and leaves it pending.
    if (unitAttention_ && code != opcode::kInquiry && code != opcode::kRequestSense) {
        unitAttention_ = false;
        request.checkCondition(unitAttentionSense_);
    } else if (const Handler handler = handlers_[code]) {
        (this->*handler)(request);
    } else {
        request.checkCondition(kInvalidOpcode);
    }
    if (request.targetStatus() == target_status::kCheckCondition) {
        senseHeld_ = true;
        heldSense_ = request.sense();
    }
    endCommand();
}

bool Target::changeMedium(const std::string&, std::string& error)
{
    error = "the drive has no removable medium";
    return false;
}

void Target::reset()
{
    raiseUnitAttention(kResetOccurred);
}

void Target::raiseUnitAttention(const Sense& sense)
{
    // One condition is held at a time: a later one replaces it.
    unitAttention_ = true;
    unitAttentionSense_ = sense;
}

bool Target::ready(Sense&) const
{
    return true;
}

bool Target::requireReady(Request& request) const
{
    Sense why;
    if (ready(why))
        return true;
    request.checkCondition(why);
    return false;
}

void Target::inquiry(Request& request)
{
    // Vital product data pages are not kept.
    if ((request.cdbByte(1) & 0x01) || request.cdbByte(2) != 0) {
        request.checkCondition(kInvalidFieldInCdb);
        return;
    }
    request.sendData(inquiryData_.data(), std::min<uint32_t>(request.cdbByte(4), kInquiryLength));
}

void Target::testUnitReady(Request& request)
{
    requireReady(request);
}

void Target::requestSense(Request& request)
{
    Sense reported;
    // Held sense goes first and leaves a unit attention pending for later. With neither, the
    // default Sense is reported.
    if (senseHeld_) {
        reported = heldSense_;
        senseHeld_ = false;
    } else if (unitAttention_) {
        reported = unitAttentionSense_;
        unitAttention_ = false;
    }
    uint8_t bytes[kFixedSenseLength];
    writeFixedSense(reported, bytes);
    // In SCSI-2 an allocation length of 0 asks for 4 bytes.
    const uint8_t allocation = request.cdbByte(4);
    request.sendData(bytes, allocation == 0 ? 4u : std::min<uint32_t>(allocation, kFixedSenseLength));
}

}  // namespace scsibus
