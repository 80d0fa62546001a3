/*
 * Creates blank tape images and puts them into or takes them out of the PC's tape drives. Creating
 * only writes a file; inserting and ejecting change the profile through findDrive and then
 * setImage. Wrong usage returns 2, and a failure of the work itself returns 1.
 */
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/pc/tool/commands.h"
#include "platform/pc/tool/profile_edit.h"
#include "platform/scsibus/tape_image.h"

namespace tavikpc {

namespace {

constexpr uint32_t kMaxTapeMib = 4096;

// Accepts one to four digits of the base and a value up to `high`. Testing the characters first
// keeps out the signs, blanks and 0x prefix that std::stoul would take, and the length limit keeps
// it from throwing. "1F" in base 16 gives 31.
bool parseNumber(const std::string& text, unsigned base, uint32_t high, uint32_t& value)
{
    if (text.empty() || text.size() > 4 ||
        !std::all_of(text.begin(), text.end(), [base](unsigned char c) { return base == 16 ? std::isxdigit(c) != 0 : std::isdigit(c) != 0; }))
        return false;
    value = static_cast<uint32_t>(std::stoul(text, nullptr, static_cast<int>(base)));
    return value <= high;
}

}  // namespace

int createTapeCommand(const Arguments& args, std::ostream& out, std::ostream& err)
{
    constexpr const char* kUsage = "usage: tavikpc create-tape PATH [--density HH] [--size MIB] [--protect]\n";
    scsibus::TapeCartridge cartridge;
    std::string path;
    for (size_t i = 0; i < args.size(); ++i) {
        uint32_t value = 0;
        // A missing or bad value makes the whole condition false; since a word starting with "--"
        // is not taken as the path, it ends at the usage message.
        if (args[i] == "--density" && i + 1 < args.size() && parseNumber(args[i + 1], 16, 0xFF, value) && value != 0) {
            cartridge.density = static_cast<uint8_t>(value);
            ++i;
        } else if (args[i] == "--size" && i + 1 < args.size() && parseNumber(args[i + 1], 10, kMaxTapeMib, value) &&
                   value != 0) {
            // The largest size, 4096 MiB, gives 4194304 KiB, well within 32 bits.
            cartridge.capacityKib = value * 1024;
            ++i;
        } else if (args[i] == "--protect") {
            cartridge.writeProtected = true;
        } else if (path.empty() && args[i].rfind("--", 0) != 0) {
            path = args[i];
        } else {
            err << kUsage << "  (the density is hexadecimal, 01 to FF; the size 1 to 4096 MiB)\n";
            return 2;
        }
    }
    if (path.empty()) {
        err << kUsage;
        return 2;
    }
    std::string error;
    if (!scsibus::TapeImage::create(path, cartridge, error)) {
        err << "tavikpc: " << error << "\n";
        return 1;
    }
    // The capacity goes out before std::hex changes the base, and the cast prints the density as a
    // number, not a character.
    out << "Created " << path << ": a blank tape of " << cartridge.capacityKib / 1024 << " MiB, density "
        << std::hex << std::uppercase << static_cast<unsigned>(cartridge.density) << "h"
        << (cartridge.writeProtected ? ", write-protected" : "") << ".\n";
    return 0;
}

int insertTapeCommand(const Arguments& args, std::ostream& out, std::ostream& err)
{
    if (args.size() != 2) {
        err << "usage: tavikpc insert-tape ADAPTER:ID[:LUN] PATH\n";
        return 2;
    }
    std::error_code ec;
    // Made absolute so that the path stored in the profile does not depend on the directory the
    // tool ran in.
    const std::string path = std::filesystem::absolute(args[1], ec).string();
    scsibus::TapeImage image;
    std::string error;
    // Opened only to see that TapeImage accepts the file, before the profile is touched.
    if (!image.open(path, true, error)) {
        err << "tavikpc: " << error << "\n";
        return 1;
    }
    image.close();
    pc::Profile profile;
    const pc::TargetProfile* target = nullptr;
    // The order matters: target is null until findDrive succeeds, and the short circuit keeps
    // setImage from using it before then.
    if (!findDrive(args[0], pc::DeviceKind::Tape, "tape drive", profile, target, err) ||
        !setImage(profile, *target, path, err))
        return 1;
    out << "Inserted " << path << " into the tape drive at " << args[0] << ".\n";
    return 0;
}

int ejectTapeCommand(const Arguments& args, std::ostream& out, std::ostream& err)
{
    if (args.size() != 1) {
        err << "usage: tavikpc eject-tape ADAPTER:ID[:LUN]\n";
        return 2;
    }
    pc::Profile profile;
    const pc::TargetProfile* target = nullptr;
    if (!findDrive(args[0], pc::DeviceKind::Tape, "tape drive", profile, target, err) ||
        !setImage(profile, *target, "", err))
        return 1;
    out << "The tape drive at " << args[0] << " is empty.\n";
    return 0;
}

}  // namespace tavikpc
