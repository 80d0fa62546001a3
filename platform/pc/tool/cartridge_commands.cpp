/*
 * Carries out the tavikpc commands that make a blank optical cartridge file, put one in a drive
 * and take it out. Creating works on the cartridge file alone, while inserting and ejecting find
 * the drive by its address and then change the image set for it in the profile. The commands
 * return 2 for wrong usage, 1 when the work itself fails and 0 on success.
 */
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

#include "platform/pc/tool/commands.h"
#include "platform/pc/tool/profile_edit.h"
#include "platform/scsibus/optical_cartridge.h"

namespace tavikpc {

namespace {

constexpr uint32_t kDefaultSectors = 65536;   // 32 MiB of 512-byte sectors
constexpr uint32_t kMaxSectors = scsibus::kMaxCartridgeSectors;

struct ClassName {
    const char* name;
    scsibus::CartridgeClass kind;
    const char* text;
};

// The first string is matched exactly, case included, against the command line; the last is the
// wording for the success message.
constexpr ClassName kClasses[] = {
    {"worm", scsibus::CartridgeClass::Worm, "WORM"},
    {"eworm", scsibus::CartridgeClass::ErasableWorm, "erasable WORM"},
    {"rewritable", scsibus::CartridgeClass::Rewritable, "rewritable"},
};

// A WORM or rewritable optical drive at the address.
bool findOpticalDrive(const std::string& address, pc::Profile& profile, const pc::TargetProfile*& target,
                      std::ostream& err)
{
    // The address may still hold an Optical drive when the Worm lookup fails, so that lookup's
    // message is dropped and only the second one reports to the user.
    std::ostringstream ignored;
    return findDrive(address, pc::DeviceKind::Worm, "WORM or optical drive", profile, target, ignored) ||
           findDrive(address, pc::DeviceKind::Optical, "WORM or optical drive", profile, target, err);
}

}  // namespace

int createCartridgeCommand(const Arguments& args, std::ostream& out, std::ostream& err)
{
    constexpr const char* kUsage = "usage: tavikpc create-cartridge PATH worm|eworm|rewritable [--sectors N]\n";
    std::string path;
    const ClassName* kind = nullptr;
    uint32_t sectors = kDefaultSectors;
    for (size_t i = 0; i < args.size(); ++i) {
        const auto named = std::find_if(std::begin(kClasses), std::end(kClasses),
                                        [&](const ClassName& c) { return args[i] == c.name; });
        // At most 7 digits, so the largest value, 9999999, fits uint32_t and std::stoul cannot
        // throw. A missing or malformed count falls through to the usage message, since
        // "--sectors" cannot be taken as the path.
        if (args[i] == "--sectors" && i + 1 < args.size() && !args[i + 1].empty() && args[i + 1].size() <= 7 &&
            std::all_of(args[i + 1].begin(), args[i + 1].end(), [](unsigned char c) { return std::isdigit(c) != 0; })) {
            sectors = static_cast<uint32_t>(std::stoul(args[++i]));
            if (sectors > kMaxSectors) {
                err << kUsage << "  (at most " << kMaxSectors << " sectors)\n";
                return 2;
            }
        } else if (named != std::end(kClasses) && kind == nullptr) {
            // Only the first class word is taken as the class. After "worm", a further "eworm"
            // goes on to the next branch and becomes the path.
            kind = named;
        } else if (path.empty() && args[i].rfind("--", 0) != 0) {
            path = args[i];
        } else {
            err << kUsage;
            return 2;
        }
    }
    if (path.empty() || kind == nullptr) {
        err << kUsage;
        return 2;
    }
    std::string error;
    if (!scsibus::OpticalCartridge::create(path, kind->kind, sectors, 512, error)) {
        err << "tavikpc: " << error << "\n";
        return 1;
    }
    out << "Created " << path << ": a blank " << kind->text << " cartridge of " << sectors << " sectors of 512 bytes.\n";
    return 0;
}

int insertCartridgeCommand(const Arguments& args, std::ostream& out, std::ostream& err)
{
    if (args.size() != 2) {
        err << "usage: tavikpc insert-cartridge ADAPTER:ID[:LUN] PATH\n";
        return 2;
    }
    std::error_code ec;
    const std::string path = std::filesystem::absolute(args[1], ec).string();
    scsibus::OpticalCartridge cartridge;
    std::string error;
    // Opening is only a check that the file is a usable cartridge; if it fails, the profile is
    // left untouched. The cartridge is closed again before the profile changes.
    if (!cartridge.open(path, error)) {
        err << "tavikpc: " << error << "\n";
        return 1;
    }
    cartridge.close();
    pc::Profile profile;
    const pc::TargetProfile* target = nullptr;
    // The order matters: target is null until the lookup succeeds, and || keeps setImage from
    // dereferencing it after a failure.
    if (!findOpticalDrive(args[0], profile, target, err) || !setImage(profile, *target, path, err))
        return 1;
    out << "Inserted " << path << " into the optical drive at " << args[0] << ".\n";
    return 0;
}

int ejectCartridgeCommand(const Arguments& args, std::ostream& out, std::ostream& err)
{
    if (args.size() != 1) {
        err << "usage: tavikpc eject-cartridge ADAPTER:ID[:LUN]\n";
        return 2;
    }
    pc::Profile profile;
    const pc::TargetProfile* target = nullptr;
    // An empty image path means no medium in the drive.
    if (!findOpticalDrive(args[0], profile, target, err) || !setImage(profile, *target, "", err))
        return 1;
    out << "The optical drive at " << args[0] << " is empty.\n";
    return 0;
}

}  // namespace tavikpc
