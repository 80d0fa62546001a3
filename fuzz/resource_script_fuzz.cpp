// A resource script of any content, with one bitmap file it may name: the parser ends with
// its resources or the first problem, and every bitmap it holds decodes or is refused.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/win/gdi.h"
#include "platform/win/resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string_view> pieces = fuzz::splitInput(data, size, 2);
    const std::string script(pieces[0]);
    const std::vector<uint8_t> bitmap(pieces[1].begin(), pieces[1].end());
    const std::vector<win::ResourceFile> files{{"pic.bmp", bitmap.data(), bitmap.size()}};
    const win::ResourceSet set = win::parseResources(script, files);
    for (const auto& [name, bytes] : set.bitmaps)
        if (const HBITMAP decoded = win::bitmapFromBmp(bytes))
            DeleteObject(decoded);
    if (const HBITMAP decoded = win::bitmapFromBmp(bitmap))
        DeleteObject(decoded);
    return 0;
}
