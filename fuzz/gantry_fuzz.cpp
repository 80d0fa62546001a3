// Gantry's settings file and string library of any content, given in that order: the
// settings read into the model and are written back, and the file so written reads and
// writes again to the same bytes; every string of the library reads within its buffer.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "drvsetup/driver_settings.h"
#include "drvsetup/string_library.h"
#include "fuzz/fuzz_support.h"

namespace {

// Reads the file into a fresh model and writes the model back; its bytes then, or none
// when a write failed.
bool rewrite(const std::string& path, std::string& bytes)
{
    driverSettings = DriverSettings{};
    ReadCdromSettings();
    ReadCdromDeviceList();
    ReadOpticalSettings();
    ReadOpticalDeviceList();
    if (!WriteCdromSettings() || !WriteOpticalSettings())
        return false;
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string_view> pieces = fuzz::splitInput(data, size, 2);
    const std::string settings = fuzz::writeScratchFile("TVKSCSI.INI", pieces[0]);
    SetSettingsFileOverride(settings);
    std::string once, twice;
    if (rewrite(settings, once) && rewrite(settings, twice))
        fuzz::require(once == twice);

    fuzz::writeScratchFile("GANTRY.SLB", pieces[1]);
    fuzz::require(OpenStringLibrary((fuzz::scratch() / "GANTRY.EXE").string().c_str()) != nullptr);
    for (int n = 0; n < 64; ++n) {
        if (const char* text = ReadLibraryString(StringLibraryFile(), n))
            fuzz::require(std::strlen(text) < 256);
        LibraryString(n);
    }
    CloseStringLibrary();
    return 0;
}
