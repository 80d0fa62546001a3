/*
 * Builds the ASPI request block for one SCSI command and keeps it in step with the C++ objects it
 * describes. The block is a 64-byte header, then the command bytes, the sense area and a handle
 * that leads back to the owning object. Constructors and setters copy lengths and real-mode
 * addresses from the member objects into the header, and validate() checks that both sides still
 * agree. After completion getSenseData() brings the sense bytes and statuses back. A posted
 * request returns through aspiIoPostRoutine(), which finds the owner by its handle.
 */
#include "aspisrb.h"

#include "platform/dos/far_pointers.h"

#include <cstring>

namespace {

constexpr uint32_t kHeaderLength = 64;
constexpr uint32_t kTrailerLength = 8;   // the owner's handle and 4 spare bytes
constexpr uint8_t kPosting = 0x01;

// A 12-byte command with 18 sense bytes needs 64 + 12 + 18 + 8 = 102 bytes, the size the default
// constructor asks for.
uint32_t srbLength(const ScsiCdb& cdb, const ScsiSenseData& sense)
{
    return kHeaderLength + cdb.getLength() + sense.getLength() + kTrailerLength;
}

}  // namespace

AspiIoSrb::AspiIoSrb(uint8_t adapter, uint8_t flags, uint8_t target, uint8_t lun, const ScsiCdb& cdb,
                     const ScsiData& data, const ScsiSenseData& sense, PostRoutine post)
    : AspiSrbHeader(srbLength(cdb, sense)), postRoutine_(post), cdb_(cdb), dataBlock_(data), senseData_(sense)
{
    writeRequest(adapter, flags, target, lun);
}

AspiIoSrb::AspiIoSrb(uint8_t adapter, uint8_t flags, uint8_t target, uint8_t lun, const ScsiCdb& cdb,
                     const ScsiSenseData& sense, PostRoutine post)
    : AspiSrbHeader(srbLength(cdb, sense)), postRoutine_(post), cdb_(cdb), dataBlock_(0, eConventionalMemory),
      senseData_(sense)
{
    writeRequest(adapter, flags, target, lun);
}

AspiIoSrb::AspiIoSrb() : AspiSrbHeader(102), cdb_(12), dataBlock_(0, eConventionalMemory)
{
    if (getDataPointer() == nullptr)
        return;
    putByte(0, 2);
    putByte(14, 18);
    putByte(23, 12);
    // The handle's offset is computed from bytes 14 and 23, so both must be written first.
    setThis();
}

AspiIoSrb::AspiIoSrb(const AspiIoSrb& other)
    : AspiSrbHeader(other), postRoutine_(other.postRoutine_), cdb_(other.cdb_), dataBlock_(other.dataBlock_),
      senseData_(other.senseData_), dpmiError_(other.dpmiError_)
{
    // Header bytes taken from the other block would still name its buffers and its owner, so they
    // are replaced with this object's own.
    rewriteBuffers();
}

AspiIoSrb& AspiIoSrb::operator=(const AspiIoSrb& other)
{
    if (this == &other)
        return *this;
    AspiSrbHeader::operator=(other);
    postRoutine_ = other.postRoutine_;
    cdb_ = other.cdb_;
    dataBlock_ = other.dataBlock_;
    senseData_ = other.senseData_;
    dpmiError_ = other.dpmiError_;
    rewriteBuffers();
    return *this;
}

AspiIoSrb::~AspiIoSrb()
{
    // Destroying a posted block that is still in progress aborts the program, because the manager
    // could still write to its memory. The handle is dropped afterwards, so that it does not
    // outlive the object.
    assertNotPending((getFlags() & kPosting) != 0, "aspisrb2", 141);
    forgetOwnerHandle();
}

void AspiIoSrb::writeRequest(uint8_t adapter, uint8_t flags, uint8_t target, uint8_t lun)
{
    if (getDataPointer() == nullptr)
        return;
    putByte(0, 2);
    putByte(2, adapter);
    putByte(3, flags);
    putByte(8, target);
    putByte(9, lun);
    putByte(14, static_cast<uint8_t>(senseData_.getLength()));
    putDword(10, dataBlock_.getLength());
    putDword(15, dataBlock_.getRealModeAddress());
    putByte(23, static_cast<uint8_t>(cdb_.getLength()));
    setCdbData();
    // Offset 26 is filled only for posting requests. AspiManager replaces it with its own
    // dispatcher when it sends the block.
    if ((flags & kPosting) != 0)
        putDword(26, dos::farPointers().handleOf(&aspiIoPostRoutine));
    setThis();
}

