/*
 * Turns a path and a size text into a blank disk image and reports the size in blocks.
 * createDiskCommand has parseSize settle the byte count before it calls pc::createBlankImage, so a
 * bad size creates nothing. Wrong arguments return 2, a failed creation 1.
 */
#include <cctype>
#include <cstdint>
#include <optional>

#include "platform/pc/machine_profile.h"
#include "platform/pc/tool/commands.h"

namespace tavikpc {

namespace {

constexpr uint64_t kMaxDiskBytes = 1ull << 40;

// "1048576", "512K", "20M", "2G"; whole 512-byte blocks only.
std::optional<uint64_t> parseSize(const std::string& text)
{
    uint64_t value = 0;
    size_t i = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + static_cast<uint64_t>(text[i] - '0');
        // Checked at every digit: the value is at most 2^40 before the next multiplication by 10,
        // so gathering digits can't wrap it.
        if (value > kMaxDiskBytes)
            return std::nullopt;
    }
    if (i == 0)
        return std::nullopt;
    if (i < text.size()) {
        const char unit = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
        const unsigned shift = unit == 'K' ? 10 : unit == 'M' ? 20 : unit == 'G' ? 30 : 0;
        // The unit must be the last character, so "20MB" is refused.
        if (shift == 0 || i + 1 != text.size())
            return std::nullopt;
        // For "20M", 20 shifted left by 20 gives 20971520 bytes, reported as 40960 blocks.
        value <<= shift;
    }
    if (value == 0 || value > kMaxDiskBytes || value % 512 != 0)
        return std::nullopt;
    return value;
}

}  // namespace

int createDiskCommand(const Arguments& args, std::ostream& out, std::ostream& err)
{
    if (args.size() != 2) {
        err << "usage: tavikpc create-disk PATH SIZE\n";
        return 2;
    }
    const auto bytes = parseSize(args[1]);
    if (!bytes) {
        err << "tavikpc: the size \"" << args[1]
            << "\" must be a whole number of 512-byte blocks up to 1T (for example 20M)\n";
        return 2;
    }
    std::string error;
    if (!pc::createBlankImage(args[0], *bytes, error)) {
        err << "tavikpc: " << error << "\n";
        return 1;
    }
    out << "Created " << args[0] << ": " << *bytes / 512 << " blocks of 512 bytes.\n";
    return 0;
}

}  // namespace tavikpc
