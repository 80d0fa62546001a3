/*
 * Builds the ASPI request that resets one device, a 72-byte block with the owner's handle behind
 * the 64-byte header. The constructor fills it, validate() checks it before sending, and a posted
 * reset comes back through aspiResetDevicePostRoutine().
 */
#include "aspisrb.h"

#include "platform/dos/far_pointers.h"

namespace {

constexpr uint32_t kOwner = 64;
constexpr char kSource[] = "aspisrb4";

}  // namespace

AspiResetDeviceSrb::AspiResetDeviceSrb(uint8_t adapter, uint8_t target, uint8_t lun, uint8_t flags, PostRoutine post)
    : AspiSrbHeader(72), postRoutine_(post)
{
    // Checked on the arguments, so that a block whose memory was not allocated is not taken for misuse.
    const bool postingFlag = (flags & 0x01) != 0;
    if ((post != nullptr) != postingFlag)
        assertionFailed("posting() || notPosting()", kSource, 115);
    if (getDataPointer() == nullptr)
        return;
    putByte(0, 4);
    putByte(3, flags);
    putByte(2, adapter);
    putByte(8, target);
    putByte(9, lun);
    if (postingFlag)
        putDword(26, dos::farPointers().handleOf(&aspiResetDevicePostRoutine));
    putDword(kOwner, ownerHandle());
}

AspiResetDeviceSrb& AspiResetDeviceSrb::operator=(const AspiResetDeviceSrb& other)
{
    if (this == &other)
        return *this;
    AspiSrbHeader::operator=(other);
    postRoutine_ = other.postRoutine_;
    // The handle must name this object, or a completion would look up the block that was copied.
    putDword(kOwner, ownerHandle());
    return *this;
}

AspiResetDeviceSrb::~AspiResetDeviceSrb()
{
    // A posted reset still in progress aborts here, before its memory and handle go away.
    assertNotPending(posting(), kSource, 124);
    forgetOwnerHandle();
}

uint8_t AspiResetDeviceSrb::validate() const
{
    uint8_t code = AspiSrbHeader::validate();
    if (code != 0)
        return code;
    const uint8_t flags = getFlags();
    if (getCommandCode() != 4)
        code = 5;
    if (getLength() < 64)
        code = 4;
    // The unit is tested first, so 10 is reported when both numbers are above 7. Later checks may
    // still replace it with 6.
    if (byteAt(9) > 7)
        code = 10;
    else if (byteAt(8) > 7)
        code = 9;
    if ((postRoutine_ != nullptr) != ((flags & 0x01) != 0))
        code = 6;
    if ((flags & 0x18) != 0)
        code = 6;
    if ((flags & 0x02) != 0)
        code = 6;
    return code;
}

void AspiResetDeviceSrb::aspiResetDevicePostRoutine(void* srb)
{
    // A reset carries no command or sense bytes, so the handle has a fixed offset.
    auto* object = static_cast<AspiResetDeviceSrb*>(ownerAt(srb, kOwner));
    if (object != nullptr && object->postRoutine_ != nullptr)
        object->postRoutine_(object);
}