// Adapter, target, unit, flags and post routine keep their copied values; only what depends on
// this object's own buffers is refreshed.
void AspiIoSrb::rewriteBuffers()
{
    if (getDataPointer() == nullptr)
        return;
    putDword(10, dataBlock_.getLength());
    putDword(15, dataBlock_.getRealModeAddress());
    putByte(23, static_cast<uint8_t>(cdb_.getLength()));
    setCdbData();
    putByte(14, static_cast<uint8_t>(senseData_.getLength()));
    setThis();
}

// Base and buffer errors return at once. After that each failed check overwrites the code, so the
// last failure wins: unit 8 together with a wrong command length reports 7, not 10.
uint8_t AspiIoSrb::validate() const
{
    uint8_t code = AspiSrbHeader::validate();
    if (code != 0)
        return code;
    // A copy whose buffer failed to allocate would send a zeroed command, or let the manager write
    // the data to address 0000:0000.
    for (const ScsiData* copy : {static_cast<const ScsiData*>(&cdb_), &dataBlock_,
                                 static_cast<const ScsiData*>(&senseData_)}) {
        code = copy->ScsiData::validate();
        if (code != 0)
            return code;
    }
    const uint8_t flags = getFlags();
    const uint8_t direction = flags & 0x18;
    const uint32_t dataLength = dwordAt(10);
    const bool posting = (flags & kPosting) != 0;
    if (getCommandCode() != 2)
        code = 5;
    if (getLength() < kHeaderLength)
        code = 4;
    if (byteAt(8) > 7)
        code = 9;
    if (byteAt(9) > 7)
        code = 10;
    // A callback without the posting flag, or the flag without a callback, is refused.
    if ((postRoutine_ != nullptr) != posting)
        code = 6;
    // With data, exactly one of the bits 0x08 and 0x10 must be set; without data, both must be. So
    // 512 bytes with 0x08 pass, while 512 bytes with 0x18 give 6.
    if (dataLength != 0 && (direction == 0x00 || direction == 0x18))
        code = 6;
    if (dataLength == 0 && direction != 0x18)
        code = 6;
    if ((flags & 0x02) != 0)
        code = 6;
    if (dataLength != dataBlock_.getLength())
        code = 7;
    if (byteAt(14) != senseData_.getLength())
        code = 7;
    if (byteAt(23) != cdb_.getLength())
        code = 7;
    if (dwordAt(15) != dataBlock_.getRealModeAddress())
        code = 7;
    if (dwordAt(19) != 0)
        code = 7;
    return code;
}

ScsiSenseData& AspiIoSrb::getSenseData()
{
    // The sense area follows the command bytes, so a 12-byte command puts it at offset 76.
    const uint32_t at = kHeaderLength + byteAt(23);
    const uint32_t count = byteAt(14);
    if (inBounds(at, count) && count <= senseData_.getLength() && senseData_.getDataPointer() != nullptr) {
        std::memcpy(senseData_.getDataPointer(), getDataPointer() + at, count);
    } else {
        for (uint32_t i = 0; i < count; ++i)
            senseData_.setByte(i, byteAt(at + i));
    }
    senseData_.setSrbStatus(getCommandStatus());
    senseData_.setHostAdapterStatus(byteAt(24));
    senseData_.setTargetStatus(byteAt(25));
    return senseData_;
}

void AspiIoSrb::setCdb(const ScsiCdb& cdb)
{
    // Another length would move the sense area and the owner's handle, so such a command is
    // ignored without notice.
    if (cdb.getLength() != byteAt(23))
        return;
    cdb_ = cdb;
    putByte(23, static_cast<uint8_t>(cdb_.getLength()));
    setCdbData();
}

void AspiIoSrb::setDataBlock(const ScsiData& data)
{
    // Length and address have to change together with the object, or validate() answers 7.
    dataBlock_ = data;
    putDword(10, dataBlock_.getLength());
    putDword(15, dataBlock_.getRealModeAddress());
}

void AspiIoSrb::setCdbData()
{
    if (getDataPointer() == nullptr || cdb_.getDataPointer() == nullptr || !inBounds(kHeaderLength, cdb_.getLength()))
        return;
    std::memcpy(getDataPointer() + kHeaderLength, cdb_.getDataPointer(), cdb_.getLength());
}

void AspiIoSrb::setThis()
{
    // With 12 command and 18 sense bytes the handle lies at 94, which leaves the last 4 of 102
    // bytes spare.
    putDword(kHeaderLength + byteAt(23) + byteAt(14), ownerHandle());
}

void AspiIoSrb::aspiIoPostRoutine(void* srb)
{
    const auto* bytes = static_cast<const uint8_t*>(srb);
    // Only the raw block address arrives here, so the offset is worked out again from the block's
    // own length bytes. ownerAt() gives null unless the object found still owns this very block.
    auto* object = static_cast<AspiIoSrb*>(ownerAt(srb, kHeaderLength + bytes[14] + bytes[23]));
    if (object != nullptr && object->postRoutine_ != nullptr)
        object->postRoutine_(object);
}
