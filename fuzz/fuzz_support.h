#pragma once
// What the fuzz targets share: a check that stops the run, a scratch folder of the host
// mounted as drive C:, and the input cut into the several files a reader takes together.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_drives.h"

namespace fuzz {

inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

// The host folder behind C:, made on the first call and removed when the run ends.
inline const std::filesystem::path& scratch()
{
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavik-fuzz-XXXXXX").string();
        require(mkdtemp(pattern.data()) != nullptr);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratch(), ignored);
        });
        require(dos::drives().mount('C', pattern, dos::DriveKind::fixed));
        require(dos::drives().setCurrentDrive(2));
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// Writes `bytes` to a file of the scratch folder, in place of what it held; the host path.
inline std::string writeScratchFile(const std::string& relative, std::string_view bytes)
{
    const std::filesystem::path path = scratch() / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    require(!out.fail());
    return path.string();
}

// The input as the bytes of a file.
inline std::string_view asText(const uint8_t* data, size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// Files given together are separated by this line in an input; a missing piece is empty.
constexpr std::string_view kSeparator = "\n--8<--\n";

inline std::vector<std::string_view> splitInput(const uint8_t* data, size_t size, size_t pieces)
{
    std::string_view rest = asText(data, size);
    std::vector<std::string_view> out;
    while (out.size() + 1 < pieces) {
        const size_t at = rest.find(kSeparator);
        if (at == std::string_view::npos)
            break;
        out.push_back(rest.substr(0, at));
        rest.remove_prefix(at + kSeparator.size());
    }
    out.push_back(rest);
    out.resize(pieces);
    return out;
}

}  // namespace fuzz
