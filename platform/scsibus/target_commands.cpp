// The SCSI-2 commands that every kind of target answers alike beyond INQUIRY, TEST UNIT READY
// and REQUEST SENSE: the diagnostics, reservations, the data buffer and the log pages. The PC
// has one initiator, so reservations never conflict.
#include <algorithm>
#include <vector>

#include "platform/scsibus/big_endian.h"
#include "platform/scsibus/target.h"

namespace scsibus {

namespace {

namespace shared_opcode {
constexpr uint8_t kReserve = 0x16;
constexpr uint8_t kRelease = 0x17;
constexpr uint8_t kReceiveDiagnostic = 0x1C;
constexpr uint8_t kSendDiagnostic = 0x1D;
constexpr uint8_t kWriteBuffer = 0x3B;
constexpr uint8_t kReadBuffer = 0x3C;
constexpr uint8_t kLogSelect = 0x4C;
constexpr uint8_t kLogSense = 0x4D;
}  // namespace shared_opcode

// Log pages: the list of supported pages, and the write and read error counters, whose seven
// counters (SCSI-2 parameter codes 0-6) stay 0 on a device that never fails.
constexpr uint8_t kSupportedLogPages = 0x00;
constexpr uint8_t kWriteErrorCounters = 0x02;
constexpr uint8_t kReadErrorCounters = 0x03;
constexpr uint16_t kErrorCounterParameters = 7;

// A 24-bit field of the command block.
uint32_t cdbTriple(const Request& request, unsigned i)
{
    return static_cast<uint32_t>(request.cdbByte(i)) << 16 | request.cdbWord(i + 1);
}

}  // namespace

void Target::addSharedCommands()
{
    handle(shared_opcode::kReserve, &Target::reserveOrRelease);
    handle(shared_opcode::kRelease, &Target::reserveOrRelease);
    handle(shared_opcode::kReceiveDiagnostic, &Target::receiveDiagnostic);
    handle(shared_opcode::kSendDiagnostic, &Target::sendDiagnostic);
    handle(shared_opcode::kWriteBuffer, &Target::writeBuffer);
    handle(shared_opcode::kReadBuffer, &Target::readBuffer);
    handle(shared_opcode::kLogSelect, &Target::logSelect);
    handle(shared_opcode::kLogSense, &Target::logSense);
}

void Target::sendDiagnostic(Request& request)
{
    const bool pageFormat = (request.cdbByte(1) & 0x10) != 0;
    const bool selfTest = (request.cdbByte(1) & 0x04) != 0;
    const uint16_t length = request.cdbWord(3);
    if (length == 0)
        return;  // the self-test, or nothing at all, passes
    if (selfTest || !pageFormat) {
        request.checkCondition(kInvalidFieldInCdb);
        return;
    }
    // The only page the device knows is the list of its pages, which RECEIVE DIAGNOSTIC returns.
    const uint8_t* list = request.dataOut(length);
    if (list && (length < 4 || list[0] != 0x00 || getBigEndian(list + 2, 2) != 0))
        request.checkCondition(kInvalidFieldInParameterList);
}

void Target::receiveDiagnostic(Request& request)
{
    const uint8_t supportedPages[] = {0x00, 0x00, 0x00, 0x01, 0x00};
    request.sendData(supportedPages, std::min<uint32_t>(request.cdbWord(3), sizeof supportedPages));
}

void Target::readBuffer(Request& request)
{
    const uint8_t mode = request.cdbByte(1) & 0x07;
    const uint32_t offset = cdbTriple(request, 3);
    const uint32_t allocation = cdbTriple(request, 6);
    if (mode == 3) {
        uint8_t descriptor[4] = {0x00};  // any offset boundary
        putBigEndian(descriptor + 1, kDataBufferCapacity, 3);
        request.sendData(descriptor, std::min<uint32_t>(allocation, sizeof descriptor));
        return;
    }
    if (!bufferRangeValid(request, mode, offset))
        return;
    std::vector<uint8_t> data;
    if (mode == 0) {
        data.resize(4);
        putBigEndian(data.data() + 1, kDataBufferCapacity, 3);
    }
    data.insert(data.end(), buffer_.begin() + offset, buffer_.end());
    request.sendData(data.data(), std::min<uint32_t>(allocation, static_cast<uint32_t>(data.size())));
}

void Target::writeBuffer(Request& request)
{
    const uint8_t mode = request.cdbByte(1) & 0x07;
    const uint32_t offset = cdbTriple(request, 3);
    const uint32_t length = cdbTriple(request, 6);
    if (!bufferRangeValid(request, mode, offset))
        return;
    // Mode 0 sends a 4-byte header before the data.
    const uint32_t header = mode == 0 ? 4 : 0;
    if (length != 0 && (length < header || length - header > kDataBufferCapacity - offset)) {
        request.checkCondition(kInvalidFieldInCdb);
        return;
    }
    if (length == 0)
        return;
    if (const uint8_t* data = request.dataOut(length))
        std::copy(data + header, data + length, buffer_.begin() + offset);
}

// Modes 0 (header and data, buffer 0 from its start) and 2 (data), of buffer 0.
bool Target::bufferRangeValid(Request& request, uint8_t mode, uint32_t offset)
{
    const bool valid = (mode == 0 && offset == 0) || (mode == 2 && offset <= kDataBufferCapacity);
    if (!valid || request.cdbByte(2) != 0)
        request.checkCondition(kInvalidFieldInCdb);
    return valid && request.cdbByte(2) == 0;
}

void Target::reserveOrRelease(Request& request)
{
    // Extents are optional in SCSI-2 (and bit 0 is reserved where a device has none): only the
    // whole unit is reserved or released.
    if (request.cdbByte(1) & 0x01)
        request.checkCondition(kInvalidFieldInCdb);
}

void Target::logSense(Request& request)
{
    const bool parameterPointerControl = (request.cdbByte(1) & 0x02) != 0;
    const bool saveParameters = (request.cdbByte(1) & 0x01) != 0;
    const uint8_t pageCode = request.cdbByte(2) & 0x3F;
    const uint16_t pointer = request.cdbWord(5);
    if (saveParameters || (!parameterPointerControl && pointer != 0)) {
        request.checkCondition(kInvalidFieldInCdb);
        return;
    }
    std::vector<uint8_t> page = {pageCode, 0x00, 0x00, 0x00};
    if (pageCode == kSupportedLogPages) {
        page.insert(page.end(), {kSupportedLogPages, kWriteErrorCounters, kReadErrorCounters});
    } else if (pageCode == kWriteErrorCounters || pageCode == kReadErrorCounters) {
        for (uint16_t code = pointer; code < kErrorCounterParameters; ++code)
            page.insert(page.end(), {0x00, static_cast<uint8_t>(code), 0x00, 0x04, 0x00, 0x00, 0x00, 0x00});
    } else {
        request.checkCondition(kInvalidFieldInCdb);
        return;
    }
    putBigEndian(page.data() + 2, static_cast<uint32_t>(page.size() - 4), 2);
    request.sendData(page.data(), std::min<uint32_t>(request.cdbWord(7), static_cast<uint32_t>(page.size())));
}

void Target::logSelect(Request& request)
{
    const bool parameterCodeReset = (request.cdbByte(1) & 0x02) != 0;
    const bool saveParameters = (request.cdbByte(1) & 0x01) != 0;
    const uint16_t length = request.cdbWord(7);
    // Log parameters are not saved.
    if (saveParameters || (parameterCodeReset && length != 0)) {
        request.checkCondition(kInvalidFieldInCdb);
        return;
    }
    // The counters are all 0, so a reset or new values of 0 leave nothing to keep.
    if (length == 0)
        return;
    const uint8_t* list = request.dataOut(length);
    if (!list)
        return;
    for (uint32_t at = 0; at < length;) {
        const uint8_t code = list[at] & 0x3F;
        if (at + 4 > length || (code != kWriteErrorCounters && code != kReadErrorCounters)) {
            request.checkCondition(kInvalidFieldInParameterList);
            return;
        }
        at += 4 + getBigEndian(list + at + 2, 2);
    }
}

}  // namespace scsibus
