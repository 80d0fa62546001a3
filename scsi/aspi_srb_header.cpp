#include "aspisrb.h"

#include <cstdio>
#include <cstdlib>

#include "platform/dos/far_pointers.h"
#include "platform/scsibus/aspi_manager.h"

AspiSrbHeader::AspiSrbHeader(uint32_t length) : ScsiData(length, eConventionalMemory) {}

uint8_t AspiSrbHeader::validate() const
{
    uint8_t code = ScsiData::validate();
    if (code != 0)
        return code;
    if ((getFlags() & 0xE4) != 0)
        code = 6;
    else if (getCommandCode() > 6)
        code = 5;
    if (getLength() < 8)
        code = 4;
    return code;
}

void AspiSrbHeader::setDpmiError(uint16_t) {}

uint8_t AspiSrbHeader::aspiPoll() const
{
    if (!inBounds(1, 1))
        return 0;
    // The ASPI manager writes the status behind the program's back: read it from memory every
    // time. Its posted requests complete while the program waits; once none is queued, a status
    // still in progress would never change. Only a block's owner polls it: a post routine that
    // takes the block over is not waited for here.
    const volatile uint8_t* status = getDataPointer() + 1;
    uint8_t value;
    while ((value = *status) == eAspiInProgress) {
        if (scsibus::pumpPostedRequests() == 0)
            break;
    }
    return value;
}

void AspiSrbHeader::assertionFailed(const char* condition, const char* source, int line)
{
    std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", condition, source, line);
    std::abort();
}

void AspiSrbHeader::assertNotPending(bool posting, const char* source, int line) const
{
    if (posting && getCommandStatus() == eAspiInProgress)
        assertionFailed("getCommandStatus() != eAspiInProgress", source, line);
}

uint32_t AspiSrbHeader::ownerHandle()
{
    return dos::farPointers().handleOf(static_cast<void*>(this));
}

void AspiSrbHeader::forgetOwnerHandle()
{
    dos::farPointers().forget(static_cast<void*>(this));
}

AspiSrbHeader* AspiSrbHeader::ownerAt(const void* srb, uint32_t offset)
{
    const auto* bytes = static_cast<const uint8_t*>(srb) + offset;
    const uint32_t handle = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                            (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    auto* owner = static_cast<AspiSrbHeader*>(dos::farPointers().object(handle));
    return owner != nullptr && owner->getDataPointer() == srb ? owner : nullptr;
}
