#pragma once
// The versions the PC reports: DOS's own (INT 21h function 30h) and that of the Windows that
// runs on it (GetVersion gives both). The PC's start-up sets them from its profile.
#include <cstdint>

namespace dos {

struct SystemVersions {
    uint8_t dosMajor = 6;
    uint8_t dosMinor = 22;
    uint8_t windowsMajor = 3;
    uint8_t windowsMinor = 10;
};

const SystemVersions& systemVersions();
void setSystemVersions(const SystemVersions& versions);

}  // namespace dos
