// A PC profile of any content: the loader gives a PC or a reason, and a PC it gives holds
// only addresses, inquiry texts and drive letters the devices and DOS can take.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/pc/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path =
        fuzz::writeScratchFile("pc.ini", fuzz::asText(data, size));
    pc::Profile profile;
    std::string error;
    if (!pc::loadProfile(path, profile, error)) {
        fuzz::require(!error.empty());
        return 0;
    }
    for (const pc::TargetProfile& target : profile.targets)
        fuzz::require(target.id <= 7 && target.lun <= 7 && target.peripheralType <= 0x1F &&
                      target.vendor.size() <= 8 && target.product.size() <= 16 && target.revision.size() <= 4);
    for (const pc::DriveMapping& drive : profile.drives)
        fuzz::require(drive.letter >= 'A' && drive.letter <= 'Z');
    return 0;
}
