/*
 * Carries out ASPI requests, each an SRB at a real-mode address in the DOS arena. callAspi refuses
 * a request with a code, queues a posted one, or runs it at once through executeSrb, which picks a
 * handler by the command byte. The handlers check that the SRB's full length lies in memory before
 * they use its later fields, and write the outcome into the SRB itself. The Bus supplies adapters,
 * units, forced faults and the trace. A posted SRB must stay in place until it completes, since
 * only its address is queued.
 */
#include "platform/scsibus/aspi_manager.h"

#include <algorithm>
#include <cstring>

#include "platform/dos/arena.h"
#include "platform/scsibus/bus.h"
#include "platform/scsibus/srb_fields.h"

namespace scsibus {

namespace {

namespace f = srb_field;

// Flags that match none of the three named values leave the direction to the command; the SRB's
// data length still counts then.
Direction directionOf(uint8_t flags)
{
    switch (flags & srb_flag::kDirectionMask) {
    case srb_flag::kDataIn:
        return Direction::In;
    case srb_flag::kDataOut:
        return Direction::Out;
    case srb_flag::kNoTransfer:
        return Direction::None;
    default:
        return Direction::ByCommand;
    }
}

// Fills a 16-byte field, padded with zeros. A name of 16 characters or more is cut to fit and has
// no terminator.
void putName(uint8_t* out, const std::string& name)
{
    std::memset(out, 0, 16);
    std::memcpy(out, name.data(), std::min<size_t>(16, name.size()));
}

// Reads only what lies in conventional memory: a traced SRB may be cut off by its end.
void trace(Bus& bus, dos::Arena& memory, uint32_t address, uint8_t command)
{
    // Needs no null check, as executeSrb has already found the header in memory; the longer parts
    // below are checked one by one.
    const uint8_t* header = memory.atRealMode(address, f::kHeaderLength);
    TraceEntry e;
    e.srbCommand = command;
    e.adapter = header[f::kAdapter];
    e.srbStatus = header[f::kStatus];
    // A host inquiry addresses an adapter alone, so no target or LUN is read.
    if (command == srb_command::kHostInquiry) {
        bus.trace().record(e);
        return;
    }
    if (const uint8_t* unit = memory.atRealMode(address, f::kLun + 1)) {
        e.target = unit[f::kTarget];
        e.lun = unit[f::kLun];
    }
    if (command == srb_command::kExecute) {
        const uint8_t* fixed = memory.atRealMode(address, f::kCdb);
        // The length byte comes from the program and a refused SRB is traced too, so it is capped
        // at 16 before it sizes the copy.
        const uint8_t length = fixed ? std::min<uint8_t>(fixed[f::kCdbLength], 16) : 0;
        if (const uint8_t* srb = memory.atRealMode(address, f::kCdb + length)) {
            e.cdbLength = length;
            std::memcpy(e.cdb.data(), srb + f::kCdb, length);
        }
    }
    bus.trace().record(e);
}

// The SRB's bytes when `length` of them lie in conventional memory; else marks it invalid.
uint8_t* fields(dos::Arena& memory, uint8_t* header, uint32_t address, uint32_t length)
{
    // When this is null the status can only be written through `header`, whose bytes the caller
    // has already checked.
    uint8_t* srb = memory.atRealMode(address, length);
    if (!srb)
        header[f::kStatus] = srb_status::kInvalid;
    return srb;
}

// The SRB's bytes for a command whose flags must all be clear; else marks it invalid.
uint8_t* flaglessFields(dos::Arena& memory, uint8_t* header, uint32_t address, uint32_t length)
{
    uint8_t* srb = fields(memory, header, address, length);
    if (srb && srb[f::kFlags] != 0) {
        srb[f::kStatus] = srb_status::kInvalid;
        return nullptr;
    }
    return srb;
}

// Finds the logical unit an SRB names, or writes the status that says why there is none.
Target* addressedUnit(Bus& bus, uint8_t* srb)
{
    HostAdapter* adapter = bus.adapter(srb[f::kAdapter]);
    if (!adapter) {
        srb[f::kStatus] = srb_status::kNoAdapter;
        return nullptr;
    }
    const uint8_t id = srb[f::kTarget];
    const uint8_t lun = srb[f::kLun];
    // Tested before the adapter is asked, so an impossible number is reported as invalid and a
    // possible but unused one as no device.
    if (id >= pc::kMaxTargetIds || lun >= pc::kMaxLuns) {
        srb[f::kStatus] = srb_status::kInvalid;
        return nullptr;
    }
    Target* unit = adapter->unit(id, lun);
    if (!unit)
        srb[f::kStatus] = srb_status::kNoDevice;
    return unit;
}

void hostInquiry(Bus& bus, dos::Arena& memory, uint8_t* header, uint32_t address)
{
    // The inquiry is longer than the header, so its own length is checked before the answer is
    // written.
    uint8_t* srb = flaglessFields(memory, header, address, f::kHostInquiryLength);
    if (!srb)
        return;
    HostAdapter* adapter = bus.adapter(srb[f::kAdapter]);
    if (!adapter) {
        srb[f::kStatus] = srb_status::kNoAdapter;
        return;
    }
    srb[f::kAdapterCount] = bus.adapterCount();
    srb[f::kAdapterId] = adapter->profile().scsiId;
    putName(srb + f::kManagerName, bus.managerName());
    putName(srb + f::kAdapterName, adapter->profile().name);
    std::memcpy(srb + f::kUniqueParameters, adapter->profile().unique.data(), pc::kUniqueParameterLength);
    srb[f::kStatus] = srb_status::kDone;
}

void getDeviceType(Bus& bus, dos::Arena& memory, uint8_t* header, uint32_t address)
{
    uint8_t* srb = flaglessFields(memory, header, address, f::kDeviceTypeLength);
    if (!srb)
        return;
    if (Target* unit = addressedUnit(bus, srb)) {
        srb[f::kPeripheralType] = unit->profile().peripheralType;
        srb[f::kStatus] = srb_status::kDone;
    }
}

void getDiskInformation(Bus& bus, dos::Arena& memory, uint8_t* header, uint32_t address)
{
    uint8_t* srb = flaglessFields(memory, header, address, f::kDiskInformationLength);
    if (!srb)
        return;
    if (Target* unit = addressedUnit(bus, srb)) {
        // A drive number of 0 means none: both fields become 0, and the request still succeeds.
        const uint8_t drive = unit->profile().biosDrive;
        // Bit 0: the BIOS serves the disk through INT 13h and DOS uses it.
        srb[f::kDriveFlags] = drive ? 0x01 : 0x00;
        srb[f::kBiosDrive] = drive;
        srb[f::kStatus] = srb_status::kDone;
    }
}

void resetDevice(Bus& bus, dos::Arena& memory, uint8_t* header, uint32_t address)
{
    uint8_t* srb = fields(memory, header, address, f::kResetLength);
    if (!srb)
        return;
    // A reset may be posted, so unlike the inquiries it can't use flaglessFields; every other flag
    // is refused.
    if (srb[f::kFlags] & ~srb_flag::kPosting) {
        srb[f::kStatus] = srb_status::kInvalid;
        return;
    }
    if (!addressedUnit(bus, srb))
        return;
    // addressedUnit has shown that the adapter exists. The reset is given the target ID alone; the
    // LUN only had to name an existing unit.
    bus.adapter(srb[f::kAdapter])->resetTarget(srb[f::kTarget]);
    srb[f::kHostStatus] = host_status::kOk;
    srb[f::kTargetStatus] = target_status::kGood;
    srb[f::kStatus] = srb_status::kDone;
}

// Auto-sense: as much of the fixed-format sense as the SRB's sense area holds, zeros after it.
void writeSenseArea(uint8_t* srb, uint8_t senseLength, const Sense& sense)
{
    uint8_t bytes[kFixedSenseLength];
    writeFixedSense(sense, bytes);
    // The sense area has no fixed offset but follows the CDB: after a 6-byte CDB it starts at kCdb
    // + 6.
    uint8_t* area = srb + f::kCdb + srb[f::kCdbLength];
    const uint32_t n = std::min<uint32_t>(senseLength, kFixedSenseLength);
    std::memcpy(area, bytes, n);
    std::memset(area + n, 0, senseLength - n);
}

void complete(uint8_t* srb, Target& unit, const Request& request, uint8_t senseLength)
{
    srb[f::kHostStatus] = request.hostStatus();
    srb[f::kTargetStatus] = request.targetStatus();
    // senseDelivered() is called only once the sense is in the SRB; with a sense length of 0 the
    // unit is not told so.
    if (request.targetStatus() == target_status::kCheckCondition && senseLength > 0) {
        writeSenseArea(srb, senseLength, request.sense());
        unit.senseDelivered();
    }
    // Done needs both statuses good, and is written after them and the sense.
    srb[f::kStatus] = request.hostStatus() == host_status::kOk && request.targetStatus() == target_status::kGood
                          ? srb_status::kDone
                          : srb_status::kError;
}

void completeForced(uint8_t* srb, const ForcedOutcome& outcome, uint8_t senseLength)
{
    // Sense goes with a check condition, so a forced outcome that has sense but a good target
    // status is changed to one.
    uint8_t targetStatus = outcome.targetStatus;
    if (outcome.hasSense && targetStatus == target_status::kGood)
        targetStatus = target_status::kCheckCondition;
    srb[f::kHostStatus] = outcome.hostStatus;
    srb[f::kTargetStatus] = targetStatus;
    if (outcome.hasSense && senseLength > 0)
        writeSenseArea(srb, senseLength, outcome.sense);
    // A forced SRB status wins over the others. With none, sense alone gives an error, because the
    // target status was raised above.
    srb[f::kStatus] = outcome.srbStatus ? outcome.srbStatus
                      : outcome.hostStatus == 0 && targetStatus == 0 ? srb_status::kDone
                                                                     : srb_status::kError;
}

void executeIo(Bus& bus, dos::Arena& memory, uint8_t* header, uint32_t address)
{
    // Checked in two steps: the fixed part first, since it holds the two lengths from which the
    // full size is worked out.
    uint8_t* srb = fields(memory, header, address, f::kCdb);
    if (!srb)
        return;
    const uint8_t flags = srb[f::kFlags];
    const uint8_t cdbLength = srb[f::kCdbLength];
    const uint8_t senseLength = srb[f::kSenseLength];
    if ((flags & (srb_flag::kReserved | srb_flag::kLinked)) || getDword(srb + f::kLinkPointer) != 0 ||
        cdbLength == 0 || cdbLength > 16) {
        srb[f::kStatus] = srb_status::kInvalid;
        return;
    }
    // A 10-byte CDB with 14 sense bytes needs kCdb + 24 bytes. This covers the CDB read below and
    // the sense area written at the end.
    if (!fields(memory, header, address, f::kCdb + cdbLength + senseLength))
        return;
    Target* unit = addressedUnit(bus, srb);
    if (!unit)
        return;
    const Direction direction = directionOf(flags);
    // Without a transfer the length counts as 0, so whatever the data length and address fields
    // hold is ignored.
    uint32_t dataLength = direction == Direction::None ? 0 : getDword(srb + f::kDataLength);
    uint8_t* data = nullptr;
    if (dataLength) {
        // The whole buffer must lie in memory. With a length of 0 this is skipped and the request
        // gets a null pointer.
        data = memory.atRealMode(getDword(srb + f::kDataAddress), dataLength);
        if (!data) {
            srb[f::kStatus] = srb_status::kInvalid;
            return;
        }
    }
    ForcedOutcome forced;
    // Asked only after the SRB has passed its checks, so a malformed request takes no forced
    // outcome. When there is one, the unit never sees the command.
    if (bus.faults().takeForced(srb[f::kAdapter], srb[f::kTarget], srb[f::kLun], srb[f::kCdb], forced)) {
        completeForced(srb, forced, senseLength);
        return;
    }
    Request request(srb + f::kCdb, cdbLength, data, dataLength, direction);
    // The two media calls enclose the command, one just before it and one before its result is
    // written to the SRB.
    bus.followMedia();
    unit->execute(request);
    bus.publishMedia();
    complete(srb, *unit, request, senseLength);
}

}  // namespace

void executeSrb(Bus& bus, uint32_t address)
{
    dos::Arena& memory = dos::arena();
    uint8_t* srb = memory.atRealMode(address, f::kHeaderLength);
    // Without a whole header there is no status byte to write, so nothing is reported.
    if (!srb)
        return;
    // Kept in a local, because the trace needs it after the handler has written to the SRB.
    const uint8_t command = srb[f::kCommand];
    switch (command) {
    case srb_command::kHostInquiry:
        hostInquiry(bus, memory, srb, address);
        break;
    case srb_command::kGetDeviceType:
        getDeviceType(bus, memory, srb, address);
        break;
    case srb_command::kExecute:
        executeIo(bus, memory, srb, address);
        break;
    case srb_command::kResetDevice:
        resetDevice(bus, memory, srb, address);
        break;
    case srb_command::kGetDiskInformation:
        getDiskInformation(bus, memory, srb, address);
        break;
    default:
        srb[f::kStatus] = srb_status::kInvalid;
        break;
    }
    // Traced after the handler, so that the entry shows the final status.
    if (bus.trace().enabled())
        trace(bus, memory, address, command);
}

bool aspiInstalled()
{
    return bus().aspiInstalled();
}

uint16_t callAspi(uint32_t srbRealModeAddress)
{
    Bus& b = bus();
    // A forced refusal comes before every other test and leaves the SRB untouched.
    if (const uint16_t code = b.faults().takeRefusal())
        return code;
    if (!b.aspiInstalled())
        return kRefusedNoManager;
    uint8_t* srb = dos::arena().atRealMode(srbRealModeAddress, srb_field::kHeaderLength);
    if (!srb)
        return kRefusedOutsideMemory;
    // Refused before its fields are used, so that a waiting SRB is neither run now nor queued
    // twice.
    if (b.isQueued(srbRealModeAddress))
        return kRefusedPending;
    const uint8_t command = srb[f::kCommand];
    // Only these two commands can be posted. On the others the posting flag leads to
    // flaglessFields, which marks the SRB invalid.
    if ((srb[f::kFlags] & srb_flag::kPosting) &&
        (command == srb_command::kExecute || command == srb_command::kResetDevice)) {
        // Set before queueing, so the program finds the request pending when the call returns.
        srb[f::kStatus] = srb_status::kPending;
        b.queuePosted(srbRealModeAddress);
        return 0;
    }
    // A return of 0 means only that the request was accepted; its success or failure is in the
    // SRB's status.
    executeSrb(b, srbRealModeAddress);
    return 0;
}

unsigned pumpPostedRequests()
{
    // A program that never reached the manager has nothing queued, and its idle steps must
    // not build the bus (which opens and locks the PC's media images).
    Bus* b = builtBus();
    return b != nullptr ? b->pumpPosted() : 0;
}

}  // namespace scsibus
