/*
 * Builds and checks a 58-byte host inquiry with command code 0, and decodes the reply that comes
 * back in the same bytes. The getters make sense only after the request has been completed.
 */
#include "aspisrb.h"

#include <cstring>

namespace {

// The three 16-byte fields follow one another: 10 to 25, 26 to 41 and 42 to 57, which fills the 58
// bytes.
constexpr uint32_t kManagerName = 10;
constexpr uint32_t kAdapterName = 26;
constexpr uint32_t kUniqueParameters = 42;
constexpr uint32_t kNameLength = 16;

}  // namespace

AspiHostInquirySrb::AspiHostInquirySrb(uint8_t adapter) : AspiSrbHeader(58)
{
    putByte(0, 0);
    putByte(2, adapter);
}

uint8_t AspiHostInquirySrb::validate() const
{
    uint8_t code = AspiSrbHeader::validate();
    if (code != 0)
        return code;
    if (getLength() < 58)
        code = 4;
    else if (getFlags() != 0)
        code = 6;
    else if (getCommandCode() != 0)
        code = 5;
    return code;
}

char* AspiHostInquirySrb::getAspiManagerName(char* buffer) const
{
    // The buffer must hold 17 bytes; the last stays zero, so a name that uses all 16 still ends.
    std::memset(buffer, 0, kNameLength + 1);
    for (uint32_t i = 0; i < kNameLength; ++i)
        buffer[i] = static_cast<char>(byteAt(kManagerName + i));
    return buffer;
}

char* AspiHostInquirySrb::getHostAdapterName(char* buffer) const
{
    std::memset(buffer, 0, kNameLength + 1);
    for (uint32_t i = 0; i < kNameLength; ++i)
        buffer[i] = static_cast<char>(byteAt(kAdapterName + i));
    return buffer;
}

uint8_t* AspiHostInquirySrb::getHostUniqueParameters(uint8_t* buffer) const
{
    // Raw bytes without a terminator, so 16 bytes of buffer are enough.
    for (uint32_t i = 0; i < 16; ++i)
        buffer[i] = byteAt(kUniqueParameters + i);
    return buffer;
}

uint32_t AspiHostInquirySrb::getBiosBaseAddress() const
{
    // The byte counts 4 KB pages: 0xC8 gives 0xC8000.
    return static_cast<uint32_t>(byteAt(43)) * 4096u;
}

uint16_t AspiHostInquirySrb::getPortAddress() const
{
    static constexpr uint16_t kPorts[] = {330, 334, 230, 234, 130, 134};
    const uint8_t selector = byteAt(46) >> 4;
    return selector < 6 ? kPorts[selector] : 0;
}

bool AspiHostInquirySrb::isTavikAspi() const
{
    char name[kNameLength + 1];
    getAspiManagerName(name);
    // Only the start of the name is compared; whatever follows it is ignored.
    return std::strncmp(name, "Tavik", 5) == 0 || std::strncmp(name, "ASPIDRIVER", 10) == 0;
}

bool AspiHostInquirySrb::isTavikHost() const
{
    char name[kNameLength + 1];
    getHostAdapterName(name);
    return std::strncmp(name, "RV", 2) == 0;
}
