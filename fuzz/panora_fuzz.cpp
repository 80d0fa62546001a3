// PANORA.INI of any content: each program's preferences record fills within its size, and a
// device name comes back within its buffer, ended.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/dlls/panora/panora.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::writeScratchFile("WINDOWS/PANORA.INI", fuzz::asText(data, size));
    panora::reset();
    // Records of exactly their size, so the sanitizer sees a byte past one.
    std::vector<uint8_t> tools(panora::kScsiStructSize);
    GETSCSISETTINGS(tools.data(), 0);
    std::vector<uint8_t> backup(panora::kBackupPreferencesSize);
    GETBACKUPSETTINGS(backup.data(), 0);
    std::vector<uint8_t> player(panora::kPlayerSettingsSize);
    GETPLAYERSETTINGS(player.data(), 0);

    for (uint16_t id = 0; id < 8; ++id)
        for (uint16_t type : {0, 1, 5, 7}) {
            char name[33];
            std::memset(name, 'x', sizeof name);
            name[sizeof name - 1] = '\0';
            if (GETDEVICENAME(id, 0, 0, type, name, sizeof name) == 1)
                fuzz::require(std::strlen(name) < sizeof name);
        }
    return 0;
}
