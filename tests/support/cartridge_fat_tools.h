#pragma once
// What other FAT tools make of the volumes of an optical cartridge image: fsck.fat checks a
// copy of each volume, mdir lists it in place at its offset in the image.
#include <cstdint>
#include <string>

#include "platform/scsibus/optical_cartridge.h"

namespace test_support {

struct FatToolVerdict {
    int fsck = -1;
    int mdir = -1;
    std::string fsckOutput;
    std::string listing;
};

// The verdicts on the volume of `sectors` sectors from `start` of the cartridge `c` kept in
// `image`; `dir` takes the scratch files.
FatToolVerdict checkWithFatTools(const std::string& image, const scsibus::OpticalCartridge& c, uint32_t start,
                                 uint32_t sectors, const std::string& dir);

// Each volume of a cartridge whose data area, up to its end, is cut in `volumes` equal runs:
// its boot sector claims no more than its own run and both tools pass it; the first volume's
// listing shows `label` ("is NAME" or "has no label").
void expectVolumesPassFatTools(scsibus::OpticalCartridge& c, const std::string& image, uint16_t volumes,
                               const std::string& label, const std::string& dir);

}  // namespace test_support
